// Sprites: BMP loading into the screen format, opaque blits, captures from the
// back buffer, and the pixel-exact collision test.
#include <cstdio>
#include <string>

#include "platform/core/screen.h"
#include "screen_fixture.h"

namespace {

using SpriteTest = ScreenTest;

void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 24-bit BMP: rows stored bottom up, each padded to 4 bytes, blue first.
std::vector<uint8_t> bmp24(int width, int height, const std::vector<uint32_t>& rgbRows) {
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  put(file, 54 + rowBytes * height, 4);  // file size
  put(file, 0, 4);                       // reserved
  put(file, 54, 4);                      // offset of the pixels
  put(file, 40, 4);                      // BITMAPINFOHEADER
  put(file, width, 4);
  put(file, height, 4);
  put(file, 1, 2);   // planes
  put(file, 24, 2);  // bits per pixel
  put(file, 0, 4);   // no compression
  put(file, rowBytes * height, 4);
  put(file, 2835, 4);
  put(file, 2835, 4);
  put(file, 0, 4);
  put(file, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) put(file, rgbRows[y * width + x] & 0xFFFFFF, 3);
    for (int pad = width * 3; pad < rowBytes; ++pad) file.push_back(0);
  }
  return file;
}

std::string writeFile(const std::vector<uint8_t>& bytes) {
  const std::string path =
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bmp";
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST_F(SpriteTest, LoadsBmpConvertedToTheScreenFormat) {
  // 3x2 (rows padded from 9 to 12 bytes). Values are 0xRRGGBB.
  const std::vector<uint32_t> rows = {0xFF0000, 0x00FF00, 0x0000FF,   // top row
                                      0x070307, 0x080400, 0xC8C8C8};  // bottom row
  const std::string path = writeFile(bmp24(3, 2, rows));
  ASSERT_TRUE(loadBitmapSprite(0, path.c_str(), kPlainMode));
  std::remove(path.c_str());
  blitSprite(0, 10, 20);
  EXPECT_EQ(pixelAt(10, 20), rgb565(31, 0, 0));
  EXPECT_EQ(pixelAt(11, 20), rgb565(0, 63, 0));
  EXPECT_EQ(pixelAt(12, 20), rgb565(0, 0, 31));
  EXPECT_EQ(pixelAt(10, 21), 0);  // below one step of each channel: black
  EXPECT_EQ(pixelAt(11, 21), rgb565(1, 1, 0));
  EXPECT_EQ(pixelAt(12, 21), rgb565(25, 50, 25));
  EXPECT_EQ(pixelAt(13, 20), 0);
  EXPECT_EQ(pixelAt(10, 22), 0);
}

TEST_F(SpriteTest, FailedLoadsLeaveNoSprite) {
  EXPECT_FALSE(loadBitmapSprite(2, "no-such-file.bmp", kPlainMode));
  const std::string path = writeFile({'B', 'M', 1, 2, 3});
  EXPECT_FALSE(loadBitmapSprite(2, path.c_str(), kPlainMode));
  std::remove(path.c_str());
  // A header claiming a huge image is refused before anything is decoded.
  std::vector<uint8_t> huge = bmp24(2, 2, {1, 2, 3, 4});
  huge[20] = 0x01;  // width 65538
  const std::string hugePath = writeFile(huge);
  EXPECT_FALSE(loadBitmapSprite(2, hugePath.c_str(), kPlainMode));
  std::remove(hugePath.c_str());
  EXPECT_FALSE(loadBitmapSprite(-1, path.c_str(), kPlainMode));
  EXPECT_FALSE(loadBitmapSprite(kMaxSprites, path.c_str(), kPlainMode));
  blitSprite(2, 0, 0);
  EXPECT_FALSE(sprite3DFromSprite(2, 2));
  EXPECT_EQ(spriteImage(2), nullptr);
}

TEST_F(SpriteTest, BlitIsOpaqueAndClipped) {
  makeSprite(3, 2, {rgb565(1, 2, 3), 0, rgb565(4, 5, 6), rgb565(7, 8, 9)}, false);
  fillBackBuffer(255, 255, 255);
  blitSprite(3, -1, 598);
  EXPECT_EQ(pixelAt(0, 598), 0);  // black is copied too: a blit is opaque
  EXPECT_EQ(pixelAt(0, 599), rgb565(7, 8, 9));
  EXPECT_EQ(pixelAt(1, 598), rgb565(31, 63, 31));
  blitSprite(3, 799, -1);
  EXPECT_EQ(pixelAt(799, 0), rgb565(4, 5, 6));
  blitSprite(3, 2147483647, 2147483647);  // far away: nothing, no overflow
  blitSprite(200, 0, 0);                  // never created
}

TEST_F(SpriteTest, CaptureTakesTheBackBufferWithOutsideAsBlack) {
  paint565(0, 0, rgb565(1, 1, 1));
  paint565(799, 599, rgb565(2, 2, 2));
  ASSERT_TRUE(captureSprite(7, 798, 598, 3, 3, kTextureMode));
  const Image* image = spriteImage(7);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 3);
  ASSERT_EQ(image->height, 3);
  EXPECT_EQ(image->pixels[4], rgb565(2, 2, 2));
  EXPECT_EQ(image->pixels[2], 0);
  EXPECT_EQ(image->pixels[8], 0);
  EXPECT_FALSE(captureSprite(7, 0, 0, 0, 5, kTextureMode));
  EXPECT_FALSE(captureSprite(kMaxSprites, 0, 0, 5, 5, kTextureMode));
}

TEST_F(SpriteTest, CollisionNeedsAPixelOpaqueInBoth) {
  // A: 4x4 with only its right column opaque. B: 4x4 with only its left column.
  const uint16_t o = rgb565(31, 0, 0);
  makeSprite(1, 4, {0, 0, 0, o, 0, 0, 0, o, 0, 0, 0, o, 0, 0, 0, o}, false);
  makeSprite(2, 4, {o, 0, 0, 0, o, 0, 0, 0, o, 0, 0, 0, o, 0, 0, 0}, false);
  // C: 4x4 fully opaque.
  makeSprite(3, 4, std::vector<uint16_t>(16, o), false);
  struct Case {
    int a, xA, yA, b, xB, yB;
    bool collide;
  };
  const Case cases[] = {
      {3, 0, 0, 3, 4, 0, false},   // touching along a vertical edge
      {3, 0, 0, 3, 0, 4, false},   // touching along a horizontal edge
      {3, 0, 0, 3, 4, 4, false},   // touching at a corner
      {3, 0, 0, 3, 3, 3, true},    // one shared pixel
      {3, 10, 10, 3, 7, 7, true},  // one shared pixel, the other way
      {1, 0, 0, 2, 3, 0, true},    // A's right column on B's left column
      {1, 0, 0, 2, 2, 0, false},   // overlap only where A is black
      {2, 0, 0, 1, 0, 0, false},   // same place: no column opaque in both
      {1, 0, 0, 3, 0, 0, true},    // same place: the right column of A
      {1, 0, 0, 3, 3, 3, true},    // corner pixel opaque in both
      {1, 0, 0, 3, -1, 3, false},  // overlap row 3, columns 0..2 of A: black
      {1, -100000, 0, 3, 100000, 0, false},
      {1, 2147483647, 0, 3, 2147483647, 0, true},  // far off screen: no wrap
      {1, 0, 0, 9, 0, 0, false},                   // no such sprite
      {9, 0, 0, 1, 0, 0, false},
      {-1, 0, 0, 1, 0, 0, false},
      {1, 0, 0, kMaxSprites, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "@" << c.xA << "," << c.yA << " vs " << c.b << "@"
                                    << c.xB << "," << c.yB);
    EXPECT_EQ(spritesCollide(c.a, c.xA, c.yA, c.b, c.xB, c.yB), c.collide);
  }
}

TEST_F(SpriteTest, CollisionReadsTheTwoDimensionalImageOnly) {
  makeSprite(4, 2, {rgb565(1, 0, 0), rgb565(1, 0, 0)});
  setSprite3DSize(4, 100, 100);
  setSprite3DAngle(4, 45);
  EXPECT_FALSE(spritesCollide(4, 0, 0, 4, 0, 1));
  EXPECT_TRUE(spritesCollide(4, 0, 0, 4, 1, 0));
}

}  // namespace
