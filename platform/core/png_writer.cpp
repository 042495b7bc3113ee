// Presented frames as PNG pictures.
#include <png.h>

#include <vector>

#include "platform/headless.h"

// Returns false without touching the file on a null buffer or a non-positive size; otherwise true
// only when libpng reports the file written.
bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // Each channel widened by repeating its top bits, so that 5-6-5 white is
  // 255, 255, 255 and black stays 0.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Worked example: red 31 becomes (31 << 3) | (31 >> 2) = 248 | 7 = 255, and green 63 becomes 252
  // | 3 = 255.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint16_t p = pixels[i];
    const unsigned red = p >> 11;
    const unsigned green = (p >> 5) & 0x3F;
    const unsigned blue = p & 0x1F;
    rgb[3 * i] = static_cast<uint8_t>((red << 3) | (red >> 2));
    rgb[3 * i + 1] = static_cast<uint8_t>((green << 2) | (green >> 4));
    rgb[3 * i + 2] = static_cast<uint8_t>((blue << 3) | (blue >> 2));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int written =
      png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
  // Releases whatever libpng still holds in the image structure, whether or not the write
  // succeeded.
  png_image_free(&image);
  return written != 0;
}
