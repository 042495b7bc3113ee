// The five spawn operations and the update pass shared by every procedure
// that walks an object list.
#pragma once

#include <cstdint>
#include <list>

// Record fields are 16 bits wide: arguments and sums are cut to 16 bits and
// wrap (32767 + 1 is -32768).
inline int16_t Wrap16(int32_t value) {
  return static_cast<int16_t>(value);
}

// The update pass: visits every record present when the pass begins exactly
// once, in list order. `visit` returns true to remove the record it was given;
// the pass then goes on with the record that followed it. Another list may be
// walked or appended to inside `visit`; the list being walked may not be
// appended to.
template <typename Record, typename Visit>
void ForEachRemovable(std::list<Record>& list, Visit&& visit) {
  for (auto it = list.begin(); it != list.end();) {
    if (visit(*it)) {
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

// Each appends one record to the end of its list in gameState. Where several
// random values are drawn, they are drawn in the order the fields are named.
void SpawnPlayerShot(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t dy);
// sprite kEnemyShotSprite.
void SpawnEnemyShot(int32_t x, int32_t y, int32_t dx, int32_t dy);
// sprite kExplosionSprite; life = random(30) + 10, angle = random(358), size = random(4) + 1.
void SpawnExplosion(int32_t x, int32_t y);
// angle = random(356).
void SpawnEnemy(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t hitPoints,
                int32_t behaviour, int32_t firePattern, int32_t fireTimer, int32_t firePeriod);
// sprite kBonusSprite; angle = random(358), kind = random(2) + 1.
void SpawnBonus(int32_t x, int32_t y);
