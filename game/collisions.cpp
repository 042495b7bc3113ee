#include "game/collisions.h"

#include <cstdint>

#include "game/assets.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/playfield.h"
#include "platform/platform.h"

namespace {
constexpr int16_t kShotDamage = 10;
constexpr int32_t kRamEnergyCost = 10;
constexpr int32_t kEnemyShotEnergyCost = 5;
constexpr int32_t kKillScore = 20;
constexpr int32_t kKillsPerBonus = 20;
constexpr int kExplosionsPerKill = 6;

constexpr int kBonusDrawSize = 22;

bool TouchesShip(int sprite, int x, int y) {
  return spritesCollide(sprite, x, y, kShipSprite, gameState.playerX, gameState.playerY);
}

// One particle within -5..5 pixels of the enemy on each axis.
void SpawnExplosionAt(const Enemy& e) {
  // The y offset is drawn before the x offset.
  const int32_t dy = random(10) - 5;
  const int32_t dx = random(10) - 5;
  SpawnExplosion(e.x + dx, e.y + dy);
}

// Returns true when the enemy is to be removed.
bool CheckEnemy(Enemy& e) {
  GameState& g = gameState;

  // A shot is removed at its first hit, so it hurts only the first enemy it
  // touches in list order.
  ForEachRemovable(g.playerShots, [&e](PlayerShot& s) {
    if (!spritesCollide(s.sprite, s.x, s.y, e.sprite, e.x, e.y)) return false;
    e.hitPoints = Wrap16(e.hitPoints - kShotDamage);
    startSample(kHitSound, true);
    return true;
  });

  bool remove = false;
  if (TouchesShip(e.sprite, e.x, e.y)) {
    g.energy -= kRamEnergyCost;
    remove = true;
    SpawnExplosionAt(e);
    startSample(kCrashSound, true);
  }

  // A ram alone scores nothing; a ram in the frame the enemy is also shot down
  // counts as a kill too (seven particles in all).
  if (e.hitPoints < 0) {
    ++g.killCount;
    g.score += kKillScore;
    if (g.killCount == kKillsPerBonus) {
      g.killCount = 0;
      SpawnBonus(e.x, e.y);
    }
    for (int i = 0; i < kExplosionsPerKill; ++i) SpawnExplosionAt(e);
    remove = true;
  }
  return remove;
}

void ApplyBonus(int16_t kind) {
  GameState& g = gameState;
  switch (kind) {
    case 1:  // weapon
      if (g.weaponLevel < 6) ++g.weaponLevel;
      break;
    case 2:  // speed; both speeds rise together, so only x is tested
      if (g.playerSpeedX < 8) {
        ++g.playerSpeedX;
        ++g.playerSpeedY;
      }
      break;
    case 3:  // energy
      g.energy = 100;
      break;
    default:
      break;
  }
}
}  // namespace

void CheckCollisions() {
  ForEachRemovable(gameState.enemies, CheckEnemy);
  ForEachRemovable(gameState.enemyShots, [](EnemyShot& s) {
    if (!TouchesShip(s.sprite, s.x, s.y)) return false;
    gameState.energy -= kEnemyShotEnergyCost;
    startSample(kHitSound, true);
    return true;
  });
}

void UpdateBonuses() {
  ForEachRemovable(gameState.bonuses, [](Bonus& b) {
    b.x = Wrap16(b.x - 2);
    b.angle = Wrap16(b.angle + 1);
    if (b.angle == 359) b.angle = 0;

    // Drawn enlarged and turned, but tested below with its plain 16x16 image.
    setSprite3DSize(b.sprite, kBonusDrawSize, kBonusDrawSize);
    setSprite3DAngle(b.sprite, b.angle);
    drawSprite3D(b.sprite, b.x, b.y, kOpaque);

    bool remove = b.x < kBonusLeftLimit;
    // Against the ship where the previous frame left it: UpdatePlayer runs later.
    if (TouchesShip(b.sprite, b.x, b.y)) {
      startSample(kCrashSound, true);
      ApplyBonus(b.kind);
      remove = true;
    }
    return remove;
  });
}
