/*
 * Converts between Image and the uncompressed 24-bit BMP layout. encodeBmp24 builds the 54-byte
 * file and info headers, then writes padded, bottom-up rows of blue, green, red. decodeBmp24
 * checks those headers and copies the pixels back into an Image, top row first. Both sides use
 * rowStride and the little-endian put and get helpers, so the padding rule is the same in each
 * direction.
 */
#include "tools/assetgen/lib/bmp.h"

namespace zorvex::assetgen {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get16(const std::vector<uint8_t>& in, size_t at) {
  return in[at] | static_cast<uint32_t>(in[at + 1]) << 8;
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
  return in[at] | static_cast<uint32_t>(in[at + 1]) << 8 | static_cast<uint32_t>(in[at + 2]) << 16 |
         static_cast<uint32_t>(in[at + 3]) << 24;
}

// Bytes per row, rounded up to a multiple of 4: width 5 needs 15 bytes, and (15 + 3) & ~3 gives
// 16.
size_t rowStride(int width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

}  // namespace

std::vector<uint8_t> encodeBmp24(const Image& image) {
  const size_t stride = rowStride(image.width);
  const size_t pixelBytes = stride * image.height;
  // The buffer starts zero-filled, so the row padding and the header fields left unset stay 0:
  // reserved, compression at 30, and the palette counts at 46 and 50.
  std::vector<uint8_t> out(kPixelOffset + pixelBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(out.size()));
  put32(out, 10, kPixelOffset);
  put32(out, 14, kInfoHeaderSize);
  put32(out, 18, static_cast<uint32_t>(image.width));
  put32(out, 22, static_cast<uint32_t>(image.height));  // positive: bottom row first
  put16(out, 26, 1);                                    // planes
  put16(out, 28, 24);                                   // bits per pixel
  put32(out, 34, static_cast<uint32_t>(pixelBytes));
  put32(out, 38, 2835);  // 72 dpi, in pixels per metre
  put32(out, 42, 2835);
  for (int y = 0; y < image.height; ++y) {
    // Image row y goes to file row height - 1 - y, matching the positive height written at offset
    // 22.
    size_t at = kPixelOffset + stride * (image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      out[at++] = c.b;
      out[at++] = c.g;
      out[at++] = c.r;
    }
  }
  return out;
}

bool decodeBmp24(const std::vector<uint8_t>& in, Image* image, std::string* error) {
  if (in.size() < kPixelOffset || in[0] != 'B' || in[1] != 'M') {
    *error = "not a BMP file";
    return false;
  }
  const uint32_t offset = get32(in, 10);
  const uint32_t infoSize = get32(in, 14);
  const int32_t width = static_cast<int32_t>(get32(in, 18));
  const int32_t rawHeight = static_cast<int32_t>(get32(in, 22));
  // Offset 30 holds the compression field; only 0, meaning none, is accepted.
  if (infoSize < kInfoHeaderSize || get16(in, 26) != 1 || get16(in, 28) != 24 ||
      get32(in, 30) != 0) {
    *error = "not an uncompressed 24-bit BMP";
    return false;
  }
  // INT32_MIN is refused because negating it for a top-down file would overflow; the 65536 limits
  // keep stride and row counts small.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 65536 ||
      rawHeight > 65536 || rawHeight < -65536) {
    *error = "bad BMP dimensions";
    return false;
  }
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;
  const size_t stride = rowStride(width);
  // The offset must lie past both headers and inside the file. Dividing the remaining bytes by
  // stride, instead of multiplying stride by height, checks that enough rows are present without
  // overflowing.
  if (offset < kFileHeaderSize + infoSize || offset > in.size() ||
      (in.size() - offset) / stride < static_cast<size_t>(height)) {
    *error = "BMP pixel data cut short";
    return false;
  }
  *image = Image(width, height);
  for (int y = 0; y < height; ++y) {
    size_t at = offset + stride * (bottomUp ? height - 1 - y : y);
    // The file stores blue, green, red, so the three bytes are reversed into Rgb{r, g, b}.
    for (int x = 0; x < width; ++x, at += 3) image->set(x, y, {in[at + 2], in[at + 1], in[at]});
  }
  return true;
}

}  // namespace zorvex::assetgen
