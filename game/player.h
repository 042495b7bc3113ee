// The player's ship and its shots. Both run inside the 3D-sprite pass of a
// play frame; UpdatePlayerShots before UpdatePlayer.
#pragma once

// Takes the frame's keyboard snapshot (the only one: the play loop's Escape
// test reads it too), moves the ship by the arrow keys, keeps it inside
// 5..760 x 105..465, draws it, and fires the volley of weaponLevel when Space
// is down and fireCooldown is 0.
void UpdatePlayer();

// Removes the shots outside the playfield bounds, draws the others where they
// are and then moves them.
void UpdatePlayerShots();
