#include "app/wave_scheduler.h"

#include <cstddef>
#include <vector>

#include "game/enemies.h"
#include "tests/game/gameplay_fixture.h"

namespace gameplay_test {
namespace {

using WaveSchedulerTest = GameplayTest;

// Runs the step that completes the 180 frames at the given weapon level until
// a wave of the wanted pattern comes (the seed is fixed, so this is
// deterministic); the enemies list and the draws then hold that wave alone.
bool SpawnWave(int32_t level, int32_t pattern) {
  gameState.weaponLevel = level;
  for (int attempt = 0; attempt < 200; ++attempt) {
    gameState.enemies.clear();
    randomDraws.clear();
    gameState.waveTimer = 179;
    WaveStep();
    if (gameState.wavePattern == pattern) return true;
  }
  return false;
}

std::vector<Enemy> Enemies() {
  return std::vector<Enemy>(gameState.enemies.begin(), gameState.enemies.end());
}

TEST_F(WaveSchedulerTest, AWaveEveryHundredEightyFrames) {
  gameState.weaponLevel = 1;
  std::vector<int> waveFrames;
  std::vector<int32_t> timers;
  for (int frame = 1; frame <= 400; ++frame) {
    const size_t before = randomDraws.size();
    WaveStep();
    if (randomDraws.size() != before) waveFrames.push_back(frame);
    timers.push_back(gameState.waveTimer);
  }
  EXPECT_EQ(waveFrames, (std::vector<int>{180, 360}));
  EXPECT_EQ(timers[178], 179);
  EXPECT_EQ(timers[179], 0);
  EXPECT_EQ(timers[399], 40);
  EXPECT_EQ(gameState.enemies.size(), 6u);  // two waves of three
}

// The wave table as a test oracle: one row per level and pattern. Random
// columns are given by their n (-1: not random); y = yBase + yStep * i (+
// formationY when formation) (+ random), x = xBase + xStep * i.
struct Row {
  int32_t level, pattern, count, sprite, xBase, xStep;
  bool formation;
  int32_t yBase, yStep, yRandom, dx, hitPoints, behaviour, firePattern, fireTimer, fireTimerRandom,
      firePeriod;
};
const std::vector<Row> kTable = {
    {6, 1, 1, 9, 800, 0, true, 110, 0, -1, -1, 361, 3, 7, 20, -1, 40},
    {6, 2, 5, 9, 800, 30, false, 150, 0, 300, -3, 71, 2, 5, 0, 160, 200},
    {6, 3, 5, 7, -40, 0, false, 100, 30, -1, 3, 51, 3, 4, 0, 160, 200},
    {6, 4, 1, 7, 800, 0, false, 130, 0, -1, 5, 51, 3, 1, 10, -1, 50},
    {5, 1, 5, 8, 800, 10, true, 110, 40, -1, -3, 51, 3, 3, 0, 80, 100},
    {5, 2, 5, 8, 800, 30, false, 150, 0, 300, -3, 41, 2, 0, 0, -1, 0},
    {5, 3, 5, 7, -40, 0, false, 100, 30, -1, 3, 41, 2, 0, 0, -1, 0},
    {4, 1, 5, 6, 800, 10, true, 110, 40, -1, -3, 41, 3, 1, 0, 120, 200},
    {4, 2, 5, 8, 800, 30, false, 150, 0, 300, -3, 31, 2, 0, 0, -1, 0},
    {4, 3, 5, 7, -40, 0, false, 100, 30, -1, 3, 31, 3, 2, 0, 200, 250},
    {3, 1, 5, 6, 800, 10, true, 110, 40, -1, -3, 21, 1, 0, 0, -1, 0},
    {3, 2, 5, 7, 800, 30, false, 150, 0, 300, -3, 31, 3, 0, 0, -1, 0},
    {3, 3, 5, 7, -40, 0, false, 100, 30, -1, 3, 31, 2, 0, 0, -1, 0},
    {1, 1, 3, 6, 800, 10, true, 110, 40, -1, -3, 21, 3, 1, 0, 300, 310},
    {1, 2, 3, 7, 800, 30, false, 150, 0, 300, -3, 31, 2, 0, 0, -1, 0},
    {1, 3, 3, 7, -40, 0, false, 100, 30, -1, 3, 31, 2, 0, 0, -1, 0},
    {2, 1, 3, 6, 800, 10, true, 110, 40, -1, -3, 21, 3, 1, 0, 300, 310},
    {2, 2, 3, 7, 800, 30, false, 150, 0, 300, -3, 31, 2, 0, 0, -1, 0},
    {2, 3, 3, 7, -40, 0, false, 100, 30, -1, 3, 31, 2, 0, 0, -1, 0},
};

TEST_F(WaveSchedulerTest, EveryRowOfTheTableWithItsRandomDraws) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(testing::Message() << "level " << row.level << " pattern " << row.pattern);
    ASSERT_TRUE(SpawnWave(row.level, row.pattern));

    // The draws, in order: the pattern, formationY for pattern 1, then per
    // enemy the fire timer, y and the angle that SpawnEnemy draws.
    std::vector<int32_t> expectedArguments = {row.level == 6 ? 3 : 2};
    if (row.pattern == 1) expectedArguments.push_back(200);
    for (int i = 1; i <= row.count; ++i) {
      if (row.fireTimerRandom >= 0) expectedArguments.push_back(row.fireTimerRandom);
      if (row.yRandom >= 0) expectedArguments.push_back(row.yRandom);
      expectedArguments.push_back(356);
    }
    ASSERT_EQ(DrawArguments(), expectedArguments);
    EXPECT_EQ(randomDraws[0].second + 1, row.pattern);

    size_t next = 1;
    if (row.pattern == 1) {
      EXPECT_EQ(gameState.formationY, randomDraws[next].second);
      ++next;
    }
    std::vector<Enemy> expected;
    for (int i = 1; i <= row.count; ++i) {
      Enemy e{};
      e.fireTimer = static_cast<int16_t>(row.fireTimer);
      if (row.fireTimerRandom >= 0) e.fireTimer = static_cast<int16_t>(randomDraws[next++].second);
      int32_t y = row.yBase + row.yStep * i + (row.formation ? gameState.formationY : 0);
      if (row.yRandom >= 0) y += randomDraws[next++].second;
      e.angle = static_cast<int16_t>(randomDraws[next++].second);
      e.x = static_cast<int16_t>(row.xBase + row.xStep * i);
      e.y = static_cast<int16_t>(y);
      e.hitPoints = static_cast<int16_t>(row.hitPoints);
      e.sprite = static_cast<int16_t>(row.sprite);
      e.dx = static_cast<int16_t>(row.dx);
      e.behaviour = static_cast<int16_t>(row.behaviour);
      e.firePattern = static_cast<int16_t>(row.firePattern);
      e.firePeriod = static_cast<int16_t>(row.firePeriod);
      expected.push_back(e);
    }
    EXPECT_EQ(Enemies(), expected);
  }
}

TEST_F(WaveSchedulerTest, PatternFourOnlyAtLevelSix) {
  for (int32_t level = 1; level <= 6; ++level) {
    std::vector<bool> seen(5, false);
    gameState.weaponLevel = level;
    for (int wave = 0; wave < 60; ++wave) {
      gameState.waveTimer = 179;
      WaveStep();
      seen[gameState.wavePattern] = true;
    }
    const std::vector<bool> expected = {false, true, true, true, level == 6};
    EXPECT_EQ(seen, expected) << level;
  }
}

// Runs the enemies until every one has left; returns how many were ever drawn
// (still present after their first update) and how many shots they fired.
void FlyOut(size_t& drawn, size_t& shots) {
  ASSERT_TRUE(beginSprite3DPass());
  UpdateEnemies();
  drawn = gameState.enemies.size();
  for (int frame = 0; frame < 1000 && !gameState.enemies.empty(); ++frame) UpdateEnemies();
  endSprite3DPass();
  EXPECT_TRUE(gameState.enemies.empty());
  shots = gameState.enemyShots.size();
}

TEST_F(WaveSchedulerTest, ScatterWavesOfFiveLoseTheirLastTwoUnseen) {
  for (int32_t level : {1, 3, 4, 5, 6}) {
    SCOPED_TRACE(level);
    SetUp();
    ASSERT_TRUE(SpawnWave(level, 2));
    size_t drawn = 0;
    size_t shots = 0;
    FlyOut(drawn, shots);
    EXPECT_EQ(drawn, 3u);  // 920 and 950 are still beyond 900 after the first move
    EXPECT_EQ(shots, 0u);  // level 3 fires with period 0: its 16-bit timer never comes back
  }
}

TEST_F(WaveSchedulerTest, LevelSixSingleEnemyFliesOffRightAndNeverFires) {
  ASSERT_TRUE(SpawnWave(6, 4));
  ASSERT_TRUE(beginSprite3DPass());
  for (int update = 1; update <= 20; ++update) UpdateEnemies();
  ASSERT_EQ(gameState.enemies.size(), 1u);
  EXPECT_EQ(gameState.enemies.front().x, 900);
  UpdateEnemies();
  endSprite3DPass();
  EXPECT_TRUE(gameState.enemies.empty());
  EXPECT_TRUE(gameState.enemyShots.empty());
}

}  // namespace
}  // namespace gameplay_test
