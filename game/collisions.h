// Contacts between objects and what they cost.
#pragma once

// Runs before the 3D-sprite pass in every frame of the press-fire, play and
// game-over screens; draws nothing. For each enemy: the player's shots that
// touch it (each -10 hit points), a ram into the ship (-10 energy, one
// explosion), destruction when its hit points are below 0 (+20 score, six
// explosions, a bonus on every twentieth kill). Then the enemy shots that
// touch the ship (-5 energy each).
void CheckCollisions();

// Inside the 3D-sprite pass of a play frame: drifts, spins and draws the
// bonuses, drops those past x -10 and applies those the ship touches.
void UpdateBonuses();
