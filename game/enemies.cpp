#include "game/enemies.h"

#include <array>
#include <cmath>

#include "game/game_state.h"
#include "game/objects.h"
#include "game/playfield.h"
#include "game/shots.h"
#include "platform/platform.h"

namespace {
constexpr int16_t kSpinBehaviour = 2;
constexpr int16_t kFireBehaviour = 3;

struct ShotStep {
  int32_t dx, dy;
};
struct EnemyVolley {
  int count;
  std::array<ShotStep, 4> shots;
};

// Indexed by firePattern - 1 for the fixed volleys 1..6; shots are appended in
// the order listed. Pattern 7 is the random single shot of FireVolley.
constexpr std::array<EnemyVolley, 6> kEnemyVolleys{{
    {1, {{{-6, 0}}}},
    {1, {{{6, 0}}}},
    {3, {{{-2, 2}, {-4, 0}, {-2, -2}}}},
    {3, {{{2, 2}, {4, 0}, {2, -2}}}},
    {4, {{{-4, -4}, {4, -4}, {-4, 4}, {4, 4}}}},
    {4, {{{-4, 0}, {4, 0}, {0, 4}, {0, -4}}}},
}};
constexpr int16_t kRandomVolley = 7;

// From the enemy's position after its move; patterns outside 1..7 fire nothing.
void FireVolley(int16_t pattern, int16_t x, int16_t y) {
  if (pattern == kRandomVolley) {
    // dy is drawn before dx.
    const int32_t dy = random(6) - 3;
    const int32_t dx = random(6) - 3;
    SpawnEnemyShot(x, y, dx, dy);
    return;
  }
  if (pattern < 1 || pattern > static_cast<int16_t>(kEnemyVolleys.size())) return;
  const EnemyVolley& volley = kEnemyVolleys[pattern - 1];
  for (int i = 0; i < volley.count; ++i) {
    SpawnEnemyShot(x, y, volley.shots[i].dx, volley.shots[i].dy);
  }
}

bool OutsideEnemyBounds(const Enemy& e) {
  return e.x < kEnemyBounds.left || e.x > kEnemyBounds.right || e.y < kEnemyBounds.top ||
         e.y > kEnemyBounds.bottom;
}
}  // namespace

int32_t EnemyDrawOffset() {
  // The product is taken in float, as wobbleSine is one. nearbyint rounds in
  // the current mode, which the program leaves at its default: to nearest,
  // halves to even (2.5 -> 2, 3.5 -> 4).
  return static_cast<int32_t>(std::nearbyint(20.0f * gameState.wobbleSine));
}

void UpdateEnemies() {
  const int32_t drawOffset = EnemyDrawOffset();
  ForEachRemovable(gameState.enemies, [drawOffset](Enemy& e) {
    e.x = Wrap16(e.x + e.dx);

    if (e.behaviour == kSpinBehaviour) {
      // After the first turn the angle runs 1..358: 359 skips straight to 1.
      e.angle = Wrap16(e.angle + 1);
      if (e.angle == 359) e.angle = 1;
      setSprite3DAngle(e.sprite, e.angle);
    }

    if (e.behaviour == kFireBehaviour) {
      // A 16-bit counter: a timer at or past its period fires only after it
      // wraps round to it.
      e.fireTimer = Wrap16(e.fireTimer + 1);
      if (e.fireTimer == e.firePeriod) {
        e.fireTimer = 1;
        FireVolley(e.firePattern, e.x, e.y);
      }
    }

    if (OutsideEnemyBounds(e)) return true;
    drawSprite3D(e.sprite, e.x, e.y + drawOffset, kOpaque);
    return false;
  });
}

void UpdateEnemyShots() {
  ForEachRemovable(gameState.enemyShots, UpdateShot<EnemyShot>);
}
