#include "game/player.h"

#include <array>
#include <cstdint>

#include "game/assets.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/playfield.h"
#include "game/shots.h"
#include "platform/platform.h"

namespace {
constexpr int32_t kFireCooldown = 10;

// A shot's step: shotSpeed times `perShotSpeed`, plus `pixels`.
struct Step {
  int32_t perShotSpeed;
  int32_t pixels;
};
constexpr Step kS{1, 0};
constexpr Step kMinusS{-1, 0};
constexpr Step kNone{0, 0};
constexpr Step Px(int32_t pixels) {
  return Step{0, pixels};
}

// Offsets from the ship's top left, and the step per frame.
struct VolleyShot {
  int32_t xOffset, yOffset;
  Step dx, dy;
};
struct Volley {
  int count;
  std::array<VolleyShot, 7> shots;
};

// Indexed by weaponLevel - 1; shots are appended in the order listed. The
// diagonals climb at shotSpeed at levels 3 and 4 but at 5 at levels 5 and 6.
constexpr std::array<Volley, 6> kVolleys{{
    {1, {{{30, 1, kS, kNone}}}},
    {2, {{{30, -14, kS, kNone}, {30, 15, kS, kNone}}}},
    {3, {{{30, -14, kS, kMinusS}, {30, 1, kS, kNone}, {30, 15, kS, kS}}}},
    {4, {{{30, -14, kS, kMinusS}, {30, 1, kS, kNone}, {30, 15, kS, kS}, {0, 1, kMinusS, kNone}}}},
    {5,
     {{{30, -14, kS, Px(-5)},
       {30, 1, kS, kNone},
       {30, 15, kS, Px(5)},
       {0, -14, kMinusS, kNone},
       {0, 15, kMinusS, kNone}}}},
    {7,
     {{{30, -14, kS, Px(-5)},
       {30, 1, kS, kNone},
       {30, 15, kS, Px(5)},
       {0, -14, kMinusS, kNone},
       {0, 15, kMinusS, kNone},
       {15, -25, kNone, Px(-5)},
       {15, 25, kNone, Px(5)}}}},
}};

int32_t StepValue(Step step, int32_t shotSpeed) {
  return step.perShotSpeed * shotSpeed + step.pixels;
}

void FireVolley() {
  GameState& g = gameState;
  // A weapon level outside 1..6 fires an empty volley.
  if (g.weaponLevel < 1 || g.weaponLevel > static_cast<int32_t>(kVolleys.size())) return;
  const Volley& volley = kVolleys[g.weaponLevel - 1];
  for (int i = 0; i < volley.count; ++i) {
    const VolleyShot& shot = volley.shots[i];
    SpawnPlayerShot(kPlayerShotSprite, g.playerX + shot.xOffset, g.playerY + shot.yOffset,
                    StepValue(shot.dx, g.shotSpeed), StepValue(shot.dy, g.shotSpeed));
  }
}

}  // namespace

void UpdatePlayer() {
  GameState& g = gameState;
  pollKeyboard();

  // Each key on its own, so opposite keys cancel out.
  if (keyDown(kKeyLeft)) g.playerX -= g.playerSpeedX;
  if (keyDown(kKeyRight)) g.playerX += g.playerSpeedX;
  if (keyDown(kKeyUp)) g.playerY -= g.playerSpeedY;
  if (keyDown(kKeyDown)) g.playerY += g.playerSpeedY;

  if (g.playerX < kShipBounds.left) g.playerX = kShipBounds.left;
  if (g.playerY < kShipBounds.top) g.playerY = kShipBounds.top;
  if (g.playerX > kShipBounds.right) g.playerX = kShipBounds.right;
  if (g.playerY > kShipBounds.bottom) g.playerY = kShipBounds.bottom;

  drawSprite3D(kShipSprite, g.playerX, g.playerY, kOpaque);

  if (keyDown(kKeySpace) && g.fireCooldown == 0) {
    g.fireCooldown = kFireCooldown;
    FireVolley();
    startSample(kFireSound, true);
  }
}

void UpdatePlayerShots() {
  ForEachRemovable(gameState.playerShots, UpdateShot<PlayerShot>);
}
