// Uncompressed 24-bit Windows BMP (BITMAPINFOHEADER, rows stored bottom-up,
// each row padded to a multiple of 4 bytes, pixels as blue, green, red).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/lib/image.h"

namespace zorvex::assetgen {

std::vector<uint8_t> encodeBmp24(const Image& image);

// Accepts only what encodeBmp24 writes: 24 bits, no compression, either row
// order. False with a reason for anything else or for a truncated file.
bool decodeBmp24(const std::vector<uint8_t>& bytes, Image* image, std::string* error);

}  // namespace zorvex::assetgen
