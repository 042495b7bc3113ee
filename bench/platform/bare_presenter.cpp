// The CPU anchor for the game's own presentation: the least an SDL2 program
// can do to show an 800x600 picture of 5-6-5 pixels fullscreen, 61 times a
// second at most. A desktop-sized fullscreen window, the renderer SDL picks
// (with the retrace where it offers it), one streaming texture scaled to the
// screen with black borders, and a frame cap slept out to an absolute deadline.
// Every frame a few pixels move, so that each upload is a new picture.
//
//   bare_presenter [SECONDS]   runs SECONDS (default: until SIGINT/SIGTERM)
#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kFrameNs = 1000000000 / 61;

volatile sig_atomic_t stop = 0;

void onSignal(int) {
  stop = 1;
}

int64_t nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("bare presenter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                       desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return 1;
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture) return 1;

  // A dark blue band with 200 white dots that drift one pixel a frame.
  std::vector<uint16_t> frame(kWidth * kHeight);
  for (int y = 100; y <= 500; ++y) {
    for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = 0x0005;
  }
  const int64_t start = nowNs();
  int64_t lastFrameEnd = 0;
  for (int64_t number = 0; !stop; ++number) {
    if (seconds > 0 && nowNs() - start > static_cast<int64_t>(seconds * 1e9)) break;
    for (int dot = 0; dot < 200; ++dot) {
      const int y = 110 + dot * 2;
      frame[y * kWidth + (dot * 37 + number) % kWidth] = 0x0005;
      frame[y * kWidth + (dot * 37 + number + 1) % kWidth] = 0xFFFF;
    }
    SDL_UpdateTexture(texture, nullptr, frame.data(), kWidth * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) stop = 1;
    }
    if (lastFrameEnd != 0) {
      const int64_t due = lastFrameEnd + kFrameNs;
      const timespec deadline{static_cast<time_t>(due / 1000000000),
                              static_cast<long>(due % 1000000000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR &&
             !stop) {
      }
    }
    lastFrameEnd = nowNs();
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
