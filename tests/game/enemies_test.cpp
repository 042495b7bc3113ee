/*
 * Exercises UpdateEnemies, EnemyDrawOffset and UpdateEnemyShots through the GameplayTest fixture.
 * Each test seeds gameState with enemies or shots and runs updates inside a 3D-sprite pass. It
 * then checks the stored records, the recorded random draws and the lit back-buffer pixels.
 * Together the cases pin down the spin-angle steps, the sixteen-bit fire timer, the volley
 * patterns, the removal bounds and a draw offset that moves only the picture.
 */
#include "game/enemies.h"

#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

using EnemiesTest = GameplayTest;

// Enemies of these tests have 21 hit points and sprite 6.
Enemy MakeEnemy(int16_t x, int16_t y, int16_t dx, int16_t behaviour) {
  return gameplay_test::MakeEnemy(x, y, 21, dx, behaviour);
}

// Copies the shot container into a vector so one EXPECT_EQ can compare it with a vector literal.
std::vector<EnemyShot> Shots() {
  return std::vector<EnemyShot>(gameState.enemyShots.begin(), gameState.enemyShots.end());
}

// Behaviour 2 turns the enemy one degree per update and still moves it by dx. From 356 the angle
// reads 357, 358, then 1 and 2, passing over 359 and 0. Meanwhile x falls by 3 each update to 388
// and y stays at 200.
TEST_F(EnemiesTest, SpinningAngleSkipsFromThreeFiftyEightToOne) {
  Enemy spinner = MakeEnemy(400, 200, -3, 2);
  spinner.angle = 356;
  gameState.enemies.push_back(spinner);
  std::vector<int16_t> angles;
  for (int i = 0; i < 4; ++i) {
    InPass(UpdateEnemies);
    angles.push_back(gameState.enemies.front().angle);
  }
  EXPECT_EQ(angles, (std::vector<int16_t>{357, 358, 1, 2}));
  EXPECT_EQ(gameState.enemies.front().x, 388);
  EXPECT_EQ(gameState.enemies.front().y, 200);
}

TEST_F(EnemiesTest, SpinTurnsTheSpriteNumberForEveryEnemyDrawnWithIt) {
  // A spinner turns sprite 6 to 45 degrees; a plain enemy of sprite 6 drawn
  // after it shows the same turn, one of sprite 7 stays upright.
  Enemy spinner = MakeEnemy(100, 200, 0, 2);
  // One update turns 44 into 45, the angle the comment above refers to.
  spinner.angle = 44;
  gameState.enemies.push_back(spinner);
  gameState.enemies.push_back(MakeEnemy(300, 200, 0, 1));
  Enemy upright = MakeEnemy(500, 200, 0, 1);
  upright.sprite = 7;
  gameState.enemies.push_back(upright);
  InPass(UpdateEnemies);
  for (int x : {100, 300}) {
    EXPECT_FALSE(Lit(x + 1, 201)) << x;  // a turned square leaves its corners
    EXPECT_TRUE(Lit(x + 16, 216)) << x;
  }
  EXPECT_TRUE(Lit(501, 201));
}

// The timer counts up once per update, fires on reaching firePeriod and restarts at 1. From 20 it
// reaches 40 on update 20; from 1 it takes 39 more updates, giving 59 and then 98.
TEST_F(EnemiesTest, FireTimerFirstVolleyThenEveryPeriodMinusOne) {
  Enemy gunner = MakeEnemy(400, 200, 0, 3);
  gunner.firePattern = 1;
  gunner.fireTimer = 20;
  gunner.firePeriod = 40;
  gameState.enemies.push_back(gunner);
  std::vector<int> volleys;
  for (int update = 1; update <= 100; ++update) {
    const size_t before = gameState.enemyShots.size();
    InPass(UpdateEnemies);
    if (gameState.enemyShots.size() != before) volleys.push_back(update);
    // Clearing after every update means any growth in size comes from this update's volley alone.
    gameState.enemyShots.clear();
  }
  EXPECT_EQ(volleys, (std::vector<int>{20, 59, 98}));
}

struct TimerCase {
  const char* name;
  int16_t fireTimer, firePeriod, firePattern;
  int updates;  // the volley is due on the last of them
  size_t shots;
};

// The timer wraps at sixteen bits, so from t it meets period p after (p - t) mod 65536 updates,
// with 0 counted as 65536. So 32767 to -32768 takes one update, while 40 to 40 and 0 to 0 each
// take 65536. Patterns 0 and 8 add no shots, yet the timer still restarts.
TEST_F(EnemiesTest, FireTimerWrapsAtSixteenBits) {
  const std::vector<TimerCase> cases = {
      {"32767 wraps to the most negative period", 32767, -32768, 1, 1, 1},
      {"timer at its period waits a full wrap", 40, 40, 1, 65536, 1},
      {"both zero", 0, 0, 2, 65536, 1},
      {"pattern 0 fires nothing", 9, 10, 0, 1, 0},
      {"pattern 8 fires nothing", 9, 10, 8, 1, 0},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, so each case clears gameState and the keys itself.
    SetUp();
    Enemy gunner = MakeEnemy(400, 200, 0, 3);
    gunner.fireTimer = c.fireTimer;
    gunner.firePeriod = c.firePeriod;
    gunner.firePattern = c.firePattern;
    gameState.enemies.push_back(gunner);
    ASSERT_TRUE(beginSprite3DPass());
    for (int i = 1; i < c.updates; ++i) UpdateEnemies();
    EXPECT_TRUE(gameState.enemyShots.empty());
    UpdateEnemies();
    endSprite3DPass();
    EXPECT_EQ(gameState.enemyShots.size(), c.shots);
    EXPECT_EQ(gameState.enemies.front().fireTimer, 1);  // reset even when nothing is fired
  }
}

// With dx -3 the enemy moves from 400 to 397 before the volley leaves, so every shot starts at
// 397. Patterns 1 and 2 fire one shot left or right at speed 6, and 3 and 4 a three-shot fan to
// one side. Pattern 5 fires the four diagonals and pattern 6 the four axes.
TEST_F(EnemiesTest, VolleysStartAtThePositionAfterTheMove) {
  const std::vector<std::vector<EnemyShot>> volleys = {
      {{397, 200, 59, -6, 0}},
      {{397, 200, 59, 6, 0}},
      {{397, 200, 59, -2, 2}, {397, 200, 59, -4, 0}, {397, 200, 59, -2, -2}},
      {{397, 200, 59, 2, 2}, {397, 200, 59, 4, 0}, {397, 200, 59, 2, -2}},
      {{397, 200, 59, -4, -4}, {397, 200, 59, 4, -4}, {397, 200, 59, -4, 4}, {397, 200, 59, 4, 4}},
      {{397, 200, 59, -4, 0}, {397, 200, 59, 4, 0}, {397, 200, 59, 0, 4}, {397, 200, 59, 0, -4}},
  };
  for (int pattern = 1; pattern <= 6; ++pattern) {
    SCOPED_TRACE(pattern);
    SetUp();
    gameState.wobbleSine = 1.0f;  // the draw offset plays no part in the volley
    Enemy gunner = MakeEnemy(400, 200, -3, 3);
    gunner.firePattern = static_cast<int16_t>(pattern);
    gunner.fireTimer = 99;
    gunner.firePeriod = 100;
    gameState.enemies.push_back(gunner);
    InPass(UpdateEnemies);
    EXPECT_EQ(Shots(), volleys[pattern - 1]);
    // The fixed patterns draw no random numbers.
    EXPECT_TRUE(randomDraws.empty());
  }
}

// Pattern 7 makes two random(6) draws. The first draw minus 3 becomes dy and the second minus 3
// becomes dx. The shot starts at 399, the position after the move of -1.
TEST_F(EnemiesTest, RandomVolleyDrawsDyBeforeDx) {
  Enemy gunner = MakeEnemy(400, 200, -1, 3);
  gunner.firePattern = 7;
  gunner.fireTimer = 39;
  gunner.firePeriod = 40;
  gameState.enemies.push_back(gunner);
  InPass(UpdateEnemies);
  ASSERT_EQ(DrawArguments(), (std::vector<int32_t>{6, 6}));
  const EnemyShot expected{399, 200, 59, static_cast<int16_t>(randomDraws[1].second - 3),
                           static_cast<int16_t>(randomDraws[0].second - 3)};
  EXPECT_EQ(Shots(), std::vector<EnemyShot>{expected});
}

struct BoundsCase {
  int16_t x, y, dx;
  bool kept;
};

// Enemies are kept while -70 <= x <= 900 and 110 <= y <= 460 after adding dx. So 950 - 3 = 947
// goes, 890 - 3 = 887 stays, -67 - 3 = -70 stays and -68 - 3 = -71 goes. The survivors keep their
// list order.
TEST_F(EnemiesTest, RemovedOutsideTheBoundsAfterTheMove) {
  const std::vector<BoundsCase> cases = {
      {-70, 300, 0, true},   {-71, 300, 0, false}, {900, 300, 0, true},  {901, 300, 0, false},
      {400, 110, 0, true},   {400, 109, 0, false}, {400, 460, 0, true},  {400, 461, 0, false},
      {950, 300, -3, false}, {890, 300, -3, true}, {-67, 300, -3, true}, {-68, 300, -3, false},
  };
  for (const BoundsCase& c : cases) gameState.enemies.push_back(MakeEnemy(c.x, c.y, c.dx, 1));
  InPass(UpdateEnemies);
  std::vector<int16_t> keptX;
  for (const BoundsCase& c : cases) {
    if (c.kept) keptX.push_back(static_cast<int16_t>(c.x + c.dx));
  }
  std::vector<int16_t> leftX;
  for (const Enemy& e : gameState.enemies) leftX.push_back(e.x);
  EXPECT_EQ(leftX, keptX);
}

// The move takes the enemy from 898 to 901, past the 900 bound, yet the pattern 2 volley due this
// update still leaves from 901 as the enemy is dropped.
TEST_F(EnemiesTest, VolleyOfTheFrameAnEnemyLeavesIsStillFired) {
  Enemy gunner = MakeEnemy(898, 300, 3, 3);
  gunner.firePattern = 2;
  gunner.fireTimer = 4;
  gunner.firePeriod = 5;
  gameState.enemies.push_back(gunner);
  InPass(UpdateEnemies);
  EXPECT_TRUE(gameState.enemies.empty());
  EXPECT_EQ(Shots(), (std::vector<EnemyShot>{{901, 300, 59, 6, 0}}));
}

TEST(EnemyDrawOffset, TwentyTimesWobbleRoundedHalfToEven) {
  struct Case {
    float wobbleSine;
    int32_t offset;
  };
  // 0.175f * 20 is 3.5 in float arithmetic; 0.025f * 20 is 0.5.
  const std::vector<Case> cases = {
      {0.0f, 0},  {0.125f, 2}, {0.175f, 4}, {-0.125f, -2}, {-0.175f, -4}, {0.025f, 0},
      {0.13f, 3}, {0.12f, 2},  {1.0f, 20},  {-1.0f, -20},  {0.999f, 20},  {-0.024f, 0},
  };
  for (const Case& c : cases) {
    gameState.wobbleSine = c.wobbleSine;
    EXPECT_EQ(EnemyDrawOffset(), c.offset) << c.wobbleSine;
  }
  // This test does not use the fixture, so it restores gameState itself to keep its wobble out of
  // later tests.
  gameState = GameState{};
}

TEST_F(EnemiesTest, DrawOffsetMovesOnlyThePicture) {
  // Stored at y 460, the lowest kept row; drawn 20 lower.
  gameState.wobbleSine = 1.0f;
  gameState.enemies.push_back(MakeEnemy(400, 460, 0, 1));
  gameState.enemies.push_back(MakeEnemy(500, 200, 0, 1));
  InPass(UpdateEnemies);
  ASSERT_EQ(gameState.enemies.size(), 2u);
  EXPECT_EQ(gameState.enemies.front().y, 460);
  EXPECT_EQ(TopLitRow(410), 480);
  EXPECT_EQ(TopLitRow(510), 220);

  gameState.wobbleSine = -0.125f;
  InPass(UpdateEnemies);
  // A wobble of -0.125 gives -2.5, which rounds to -2, so the enemy stored at 200 now shows from
  // row 198.
  EXPECT_EQ(TopLitRow(510), 198);
}

// Shots are kept while 0 <= x <= 800 and 100 <= y <= 480 at their old position, drawn there, and
// then moved. The shot at 0,100 survives the first update as -4,102 and goes on the second.
TEST_F(EnemiesTest, EnemyShotsKeepTheShotBounds) {
  gameState.enemyShots.push_back({0, 100, 59, -4, 2});
  gameState.enemyShots.push_back({400, 481, 59, 0, 0});
  gameState.enemyShots.push_back({801, 300, 59, 0, 0});
  gameState.enemyShots.push_back({800, 480, 59, 0, 0});  // a shot standing still stays
  InPass(UpdateEnemyShots);
  EXPECT_EQ(Shots(), (std::vector<EnemyShot>{{-4, 102, 59, -4, 2}, {800, 480, 59, 0, 0}}));
  EXPECT_TRUE(Lit(0, 100));
  EXPECT_TRUE(Lit(15, 115));
  EXPECT_FALSE(Lit(16, 116));

  InPass(UpdateEnemyShots);
  EXPECT_EQ(Shots(), (std::vector<EnemyShot>{{800, 480, 59, 0, 0}}));
}

}  // namespace
}  // namespace gameplay_test
