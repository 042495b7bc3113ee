// Everything the game flow calls from the gameplay layer: the per-frame
// procedures in their play-frame order, and the spawn operations.
#pragma once

#include "game/collisions.h"  // CheckCollisions (before the pass), UpdateBonuses
#include "game/enemies.h"     // UpdateEnemyShots, UpdateEnemies
#include "game/explosions.h"  // UpdateExplosions
#include "game/objects.h"     // Spawn*, ForEachRemovable
#include "game/player.h"      // UpdatePlayerShots, UpdatePlayer
