// 3D sprites: size, angle, alpha, colour key and filtering, first on small
// hand-worked cases, then against a floating-point model of the drawer.
#include <cmath>
#include <numbers>

#include "platform/core/screen.h"
#include "platform/core/turn_table.h"
#include "screen_fixture.h"

namespace {

constexpr uint16_t R = rgb565(31, 0, 0);
constexpr uint16_t G = rgb565(0, 63, 0);
constexpr uint16_t B = rgb565(0, 0, 31);
constexpr uint16_t W = rgb565(31, 63, 31);

class Sprite3DTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    makeSprite(1, 2, {R, G, B, W});
  }
  // The pixels of a rectangle of the screen, row by row.
  static std::vector<uint16_t> area(int x, int y, int width, int height) {
    std::vector<uint16_t> pixels;
    for (int row = y; row < y + height; ++row) {
      for (int column = x; column < x + width; ++column) pixels.push_back(pixelAt(column, row));
    }
    return pixels;
  }
};

// The angle constants are the ones the reference pictures were made with:
// glibc's correctly rounded sin and cos, with the quarter turns exact.
TEST(TurnTableTest, HoldsTheRoundedSineAndCosineOfEveryWholeDegree) {
  for (int d = 0; d < 360; ++d) {
    const double radians = d * std::numbers::pi / 180.0;
    const double sine = d % 90 == 0 ? std::round(std::sin(radians)) : std::sin(radians);
    const double cosine = d % 90 == 0 ? std::round(std::cos(radians)) : std::cos(radians);
    EXPECT_EQ(turn_table::kSine[d], sine) << d << " degrees";
    EXPECT_EQ(turn_table::kCosine[d], cosine) << d << " degrees";
  }
}

TEST_F(Sprite3DTest, SizeAndQuarterTurns) {
  struct Case {
    int width, height, degrees;
    int x, y, areaWidth, areaHeight;  // area around the quad, from (9, 8)
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      // Natural size, upright, one black pixel of margin around it.
      {2, 2, 0, 9, 9, 4, 4, {0, 0, 0, 0, 0, R, G, 0, 0, B, W, 0, 0, 0, 0, 0}},
      // Turned clockwise: the top row becomes the right column.
      {2, 2, 90, 10, 10, 2, 2, {B, R, W, G}},
      {2, 2, 180, 10, 10, 2, 2, {W, B, G, R}},
      {2, 2, 270, 10, 10, 2, 2, {G, W, R, B}},
      {2, 2, -90, 10, 10, 2, 2, {G, W, R, B}},
      {2, 2, 450, 10, 10, 2, 2, {B, R, W, G}},
      // Enlarged without filtering: each texel a 2x2 block.
      {4, 4, 0, 10, 10, 4, 4, {R, R, G, G, R, R, G, G, B, B, W, W, B, B, W, W}},
      // A 4x2 quad at (10, 10) turned a quarter about its centre (12, 11):
      // it covers x 11..12, y 9..12.
      {4, 2, 90, 10, 9, 4, 4, {0, B, R, 0, 0, B, R, 0, 0, W, G, 0, 0, W, G, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.degrees);
    fillBackBuffer(0, 0, 0);
    setSprite3DSize(1, c.width, c.height);
    setSprite3DAngle(1, c.degrees);
    drawSprite3D(1, 10, 10, 255);
    EXPECT_EQ(area(c.x, c.y, c.areaWidth, c.areaHeight), c.expected);
  }
}

TEST_F(Sprite3DTest, ColourKeyAndAlpha) {
  makeSprite(2, 2, {R, 0, 0, W});
  fillBackBuffer(0, 0, 255);
  drawSprite3D(2, 10, 10, 255);
  EXPECT_EQ(area(10, 10, 2, 2), (std::vector<uint16_t>{R, B, B, W}));

  // colour * a + screen * (1 - a), a = 100 / 255: red 31 * 0.392 = 12.2,
  // blue 31 * 0.608 = 18.8.
  fillBackBuffer(0, 0, 255);
  drawSprite3D(2, 10, 10, 100);
  EXPECT_EQ(area(10, 10, 2, 2),
            (std::vector<uint16_t>{rgb565(12, 0, 19), B, B, rgb565(12, 25, 31)}));

  // White at 128 / 255 over black: 15.6 and 31.6.
  fillBackBuffer(0, 0, 0);
  drawSprite3D(2, 10, 10, 128);
  EXPECT_EQ(pixelAt(11, 11), rgb565(16, 32, 16));

  fillBackBuffer(0, 0, 255);
  drawSprite3D(2, 10, 10, 0);
  drawSprite3D(2, 10, 10, -5);
  EXPECT_EQ(area(10, 10, 2, 2), (std::vector<uint16_t>{B, B, B, B}));
  drawSprite3D(2, 10, 10, 300);  // above 255: opaque
  EXPECT_EQ(area(10, 10, 2, 2), (std::vector<uint16_t>{R, B, B, W}));
}

TEST_F(Sprite3DTest, BilinearOnlyWhenEnlarged) {
  makeSprite(3, 2, {R, B});
  makeSprite(4, 4, {R, G, B, W});
  setSprite3DFiltering(1);

  // 2x1 to 4x1: texel centres at 0.5 and 1.5, pixel centres at 0.25 .. 1.75.
  setSprite3DSize(3, 4, 1);
  drawSprite3D(3, 10, 10, 255);
  EXPECT_EQ(area(10, 10, 4, 1), (std::vector<uint16_t>{R, rgb565(23, 0, 8), rgb565(8, 0, 23), B}));

  // Reduced: the nearest texel even with filtering on (samples at 1.0, 3.0).
  setSprite3DSize(4, 2, 1);
  drawSprite3D(4, 10, 20, 255);
  EXPECT_EQ(area(10, 20, 2, 1), (std::vector<uint16_t>{G, W}));

  // Natural size: unfiltered.
  drawSprite3D(1, 10, 30, 255);
  EXPECT_EQ(area(10, 30, 2, 2), (std::vector<uint16_t>{R, G, B, W}));

  // Filtering off: nearest when enlarged too.
  setSprite3DFiltering(0);
  drawSprite3D(3, 10, 40, 255);
  EXPECT_EQ(area(10, 40, 4, 1), (std::vector<uint16_t>{R, R, B, B}));
}

TEST_F(Sprite3DTest, NothingDrawnForEmptySizesOrUnknownNumbers) {
  const std::vector<uint16_t> before = area(0, 0, 50, 50);
  for (auto [width, height] : {std::pair{0, 2}, {2, 0}, {-3, 2}, {2, -1}}) {
    setSprite3DSize(1, width, height);
    drawSprite3D(1, 10, 10, 255);
  }
  setSprite3DSize(200, 2, 2);
  setSprite3DAngle(-1, 10);
  drawSprite3D(200, 10, 10, 255);
  drawSprite3D(kMaxSprites, 10, 10, 255);
  EXPECT_FALSE(sprite3DFromSprite(5, 200));
  EXPECT_FALSE(sprite3DFromSprite(kMaxSprites, 1));
  EXPECT_EQ(area(0, 0, 50, 50), before);

  // Clipped at the screen edges, and far away without overflow.
  setSprite3DSize(1, 2, 2);
  drawSprite3D(1, -1, -1, 255);
  EXPECT_EQ(pixelAt(0, 0), W);
  drawSprite3D(1, 799, 599, 255);
  EXPECT_EQ(pixelAt(799, 599), R);
  setSprite3DSize(1, 2147483647, 2147483647);
  setSprite3DAngle(1, 45);
  drawSprite3D(1, 2147483647, -2147483647 - 1, 255);
}

// ------------------------------------------------------------ float model

struct Rgb {
  double red, green, blue;  // 0..31, 0..63, 0..31
};
Rgb unpack(uint16_t p) {
  return {double(p >> 11), double((p >> 5) & 0x3F), double(p & 0x1F)};
}

// Distance of v from the nearest whole number.
double offWhole(double v) {
  return std::fabs(v - std::round(v));
}

// What one screen pixel becomes, computed plainly in doubles. False when the
// pixel sits so close to a texel or quad edge that rounding may go either way.
bool modelPixel(const Image& image, int width, int height, int degrees, int x, int y, int alpha,
                bool bilinear, int px, int py, uint16_t screen, Rgb& out) {
  const double angle = degrees * std::numbers::pi / 180.0;
  const double dx = px + 0.5 - (x + width / 2.0);
  const double dy = py + 0.5 - (y + height / 2.0);
  // Turn the screen offset back by the angle, into the upright quad.
  const double quadX = dx * std::cos(angle) + dy * std::sin(angle) + width / 2.0;
  const double quadY = -dx * std::sin(angle) + dy * std::cos(angle) + height / 2.0;
  const double u = quadX * image.width / width;
  const double v = quadY * image.height / height;
  if (offWhole(u) < 1e-6 || offWhole(v) < 1e-6) return false;
  out = unpack(screen);
  if (u < 0 || v < 0 || u >= image.width || v >= image.height) return true;
  auto texel = [&](int i, int j) {
    i = std::clamp(i, 0, image.width - 1);
    j = std::clamp(j, 0, image.height - 1);
    return image.pixels[j * image.width + i];
  };
  const uint16_t under = texel(int(std::floor(u)), int(std::floor(v)));
  if (under == 0) return true;
  Rgb colour = unpack(under);
  if (bilinear) {
    const double su = u - 0.5;
    const double sv = v - 0.5;
    const int i = int(std::floor(su));
    const int j = int(std::floor(sv));
    const double fx = su - i;
    const double fy = sv - j;
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const uint16_t texels[4] = {texel(i, j), texel(i + 1, j), texel(i, j + 1), texel(i + 1, j + 1)};
    Rgb sum{0, 0, 0};
    double total = 0;
    for (int k = 0; k < 4; ++k) {
      if (texels[k] == 0) continue;  // black texels take no part
      const Rgb t = unpack(texels[k]);
      sum = {sum.red + t.red * weights[k], sum.green + t.green * weights[k],
             sum.blue + t.blue * weights[k]};
      total += weights[k];
    }
    colour = {sum.red / total, sum.green / total, sum.blue / total};
  }
  const double a = std::min(alpha, 255) / 255.0;
  const Rgb back = out;
  out = {colour.red * a + back.red * (1 - a), colour.green * a + back.green * (1 - a),
         colour.blue * a + back.blue * (1 - a)};
  return true;
}

TEST_F(Sprite3DTest, MatchesTheFloatModelWithinOnePerChannel) {
  // A 5x4 image with black texels inside and on its border.
  const uint16_t K = 0;
  makeSprite(10, 5,
             {K,
              rgb565(20, 40, 5),
              rgb565(3, 60, 30),
              W,
              K,  //
              rgb565(31, 10, 2),
              K,
              rgb565(9, 9, 9),
              rgb565(1, 50, 20),
              G,  //
              B,
              rgb565(25, 30, 12),
              R,
              K,
              rgb565(14, 2, 27),  //
              rgb565(6, 44, 18),
              W,
              K,
              rgb565(30, 5, 5),
              rgb565(17, 33, 16)});
  const Image& image = *spriteImage(10);
  struct Case {
    int width, height, degrees, x, y, alpha, filtering;
  };
  const Case cases[] = {
      {5, 4, 0, 100, 100, 255, 1},     {15, 12, 30, 200, 150, 255, 1},
      {13, 9, 17, 300, 300, 100, 1},   {40, 7, 123, 400, 200, 200, 1},
      {3, 2, 45, 50, 50, 100, 1},      {45, 45, 359, 600, 400, 100, 1},
      {32, 32, 211, 700, 500, 255, 0}, {8, 8, 90, 10, 20, 128, 0},
      {20, 30, 300, -7, 590, 255, 1},  {12, 12, 1, 795, -5, 77, 1},
      {5, 4, 77, 250, 450, 255, 1},    {22, 22, 181, 150, 520, 255, 1},
      {17, 11, 0, 120, 330, 180, 1},   {20, 30, 0, 790, 580, 255, 1},
      {6, 40, 0, -3, 200, 255, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.degrees
                                    << " degrees, alpha " << c.alpha);
    // A background that differs from column to column and row to row.
    for (int y = 0; y < kScreenHeight; y += 3) {
      drawBox(0, y, kScreenWidth, 3, Colour{uint8_t(y * 7), uint8_t(y * 3 + 40), uint8_t(y * 11)});
    }
    for (int x = 0; x < kScreenWidth; x += 5) drawLine(x, 0, x, 599, Colour{250, uint8_t(x), 90});
    const std::vector<uint16_t> before(backBufferPixels(),
                                       backBufferPixels() + kScreenWidth * kScreenHeight);
    setSprite3DFiltering(c.filtering);
    setSprite3DSize(10, c.width, c.height);
    setSprite3DAngle(10, c.degrees);
    drawSprite3D(10, c.x, c.y, c.alpha);
    const bool bilinear = c.filtering == 1 && c.width >= image.width && c.height >= image.height &&
                          (c.width > image.width || c.height > image.height);
    int compared = 0;
    int mismatches = 0;
    for (int py = 0; py < kScreenHeight; ++py) {
      for (int px = 0; px < kScreenWidth; ++px) {
        Rgb expected;
        const uint16_t old = before[py * kScreenWidth + px];
        if (!modelPixel(image, c.width, c.height, c.degrees, c.x, c.y, c.alpha, bilinear, px, py,
                        old, expected)) {
          continue;
        }
        const Rgb got = unpack(pixelAt(px, py));
        ++compared;
        if (std::fabs(got.red - expected.red) > 1 || std::fabs(got.green - expected.green) > 1 ||
            std::fabs(got.blue - expected.blue) > 1) {
          if (++mismatches <= 5) {
            ADD_FAILURE() << "pixel " << px << "," << py << ": got " << got.red << " " << got.green
                          << " " << got.blue << ", model " << expected.red << " " << expected.green
                          << " " << expected.blue;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, kScreenWidth * kScreenHeight * 9 / 10);
  }
}

}  // namespace
