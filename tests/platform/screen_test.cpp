// The headless screen: presented frames reach the present hook in order, and
// the PNG writer keeps every 5-6-5 value.
#include <png.h>

#include <cstdio>

#include "screen_fixture.h"

namespace {

using ScreenPresentTest = ScreenTest;

// Filled by the capture-free hook below: the frame numbers of its first three calls, its call
// count, and the first back-buffer pixel at its latest call.
int hookFrames[3];
int hookCalls = 0;
uint16_t pixelSeenByHook = 0;

TEST_F(ScreenPresentTest, PresentHookSeesEachFrameBeforeItIsShown) {
  EXPECT_TRUE(openDisplay(800, 600, 16, "Zorvex"));
  EXPECT_FALSE(openDisplay(640, 480, 16, "Zorvex"));
  capFrameRate(60);
  // Counted from zero here, so only the presents below add to it.
  hookCalls = 0;
  setPresentHook([](int frame) {
    if (hookCalls < 3) hookFrames[hookCalls] = frame;
    ++hookCalls;
    pixelSeenByHook = backBufferPixels()[0];
  });
  fillBackBuffer(255, 0, 0);
  presentFrame();
  presentFrame();
  fillBackBuffer(0, 255, 0);
  presentFrame();
  // With the hook cleared, the fourth present reaches no hook, so the count stays 3 and the pixel
  // stays the green seen at the third.
  setPresentHook(nullptr);
  presentFrame();
  EXPECT_EQ(hookCalls, 3);
  // Frames count from 1, one per present, whether or not the picture changed.
  EXPECT_EQ(hookFrames[0], 1);
  EXPECT_EQ(hookFrames[2], 3);
  EXPECT_EQ(pixelSeenByHook, rgb565(0, 63, 0));
}

TEST_F(ScreenPresentTest, PngKeepsEveryValue) {
  // 65536 pixels in 256x256, so each 16-bit value appears once, at the index equal to it.
  std::vector<uint16_t> pixels(64 * 1024);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i);
  const std::string path = "PngKeepsEveryValue.png";
  ASSERT_TRUE(writePng565(path, pixels.data(), 256, 256));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 256u);
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  std::remove(path.c_str());
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Keeping the top 5, 6 and 5 bits of the bytes must give back the written value.
    const uint16_t back = static_cast<uint16_t>(
        ((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    ASSERT_EQ(back, pixels[i]) << "pixel " << i;
  }
  // Pixel 0xFFFF has every channel full; its red byte is 255, not 248, so the low bits are filled.
  EXPECT_EQ(rgb[3 * 0xFFFF], 255);  // white widens to full white
  EXPECT_FALSE(writePng565("/nonexistent-dir/x.png", pixels.data(), 256, 256));
}

}  // namespace
