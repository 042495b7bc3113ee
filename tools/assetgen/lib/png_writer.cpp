#include "tools/assetgen/lib/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace zorvex::assetgen {

namespace {

// One 8-bit PNG of the given colour type from rows of width * channels bytes.
bool writeRows(const std::string& path, int width, int height, int colourType, int channels,
               const uint8_t* pixels, std::string* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    *error = path + ": cannot open for writing";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = path + ": out of memory";
    return false;
  }
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = path + ": PNG write failed";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<size_t>(y) * width * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    *error = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string* error) {
  return writeRows(path, image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.rgb.data(), error);
}

bool writePngRgba(const std::string& path, const RgbaImage& image, std::string* error) {
  return writeRows(path, image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 4, image.rgba.data(),
                   error);
}

}  // namespace zorvex::assetgen
