// The whole state of the game, in one global record.
//
// Cleared at start-up (gameState = GameState{}), then changed directly by the
// game-flow and gameplay procedures. Record fields are 16-bit and wrap at 16
// bits; scalars are 32-bit. The platform's own tables (sprites, sounds, key
// flags) are not part of it, so a test can set, copy and compare this record
// alone.
//
// game/game_state_fields.h lists every field by name; the traces are written
// from it, so a field added here is added there too (the build or a test says
// when one is missing).
#pragma once

#include <cstdint>
#include <list>

// Positions are the top-left corner of the object's image in screen pixels;
// steps are pixels per frame; angles whole degrees; times frames.
struct PlayerShot {
  int16_t x, y;
  int16_t sprite;  // always kPlayerShotSprite (game/assets.h)
  int16_t dx, dy;
  bool operator==(const PlayerShot&) const = default;
};

struct EnemyShot {
  int16_t x, y;
  int16_t sprite;  // always kEnemyShotSprite
  int16_t dx, dy;
  bool operator==(const EnemyShot&) const = default;
};

struct Explosion {
  int16_t x, y;    // top-left corner of the drawn square
  int16_t sprite;  // always kExplosionSprite
  int16_t life;    // frames left, 10..40 at spawn
  int16_t angle;   // 0..358
  int16_t size;    // edge of the drawn square, 1..5 at spawn, +1 per frame
  bool operator==(const Explosion&) const = default;
};

struct Enemy {
  int16_t x;
  int16_t y;            // without the vertical draw offset
  int16_t angle;        // used by behaviour 2 only
  int16_t hitPoints;    // destroyed when below 0
  int16_t sprite;       // the row's sprite in the wave table
  int16_t dx;           // the enemies never move vertically
  int16_t behaviour;    // 1 moves, 2 moves and spins, 3 moves and fires
  int16_t firePattern;  // volley 1..7, behaviour 3 only
  int16_t fireTimer;    // counts up once per update, behaviour 3 only
  int16_t firePeriod;   // fires when fireTimer reaches this value
  bool operator==(const Enemy&) const = default;
};

struct Bonus {
  int16_t x, y;
  int16_t angle;   // 0..358
  int16_t kind;    // 1 weapon, 2 speed, 3 energy
  int16_t sprite;  // always kBonusSprite
  bool operator==(const Bonus&) const = default;
};

constexpr int kStarArraySize = 201;  // stars are indices 1..199

struct GameState {
  // Start-up.
  int32_t musicAvailable;  // 1 when "midas11.dll" was found; never changes

  // Title screen.
  int32_t menuSelection;  // highlighted entry 1..5 (START..EXIT)
  int32_t titlePage;      // page 1..4 (title, credits, greetings, about)
  int32_t barHeight;      // height of the bar being drawn, 0..140
  float wobblePhase;      // +1.0 per title frame, back to 0 at 360
  float wobbleSine;       // sin(wobblePhase in radians); only title frames change it

  // Player and weapons.
  int32_t playerX;       // inside kShipBounds after each player update
  int32_t playerY;       // (game/playfield.h)
  int32_t playerSpeedX;  // 4 at game start, at most 8
  int32_t playerSpeedY;  // rises together with playerSpeedX
  int32_t energy;        // the game ends when it is below 1
  int32_t score;         // 20 per destroyed enemy
  int32_t weaponLevel;   // 1..6
  int32_t fireCooldown;  // frames until the next volley; runs on across games
  int32_t shotSpeed;     // 10
  int32_t killCount;     // kills since the last bonus, 0..19; runs on across games

  // Wave scheduler.
  int32_t waveTimer;    // play frames since the last wave, 0..179; runs on across games
  int32_t wavePattern;  // 1..4
  int32_t formationY;   // 0..200, base height of a formation wave

  // Starfield: column, row and leftward speed of stars 1..199.
  int32_t starX[kStarArraySize];
  int32_t starY[kStarArraySize];
  int32_t starSpeed[kStarArraySize];

  // Object lists, in the order of appending. Objects survive between games.
  std::list<PlayerShot> playerShots;
  std::list<EnemyShot> enemyShots;
  std::list<Explosion> explosions;
  std::list<Enemy> enemies;
  std::list<Bonus> bonuses;

  bool operator==(const GameState&) const = default;
};

extern GameState gameState;
