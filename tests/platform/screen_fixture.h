// Helpers for the headless screen tests: a set-up platform per test, and
// pixels read and painted by channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpPlatform();
    fillBackBuffer(0, 0, 0);
  }
  void TearDown() override { shutDownPlatform(); }
};

// 5-6-5 from the channels in their own ranges (red 0..31, green 0..63, blue 0..31).
constexpr uint16_t rgb565(int red5, int green6, int blue5) {
  return static_cast<uint16_t>((red5 << 11) | (green6 << 5) | blue5);
}

inline uint16_t pixelAt(int x, int y) {
  return backBufferPixels()[y * kScreenWidth + x];
}

// Paints one screen pixel with an exact 5-6-5 value through the 2D drawing
// operations (the colour's channels widened so that they cut back exactly).
inline void paint565(int x, int y, uint16_t value) {
  setDrawingColour((value >> 11) << 3, ((value >> 5) & 0x3F) << 2, (value & 0x1F) << 3);
  plotPixel(x, y);
}

// Makes sprite n (and, when asked, 3D sprite n) from a width x height image
// given row by row, painted at the top left of the screen and captured.
inline void makeSprite(int n, int width, const std::vector<uint16_t>& pixels, bool also3D = true) {
  const int height = static_cast<int>(pixels.size()) / width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) paint565(x, y, pixels[y * width + x]);
  }
  ASSERT_TRUE(captureSprite(n, 0, 0, width, height, kTextureMode));
  if (also3D) {
    ASSERT_TRUE(sprite3DFromSprite(n, n));
  }
  fillBackBuffer(0, 0, 0);
}
