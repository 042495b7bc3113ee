// A game: start, the press-fire screen, the play loop and the game-over screen.
#include <cstdio>

#include "app/flow.h"
#include "app/wave_scheduler.h"
#include "game/game_state.h"
#include "game/gameplay.h"
#include "platform/platform.h"
#include "render/background.h"
#include "render/glyph_text.h"

namespace {

void DrawHeadUpDisplay() {
  // Both bars stand on y = 490: the dim full-height scale, then the energy.
  DrawGlyphText("I", 0, 390, 30, 100, 50);
  DrawGlyphText("I", 0, 490 - gameState.energy, 30, gameState.energy, 150);
  char scoreText[16];
  std::snprintf(scoreText, sizeof scoreText, "%d", static_cast<int>(gameState.score));
  DrawGlyphText(scoreText, 20, 110, 40, 30, 150);
  DrawGlyphText("SCORE", 80, 102, 12, 12, kOpaque);
}

// The waiting screens move nothing, but collisions still resolve whatever
// overlaps the ship where it stands.
void WaitingScreenFrame(const char* text) {
  presentFrame();
  fillBackBuffer(0, 0, 0);
  DrawBackground();
  CheckCollisions();
  if (beginSprite3DPass()) {
    DrawGlyphText(text, 110, 220, 50, 50, kOpaque);
    endSprite3DPass();
  }
  pollKeyboard();
}

}  // namespace

void GameStart() {
  // Everything else, the lists with their objects included, runs on from the
  // previous game.
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.energy = 100;
  gameState.weaponLevel = 1;
  gameState.score = 0;
  gameState.playerSpeedX = 4;
  gameState.playerSpeedY = 4;
  gameState.shotSpeed = 10;
  activeScreen = Screen::PressFire;
}

void PressFireFrame() {
  WaitingScreenFrame("PRESS:FIRE");
  if (keyReleased(kKeySpace)) activeScreen = Screen::Play;
}

void PlayFrame() {
  presentFrame();
  fillBackBuffer(0, 0, 0);
  DrawBackground();
  CheckCollisions();

  // A frame whose pass cannot begin moves nothing and takes no keyboard
  // snapshot; the steps after the pass still run.
  if (beginSprite3DPass()) {
    UpdatePlayerShots();
    UpdateEnemyShots();
    UpdateEnemies();
    UpdateBonuses();
    UpdatePlayer();  // takes the frame's keyboard snapshot
    UpdateExplosions();
    DrawHeadUpDisplay();
    endSprite3DPass();
  }

  if (gameState.fireCooldown > 0) gameState.fireCooldown -= 1;
  if (gameState.energy < 1) {
    activeScreen = Screen::GameOver;
    return;
  }
  WaveStep();
  if (keyReleased(kKeyEscape)) activeScreen = Screen::GameOver;
}

void GameOverFrame() {
  WaitingScreenFrame("GAME:OVER");
  if (keyReleased(kKeySpace)) TitleEntry();
}
