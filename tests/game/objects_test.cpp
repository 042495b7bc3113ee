/*
 * Tests ForEachRemovable, which walks a list and removes each record whose visitor returns true,
 * and the Spawn functions that append records to gameState. The cases cover visiting order under
 * each pattern of removal and appending to another list mid-walk. They also cover sixteen-bit
 * truncation of the arguments and the order of each spawn's random draws.
 */
#include "game/objects.h"

#include <list>
#include <set>
#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

struct RemovalCase {
  const char* name;
  std::set<int> removed;
  std::vector<int> left;
};

// Whatever the visitor removes, all four values are still seen once in order, and the ones not
// removed keep their order.
TEST(ForEachRemovable, VisitsEveryRecordOnceInOrderWhateverIsRemoved) {
  const std::vector<RemovalCase> cases = {
      {"none", {}, {1, 2, 3, 4}},
      {"first", {1}, {2, 3, 4}},
      {"middle", {2}, {1, 3, 4}},
      {"last", {4}, {1, 2, 3}},
      {"first two in a row", {1, 2}, {3, 4}},
      {"every other", {1, 3}, {2, 4}},
      {"all", {1, 2, 3, 4}, {}},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<int> list = {1, 2, 3, 4};
    std::vector<int> visited;
    ForEachRemovable(list, [&](int& value) {
      visited.push_back(value);
      return c.removed.count(value) > 0;
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.left);
  }
}

// An empty list makes no visitor calls, and a list emptied by removing its only record takes a new
// push normally.
TEST(ForEachRemovable, EmptyListAndRestartAfterRemovingTheOnlyRecord) {
  std::list<int> list;
  int visits = 0;
  ForEachRemovable(list, [&](int&) { return ++visits > 0; });
  EXPECT_EQ(visits, 0);

  list.push_back(7);
  ForEachRemovable(list, [&](int&) { return ++visits > 0; });
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(list.empty());
  list.push_back(8);
  EXPECT_EQ(list.front(), 8);
}

using SpawnTest = GameplayTest;

// Appending enemy shots while walking the enemies neither skips nor repeats an enemy.
TEST_F(SpawnTest, AppendingToAnotherListWhileWalking) {
  for (int x : {10, 20, 30}) gameState.enemies.push_back(MakeEnemy(static_cast<int16_t>(x), 200, 21, -3, 1));
  std::vector<int16_t> visited;
  // Remove the middle enemy while each one appends a shot to another list.
  ForEachRemovable(gameState.enemies, [&](Enemy& e) {
    visited.push_back(e.x);
    SpawnEnemyShot(e.x, 200, -1, 0);
    return e.x == 20;
  });
  EXPECT_EQ(visited, (std::vector<int16_t>{10, 20, 30}));
  ASSERT_EQ(gameState.enemyShots.size(), 3u);
  EXPECT_EQ(gameState.enemyShots.back(), (EnemyShot{30, 200, 59, -1, 0}));
  EXPECT_EQ(gameState.enemies.size(), 2u);
}

// Arguments wrap modulo 65536: 32768 becomes -32768, -32769 becomes 32767, 65541 becomes 5 and
// 40000 becomes -25536. The first SpawnPlayerShot argument lands in the record's third field.
TEST_F(SpawnTest, ArgumentsAreStoredAsSixteenBitValues) {
  SpawnPlayerShot(4, 32768, -32769, 65536 + 5, 40000);
  EXPECT_EQ(gameState.playerShots.back(), (PlayerShot{-32768, 32767, 4, 5, -25536}));

  SpawnEnemyShot(70000, -1, 32767, -32768);
  EXPECT_EQ(gameState.enemyShots.back(), (EnemyShot{4464, -1, 59, 32767, -32768}));

  // SpawnEnemy takes sprite, x, y, dx, hitPoints, behaviour, pattern, timer and period. Here 65542
  // gives sprite 6, 100000 gives y -31072 and 65535 gives fireTimer -1. One random draw sets the
  // angle.
  SpawnEnemy(65536 + 6, 800, 100000, -3, 32768 + 51, 3, 7, 65535, 40);
  ASSERT_EQ(randomDraws.size(), 1u);
  const Enemy expected{.x = 800,
                       .y = -31072,
                       .angle = static_cast<int16_t>(randomDraws[0].second),
                       .hitPoints = -32717,
                       .sprite = 6,
                       .dx = -3,
                       .behaviour = 3,
                       .firePattern = 7,
                       .fireTimer = -1,
                       .firePeriod = 40};
  EXPECT_EQ(gameState.enemies.back(), expected);

  SpawnExplosion(32768, 65535);
  EXPECT_EQ(gameState.explosions.back().x, -32768);
  EXPECT_EQ(gameState.explosions.back().y, -1);
  SpawnBonus(-32769, 32770);
  EXPECT_EQ(gameState.bonuses.back().x, 32767);
  EXPECT_EQ(gameState.bonuses.back().y, -32766);
}

// The draws come in this order: the enemy angle random(356), then the particle's life random(30) +
// 10, angle random(358) and size random(4) + 1. Last come the bonus angle random(358) and kind
// random(2) + 1.
TEST_F(SpawnTest, RandomFieldsAreDrawnInTheirOrder) {
  SpawnEnemy(6, 800, 200, -3, 21, 1, 0, 0, 0);
  SpawnExplosion(400, 200);
  SpawnBonus(300, 250);
  ASSERT_EQ(DrawArguments(), (std::vector<int32_t>{356, 30, 358, 4, 358, 2}));

  EXPECT_EQ(gameState.enemies.back().angle, randomDraws[0].second);

  const Explosion& particle = gameState.explosions.back();
  const Explosion expectedParticle{.x = 400,
                                   .y = 200,
                                   .sprite = 10,
                                   .life = static_cast<int16_t>(randomDraws[1].second + 10),
                                   .angle = static_cast<int16_t>(randomDraws[2].second),
                                   .size = static_cast<int16_t>(randomDraws[3].second + 1)};
  EXPECT_EQ(particle, expectedParticle);

  const Bonus expectedBonus{.x = 300,
                            .y = 250,
                            .angle = static_cast<int16_t>(randomDraws[4].second),
                            .kind = static_cast<int16_t>(randomDraws[5].second + 1),
                            .sprite = 61};
  EXPECT_EQ(gameState.bonuses.back(), expectedBonus);
}

}  // namespace
}  // namespace gameplay_test
