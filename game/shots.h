// The one frame of a shot in flight, shared by the player's and the enemies'
// shots. Private to game/.
#pragma once

#include "game/objects.h"
#include "platform/platform.h"

// Returns true (remove) when the shot is outside 0..800 x 100..480; otherwise
// draws it opaque where it is and then moves it, y before x.
template <typename Shot>
bool UpdateShot(Shot& shot) {
  if (shot.y < 100 || shot.x < 0 || shot.x > 800 || shot.y > 480) return true;
  drawSprite3D(shot.sprite, shot.x, shot.y, 255);
  shot.y = Wrap16(shot.y + shot.dy);
  shot.x = Wrap16(shot.x + shot.dx);
  return false;
}
