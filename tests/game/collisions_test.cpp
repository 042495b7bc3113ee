#include "game/collisions.h"

#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// Sprites are solid: ship 1, shots 4 and enemies 6..9 are 32x32, the enemy
// shot 59 and the bonus 61 are 16x16.
class CollisionsTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    gameState.playerX = 700;  // out of everyone's way unless a test moves it
    gameState.playerY = 450;
    gameState.energy = 100;
    gameState.weaponLevel = 1;
    gameState.playerSpeedX = 4;
    gameState.playerSpeedY = 4;
  }

  static Enemy MakeEnemy(int16_t x, int16_t y, int16_t hitPoints) {
    return gameplay_test::MakeEnemy(x, y, hitPoints, -3, 1);
  }
  static void AddShot(int16_t x, int16_t y) { gameState.playerShots.push_back({x, y, 4, 10, 0}); }
};

// The five draws of one explosion placed around an enemy: y offset, x offset,
// then life, angle and size.
const std::vector<int32_t> kExplosionDraws = {10, 10, 30, 358, 4};

std::vector<int32_t> Repeat(const std::vector<int32_t>& draws, int times) {
  std::vector<int32_t> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), draws.begin(), draws.end());
  return all;
}

TEST_F(CollisionsTest, HitsNeededByHitPoints) {
  struct Case {
    int16_t hitPoints;
    int hitsToDestroy;
  };
  // Destroyed only below 0: 50 is at 0 after five hits and goes on.
  const std::vector<Case> cases = {{51, 6}, {50, 6}, {60, 7}, {21, 3}, {10, 2}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitPoints);
    SetUp();
    gameState.wobbleSine = 1.0f;  // drawn 20 lower, hit where it is stored
    gameState.enemies.push_back(MakeEnemy(400, 200, c.hitPoints));
    int hits = 0;
    while (!gameState.enemies.empty() && hits < 100) {
      AddShot(410, 200);
      CheckCollisions();
      ++hits;
      EXPECT_TRUE(gameState.playerShots.empty());
    }
    EXPECT_EQ(hits, c.hitsToDestroy);
    EXPECT_EQ(gameState.score, 20);
    EXPECT_EQ(gameState.killCount, 1);
    EXPECT_EQ(gameState.explosions.size(), 6u);
    EXPECT_EQ(samplesStarted, std::vector<int>(c.hitsToDestroy, 1));
  }
}

TEST_F(CollisionsTest, EveryShotOfAFrameHitsButEachOnlyItsFirstEnemy) {
  // Enemy A takes all three shots over it; B, under the same shots but later in
  // the list, takes none. The shot touching only B hits B.
  gameState.enemies.push_back(MakeEnemy(400, 200, 51));
  gameState.enemies.push_back(MakeEnemy(420, 200, 51));
  gameState.enemies.push_back(MakeEnemy(100, 300, 51));
  AddShot(410, 200);
  AddShot(400, 210);
  AddShot(415, 190);
  AddShot(450, 200);  // touches B only (B covers 420..451)
  AddShot(132, 300);  // touches the third enemy's right edge only along a line: no hit
  CheckCollisions();
  std::vector<int16_t> hitPoints;
  for (const Enemy& e : gameState.enemies) hitPoints.push_back(e.hitPoints);
  EXPECT_EQ(hitPoints, (std::vector<int16_t>{21, 41, 51}));
  ASSERT_EQ(gameState.playerShots.size(), 1u);
  EXPECT_EQ(gameState.playerShots.front().x, 132);
  EXPECT_EQ(samplesStarted, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(gameState.score, 0);
}

TEST_F(CollisionsTest, RamCostsEnergyAndLeavesOneExplosionYOffsetFirst) {
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.enemies.push_back(MakeEnemy(320, 410, 21));
  CheckCollisions();
  EXPECT_TRUE(gameState.enemies.empty());
  EXPECT_EQ(gameState.energy, 90);
  EXPECT_EQ(gameState.score, 0);
  EXPECT_EQ(gameState.killCount, 0);
  EXPECT_EQ(samplesStarted, std::vector<int>{4});
  ASSERT_EQ(DrawArguments(), kExplosionDraws);
  ASSERT_EQ(gameState.explosions.size(), 1u);
  EXPECT_EQ(gameState.explosions.front().y, 410 + randomDraws[0].second - 5);
  EXPECT_EQ(gameState.explosions.front().x, 320 + randomDraws[1].second - 5);
}

TEST_F(CollisionsTest, RamAndKillInOneFrameScoreOnceWithSevenExplosions) {
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.killCount = 4;
  gameState.enemies.push_back(MakeEnemy(320, 410, 5));
  AddShot(330, 410);
  CheckCollisions();
  EXPECT_TRUE(gameState.enemies.empty());
  EXPECT_EQ(gameState.energy, 90);
  EXPECT_EQ(gameState.score, 20);
  EXPECT_EQ(gameState.killCount, 5);
  EXPECT_EQ(gameState.explosions.size(), 7u);
  EXPECT_EQ(samplesStarted, (std::vector<int>{1, 4}));
  EXPECT_EQ(DrawArguments(), Repeat(kExplosionDraws, 7));
  for (const Explosion& p : gameState.explosions) {
    EXPECT_GE(p.x, 315);
    EXPECT_LE(p.x, 325);
    EXPECT_GE(p.y, 405);
    EXPECT_LE(p.y, 415);
  }
}

TEST_F(CollisionsTest, TwentiethKillDropsOneBonusAtTheEnemyThatMadeIt) {
  gameState.killCount = 18;
  gameState.enemies.push_back(MakeEnemy(400, 200, -1));  // already below 0
  gameState.enemies.push_back(MakeEnemy(200, 300, -1));
  gameState.enemies.push_back(MakeEnemy(500, 350, 21));
  CheckCollisions();
  EXPECT_EQ(gameState.enemies.size(), 1u);
  EXPECT_EQ(gameState.killCount, 0);
  EXPECT_EQ(gameState.score, 40);
  ASSERT_EQ(gameState.bonuses.size(), 1u);
  EXPECT_EQ(gameState.bonuses.front().x, 200);
  EXPECT_EQ(gameState.bonuses.front().y, 300);
  // The bonus's draws come between the kill and its six explosions.
  std::vector<int32_t> expected = Repeat(kExplosionDraws, 6);
  expected.insert(expected.end(), {358, 2});
  const std::vector<int32_t> second = Repeat(kExplosionDraws, 6);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(DrawArguments(), expected);
}

TEST_F(CollisionsTest, EnemyShotsOnTheShipCostFiveEach) {
  gameState.playerX = 300;
  gameState.playerY = 400;
  gameState.energy = 8;
  gameState.enemyShots.push_back({290, 390, 59, -4, 0});  // overlaps the ship's corner
  gameState.enemyShots.push_back({284, 400, 59, -4, 0});  // ends one column short
  gameState.enemyShots.push_back({331, 431, 59, 0, 0});
  CheckCollisions();
  EXPECT_EQ(gameState.energy, -2);  // energy may go below 0
  ASSERT_EQ(gameState.enemyShots.size(), 1u);
  EXPECT_EQ(gameState.enemyShots.front().x, 284);
  EXPECT_EQ(samplesStarted, (std::vector<int>{1, 1}));
}

TEST_F(CollisionsTest, BonusDriftsSpinsAndIsDrawnEnlarged) {
  gameState.bonuses.push_back({500, 300, 357, 1, 61});
  std::vector<int16_t> angles;
  for (int i = 0; i < 3; ++i) {
    InPass(UpdateBonuses);
    angles.push_back(gameState.bonuses.front().angle);
  }
  EXPECT_EQ(angles, (std::vector<int16_t>{358, 0, 1}));
  EXPECT_EQ(gameState.bonuses.front().x, 494);

  gameState.bonuses.front().angle = 358;  // upright on the next update
  InPass(UpdateBonuses);
  EXPECT_TRUE(Lit(492, 300));
  EXPECT_TRUE(Lit(492 + 21, 300 + 21));
  EXPECT_FALSE(Lit(492 + 22, 300 + 10));
  EXPECT_FALSE(Lit(492 + 10, 300 + 22));
}

TEST_F(CollisionsTest, BonusLeavesPastMinusTenAfterItsLastDrawing) {
  for (int16_t x : {-7, -8, -9})
    gameState.bonuses.push_back({x, static_cast<int16_t>(150 + 100 * (x + 9)), 358, 1, 61});
  InPass(UpdateBonuses);
  std::vector<int16_t> left;
  for (const Bonus& b : gameState.bonuses) left.push_back(b.x);
  EXPECT_EQ(left, (std::vector<int16_t>{-9, -10}));
  EXPECT_TRUE(Lit(5, 160));  // the removed one, drawn at x -11
  EXPECT_TRUE(samplesStarted.empty());
}

TEST_F(CollisionsTest, PickUpAppliesTheKindWithinItsLimits) {
  struct Case {
    const char* name;
    int16_t kind;
    int32_t weaponLevel, speedX, speedY, energy;
    int32_t expectedWeapon, expectedSpeedX, expectedSpeedY, expectedEnergy;
  };
  const std::vector<Case> cases = {
      {"weapon", 1, 5, 4, 4, 50, 6, 4, 4, 50},
      {"weapon at 6", 1, 6, 4, 4, 50, 6, 4, 4, 50},
      {"speed", 2, 1, 7, 7, 50, 1, 8, 8, 50},
      {"speed at 8", 2, 1, 8, 8, 50, 1, 8, 8, 50},
      {"speed tests x only", 2, 1, 5, 9, 50, 1, 6, 10, 50},
      {"energy", 3, 1, 4, 4, 35, 1, 4, 4, 100},
      {"energy from below 0", 3, 1, 4, 4, -5, 1, 4, 4, 100},
      {"unknown kind", 4, 1, 4, 4, 50, 1, 4, 4, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gameState.playerX = 300;
    gameState.playerY = 400;
    gameState.weaponLevel = c.weaponLevel;
    gameState.playerSpeedX = c.speedX;
    gameState.playerSpeedY = c.speedY;
    gameState.energy = c.energy;
    gameState.bonuses.push_back({312, 420, 0, c.kind, 61});
    InPass(UpdateBonuses);
    EXPECT_TRUE(gameState.bonuses.empty());
    EXPECT_EQ(samplesStarted, std::vector<int>{4});
    EXPECT_EQ(gameState.weaponLevel, c.expectedWeapon);
    EXPECT_EQ(gameState.playerSpeedX, c.expectedSpeedX);
    EXPECT_EQ(gameState.playerSpeedY, c.expectedSpeedY);
    EXPECT_EQ(gameState.energy, c.expectedEnergy);
  }
}

TEST_F(CollisionsTest, PickUpTestsThePlainImageAtTheNewPosition) {
  gameState.playerX = 300;
  gameState.playerY = 400;
  // After the move the first covers 284..299, left of the ship, although its
  // 22-pixel drawing reaches into it; the second covers 331..346 and so
  // shares the ship's last column.
  gameState.bonuses.push_back({286, 400, 0, 1, 61});
  gameState.bonuses.push_back({333, 400, 0, 1, 61});
  CheckCollisions();  // does not pick up bonuses
  EXPECT_EQ(gameState.bonuses.size(), 2u);
  InPass(UpdateBonuses);
  ASSERT_EQ(gameState.bonuses.size(), 1u);
  EXPECT_EQ(gameState.bonuses.front().x, 284);
  EXPECT_EQ(gameState.weaponLevel, 2);
}

}  // namespace
}  // namespace gameplay_test
