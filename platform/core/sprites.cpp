// Sprites: numbered 2D images in the screen format, and the pixel-exact
// collision test on them.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/screen.h"
#include "platform/device.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

// A slot with no pixels counts as no sprite: spriteImage returns nullptr for it.
std::array<Image, kMaxSprites> sprites;

bool validSprite(int n) {
  return n >= 0 && n < kMaxSprites;
}

// The top bit of each 16-bit lane of p set where that lane is not 0.
inline uint64_t nonZeroLanes(uint64_t p) {
  constexpr uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  // The low 15 bits plus 0x7FFF carry into bit 15 exactly when any of them is set, and OR-ing p
  // catches a lane holding only bit 15. For example, lane 0x0001 gives 0x8000, lane 0 gives 0x7FFF
  // (flag clear) and lane 0x8000 gives 0xFFFF (flag set). The sum never exceeds 0xFFFE, so no
  // carry reaches the next lane.
  return (((p & kLow15) + kLow15) | p) & kHigh;
}

constexpr int64_t kMaxBitmapSide = 8192;

int64_t readLittle(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  // Bytes are assembled little-endian, then sign-extended by the cast, so a 4-byte height of
  // 0xFFFFFFFF reads as -1.
  return bytes == 4 ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
}

// Checks the image size in the header before SDL decodes anything. The
// header is 12 bytes (core, 16-bit sizes) or longer (32-bit sizes, a negative
// height meaning top-down rows).
bool plausibleBitmapSize(const uint8_t* data, int size) {
  // 26 bytes hold the 14-byte file header, the header size and both sizes in either layout (core:
  // width 18..19, height 20..21; otherwise width 18..21, height 22..25).
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  const int64_t headerSize = readLittle(data + 14, 4);
  const bool core = headerSize == 12;
  const int64_t width = core ? readLittle(data + 18, 2) : readLittle(data + 18, 4);
  const int64_t height = core ? readLittle(data + 20, 2) : readLittle(data + 22, 4);
  const int64_t rows = height < 0 ? -height : height;
  // Both sides must be 1..8192, so a zero, negative or huge width is refused before SDL allocates
  // anything.
  return width > 0 && width <= kMaxBitmapSide && rows > 0 && rows <= kMaxBitmapSide;
}

// Converts whatever SDL decoded to 5-6-5 and stores it as sprite n.
bool storeSurface(int n, SDL_Surface* loaded) {
  if (!loaded) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
  // The loaded surface is freed here whatever the conversion's outcome, so this function owns it
  // from the call on.
  SDL_FreeSurface(loaded);
  if (!converted) return false;
  bool stored = false;
  if (converted->w > 0 && converted->h > 0 && SDL_LockSurface(converted) == 0) {
    Image image;
    image.width = converted->w;
    image.height = converted->h;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const auto* rows = static_cast<const uint8_t*>(converted->pixels);
    for (int y = 0; y < image.height; ++y) {
      // Copied row by row because the surface pitch can exceed width * 2, while the sprite keeps
      // its rows packed.
      std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], rows + y * converted->pitch,
                  static_cast<size_t>(image.width) * 2);
    }
    SDL_UnlockSurface(converted);
    sprites[n] = std::move(image);
    stored = true;
  }
  SDL_FreeSurface(converted);
  return stored;
}

}  // namespace

const Image* spriteImage(int n) {
  if (!validSprite(n) || sprites[n].pixels.empty()) return nullptr;
  return &sprites[n];
}

void shutDownScreen() {
  for (Image& image : sprites) image = Image{};
  deviceShutDown();
}

bool loadBitmapSprite(int n, const char* fileName, int /*mode*/) {
  if (!validSprite(n) || !fileName) return false;
  // Cleared first, so a failed load leaves sprite n empty rather than keeping the previous image.
  sprites[n] = Image{};
  std::vector<uint8_t> bytes;
  if (!readRegularFile(fileName, kMaxAssetBytes, bytes)) return false;
  if (bytes.empty()) {
    setFailure("empty file");
    return false;
  }
  if (loadBitmapSpriteFromMemory(n, bytes.data(), static_cast<int>(bytes.size()))) return true;
  setFailure("not a BMP image that can be loaded");
  return false;
}

bool loadBitmapSpriteFromMemory(int n, const void* data, int size) {
  if (!validSprite(n) || !data || size <= 0) return false;
  sprites[n] = Image{};
  if (!plausibleBitmapSize(static_cast<const uint8_t*>(data), size)) return false;
  SDL_RWops* stream = SDL_RWFromConstMem(data, size);
  if (!stream) return false;
  // The 1 makes SDL close the stream; a null result from the decoder is handled by storeSurface.
  return storeSurface(n, SDL_LoadBMP_RW(stream, 1));
}

void blitSprite(int n, int x, int y) {
  const Image* image = spriteImage(n);
  if (!image) return;
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // The sums are taken in 64 bits so that they cannot overflow. Worked example: a 100-wide sprite
  // at x = -30 gives left 0 and right 70, and copying starts at image column 30.
  const int right = std::min<int64_t>(int64_t{x} + image->width, kScreenWidth);
  const int bottom = std::min<int64_t>(int64_t{y} + image->height, kScreenHeight);
  if (left >= right || top >= bottom) return;
  for (int row = top; row < bottom; ++row) {
    const uint16_t* from = &image->pixels[static_cast<size_t>(row - y) * image->width + (left - x)];
    std::memcpy(backBuffer() + row * kScreenWidth + left, from,
                static_cast<size_t>(right - left) * 2);
  }
}

bool captureSprite(int n, int x, int y, int width, int height, int /*mode*/) {
  if (!validSprite(n)) return false;
  // Each side is capped at four times the screen's.
  if (width <= 0 || height <= 0 || width > 4 * kScreenWidth || height > 4 * kScreenHeight) {
    return false;
  }
  // Parts of the rectangle outside the screen come out black (transparent).
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, 0);
  const uint16_t* screen = backBuffer();
  for (int row = 0; row < height; ++row) {
    const int64_t screenY = int64_t{y} + row;
    if (screenY < 0 || screenY >= kScreenHeight) continue;
    for (int column = 0; column < width; ++column) {
      const int64_t screenX = int64_t{x} + column;
      if (screenX < 0 || screenX >= kScreenWidth) continue;
      image.pixels[static_cast<size_t>(row) * width + column] =
          screen[screenY * kScreenWidth + screenX];
    }
  }
  sprites[n] = std::move(image);
  return true;
}

// Returns false if either sprite is missing.
bool spritesCollide(int a, int xA, int yA, int b, int xB, int yB) {
  const Image* imageA = spriteImage(a);
  const Image* imageB = spriteImage(b);
  if (!imageA || !imageB) return false;
  // The shared rectangle in screen coordinates, half-open; 64 bits so that
  // far-off positions cannot wrap.
  const int64_t left = std::max<int64_t>(xA, xB);
  const int64_t top = std::max<int64_t>(yA, yB);
  const int64_t right = std::min(int64_t{xA} + imageA->width, int64_t{xB} + imageB->width);
  const int64_t bottom = std::min(int64_t{yA} + imageA->height, int64_t{yB} + imageB->height);
  // Worked example: A at x 0 with width 10 and B at x 10 give left 10 and right 10, so there is no
  // overlap.
  if (left >= right || top >= bottom) return false;  // apart, or touching along an edge
  const int64_t width = right - left;
  for (int64_t y = top; y < bottom; ++y) {
    // The shared rectangle lies inside both images, so these offsets are non-negative and every
    // row read stays within both images' pixels.
    const uint16_t* rowA = &imageA->pixels[(y - yA) * imageA->width + (left - xA)];
    const uint16_t* rowB = &imageB->pixels[(y - yB) * imageB->width + (left - xB)];
    int64_t i = 0;
    for (; i + 4 <= width; i += 4) {  // four pixels at a time
      uint64_t fourA;
      uint64_t fourB;
      // memcpy loads four pixels as one word without alignment concerns; both words share the same
      // lane layout, so the AND is non-zero only where one pixel is non-zero in both.
      std::memcpy(&fourA, rowA + i, 8);
      std::memcpy(&fourB, rowB + i, 8);
      if (nonZeroLanes(fourA) & nonZeroLanes(fourB)) return true;
    }
    // Handles the remaining zero to three pixels of the row.
    for (; i < width; ++i) {
      if (rowA[i] != 0 && rowB[i] != 0) return true;
    }
  }
  return false;
}
