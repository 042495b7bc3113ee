// 3D sprites: images drawn into the back buffer as scaled, turned and
// alpha-blended quads.
//
// drawSprite3D works by inverse mapping: the bounding box of the four turned
// corners is clipped to the screen, and every pixel centre inside it is mapped
// back into texel coordinates, stepped along each row in 32.32 fixed point. A
// pixel belongs to the quad when its texel coordinates lie in [0, size) on
// both axes (one unsigned compare each).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/screen.h"
#include "platform/core/turn_table.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

struct Sprite3D {
  Image image;  // empty: never created
  int width = 0;
  int height = 0;
  int degrees = 0;                     // 0..359
  std::vector<uint64_t> filterTexels;  // see framedTexels
};

std::array<Sprite3D, kMaxSprites> sprites3D;
int filtering = 0;

Sprite3D* findSprite3D(int n) {
  if (n < 0 || n >= kMaxSprites || sprites3D[n].image.pixels.empty()) return nullptr;
  return &sprites3D[n];
}

constexpr double kFixedOne = 4294967296.0;  // 1 << 32

// A position in texels to 32.32 fixed point, rounded to nearest.
inline int64_t toFixed(double texels) {
  const double scaled = texels * kFixedOne;
  return static_cast<int64_t>(scaled + (scaled >= 0 ? 0.5 : -0.5));
}
// Ties between texels go to the higher one, as exact arithmetic would have
// them; the bias is far above the error of the fixed-point steps.
constexpr int64_t kTieBias = int64_t{1} << 12;

// Channels of a 5-6-5 pixel spread apart with room to multiply each by up to
// 256: blue at bit 0, green at bit 16, red at bit 32.
inline uint64_t spread(uint16_t p) {
  return (p & 0x001Fu) | (uint64_t{p & 0x07E0u} << 11) | (uint64_t{p & 0xF800u} << 21);
}
inline uint16_t unspread(uint64_t s) {
  return static_cast<uint16_t>((s & 0x1F) | ((s >> 11) & 0x07E0) | ((s >> 21) & 0xF800));
}

// colour * a + screen * (1 - a), a = a256 / 256 (a256 in 0..256), rounded.
inline uint16_t blend565(uint16_t colour, uint16_t screen, uint32_t a256) {
  constexpr uint64_t kHalf = 128 | (uint64_t{128} << 16) | (uint64_t{128} << 32);
  const uint64_t mixed = spread(colour) * a256 + spread(screen) * (256 - a256) + kHalf;
  return unspread((mixed >> 8) & 0x1F003F001Full);
}

// Texels prepared for filtering: each 5-6-5 texel with its channels spread
// to blue at bit 0, green at bit 21, red at bit 43, so that two 8-bit lerps
// (weights up to 65536 in all) fit each channel in its field; the image is
// framed by a copy of its edge texels so that no sample needs a clamp.
constexpr int kGreenShift = 21;
constexpr int kRedShift = 43;

inline uint64_t spreadForFilter(uint16_t p) {
  return (p & 0x1Fu) | (uint64_t{(p >> 5) & 0x3Fu} << kGreenShift) |
         (static_cast<uint64_t>(p >> 11) << kRedShift);
}

std::vector<uint64_t> framedTexels(const Image& image) {
  const int w = image.width;
  const int h = image.height;
  std::vector<uint64_t> framed(static_cast<size_t>(w + 2) * (h + 2));
  for (int y = -1; y <= h; ++y) {
    for (int x = -1; x <= w; ++x) {
      const uint16_t p = image.pixels[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
      framed[static_cast<size_t>(y + 1) * (w + 2) + (x + 1)] = spreadForFilter(p);
    }
  }
  return framed;
}

// Filters the four texels around a sample (upper left, upper right, lower
// left, lower right; spread as above) with the sample's 8-bit fractions.
// Black texels are left out and the weights of the others renormalised, so
// the colour key never darkens an edge; under() gives the texel under the
// sample, kept when the filtered colour rounds to black, which must not
// vanish.
template <typename Under>
[[gnu::always_inline]] inline uint16_t filterFour(const uint64_t* t, uint64_t fx, uint64_t fy,
                                                  Under under) {
  if ((t[0] != 0) & (t[1] != 0) & (t[2] != 0) & (t[3] != 0)) {
    const uint64_t upper = t[0] * (256 - fx) + t[1] * fx;
    const uint64_t lower = t[2] * (256 - fx) + t[3] * fx;
    constexpr uint64_t kHalf =
        32768 | (uint64_t{32768} << kGreenShift) | (uint64_t{32768} << kRedShift);
    const uint64_t sum = upper * (256 - fy) + lower * fy + kHalf;
    const uint16_t colour =
        static_cast<uint16_t>(((sum >> (kRedShift + 16)) << 11) |
                              (((sum >> (kGreenShift + 16)) & 0x3F) << 5) | ((sum >> 16) & 0x1F));
    return colour != 0 ? colour : under();
  }
  const uint64_t weight[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
  uint64_t total = 0;
  uint64_t red = 0;
  uint64_t green = 0;
  uint64_t blue = 0;
  for (int k = 0; k < 4; ++k) {
    if (t[k] == 0) continue;
    total += weight[k];
    red += (t[k] >> kRedShift) * weight[k];
    green += ((t[k] >> kGreenShift) & 0x3F) * weight[k];
    blue += (t[k] & 0x1F) * weight[k];
  }
  const uint16_t colour =
      static_cast<uint16_t>((((red + total / 2) / total) << 11) |
                            (((green + total / 2) / total) << 5) | ((blue + total / 2) / total));
  return colour != 0 ? colour : under();
}

constexpr int64_t kHalfTexel = int64_t{1} << 31;

// Bilinear sample at texel coordinates (u, v) (32.32, inside the image);
// 0 when the texel under the sample point is black: such a pixel is not drawn.
[[gnu::always_inline]] inline uint16_t sampleBilinear(const Sprite3D& sprite, int64_t u,
                                                      int64_t v) {
  const int w = sprite.image.width;
  // Texel centres lie at half-texel positions; (i0, j0) is -1 at the least.
  const int64_t su = u - kHalfTexel;
  const int64_t sv = v - kHalfTexel;
  const uint64_t fx = (static_cast<uint64_t>(su) >> 24) & 255;
  const uint64_t fy = (static_cast<uint64_t>(sv) >> 24) & 255;
  const int64_t i0 = su >> 32;
  const int64_t j0 = sv >> 32;
  const uint64_t* p = &sprite.filterTexels[(j0 + 1) * (w + 2) + (i0 + 1)];
  const uint64_t t[4] = {p[0], p[1], p[w + 2], p[w + 3]};
  // The texel under (u, v) is the right one of a pair when the sample lies in
  // the right half of the left texel's span, and likewise downwards.
  if (t[(fx >> 7) + 2 * (fy >> 7)] == 0) return 0;
  return filterFour(t, fx, fy, [&] { return sprite.image.pixels[(v >> 32) * w + (u >> 32)]; });
}

// One row of an upright quad, filtered: the two texel rows and the vertical
// fraction are the same for the whole row. Every u lies inside the image.
template <bool kOpaque>
void drawUprightFilteredRow(const Sprite3D& sprite, uint16_t* row, int count, int64_t u, int64_t v,
                            int64_t du, uint32_t a256) {
  const int w = sprite.image.width;
  const int64_t sv = v - kHalfTexel;
  const uint64_t fy = (static_cast<uint64_t>(sv) >> 24) & 255;
  // Indexed by i0 + 1, as i0 starts at -1.
  const uint64_t* upper = &sprite.filterTexels[((sv >> 32) + 1) * (w + 2)];
  const uint64_t* lower = upper + (w + 2);
  const uint64_t* underRow = (fy >> 7) ? lower : upper;
  const uint16_t* imageRow = &sprite.image.pixels[(v >> 32) * w];
  for (int x = 0; x < count; ++x, u += du) {
    const int64_t su = u - kHalfTexel;
    const int64_t i = (su >> 32) + 1;
    const uint64_t fx = (static_cast<uint64_t>(su) >> 24) & 255;
    if (underRow[i + (fx >> 7)] == 0) continue;
    const uint64_t t[4] = {upper[i], upper[i + 1], lower[i], lower[i + 1]};
    const uint16_t colour = filterFour(t, fx, fy, [&] { return imageRow[u >> 32]; });
    if constexpr (kOpaque) {
      row[x] = colour;
    } else {
      row[x] = blend565(colour, row[x], a256);
    }
  }
}

// One row of the quad: pixels row[first..last), texel coordinates (u, v)
// at the first pixel, stepped by (du, dv).
template <bool kBilinear, bool kOpaque>
void drawRow(const Sprite3D& sprite, uint16_t* row, int first, int last, int64_t u, int64_t v,
             int64_t du, int64_t dv, uint32_t a256) {
  const Image& image = sprite.image;
  const uint64_t uLimit = static_cast<uint64_t>(image.width) << 32;
  const uint64_t vLimit = static_cast<uint64_t>(image.height) << 32;
  const uint16_t* tex = image.pixels.data();
  const int w = image.width;
  for (int x = first; x < last; ++x, u += du, v += dv) {
    if (static_cast<uint64_t>(u) >= uLimit || static_cast<uint64_t>(v) >= vLimit) continue;
    uint16_t colour;
    if constexpr (kBilinear) {
      colour = sampleBilinear(sprite, u, v);
    } else {
      colour = tex[(v >> 32) * w + (u >> 32)];
    }
    if (colour == 0) continue;  // the colour key
    if constexpr (kOpaque) {
      row[x] = colour;
    } else {
      row[x] = blend565(colour, row[x], a256);
    }
  }
}

// Four 16-bit lanes: 0xFFFF in each lane of p that is not 0, else 0.
inline uint64_t nonZeroLanes(uint64_t p) {
  constexpr uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  const uint64_t high = (((p & kLow15) + kLow15) | p) & kHigh;
  return (high >> 15) * 0xFFFF;
}

// A row of an upright quad at the image's own size: texels copied where they
// are not black, four at a time.
void copyKeyedRow(const uint16_t* from, uint16_t* to, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    uint64_t source;
    uint64_t target;
    std::memcpy(&source, from + i, 8);
    std::memcpy(&target, to + i, 8);
    const uint64_t keep = nonZeroLanes(source);
    target = (source & keep) | (target & ~keep);
    std::memcpy(to + i, &target, 8);
  }
  for (; i < count; ++i) {
    if (from[i] != 0) to[i] = from[i];
  }
}

int clampToInt(double value, int low, int high) {
  return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// An unturned quad: its pixels are exactly columns x..x+width-1 and rows
// y..y+height-1, and each row reads one texel row (or two, filtered).
template <bool kBilinear, bool kOpaque>
void drawUpright(const Sprite3D& sprite, int x, int y, uint32_t a256) {
  const Image& image = sprite.image;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + sprite.width, kScreenWidth);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + sprite.height, kScreenHeight);
  if (left >= right || top >= bottom) return;
  const double scaleU = static_cast<double>(image.width) / sprite.width;
  const double scaleV = static_cast<double>(image.height) / sprite.height;
  uint16_t* screen = backBuffer();
  const int count = static_cast<int>(right - left);
  const bool ownSize = !kBilinear && sprite.width == image.width && sprite.height == image.height;
  const int64_t du = toFixed(scaleU);
  const int64_t u = toFixed((left - x + 0.5) * scaleU) + kTieBias;
  for (int64_t py = top; py < bottom; ++py) {
    uint16_t* row = screen + py * kScreenWidth + left;
    if (ownSize && kOpaque) {
      copyKeyedRow(&image.pixels[(py - y) * image.width + (left - x)], row, count);
      continue;
    }
    const int64_t v = toFixed((py - y + 0.5) * scaleV) + kTieBias;
    if constexpr (kBilinear) {
      drawUprightFilteredRow<kOpaque>(sprite, row, count, u, v, du, a256);
    } else {
      drawRow<false, kOpaque>(sprite, row, 0, count, u, v, du, 0, a256);
    }
  }
}

// Narrows [tMin, tMax] to the t with 0 <= a + t * d < limit, given
// inverse = 1 / d (0 when d is 0). False when empty.
bool narrowSpan(double a, double inverse, double limit, double& tMin, double& tMax) {
  if (inverse == 0) return a >= 0 && a < limit;
  double t0 = -a * inverse;
  double t1 = (limit - a) * inverse;
  if (t0 > t1) std::swap(t0, t1);
  tMin = std::max(tMin, t0);
  tMax = std::min(tMax, t1);
  return tMin <= tMax;
}

template <bool kBilinear, bool kOpaque>
void drawQuad(const Sprite3D& sprite, int x, int y, uint32_t a256) {
  // Up to this size, half a pixel's step in texels is far above kTieBias, so
  // every sample of an upright quad falls inside the image.
  constexpr int kUprightMaxSize = 1 << 12;
  if (sprite.degrees == 0 && sprite.width <= kUprightMaxSize && sprite.height <= kUprightMaxSize) {
    drawUpright<kBilinear, kOpaque>(sprite, x, y, a256);
    return;
  }
  const Image& image = sprite.image;
  const double width = sprite.width;
  const double height = sprite.height;
  const double cosine = turn_table::kCosine[sprite.degrees];
  const double sine = turn_table::kSine[sprite.degrees];
  const double centreX = x + width / 2;
  const double centreY = y + height / 2;

  // Bounding box of the four turned corners, clipped to the screen.
  const double extentX = std::fabs(cosine) * width / 2 + std::fabs(sine) * height / 2;
  const double extentY = std::fabs(sine) * width / 2 + std::fabs(cosine) * height / 2;
  const int left = clampToInt(std::floor(centreX - extentX), 0, kScreenWidth);
  const int right = clampToInt(std::ceil(centreX + extentX), 0, kScreenWidth);
  const int top = clampToInt(std::floor(centreY - extentY), 0, kScreenHeight);
  const int bottom = clampToInt(std::ceil(centreY + extentY), 0, kScreenHeight);
  if (left >= right || top >= bottom) return;

  // Screen offset (dx, dy) from the centre turns back to quad coordinates
  // (dx cos + dy sin, -dx sin + dy cos); texel = quad coordinate * image / quad.
  const double scaleU = image.width / width;
  const double scaleV = image.height / height;
  const double duDx = cosine * scaleU;
  const double dvDx = -sine * scaleV;
  const double inverseU = std::fabs(duDx) < 1e-12 ? 0 : 1 / duDx;
  const double inverseV = std::fabs(dvDx) < 1e-12 ? 0 : 1 / dvDx;
  const int64_t du = toFixed(duDx);
  const int64_t dv = toFixed(dvDx);
  uint16_t* screen = backBuffer();

  const double dx = left + 0.5 - centreX;
  for (int py = top; py < bottom; ++py) {
    const double dy = py + 0.5 - centreY;
    const double u = (dx * cosine + dy * sine + width / 2) * scaleU;
    const double v = (-dx * sine + dy * cosine + height / 2) * scaleV;
    // The pixels of this row that can be inside, widened by one on each side
    // (the per-pixel test decides exactly).
    double tMin = -1e18;
    double tMax = 1e18;
    if (!narrowSpan(u, inverseU, image.width, tMin, tMax)) continue;
    if (!narrowSpan(v, inverseV, image.height, tMin, tMax)) continue;
    const int first = clampToInt(left + std::ceil(tMin) - 1, left, right);
    const int last = clampToInt(left + std::floor(tMax) + 2, left, right);
    if (first >= last) continue;
    const double offset = first - left;
    const int64_t uFixed = toFixed(u + offset * duDx) + kTieBias;
    const int64_t vFixed = toFixed(v + offset * dvDx) + kTieBias;
    drawRow<kBilinear, kOpaque>(sprite, screen + py * kScreenWidth, first, last, uFixed, vFixed, du,
                                dv, a256);
  }
}

}  // namespace

void setUpSprites3D() {
  for (Sprite3D& sprite : sprites3D) sprite = Sprite3D{};
  filtering = 0;
}

void shutDownSprites3D() {
  for (Sprite3D& sprite : sprites3D) sprite = Sprite3D{};
}

bool sprite3DFromSprite(int n3d, int nSprite) {
  if (n3d < 0 || n3d >= kMaxSprites) return false;
  const Image* image = spriteImage(nSprite);
  if (!image) return false;
  Sprite3D& sprite = sprites3D[n3d];
  sprite.image = *image;
  sprite.filterTexels = framedTexels(*image);
  sprite.width = image->width;
  sprite.height = image->height;
  sprite.degrees = 0;
  return true;
}

void setSprite3DFiltering(int quality) {
  filtering = quality;
}

namespace {
bool passRefused = false;  // set by tests to play a device that cannot draw
}  // namespace

void headlessRefuseSprite3DPass(bool refuse) {
  passRefused = refuse;
}

// Our passes draw straight into the back buffer, so one can always begin.
bool beginSprite3DPass() {
  return !passRefused;
}
void endSprite3DPass() {}

void setSprite3DSize(int n, int width, int height) {
  Sprite3D* sprite = findSprite3D(n);
  if (!sprite) return;
  sprite->width = width;
  sprite->height = height;
}

void setSprite3DAngle(int n, int degrees) {
  Sprite3D* sprite = findSprite3D(n);
  if (!sprite) return;
  sprite->degrees = ((degrees % 360) + 360) % 360;
}

void drawSprite3D(int n, int x, int y, int alpha) {
  const Sprite3D* sprite = findSprite3D(n);
  if (!sprite || sprite->width <= 0 || sprite->height <= 0 || alpha <= 0) return;
  const Image& image = sprite->image;
  // Bilinear only for a quad enlarged on some axis and reduced on none.
  const bool bilinear = filtering == 1 && sprite->width >= image.width &&
                        sprite->height >= image.height &&
                        (sprite->width > image.width || sprite->height > image.height);
  if (alpha >= 255) {
    if (bilinear) {
      drawQuad<true, true>(*sprite, x, y, 256);
    } else {
      drawQuad<false, true>(*sprite, x, y, 256);
    }
    return;
  }
  // alpha / 255 on a scale of 256, within half a step of exact.
  const uint32_t a256 = static_cast<uint32_t>(alpha + (alpha >> 7));
  if (bilinear) {
    drawQuad<true, false>(*sprite, x, y, a256);
  } else {
    drawQuad<false, false>(*sprite, x, y, a256);
  }
}
