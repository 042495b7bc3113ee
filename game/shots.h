// The one frame of a shot in flight, shared by the player's and the enemies'
// shots. Private to game/.
#pragma once

#include "game/objects.h"
#include "game/playfield.h"
#include "platform/platform.h"

// Returns true (remove) when the shot is outside kShotBounds; otherwise draws
// it opaque where it is and then moves it, y before x.
template <typename Shot>
bool UpdateShot(Shot& shot) {
  if (shot.y < kShotBounds.top || shot.x < kShotBounds.left || shot.x > kShotBounds.right ||
      shot.y > kShotBounds.bottom) {
    return true;
  }
  drawSprite3D(shot.sprite, shot.x, shot.y, kOpaque);
  shot.y = Wrap16(shot.y + shot.dy);
  shot.x = Wrap16(shot.x + shot.dx);
  return false;
}
