// 24-bit RGB images as the asset generators build them, and the colour rule
// the game applies when it converts them to its 5-6-5 screen format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvex::assetgen {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// A colour the game treats as see-through: it becomes 0 in 5-6-5.
inline bool isTransparent565(Rgb c) {
  return c.r < 8 && c.g < 4 && c.b < 8;
}

// Row-major, top row first, three bytes (r, g, b) per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  Image() = default;
  Image(int w, int h, Rgb fill = {});
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb c);
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Copies src with its top-left corner at (x, y), clipped to this image.
  void paste(const Image& src, int x, int y);
};

// The same with an alpha channel: four bytes (r, g, b, alpha) per pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Reads a whole file; false with a reason when it cannot.
bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
// Writes bytes to path, replacing it only once all are written; false with a
// reason when it cannot.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace zorvex::assetgen
