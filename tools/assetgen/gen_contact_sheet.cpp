// gen_contact_sheet GRAFIK.bmp FONT.bmp OUTPUT.png
//
// A picture for people: the sprites of the sheet and the glyphs of
// the font strip, enlarged and labelled with the numbers the game gives them,
// followed by a strip showing the glyphs at sizes the game draws them (text
// at 12, 20 and 40 pixels, the bars, the bonus and the enemy shot). Black
// pixels, which the game leaves see-through, show as a dark checkerboard.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/assets.h"
#include "tools/assetgen/lib/bmp.h"
#include "tools/assetgen/lib/png_writer.h"

using namespace zorvex::assetgen;

namespace {

int die(const std::string& message) {
  std::fprintf(stderr, "gen_contact_sheet: %s\n", message.c_str());
  return 1;
}

// The game's sprite cuts in sheet order, left to right.
constexpr std::array<SpriteCut, kSpriteCuts.size()> kCutsInSheetOrder = [] {
  std::array<SpriteCut, kSpriteCuts.size()> cuts = kSpriteCuts;
  std::sort(cuts.begin(), cuts.end(),
            [](const SpriteCut& a, const SpriteCut& b) { return a.x < b.x; });
  return cuts;
}();

constexpr Rgb kBackground{26, 28, 42};
constexpr Rgb kChecker{36, 39, 58};
constexpr Rgb kLabel{200, 206, 230};

// 3x5 digits for the labels, one row of three bits per entry, top row first.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

void drawNumber(Image& out, int number, int centreX, int top, int scale) {
  const std::string text = std::to_string(number);
  const int width = static_cast<int>(text.size()) * 4 * scale - scale;
  int x = centreX - width / 2;
  for (char ch : text) {
    const auto& rows = kDigits[ch - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (!(rows[row] >> (2 - col) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int px = x + col * scale + dx, py = top + row * scale + dy;
            if (out.contains(px, py)) out.set(px, py, kLabel);
          }
        }
      }
    }
    x += 4 * scale;
  }
}

void drawChecker(Image& out, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (out.contains(x, y))
        out.set(x, y, ((x - x0) / 8 + (y - y0) / 8) % 2 ? kChecker : kBackground);
    }
  }
}

// The rectangle (sx, sy, sw, sh) of src drawn into out at (x, y) with size
// w x h, see-through where the nearest source pixel is black. Enlarged
// pictures are filtered bilinearly and reduced ones take the nearest pixel,
// as the game's 3D sprites do; pixel art enlarged for inspection uses
// bilinear = false to stay sharp.
void drawScaled(Image& out, const Image& src, int sx, int sy, int sw, int sh, int x, int y, int w,
                int h, bool bilinear) {
  for (int dy = 0; dy < h; ++dy) {
    for (int dx = 0; dx < w; ++dx) {
      const double u = (dx + 0.5) * sw / w - 0.5, v = (dy + 0.5) * sh / h - 0.5;
      const int nx = std::clamp(static_cast<int>(std::lround(u)), 0, sw - 1);
      const int ny = std::clamp(static_cast<int>(std::lround(v)), 0, sh - 1);
      Rgb c = src.at(sx + nx, sy + ny);
      if (isTransparent565(c) || !out.contains(x + dx, y + dy)) continue;
      if (bilinear && (w > sw || h > sh)) {
        const int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, sw - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, sh - 1);
        const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
        const double fx = std::clamp(u - x0, 0.0, 1.0), fy = std::clamp(v - y0, 0.0, 1.0);
        const Rgb p[4] = {src.at(sx + x0, sy + y0), src.at(sx + x1, sy + y0),
                          src.at(sx + x0, sy + y1), src.at(sx + x1, sy + y1)};
        auto channel = [&](auto get) {
          const double top = get(p[0]) * (1 - fx) + get(p[1]) * fx;
          const double bottom = get(p[2]) * (1 - fx) + get(p[3]) * fx;
          return static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        };
        c = {channel([](Rgb q) { return q.r; }), channel([](Rgb q) { return q.g; }),
             channel([](Rgb q) { return q.b; })};
      }
      out.set(x + dx, y + dy, c);
    }
  }
}

void drawText(Image& out, const Image& font, const std::string& text, int x, int y, int w, int h) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) continue;
    drawScaled(out, font, (code - kFirstGlyph) * kGlyphSize, 0, kGlyphSize, kGlyphSize,
               x + static_cast<int>(i) * w, y, w, h, true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return die("usage: gen_contact_sheet GRAFIK.bmp FONT.bmp OUTPUT.png");
  std::string error;
  Image sheet, font;
  for (auto [path, image] : {std::pair{argv[1], &sheet}, std::pair{argv[2], &font}}) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, &bytes, &error)) return die(error);
    if (!decodeBmp24(bytes, image, &error)) return die(std::string(path) + ": " + error);
  }
  if (sheet.width < SpriteSheetWidth() || sheet.height < kSpriteSize)
    return die("sprite sheet smaller than its cuts");
  if (font.width < kGlyphSize * kGlyphCount || font.height < kGlyphSize) {
    return die("font strip smaller than its glyphs");
  }

  constexpr int kMargin = 16;
  constexpr int kSpriteScale = 4, kSpritePitch = kSpriteSize * kSpriteScale + 16;
  constexpr int kGlyphScale = 4, kGlyphPitch = kGlyphSize * kGlyphScale + 16;
  constexpr int kGlyphsPerRow = 11, kLabelHeight = 28;
  const int width =
      kMargin * 2 + std::max(static_cast<int>(kCutsInSheetOrder.size()) * kSpritePitch,
                             kGlyphsPerRow * kGlyphPitch);
  const int glyphTop = kMargin + kSpriteSize * kSpriteScale + kLabelHeight + 16;
  const int glyphRows = (kGlyphCount + kGlyphsPerRow - 1) / kGlyphsPerRow;
  const int usesTop = glyphTop + glyphRows * (kGlyphSize * kGlyphScale + kLabelHeight) + 8;
  const int height = usesTop + 160 + kMargin;
  Image out(width, height, kBackground);

  for (size_t i = 0; i < kCutsInSheetOrder.size(); ++i) {
    const int x = kMargin + static_cast<int>(i) * kSpritePitch, size = kSpriteSize * kSpriteScale;
    drawChecker(out, x, kMargin, size, size);
    drawScaled(out, sheet, kCutsInSheetOrder[i].x, 0, kSpriteSize, kSpriteSize, x, kMargin, size,
               size, false);
    drawNumber(out, kCutsInSheetOrder[i].number, x + size / 2, kMargin + size + 6, 3);
  }
  for (int i = 0; i < kGlyphCount; ++i) {
    const int size = kGlyphSize * kGlyphScale;
    const int x = kMargin + (i % kGlyphsPerRow) * kGlyphPitch;
    const int y = glyphTop + (i / kGlyphsPerRow) * (size + kLabelHeight);
    drawChecker(out, x, y, size, size);
    drawScaled(out, font, i * kGlyphSize, 0, kGlyphSize, kGlyphSize, x, y, size, size, false);
    drawNumber(out, kFirstGlyph + i, x + size / 2, y + size + 5, 3);
  }

  // The glyphs as the game uses them. Text starts one cell to the right of
  // its x in the game; here it starts at x.
  const int y = usesTop;
  drawText(out, font, "PRESS:FIRE", kMargin, y, 12, 12);
  drawText(out, font, "SCORE:0123456789", kMargin, y + 20, 20, 20);
  drawText(out, font, "GAME:OVER", kMargin, y + 48, 40, 40);
  drawText(out, font, "HI@SCORE<>?", kMargin, y + 100, 50, 50);
  int x = kMargin + 16 * 20 + 24;
  drawText(out, font, "4096", x, y + 14, 40, 30);
  x = kMargin + 11 * 50 + 24;
  for (int h : {140, 100, 60}) {
    drawText(out, font, "I", x, y + 140 - h, 20, h);
    x += 28;
  }
  drawText(out, font, "I", x, y + 40, 30, 100);
  x += 44;
  drawText(out, font, "=", x, y + 10, 22, 22);
  drawText(out, font, ";", x + 34, y + 13, 16, 16);
  drawScaled(out, sheet, 64, 0, kSpriteSize, kSpriteSize, x, y + 60, 45, 45, true);

  if (!writePng(argv[3], out, &error)) return die(error);
  return 0;
}
