#include "game/explosions.h"

#include "game/game_state.h"
#include "game/objects.h"
#include "platform/platform.h"

namespace {
constexpr int kParticleAlpha = 100;
}  // namespace

void UpdateExplosions() {
  ForEachRemovable(gameState.explosions, [](Explosion& p) {
    p.size = Wrap16(p.size + 1);
    p.angle = Wrap16(p.angle + 1);
    if (p.angle == 359) p.angle = 0;
    // The corner stays put: the square grows right and down while it spins
    // about its own centre.
    setSprite3DSize(p.sprite, p.size, p.size);
    setSprite3DAngle(p.sprite, p.angle);
    drawSprite3D(p.sprite, p.x, p.y, kParticleAlpha);
    p.life = Wrap16(p.life - 1);
    return p.life == 0;
  });
}
