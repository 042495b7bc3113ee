/*
 * Appends one new record to one of the object lists in the global gameState. Every caller-supplied
 * value goes through Wrap16 before it is stored, so out-of-range values wrap rather than being
 * rejected. Random draws fill the fields the callers don't supply. Records are removed by the
 * update passes elsewhere, which must not spawn into the list they are walking.
 */
#include "game/objects.h"

#include "game/assets.h"
#include "game/game_state.h"
#include "platform/platform.h"

void SpawnPlayerShot(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  gameState.playerShots.push_back(PlayerShot{.x = Wrap16(x),
                                             .y = Wrap16(y),
                                             .sprite = Wrap16(sprite),
                                             .dx = Wrap16(dx),
                                             .dy = Wrap16(dy)});
}

void SpawnEnemyShot(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  // The sprite is fixed here, not passed in. Positions wrap instead of clamping: an x of 40000 is
  // stored as 40000 - 65536 = -25536, which lies outside kShotBounds, so the next shot update
  // removes the shot.
  gameState.enemyShots.push_back(EnemyShot{.x = Wrap16(x),
                                           .y = Wrap16(y),
                                           .sprite = kEnemyShotSprite,
                                           .dx = Wrap16(dx),
                                           .dy = Wrap16(dy)});
}

void SpawnExplosion(int32_t x, int32_t y) {
  Explosion particle{};
  particle.x = Wrap16(x);
  particle.y = Wrap16(y);
  particle.sprite = kExplosionSprite;
  // Separate statements: the three draws must come in this order.
  particle.life = Wrap16(random(30) + 10);
  particle.angle = Wrap16(random(358));
  particle.size = Wrap16(random(4) + 1);
  gameState.explosions.push_back(particle);
}

void SpawnEnemy(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t hitPoints,
                int32_t behaviour, int32_t firePattern, int32_t fireTimer, int32_t firePeriod) {
  // Only angle is drawn at random, and only once per enemy.
  gameState.enemies.push_back(Enemy{.x = Wrap16(x),
                                    .y = Wrap16(y),
                                    .angle = Wrap16(random(356)),
                                    .hitPoints = Wrap16(hitPoints),
                                    .sprite = Wrap16(sprite),
                                    .dx = Wrap16(dx),
                                    .behaviour = Wrap16(behaviour),
                                    .firePattern = Wrap16(firePattern),
                                    .fireTimer = Wrap16(fireTimer),
                                    .firePeriod = Wrap16(firePeriod)});
}

void SpawnBonus(int32_t x, int32_t y) {
  Bonus bonus{};
  bonus.x = Wrap16(x);
  bonus.y = Wrap16(y);
  bonus.sprite = kBonusSprite;
  bonus.angle = Wrap16(random(358));
  bonus.kind = Wrap16(random(2) + 1);
  gameState.bonuses.push_back(bonus);
}
