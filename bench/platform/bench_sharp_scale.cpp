// The CPU's share of presenting a frame where OpenGL runs in software: sharp
// scaling of the 800x600 picture into a 32-bit surface of the fitted size,
// beside SDL2's own nearest-pixel scaling (SDL_BlitScaled from the 5-6-5
// picture) into the same surface, measured in the same run. Arguments: the
// fitted width and height (1440x1080 on a 1920x1080 screen, 1600x1200 on
// 1600x1200 or 1920x1200).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/core/sharp_scale.h"
#include "platform/platform.h"

namespace {

std::vector<uint16_t> samplePicture() {
  std::vector<uint16_t> picture(kScreenWidth * kScreenHeight, 0x0005);
  srand(3);
  for (int star = 0; star < 2000; ++star) picture[rand() % picture.size()] = 0xFFFF;
  return picture;
}

void BM_SharpScale(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<uint16_t> picture = samplePicture();
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  SharpScaler scaler;
  setUpSharpScaler(scaler, width, height);
  for (auto _ : state) {
    sharpScale(scaler, picture.data(), out.data(), width);
    benchmark::ClobberMemory();
  }
}

void BM_SdlBlitScaledNearest(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<uint16_t> picture = samplePicture();
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      picture.data(), kScreenWidth, kScreenHeight, 16, kScreenWidth * 2, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  for (auto _ : state) {
    SDL_BlitScaled(source, nullptr, target, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}

BENCHMARK(BM_SharpScale)->Args({1440, 1080})->Args({1600, 1200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlBlitScaledNearest)
    ->Args({1440, 1080})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
