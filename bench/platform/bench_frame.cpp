// A full frame of the heaviest scene the game draws, by our layer and, as the
// anchor measured in the same run, by SDL2's own software renderer
// (SDL_RenderCopyEx into an RGB565 surface) drawing the same quads.
//
// The scene: background band, borders and 199 stars; 300 player shots, 60
// enemies (half of them spinning), 60 enemy shots, 150 explosion particles
// (2..45 pixels, turned, alpha 100), eight title bars, a page of text and the
// score. Prints both times, their ratio, and our share of a 60 Hz frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kShip = 1, kShot = 4, kEnemy = 6, kParticle = 10, kEnemyShot = 59, kBar = 73;

struct Quad {
  int sprite, x, y, width, height, degrees, alpha;
};

struct Scene {
  std::vector<int> starX, starY;
  std::vector<Quad> quads;  // in drawing order
};

uint32_t seed = 12345;
int draw(int n) {  // 0..n-1, repeatable
  seed = seed * 1103515245u + 12345u;
  return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
}

// 5-6-5 images: a filled disc with a ring, black (transparent) corners.
std::vector<uint16_t> discImage(int size, uint16_t inner, uint16_t ring) {
  std::vector<uint16_t> pixels(size * size, 0);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - c, y - c);
      if (r <= c) pixels[y * size + x] = r > c - 2 ? ring : static_cast<uint16_t>(inner + (x & 3));
    }
  }
  return pixels;
}

// A glyph-like 16x16 image: strokes on black.
std::vector<uint16_t> glyphImage(int seedValue) {
  std::vector<uint16_t> pixels(256, 0);
  for (int y = 2; y < 14; ++y) {
    for (int x = 3; x < 13; ++x) {
      if ((x + y * seedValue) % 5 < 2 || x == 3 || y == 13) pixels[y * 16 + x] = 0xFFDF;
    }
  }
  return pixels;
}

std::map<int, std::vector<uint16_t>> images;  // sprite number -> square image
int imageSize(int n) {
  return n >= 48 ? 16 : 32;
}

void makeImages() {
  images[kShip] = discImage(32, 0x3A9F, 0xFFFF);
  images[kShot] = discImage(32, 0xFFE0, 0xFD20);
  for (int e = 0; e < 4; ++e) images[kEnemy + e] = discImage(32, 0xF800 + e * 0x20, 0x07E0);
  images[kParticle] = discImage(32, 0xFC00, 0xFFE0);
  for (int g = 48; g <= 90; ++g) images[g] = glyphImage(g);
}

Scene makeScene() {
  Scene s;
  for (int i = 0; i < 199; ++i) {
    s.starX.push_back(10 + draw(781));
    s.starY.push_back(100 + draw(401));
  }
  for (int i = 0; i < 300; ++i)
    s.quads.push_back({kShot, draw(800), 100 + draw(380), 32, 32, 0, 255});
  for (int i = 0; i < 60; ++i) {
    s.quads.push_back({kEnemyShot, draw(800), 100 + draw(380), 16, 16, 0, 255});
  }
  for (int i = 0; i < 60; ++i) {
    const int spin = i % 2 ? draw(359) : 0;
    s.quads.push_back({kEnemy + i % 4, draw(800), 100 + draw(380), 32, 32, spin, 255});
  }
  s.quads.push_back({kShip, 100, 300, 32, 32, 0, 255});
  // Particles as a steady stream of explosions has them alive at one moment:
  // spawned at size 1..5 with a life of 10..40 frames (a longer life is
  // proportionally more likely to be caught), seen at a random frame of it,
  // having grown one pixel per frame (2..45 pixels).
  for (int i = 0; i < 150; ++i) {
    int life;
    do {
      life = 10 + draw(31);
    } while (draw(40) >= life);
    const int size = 1 + draw(5) + 1 + draw(life);
    s.quads.push_back({kParticle, draw(780), 100 + draw(380), size, size, draw(359), 100});
  }
  // Title bars, then text: a page heading, three lines, the score and gauge.
  for (int i = 0; i < 8; ++i) {
    const int h = draw(141);
    s.quads.push_back({kBar, (i < 4 ? 150 : 530) + 40 * (i % 4), 470 - h, 20, h, 0, 255});
  }
  struct Text {
    const char* text;
    int x, y, w, h, alpha;
  };
  const Text texts[] = {{"GREETZ", 50, 120, 40, 40, 255},
                        {"FLY:TO::ALL:GRIMBLETON", 100, 180, 20, 20, 255},
                        {"ALL:OUR:FRIENDS:AND:CONTACTS", 100, 210, 20, 20, 255},
                        {"32KB:IS:TO:MUCH:FOR:THIS::I:KNOW", 150, 260, 12, 12, 125},
                        {"SCORE", 80, 102, 12, 12, 255},
                        {"004520", 60, 10, 40, 30, 255}};
  for (const Text& t : texts) {
    for (int i = 0; t.text[i]; ++i) {
      s.quads.push_back({t.text[i], t.x + (i + 1) * t.w, t.y, t.w, t.h, 0, t.alpha});
    }
  }
  s.quads.push_back({kBar, 700, 520, 30, 60, 0, 255});  // energy gauge
  return s;
}

const Scene& scene() {
  static const Scene s = [] {
    makeImages();
    return makeScene();
  }();
  return s;
}

// ------------------------------------------------------------ our layer

void setUpOurs() {
  static bool done = false;
  if (done) return;
  done = true;
  setUpPlatform();
  scene();
  for (const auto& [n, pixels] : images) {
    const int size = imageSize(n);
    fillBackBuffer(0, 0, 0);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint16_t p = pixels[y * size + x];
        setDrawingColour((p >> 11) << 3, ((p >> 5) & 0x3F) << 2, (p & 0x1F) << 3);
        plotPixel(x, y);
      }
    }
    captureSprite(n, 0, 0, size, size, kTextureMode);
    sprite3DFromSprite(n, n);
  }
  setSprite3DFiltering(1);
}

void drawOurFrame(const Scene& s) {
  fillBackBuffer(0, 0, 0);
  beginDrawing();
  drawBox(1, 100, 799, 400, Colour{0, 0, 40});
  drawLine(1, 100, 799, 100, Colour{200, 0, 240});
  drawLine(1, 500, 799, 500, Colour{200, 0, 240});
  setDrawingColour(200, 200, 200);
  for (size_t i = 0; i < s.starX.size(); ++i) plotPixel(s.starX[i], s.starY[i]);
  endDrawing();
  if (beginSprite3DPass()) {
    for (const Quad& q : s.quads) {
      setSprite3DSize(q.sprite, q.width, q.height);
      setSprite3DAngle(q.sprite, q.degrees);
      drawSprite3D(q.sprite, q.x, q.y, q.alpha);
    }
    endSprite3DPass();
  }
}

void BM_FrameOurLayer(benchmark::State& state) {
  setUpOurs();
  const Scene& s = scene();
  for (auto _ : state) {
    drawOurFrame(s);
    benchmark::ClobberMemory();
  }
}

// ------------------------------------------------------------ SDL2 anchor

struct SdlScene {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::map<int, SDL_Texture*> textures;
};

SdlScene& sdlScene() {
  static SdlScene sdl = [] {
    SdlScene made;
    scene();
    made.target =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 16, SDL_PIXELFORMAT_RGB565);
    made.renderer = SDL_CreateSoftwareRenderer(made.target);
    for (auto& [n, pixels] : images) {
      const int size = imageSize(n);
      SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 16,
                                                              size * 2, SDL_PIXELFORMAT_RGB565);
      SDL_SetColorKey(image, SDL_TRUE, 0);
      SDL_Texture* texture = SDL_CreateTextureFromSurface(made.renderer, image);
      SDL_FreeSurface(image);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      // Bilinear where ours filters: the glyphs and the particles.
      SDL_SetTextureScaleMode(
          texture, n >= 48 || n == kParticle ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      made.textures[n] = texture;
    }
    return made;
  }();
  return sdl;
}

void drawSdlFrame(const Scene& s, SdlScene& sdl) {
  SDL_Renderer* r = sdl.renderer;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 0, 0, 40, 255);
  const SDL_Rect band{1, 100, 799, 400};
  SDL_RenderFillRect(r, &band);
  SDL_SetRenderDrawColor(r, 200, 0, 240, 255);
  SDL_RenderDrawLine(r, 1, 100, 799, 100);
  SDL_RenderDrawLine(r, 1, 500, 799, 500);
  SDL_SetRenderDrawColor(r, 200, 200, 200, 255);
  for (size_t i = 0; i < s.starX.size(); ++i) SDL_RenderDrawPoint(r, s.starX[i], s.starY[i]);
  for (const Quad& q : s.quads) {
    if (q.width <= 0 || q.height <= 0) continue;
    SDL_Texture* texture = sdl.textures[q.sprite];
    SDL_SetTextureAlphaMod(texture, static_cast<uint8_t>(q.alpha));
    const SDL_Rect dst{q.x, q.y, q.width, q.height};
    if (q.degrees == 0) {
      SDL_RenderCopy(r, texture, nullptr, &dst);
    } else {
      SDL_RenderCopyEx(r, texture, nullptr, &dst, q.degrees, nullptr, SDL_FLIP_NONE);
    }
  }
  SDL_RenderFlush(r);
}

void BM_FrameSdlSoftwareRenderer(benchmark::State& state) {
  SdlScene& sdl = sdlScene();
  const Scene& s = scene();
  for (auto _ : state) {
    drawSdlFrame(s, sdl);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_FrameOurLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSdlSoftwareRenderer)->Unit(benchmark::kMicrosecond);

// Keeps the console output and notes each benchmark's time per frame.
class FrameReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> microseconds;     // wall clock
  std::map<std::string, double> cpuMicroseconds;  // this thread's CPU time
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // One figure per benchmark: the run itself, or the median of repetitions.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();  // in the set unit
        cpuMicroseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FrameReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // On a busy machine the wall clock also counts other processes; the CPU
  // times show the work itself. Both are printed.
  for (const auto* times : {&reporter.microseconds, &reporter.cpuMicroseconds}) {
    const auto ours = times->find("BM_FrameOurLayer");
    const auto sdl = times->find("BM_FrameSdlSoftwareRenderer");
    if (ours == times->end() || sdl == times->end()) continue;
    const double budget = 1e6 / 60;
    std::printf(
        "frame (%s): ours %.0f us, SDL2 software renderer %.0f us, ratio %.2f (target <= 0.50);"
        " ours is %.1f%% of a 60 Hz frame (target < 10%%)\n",
        times == &reporter.microseconds ? "wall clock" : "CPU time", ours->second, sdl->second,
        ours->second / sdl->second, 100 * ours->second / budget);
  }
  benchmark::Shutdown();
  return 0;
}
