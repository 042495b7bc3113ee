// Enemy waves: the only source of enemies.
#pragma once

// Called by the play loop once per play frame in which the game goes on
// (after the energy test, before the Escape test). Counts waveTimer up and,
// when it reaches 180, sets it back to 0 and spawns a wave chosen at random
// from the rows of the current weaponLevel.
void WaveStep();
