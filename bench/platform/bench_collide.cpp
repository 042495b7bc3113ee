// spritesCollide on two overlapping 32x32 sprites: a hit found early, a hit
// found at the last pixel, and a miss that reads the whole overlap. The
// anchor is the plain test that visits every pixel of the first sprite and
// looks up the other sprite there, without stopping early.
#include <benchmark/benchmark.h>

#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

// Sprites 1 and 2: 32x32 with opaque pixels in a checkerboard of opposite
// phase, so that no pixel is opaque in both at the same offset; sprite 3:
// opaque only at its bottom-right pixel.
void setUpSprites() {
  static bool done = false;
  if (done) return;
  done = true;
  setUpPlatform();
  for (int n = 1; n <= 3; ++n) {
    fillBackBuffer(0, 0, 0);
    setDrawingColour(255, 255, 255);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool on = n == 3 ? (x == 31 && y == 31) : ((x + y + n) % 2 == 0);
        if (on) plotPixel(x, y);
      }
    }
    captureSprite(n, 0, 0, 32, 32, kTextureMode);
  }
}

void BM_CollideMissWholeOverlap(benchmark::State& state) {
  setUpSprites();
  for (auto _ : state) benchmark::DoNotOptimize(spritesCollide(1, 100, 100, 2, 100, 100));
}

void BM_CollideHitFirstPixel(benchmark::State& state) {
  setUpSprites();
  for (auto _ : state) benchmark::DoNotOptimize(spritesCollide(1, 100, 100, 1, 110, 104));
}

void BM_CollideHitLastPixel(benchmark::State& state) {
  setUpSprites();
  for (auto _ : state) benchmark::DoNotOptimize(spritesCollide(3, 100, 100, 1, 100, 100));
}

void BM_CollideRectanglesApart(benchmark::State& state) {
  setUpSprites();
  for (auto _ : state) benchmark::DoNotOptimize(spritesCollide(1, 100, 100, 2, 132, 100));
}

bool plainCollide(int a, int xA, int yA, int b, int xB, int yB) {
  const Image& imageA = *spriteImage(a);
  const Image& imageB = *spriteImage(b);
  bool hit = false;
  for (int y = 0; y < imageA.height; ++y) {
    for (int x = 0; x < imageA.width; ++x) {
      const int bx = xA + x - xB;
      const int by = yA + y - yB;
      if (bx < 0 || by < 0 || bx >= imageB.width || by >= imageB.height) continue;
      hit |= imageA.pixels[y * imageA.width + x] != 0 && imageB.pixels[by * imageB.width + bx] != 0;
    }
  }
  return hit;
}

void BM_AnchorPlainWholeImageTest(benchmark::State& state) {
  setUpSprites();
  for (auto _ : state) benchmark::DoNotOptimize(plainCollide(1, 100, 100, 2, 100, 100));
}

}  // namespace

BENCHMARK(BM_AnchorPlainWholeImageTest);
BENCHMARK(BM_CollideMissWholeOverlap);
BENCHMARK(BM_CollideHitFirstPixel);
BENCHMARK(BM_CollideHitLastPixel);
BENCHMARK(BM_CollideRectanglesApart);
BENCHMARK_MAIN();
