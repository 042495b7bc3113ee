// The whole game on the headless back end: frames per second of a long bot
// run, and the cost of one heavy play frame against the 60 Hz frame budget.
#include <benchmark/benchmark.h>

#include "app/flow.h"
#include "game/assets.h"
#include "game/game_state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tools/headless/runner.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  headlessSetSeed(12345);
  StartUp();
}

// Whole frames of whatever screen the bot brings the game to: title, waiting
// screens and play, with every object list as the game fills it.
void BM_GameWithBot(benchmark::State& state) {
  StartOnce();
  Bot bot(7);
  for (auto _ : state) {
    bot.Step();
    RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameWithBot)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A heavy stretch at weapon level 6: the ship firing, 300 player shots, 60
// enemies (spinning and firing), 60 enemy shots and 150 particles on screen.
GameState HeavyScene() {
  GameState scene = gameState;
  scene.playerShots.clear();
  scene.enemyShots.clear();
  scene.explosions.clear();
  scene.enemies.clear();
  scene.bonuses.clear();
  scene.playerX = 100;
  scene.playerY = 300;
  scene.energy = 100000;  // the game must not end while measuring
  scene.weaponLevel = 6;
  scene.playerSpeedX = scene.playerSpeedY = 4;
  scene.shotSpeed = 10;
  scene.fireCooldown = 0;
  for (int i = 0; i < 300; ++i) {
    scene.playerShots.push_back({static_cast<int16_t>(150 + (i * 37) % 600),
                                 static_cast<int16_t>(110 + (i * 53) % 360), kPlayerShotSprite, 10,
                                 static_cast<int16_t>(i % 3 - 1)});
  }
  // The enemies take the four enemy sprites in turn, kCrabSprite to kGunshipSprite.
  for (int i = 0; i < 60; ++i) {
    scene.enemies.push_back(
        {static_cast<int16_t>(200 + (i * 97) % 550), static_cast<int16_t>(120 + (i * 61) % 320),
         static_cast<int16_t>(i * 6), 30000, static_cast<int16_t>(kCrabSprite + i % 4), 0,
         static_cast<int16_t>(1 + i % 3), 7, 0, 1000});
    scene.enemyShots.push_back({static_cast<int16_t>(100 + (i * 71) % 650),
                                static_cast<int16_t>(110 + (i * 43) % 360), kEnemyShotSprite, 0,
                                0});
  }
  for (int i = 0; i < 150; ++i) {
    scene.explosions.push_back({static_cast<int16_t>(100 + (i * 41) % 650),
                                static_cast<int16_t>(110 + (i * 29) % 340), kExplosionSprite, 30000,
                                static_cast<int16_t>(i * 2), static_cast<int16_t>(1 + i % 40)});
  }
  return scene;
}

void BM_HeavyPlayFrame(benchmark::State& state) {
  StartOnce();
  const GameState scene = HeavyScene();
  activeScreen = Screen::Play;
  headlessSetKey(kKeySpace, true);
  for (auto _ : state) {
    state.PauseTiming();
    gameState = scene;
    state.ResumeTiming();
    PlayFrame();
  }
  headlessSetKey(kKeySpace, false);
  state.counters["budget_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeavyPlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
