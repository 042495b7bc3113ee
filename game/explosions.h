// Explosion particles.
#pragma once

// Inside the 3D-sprite pass of a play frame, last of the gameplay procedures:
// grows each particle by one pixel, turns it by one degree, draws it at alpha
// 100 and removes it when its life runs out.
void UpdateExplosions();
