/*
 * Implements Image pixel access over its packed row-major r, g, b bytes, plus whole-file read and
 * write helpers. at and set compute the same byte index, and the constructor and paste build on
 * them. The write helper goes through a ".part" file and a rename, so the target is replaced only
 * once every byte is written.
 */
#include "tools/assetgen/lib/image.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zorvex::assetgen {

// The vector is value-initialised to zero, so the fill loop only changes anything for a non-black
// fill; a width or height of 0 gives an empty image.
Image::Image(int w, int h, Rgb fill) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) set(x, y, fill);
  }
}

Rgb Image::at(int x, int y) const {
  // There is no bounds check, so callers must pass coordinates inside the image, as paste does
  // through contains.
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::set(int x, int y, Rgb c) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  rgb[i] = c.r;
  rgb[i + 1] = c.g;
  rgb[i + 2] = c.b;
}

void Image::paste(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    for (int sx = 0; sx < src.width; ++sx) {
      if (contains(x + sx, y + sy)) set(x + sx, y + sy, src.at(sx, sy));
    }
  }
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open for reading";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = path + ": read failed";
    return false;
  }
  return true;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
  // Written beside the real name and renamed when complete, so that a failed
  // write never leaves a truncated file that a build would take as done.
  const std::string partial = path + ".part";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = path + ": cannot open for writing";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close flushes the stream, so testing it afterwards catches errors from the final flush as well
  // as from write.
  if (!out) {
    std::remove(partial.c_str());
    *error = path + ": write failed";
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    // The partial copy is removed so that no stray ".part" file is left beside the target.
    std::remove(partial.c_str());
    *error = path + ": cannot replace";
    return false;
  }
  return true;
}

}  // namespace zorvex::assetgen
