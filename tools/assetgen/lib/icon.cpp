#include "tools/assetgen/lib/icon.h"

#include <algorithm>

#include "tools/assetgen/lib/png_writer.h"

namespace zorvex::assetgen {

Box visibleBox(const Image& art) {
  int left = art.width, top = art.height, right = -1, bottom = -1;
  for (int y = 0; y < art.height; ++y) {
    for (int x = 0; x < art.width; ++x) {
      if (isTransparent565(art.at(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

// Every art pixel becomes grow x grow pixels, then every shrink x shrink
// block of those becomes one icon pixel. When blend is false the block is
// drawn or not (at least half of it drawn); when true its alpha is the share
// drawn, which gives the half steps their soft edges.
struct Scaling {
  int grow = 1;
  int shrink = 1;
  bool blend = false;
};

Scaling chooseScaling(int longest, int size) {
  if (size < longest) return {1, (longest + size - 1) / size, false};
  const int grow = size / longest;
  // Below four fifths of the square, half a step more (2 * grow + 1 halved)
  // is drawn when it fits.
  if (longest * grow * 5 < size * 4 && (2 * grow + 1) * longest <= 2 * size) {
    return {2 * grow + 1, 2, true};
  }
  return {grow, 1, false};
}

}  // namespace

RgbaImage makeIcon(const Image& art, int size) {
  RgbaImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
  const Box box = visibleBox(art);
  if (box.width == 0 || size <= 0) return icon;
  const Scaling s = chooseScaling(std::max(box.width, box.height), size);
  const int grownWidth = box.width * s.grow, grownHeight = box.height * s.grow;
  const int width = (grownWidth + s.shrink - 1) / s.shrink;
  const int height = (grownHeight + s.shrink - 1) / s.shrink;
  const int left = (size - width) / 2, top = (size - height) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0, opaque = 0, inside = 0;
      // The enlarged pixels this icon pixel stands for, cut at the box edge.
      for (int gy = y * s.shrink; gy < std::min(grownHeight, (y + 1) * s.shrink); ++gy) {
        for (int gx = x * s.shrink; gx < std::min(grownWidth, (x + 1) * s.shrink); ++gx) {
          const Rgb c = art.at(box.x + gx / s.grow, box.y + gy / s.grow);
          ++inside;
          if (isTransparent565(c)) continue;
          r += c.r;
          g += c.g;
          b += c.b;
          ++opaque;
        }
      }
      if (opaque == 0) continue;
      // Blending counts the whole block, so that the part beyond the box
      // edge counts as see-through; a drawn-or-not reduction counts only the
      // part inside, so that the last row of a shape is not lost.
      const int total = s.blend ? s.shrink * s.shrink : inside;
      if (!s.blend && opaque * 2 < total) continue;
      // The colour is the mean of the drawn art pixels (the mean of the
      // block with the alpha taken out).
      uint8_t* p = &icon.rgba[(static_cast<size_t>(top + y) * size + left + x) * 4];
      p[0] = static_cast<uint8_t>((r + opaque / 2) / opaque);
      p[1] = static_cast<uint8_t>((g + opaque / 2) / opaque);
      p[2] = static_cast<uint8_t>((b + opaque / 2) / opaque);
      p[3] = static_cast<uint8_t>(s.blend ? (opaque * 255 + total / 2) / total : 255);
    }
  }
  return icon;
}

namespace {

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// The bitmap form of an icon entry: an info header whose height counts the
// colour rows and the mask rows, the colour rows bottom-up in BGRA, then the
// mask (1 = see-through), one bit per pixel in rows padded to 4 bytes.
std::vector<uint8_t> iconBitmap(const RgbaImage& icon) {
  const int w = icon.width, h = icon.height;
  const uint32_t maskStride = static_cast<uint32_t>((w + 31) / 32 * 4);
  const uint32_t colourBytes = static_cast<uint32_t>(w) * h * 4;
  std::vector<uint8_t> out;
  put32(&out, 40);  // header size
  put32(&out, static_cast<uint32_t>(w));
  put32(&out, static_cast<uint32_t>(h * 2));
  put16(&out, 1);   // planes
  put16(&out, 32);  // bits per pixel
  put32(&out, 0);   // uncompressed
  put32(&out, colourBytes + maskStride * h);
  for (int i = 0; i < 4; ++i) put32(&out, 0);  // resolution, palette
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * w + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < w; ++x) {
      if (icon.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0) {
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

bool encodeIco(const std::vector<RgbaImage>& icons, std::vector<uint8_t>* out, std::string* error) {
  if (icons.empty() || icons.size() > 255) {
    *error = "an icon file holds 1 to 255 images";
    return false;
  }
  std::vector<std::vector<uint8_t>> images;
  for (const RgbaImage& icon : icons) {
    if (icon.width != icon.height || icon.width < 1 || icon.width > 256) {
      *error = "icon images must be squares of 1 to 256 px";
      return false;
    }
    std::vector<uint8_t> bytes;
    if (icon.width < 256) {
      bytes = iconBitmap(icon);
    } else if (!encodePngRgba(icon, &bytes, error)) {
      return false;
    }
    images.push_back(std::move(bytes));
  }
  out->clear();
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<uint32_t>(icons.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * icons.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    // Width and height 0 stand for 256.
    const uint8_t side = static_cast<uint8_t>(icons[i].width & 0xff);
    out->insert(out->end(), {side, side, 0, 0});  // no palette, reserved
    put16(out, 1);                                // planes
    put16(out, 32);                               // bits per pixel
    put32(out, static_cast<uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::vector<uint8_t>& image : images)
    out->insert(out->end(), image.begin(), image.end());
  return true;
}

}  // namespace zorvex::assetgen
