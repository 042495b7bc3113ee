/*
 * Encodes 8-bit RGB or RGBA images as PNG using libpng. encodeRows builds the whole PNG in a byte
 * vector through a write callback. writeEncoded then hands those bytes to writeFileBytes for the
 * file forms, and adds the path to any encoding error. The three public calls differ only in
 * colour type, bytes per pixel and whether a path is written.
 */
#include "tools/assetgen/lib/png_writer.h"

#include <png.h>

#include <vector>

namespace zorvex::assetgen {

namespace {

// libpng write callback: appends each chunk of output to the vector given to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// One 8-bit PNG of the given colour type from rows of width * channels bytes.
bool encodeRows(int width, int height, int colourType, int channels, const uint8_t* pixels,
                std::vector<uint8_t>* out, std::string* error) {
  // Cleared first; on failure the vector may hold a partial PNG.
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writes.
  if (setjmp(png_jmpbuf(png))) {
    // Reached through longjmp when libpng fails after this point; frees both structs before
    // returning.
    png_destroy_write_struct(&png, &info);
    *error = "PNG encoding failed";
    return false;
  }
  // out becomes libpng's io pointer, which appendBytes reads back.
  png_set_write_fn(png, out, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Level 9 is the slowest and smallest; it does not change the decoded pixels.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Row y starts y * width * channels bytes in. The size_t cast keeps that product from
    // overflowing int on large images. pixels must hold height such rows.
    png_write_row(png, pixels + static_cast<size_t>(y) * width * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writeEncoded(const std::string& path, int width, int height, int colourType, int channels,
                  const uint8_t* pixels, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!encodeRows(width, height, colourType, channels, pixels, &bytes, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // On success, the result and any error come from writeFileBytes.
  return writeFileBytes(path, bytes, error);
}

}  // namespace

bool encodePngRgba(const RgbaImage& image, std::vector<uint8_t>* out, std::string* error) {
  return encodeRows(image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 4, image.rgba.data(), out,
                    error);
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
  return writeEncoded(path, image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.rgb.data(),
                      error);
}

bool writePngRgba(const std::string& path, const RgbaImage& image, std::string* error) {
  return writeEncoded(path, image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 4,
                      image.rgba.data(), error);
}

}  // namespace zorvex::assetgen
