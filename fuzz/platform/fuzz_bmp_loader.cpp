// Loads any bytes as a BMP sprite, then uses the sprite the ways the game
// does: blit, capture, 3D sprite at a size and angle taken from the input,
// and the collision test.
#include <cstddef>
#include <cstdint>

#include "platform/core/screen.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    setUpPlatform();
    setSprite3DFiltering(1);
    return true;
  }();
  (void)ready;
  if (size > (1u << 22)) return 0;
  if (!loadBitmapSpriteFromMemory(0, data, static_cast<int>(size))) return 0;
  const Image* image = spriteImage(0);
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * image->height) {
    __builtin_trap();  // a stored sprite must be whole
  }
  const int pick = size > 8 ? data[size - 1] : 7;
  blitSprite(0, pick - 128, pick / 2 - 64);
  captureSprite(1, pick, pick, 40, 30, kTextureMode);
  spritesCollide(0, pick, 3, 1, 10, pick / 3);
  sprite3DFromSprite(0, 0);
  setSprite3DSize(0, pick / 3 + 1, pick / 5 + 1);
  setSprite3DAngle(0, pick * 7);
  drawSprite3D(0, pick * 3 - 100, pick * 2 - 50, pick);
  return 0;
}
