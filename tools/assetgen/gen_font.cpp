// gen_font SOURCE OUTPUT.bmp
//
// Builds the font strip: 43 cells of 16x16 pixels, one per character code 48
// to 90 ('0' .. 'Z'), left to right. Each cell comes from an image block
// named by its character:
//   image C 7 7 mask     a 7x7 shape ('#' on, '.' off), doubled to 14x14,
//                        rounded at its corners, placed at (1, 1) and
//                        painted in the house style below
//   image C 16 16 art    a finished 16x16 picture through the colour legend
// House style directives:
//   gradient R G B ...   two or more colour stops from the top row of the
//                        shape to its bottom row
//   outline R G B        the ring drawn around every shape
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/lib/bmp.h"
#include "tools/assetgen/lib/text_art.h"

using namespace zorvex::assetgen;

namespace {

constexpr int kCell = 16;
constexpr int kFirstCode = 48;
constexpr int kGlyphCount = 43;
constexpr int kMaskSize = 7;

using Mask = std::array<std::array<bool, kCell>, kCell>;

int die(const std::string& message) {
  std::fprintf(stderr, "gen_font: %s\n", message.c_str());
  return 1;
}

Rgb mix(Rgb a, Rgb b, double t) {
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(x + (y - x) * t + (y >= x ? 0.5 : -0.5));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

bool on(const std::vector<std::string>& rows, int x, int y) {
  return x >= 0 && y >= 0 && x < kMaskSize && y < kMaskSize && rows[y][x] == '#';
}

// Doubles the 7x7 shape, filling in the inner corner of each diagonal step so
// that slanted strokes come out as slopes rather than stairs (the 2x pixel-art
// enlargement rule: a sub-pixel takes the colour its two edge neighbours share
// when the other two differ).
Mask enlarge(const std::vector<std::string>& rows) {
  Mask mask{};
  for (int y = 0; y < kMaskSize; ++y) {
    for (int x = 0; x < kMaskSize; ++x) {
      const bool p = on(rows, x, y);
      const bool a = on(rows, x, y - 1), b = on(rows, x + 1, y);
      const bool c = on(rows, x - 1, y), d = on(rows, x, y + 1);
      bool e0 = p, e1 = p, e2 = p, e3 = p;
      if (c != b && a != d) {
        e0 = c == a ? c : p;
        e1 = a == b ? b : p;
        e2 = c == d ? c : p;
        e3 = d == b ? b : p;
      }
      mask[1 + 2 * y][1 + 2 * x] = e0;
      mask[1 + 2 * y][2 + 2 * x] = e1;
      mask[2 + 2 * y][1 + 2 * x] = e2;
      mask[2 + 2 * y][2 + 2 * x] = e3;
    }
  }
  return mask;
}

struct Style {
  std::vector<Rgb> gradient;
  Rgb outline{};
};

Rgb gradientAt(const Style& style, double t) {
  const double pos = t * (style.gradient.size() - 1);
  const size_t i = std::min(static_cast<size_t>(pos), style.gradient.size() - 2);
  return mix(style.gradient[i], style.gradient[i + 1], pos - i);
}

// Lit from the top left: top edges shine, bottom and right edges fall off.
Image paint(const Mask& mask, const Style& style) {
  auto at = [&mask](int x, int y) {
    return x >= 0 && y >= 0 && x < kCell && y < kCell && mask[y][x];
  };
  const Rgb white{255, 255, 255}, shadow{0, 0, 0};
  Image cell(kCell, kCell);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      if (at(x, y)) {
        Rgb c = gradientAt(style, std::clamp((y - 1) / 13.0, 0.0, 1.0));
        if (!at(x, y - 1)) {
          c = mix(c, white, 0.45);
        } else if (!at(x - 1, y)) {
          c = mix(c, white, 0.2);
        }
        if (!at(x, y + 1)) {
          c = mix(c, shadow, 0.3);
        } else if (!at(x + 1, y)) {
          c = mix(c, shadow, 0.15);
        }
        cell.set(x, y, c);
        continue;
      }
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (at(x + dx, y + dy)) cell.set(x, y, style.outline);
        }
      }
    }
  }
  return cell;
}

bool parseColours(const Directive& d, size_t first, std::vector<Rgb>* out) {
  if (d.words.size() <= first || (d.words.size() - first) % 3 != 0) return false;
  for (size_t i = first; i < d.words.size(); i += 3) {
    int r = 0, g = 0, b = 0;
    if (!parseInt(d.words[i], 0, 255, &r) || !parseInt(d.words[i + 1], 0, 255, &g) ||
        !parseInt(d.words[i + 2], 0, 255, &b)) {
      return false;
    }
    out->push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return die("usage: gen_font SOURCE OUTPUT.bmp");
  const std::string sourcePath = argv[1];
  std::string error;
  ArtSource source;
  if (!loadArtSource(sourcePath, &source, &error)) return die(error);
  auto where = [&sourcePath](int line) { return sourcePath + ": line " + std::to_string(line); };

  Style style;
  bool haveOutline = false;
  for (const Directive& d : source.directives) {
    std::vector<Rgb> colours;
    if (d.words[0] == "gradient" && parseColours(d, 1, &colours) && colours.size() >= 2) {
      style.gradient = colours;
    } else if (d.words[0] == "outline" && parseColours(d, 1, &colours) && colours.size() == 1) {
      style.outline = colours[0];
      haveOutline = true;
    } else {
      return die(where(d.line) + ": expected: gradient R G B R G B ... or outline R G B");
    }
  }
  if (style.gradient.empty() || !haveOutline)
    return die(sourcePath + ": needs gradient and outline");
  for (const Rgb& c : style.gradient) {
    if (isTransparent565(c)) return die(sourcePath + ": a gradient colour would be see-through");
  }
  if (isTransparent565(style.outline))
    return die(sourcePath + ": the outline would be see-through");

  Image strip(kCell * kGlyphCount, kCell);
  std::array<const ArtBlock*, kGlyphCount> seen{};
  for (const ArtBlock& block : source.blocks) {
    const int code = block.name.size() == 1 ? static_cast<unsigned char>(block.name[0]) : -1;
    if (code < kFirstCode || code >= kFirstCode + kGlyphCount) {
      return die(where(block.line) + ": glyph name must be one character from '0' to 'Z'");
    }
    if (seen[code - kFirstCode]) return die(where(block.line) + ": glyph " + block.name + " twice");
    seen[code - kFirstCode] = &block;
    const std::string kind = block.words.size() == 1 ? block.words[0] : "";
    Image cell;
    if (kind == "mask" && block.width == kMaskSize && block.height == kMaskSize) {
      for (const std::string& row : block.rows) {
        if (row.find_first_not_of("#.") != std::string::npos) {
          return die(where(block.line) + ": mask rows use only '#' and '.'");
        }
      }
      cell = paint(enlarge(block.rows), style);
    } else if (kind == "art" && block.width == kCell && block.height == kCell) {
      if (!renderBlock(block, &cell, &error)) return die(sourcePath + ": " + error);
    } else {
      return die(where(block.line) + ": expected: image C 7 7 mask, or image C 16 16 art");
    }
    strip.paste(cell, (code - kFirstCode) * kCell, 0);
  }
  for (int i = 0; i < kGlyphCount; ++i) {
    if (!seen[i])
      return die(sourcePath + ": no glyph for '" + std::string(1, char(kFirstCode + i)) + "'");
  }
  if (!writeFileBytes(argv[2], encodeBmp24(strip), &error)) return die(error);
  return 0;
}
