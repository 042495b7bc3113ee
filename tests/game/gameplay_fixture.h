// Shared set-up of the gameplay tests: a headless platform set up once, a
// cleared GameState per test, the random draws and sound starts of the test
// recorded, and helpers to make sprites and to look at the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/assets.h"
#include "game/game_state.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace gameplay_test {

// (n, result) of every random call since the test began.
inline std::vector<std::pair<int32_t, int32_t>> randomDraws;
// Sound numbers passed to startSample since the test began.
inline std::vector<int> samplesStarted;

inline void RecordDraw(int32_t n, int32_t result) {
  randomDraws.emplace_back(n, result);
}
inline void RecordSample(int n) {
  samplesStarted.push_back(n);
}

// The arguments of the recorded draws, in order.
inline std::vector<int32_t> DrawArguments() {
  std::vector<int32_t> arguments;
  for (const auto& draw : randomDraws) arguments.push_back(draw.first);
  return arguments;
}

constexpr Colour kWhite{255, 255, 255};

// An enemy with the fields a test cares about; firing fields 0.
inline Enemy MakeEnemy(int16_t x, int16_t y, int16_t hitPoints, int16_t dx, int16_t behaviour,
                       int16_t sprite = 6) {
  Enemy e{};
  e.x = x;
  e.y = y;
  e.hitPoints = hitPoints;
  e.sprite = sprite;
  e.dx = dx;
  e.behaviour = behaviour;
  return e;
}

// Makes sprite n (and 3D sprite n from it) a solid white width x height
// rectangle.
inline void MakeSolidSprite(int n, int width, int height) {
  fillBackBuffer(0, 0, 0);
  beginDrawing();
  drawBox(0, 0, width, height, kWhite);
  endDrawing();
  captureSprite(n, 0, 0, width, height, kTextureMode);
  sprite3DFromSprite(n, n);
  fillBackBuffer(0, 0, 0);
}

// The game's sprites at their sizes, all solid.
inline void MakeGameSprites() {
  for (const SpriteCut& cut : kSpriteCuts) MakeSolidSprite(cut.number, kSpriteSize, kSpriteSize);
  for (int n : {kEnemyShotSprite, kBonusSprite}) MakeSolidSprite(n, kGlyphSize, kGlyphSize);
}

inline bool Lit(int x, int y) {
  return backBufferPixels()[y * kScreenWidth + x] != 0;
}

// Topmost non-black row of column x, or -1.
inline int TopLitRow(int x) {
  for (int y = 0; y < kScreenHeight; ++y) {
    if (Lit(x, y)) return y;
  }
  return -1;
}

class GameplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool platformUp = false;
    if (!platformUp) {
      headlessSetSeed(20261213);
      setUpPlatform();
      openDisplay(kScreenWidth, kScreenHeight, 16, "gameplay test");
      MakeGameSprites();
      platformUp = true;
    }
  }

  void SetUp() override {
    gameState = GameState{};
    for (int code : {kKeyEscape, kKeySpace, kKeyUp, kKeyLeft, kKeyRight, kKeyDown}) {
      headlessSetKey(code, false);
    }
    pollKeyboard();
    // Tests turn and resize 3D sprites; start each one upright at image size.
    for (const SpriteCut& cut : kSpriteCuts) setSprite3DAngle(cut.number, 0);
    for (int n : {kEnemyShotSprite, kBonusSprite}) setSprite3DAngle(n, 0);
    setSprite3DSize(kExplosionSprite, kSpriteSize, kSpriteSize);
    setSprite3DSize(kBonusSprite, kGlyphSize, kGlyphSize);
    fillBackBuffer(0, 0, 0);
    randomDraws.clear();
    samplesStarted.clear();
    setRandomHook(RecordDraw);
    setSampleHook(RecordSample);
  }

  void TearDown() override {
    setRandomHook(nullptr);
    setSampleHook(nullptr);
  }

  // Runs one procedure inside a 3D-sprite pass on a black back buffer.
  template <typename Procedure>
  static void InPass(Procedure procedure) {
    fillBackBuffer(0, 0, 0);
    ASSERT_TRUE(beginSprite3DPass());
    procedure();
    endSprite3DPass();
  }
};

}  // namespace gameplay_test
