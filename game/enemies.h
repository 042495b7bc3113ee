// The enemies and their shots. Both run inside the 3D-sprite pass of a play
// frame; UpdateEnemyShots before UpdateEnemies.
#pragma once

#include <cstdint>

// Moves each enemy, spins those of behaviour 2, lets those of behaviour 3
// count and fire, removes those outside -70..900 x 110..460, and draws the
// rest at y + the draw offset (20 * wobbleSine, rounded half to even).
void UpdateEnemies();

// Same bounds, drawing and movement as the player's shots.
void UpdateEnemyShots();

// The vertical draw offset of every enemy: 20 * wobbleSine rounded to the
// nearest integer, halves to the even neighbour. Drawing only.
int32_t EnemyDrawOffset();
