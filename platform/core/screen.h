// Shared state of the screen layer inside the core. Private to platform/core.
#pragma once

#include <cstdint>
#include <vector>

// An image of 5-6-5 pixels, row by row; 0 (black) is transparent.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;
};

// The 800x600 back buffer, row by row.
uint16_t* backBuffer();

// The 2D image of sprite n, or nullptr when n is out of range or has none.
const Image* spriteImage(int n);

// Red, green and blue of 0..255 to 5-6-5 (each channel cut to its top bits,
// so black stays exactly 0).
inline uint16_t packRgb565(int red, int green, int blue) {
  return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | ((blue & 0xF8) >> 3));
}

// Calls the quit handler when the device reports a quit request.
void handleQuitRequest();

// loadBitmapSprite from a BMP image in memory (for the loader's fuzz target).
bool loadBitmapSpriteFromMemory(int n, const void* data, int size);
