#include "app/wave_scheduler.h"

#include <array>
#include <cstdint>

#include "game/assets.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "platform/platform.h"

namespace {
constexpr int32_t kWavePeriod = 180;

// One column of the wave table for enemy i (1..count):
//   base + perEnemy * i, plus formationY when `formation`, plus a fresh
//   random(randomMax) for each enemy when randomMax >= 0.
struct Term {
  int32_t base = 0;
  int32_t perEnemy = 0;
  int32_t randomMax = -1;
  bool formation = false;
};
constexpr Term Fixed(int32_t value) {
  return Term{value, 0, -1, false};
}
constexpr Term PerEnemy(int32_t base, int32_t perEnemy) {
  return Term{base, perEnemy, -1, false};
}
constexpr Term Random(int32_t max, int32_t plus = 0) {
  return Term{plus, 0, max, false};
}
constexpr Term Formation(int32_t base, int32_t perEnemy) {
  return Term{base, perEnemy, -1, true};
}

struct WaveRow {
  int32_t minLevel, maxLevel;  // weaponLevel range the row serves
  int32_t pattern;
  int32_t count;
  int32_t sprite;
  Term x, y;
  int32_t dx, hitPoints, behaviour, firePattern;
  Term fireTimer;
  int32_t firePeriod;
};

// Rows by weapon level and pattern. Random columns: y of the scatter waves
// (pattern 2 below level 6) and the start fireTimer of most firing rows, one
// fresh draw per enemy. Formation(...) adds formationY, drawn once per wave.
// clang-format off
constexpr std::array<WaveRow, 16> kWaves{{
  // level  pat n  sprite         x                  y                  dx  hp   beh fp fireTimer    period
  {6, 6,    1,  1, kGunshipSprite, Fixed(800),        Formation(110, 0), -1, 361, 3,  7, Fixed(20),   40},
  {6, 6,    2,  5, kGunshipSprite, PerEnemy(800, 30), Random(300, 150),  -3, 71,  2,  5, Random(160), 200},
  {6, 6,    3,  5, kDartSprite,    Fixed(-40),        PerEnemy(100, 30),  3, 51,  3,  4, Random(160), 200},
  {6, 6,    4,  1, kDartSprite,    Fixed(800),        Fixed(130),         5, 51,  3,  1, Fixed(10),   50},
  {5, 5,    1,  5, kEyeSprite,     PerEnemy(800, 10), Formation(110, 40), -3, 51, 3,  3, Random(80),  100},
  {5, 5,    2,  5, kEyeSprite,     PerEnemy(800, 30), Random(300, 150),  -3, 41,  2,  0, Fixed(0),    0},
  {5, 5,    3,  5, kDartSprite,    Fixed(-40),        PerEnemy(100, 30),  3, 41,  2,  0, Fixed(0),    0},
  {4, 4,    1,  5, kCrabSprite,    PerEnemy(800, 10), Formation(110, 40), -3, 41, 3,  1, Random(120), 200},
  {4, 4,    2,  5, kEyeSprite,     PerEnemy(800, 30), Random(300, 150),  -3, 31,  2,  0, Fixed(0),    0},
  {4, 4,    3,  5, kDartSprite,    Fixed(-40),        PerEnemy(100, 30),  3, 31,  3,  2, Random(200), 250},
  {3, 3,    1,  5, kCrabSprite,    PerEnemy(800, 10), Formation(110, 40), -3, 21, 1,  0, Fixed(0),    0},
  {3, 3,    2,  5, kDartSprite,    PerEnemy(800, 30), Random(300, 150),  -3, 31,  3,  0, Fixed(0),    0},
  {3, 3,    3,  5, kDartSprite,    Fixed(-40),        PerEnemy(100, 30),  3, 31,  2,  0, Fixed(0),    0},
  {1, 2,    1,  3, kCrabSprite,    PerEnemy(800, 10), Formation(110, 40), -3, 21, 3,  1, Random(300), 310},
  {1, 2,    2,  3, kDartSprite,    PerEnemy(800, 30), Random(300, 150),  -3, 31,  2,  0, Fixed(0),    0},
  {1, 2,    3,  3, kDartSprite,    Fixed(-40),        PerEnemy(100, 30),  3, 31,  2,  0, Fixed(0),    0},
}};
// clang-format on

int32_t Evaluate(const Term& term, int32_t i) {
  int32_t value = term.base + term.perEnemy * i;
  if (term.formation) value += gameState.formationY;
  if (term.randomMax >= 0) value += random(term.randomMax);
  return value;
}

const WaveRow* FindRow(int32_t level, int32_t pattern) {
  for (const WaveRow& row : kWaves) {
    if (level >= row.minLevel && level <= row.maxLevel && pattern == row.pattern) return &row;
  }
  return nullptr;
}
}  // namespace

void WaveStep() {
  GameState& g = gameState;
  ++g.waveTimer;
  if (g.waveTimer != kWavePeriod) return;
  g.waveTimer = 0;

  g.wavePattern = g.weaponLevel == 6 ? random(3) + 1 : random(2) + 1;
  if (g.wavePattern == 1) g.formationY = random(200);

  // A weapon level outside 1..6 has no rows: the wave is empty.
  const WaveRow* row = FindRow(g.weaponLevel, g.wavePattern);
  if (row == nullptr) return;
  for (int32_t i = 1; i <= row->count; ++i) {
    // Where a row draws two random values for one enemy, the fire timer comes
    // before y; SpawnEnemy then draws the angle.
    const int32_t fireTimer = Evaluate(row->fireTimer, i);
    const int32_t y = Evaluate(row->y, i);
    const int32_t x = Evaluate(row->x, i);
    SpawnEnemy(row->sprite, x, y, row->dx, row->hitPoints, row->behaviour, row->firePattern,
               fireTimer, row->firePeriod);
  }
}
