// PNG output for the pictures people look at (previews, contact sheets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/lib/image.h"

namespace zorvex::assetgen {

// Writes an 8-bit RGB PNG without time stamps, so equal images give equal files.
bool writePng(const std::string& path, const Image& image, std::string* error);
// The same with an alpha channel (8-bit RGBA), for icons.
bool writePngRgba(const std::string& path, const RgbaImage& image, std::string* error);
// The RGBA PNG in memory, for files that hold PNGs inside (Windows icons).
bool encodePngRgba(const RgbaImage& image, std::vector<uint8_t>* out, std::string* error);

}  // namespace zorvex::assetgen
