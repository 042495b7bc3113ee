/*
 * Tests UpdatePlayer and UpdatePlayerShots with keys held on the headless keyboard. Each case sets
 * the ship's position, speeds and weapon fields, then runs an update inside a 3D-sprite pass. It
 * then checks the position, the shots, fireCooldown, the started samples and the lit pixels. The
 * play loop's countdown of fireCooldown between frames is done by the test itself.
 */
#include "game/player.h"

#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

using PlayerTest = GameplayTest;

// Keys stay held until SetUp releases them.
void HoldKeys(const std::vector<int>& codes) {
  for (int code : codes) headlessSetKey(code, true);
}

struct MoveCase {
  const char* name;
  std::vector<int> keys;
  int32_t x, y, speedX, speedY;
  int32_t expectedX, expectedY;
};

// Each key moves the ship by playerSpeedX or playerSpeedY, and opposite keys cancel. The result is
// clamped to x 5..760 and y 105..465 even with no key held. So 10 - 8 = 2 becomes 5, and 1000,-50
// becomes 760,105.
TEST_F(PlayerTest, MovesByEachKeyAndClampsToThePlayfield) {
  const std::vector<MoveCase> cases = {
      {"no key", {}, 300, 400, 4, 4, 300, 400},
      {"left", {kKeyLeft}, 300, 400, 5, 4, 295, 400},
      {"right", {kKeyRight}, 300, 400, 5, 4, 305, 400},
      {"up", {kKeyUp}, 300, 400, 5, 4, 300, 396},
      {"down", {kKeyDown}, 300, 400, 5, 4, 300, 404},
      {"left and up", {kKeyLeft, kKeyUp}, 300, 400, 6, 3, 294, 397},
      {"left and right cancel", {kKeyLeft, kKeyRight}, 300, 400, 4, 4, 300, 400},
      {"up and down cancel", {kKeyUp, kKeyDown}, 300, 400, 4, 4, 300, 400},
      {"left edge", {kKeyLeft}, 10, 400, 8, 8, 5, 400},
      {"top edge", {kKeyUp}, 300, 108, 4, 4, 300, 105},
      {"right edge", {kKeyRight}, 758, 400, 4, 4, 760, 400},
      {"bottom edge", {kKeyDown}, 300, 463, 4, 4, 300, 465},
      {"exactly on the corners", {}, 5, 105, 4, 4, 5, 105},
      {"outside, no key", {}, 1000, -50, 4, 4, 760, 105},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets gameState and releases the previous case's keys.
    SetUp();
    HoldKeys(c.keys);
    gameState.playerX = c.x;
    gameState.playerY = c.y;
    gameState.playerSpeedX = c.speedX;
    gameState.playerSpeedY = c.speedY;
    InPass(UpdatePlayer);
    EXPECT_EQ(gameState.playerX, c.expectedX);
    EXPECT_EQ(gameState.playerY, c.expectedY);
    EXPECT_TRUE(gameState.playerShots.empty());
  }
}

// Right at speed 4 moves the ship to 304 before it is drawn, so its picture runs from column 304
// to 335,431.
TEST_F(PlayerTest, DrawsTheShipWhereItMovedTo) {
  HoldKeys({kKeyRight});
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.playerSpeedX = 4;
  InPass(UpdatePlayer);
  EXPECT_FALSE(Lit(303, 410));
  EXPECT_TRUE(Lit(304, 400));
  EXPECT_TRUE(Lit(335, 431));
  EXPECT_FALSE(Lit(336, 431));
}

// From 300,400, forward shots leave at x + 30, backward ones at x, and upward or downward ones at
// x + 15. Their heights are y - 25, y - 14, y + 1, y + 15 and y + 25. Each volley sets
// fireCooldown to 10 and starts sample 0 once.
TEST_F(PlayerTest, VolleyOfEachWeaponLevel) {
  // shotSpeed 7 keeps the steps of shotSpeed apart from the fixed steps of 5.
  const std::vector<std::vector<PlayerShot>> volleys = {
      {{330, 401, 4, 7, 0}},
      {{330, 386, 4, 7, 0}, {330, 415, 4, 7, 0}},
      {{330, 386, 4, 7, -7}, {330, 401, 4, 7, 0}, {330, 415, 4, 7, 7}},
      {{330, 386, 4, 7, -7}, {330, 401, 4, 7, 0}, {330, 415, 4, 7, 7}, {300, 401, 4, -7, 0}},
      {{330, 386, 4, 7, -5},
       {330, 401, 4, 7, 0},
       {330, 415, 4, 7, 5},
       {300, 386, 4, -7, 0},
       {300, 415, 4, -7, 0}},
      {{330, 386, 4, 7, -5},
       {330, 401, 4, 7, 0},
       {330, 415, 4, 7, 5},
       {300, 386, 4, -7, 0},
       {300, 415, 4, -7, 0},
       {315, 375, 4, 0, -5},
       {315, 425, 4, 0, 5}},
  };
  for (int level = 1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    SetUp();
    HoldKeys({kKeySpace});
    gameState.playerX = 300;
    gameState.playerY = 400;
    gameState.shotSpeed = 7;
    gameState.weaponLevel = level;
    InPass(UpdatePlayer);
    const std::vector<PlayerShot> fired(gameState.playerShots.begin(), gameState.playerShots.end());
    EXPECT_EQ(fired, volleys[level - 1]);
    EXPECT_EQ(gameState.fireCooldown, 10);
    EXPECT_EQ(samplesStarted, std::vector<int>{0});
  }
}

// With cooldown 3 counted down after frames 0 to 2, Space first fires on frame 3. Each volley sets
// the cooldown back to 10, so the next ones come on frames 13 and 23.
TEST_F(PlayerTest, HeldSpaceFiresEveryTenFramesAndNotDuringTheCooldown) {
  HoldKeys({kKeySpace});
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.shotSpeed = 10;
  gameState.weaponLevel = 1;
  gameState.fireCooldown = 3;  // left over from an earlier game
  std::vector<int> firingFrames;
  for (int frame = 0; frame < 30; ++frame) {
    const size_t before = gameState.playerShots.size();
    InPass(UpdatePlayer);
    if (gameState.playerShots.size() != before) firingFrames.push_back(frame);
    // The play loop's countdown after the pass.
    if (gameState.fireCooldown > 0) --gameState.fireCooldown;
  }
  EXPECT_EQ(firingFrames, (std::vector<int>{3, 13, 23}));
  EXPECT_EQ(samplesStarted, (std::vector<int>{0, 0, 0}));

  // Moving the ship without Space fires nothing even with the cooldown at 0.
  SetUp();
  gameState.weaponLevel = 1;
  InPass(UpdatePlayer);
  EXPECT_TRUE(gameState.playerShots.empty());
  EXPECT_EQ(gameState.fireCooldown, 0);
  EXPECT_TRUE(samplesStarted.empty());
}

struct ShotBoundsCase {
  int16_t x, y;
  bool kept;
};

// Shots are kept while 0 <= x <= 800 and 100 <= y <= 480 before the move, then moved by dx 10 and
// dy -3. So 0,100 becomes 10,97, while 400,99 and 400,80 are removed.
TEST_F(PlayerTest, ShotsOutsideTheBoundsAreRemovedTheOthersMove) {
  const std::vector<ShotBoundsCase> cases = {
      {0, 100, true},    {800, 480, true}, {400, 300, true},  {-1, 300, false},
      {801, 300, false}, {400, 99, false}, {400, 481, false}, {400, 80, false},
  };
  for (const ShotBoundsCase& c : cases) gameState.playerShots.push_back({c.x, c.y, 4, 10, -3});
  InPass(UpdatePlayerShots);
  std::vector<PlayerShot> expected;
  for (const ShotBoundsCase& c : cases) {
    if (c.kept)
      expected.push_back(
          {static_cast<int16_t>(c.x + 10), static_cast<int16_t>(c.y - 3), 4, 10, -3});
  }
  EXPECT_EQ(std::vector<PlayerShot>(gameState.playerShots.begin(), gameState.playerShots.end()),
            expected);
}

// The shot is drawn at 200,300 and only then moved to 210,305.
TEST_F(PlayerTest, ShotIsDrawnWhereItIsThenMoved) {
  gameState.playerShots.push_back({200, 300, 4, 10, 5});
  InPass(UpdatePlayerShots);
  EXPECT_EQ(gameState.playerShots.front(), (PlayerShot{210, 305, 4, 10, 5}));
  EXPECT_TRUE(Lit(200, 300));
  EXPECT_FALSE(Lit(199, 300));
  EXPECT_FALSE(Lit(200, 299));
}

}  // namespace
}  // namespace gameplay_test
