/*
 * Checks UpdateExplosions, which grows each particle, turns it, draws it and counts down its life,
 * removing it once its life runs out.
 */
#include "game/explosions.h"

#include <vector>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

using ExplosionsTest = GameplayTest;

TEST_F(ExplosionsTest, GrowsEveryFrameAndIsGoneAfterItsLife) {
  gameState.explosions.push_back({400, 200, 10, 10, 100, 3});
  std::vector<int16_t> sizes;
  int updates = 0;
  while (!gameState.explosions.empty() && updates < 20) {
    InPass(UpdateExplosions);
    ++updates;
    if (!gameState.explosions.empty()) sizes.push_back(gameState.explosions.front().size);
  }
  // Drawn at sizes 4..13 in ten updates; the tenth removes it after drawing.
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(sizes, (std::vector<int16_t>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// The angle steps from 357 to 358 and then straight to 0. Life falls by one per update, so the
// particles of life 1 and 2 go after one and two updates. The one of life 5 is left at 2.
TEST_F(ExplosionsTest, AngleWrapsToZeroAndEachParticleKeepsItsOwnLife) {
  gameState.explosions.push_back({100, 200, 10, 2, 0, 1});
  gameState.explosions.push_back({300, 200, 10, 5, 357, 1});
  gameState.explosions.push_back({500, 200, 10, 1, 0, 1});
  std::vector<int16_t> angles;
  for (int i = 0; i < 3; ++i) {
    InPass(UpdateExplosions);
    angles.push_back(gameState.explosions.back().angle);
    if (i == 0) {
      EXPECT_EQ(gameState.explosions.size(), 2u);  // the life-1 particle went first
    }
  }
  EXPECT_EQ(angles, (std::vector<int16_t>{358, 0, 1}));
  ASSERT_EQ(gameState.explosions.size(), 1u);
  EXPECT_EQ(gameState.explosions.front().life, 2);
}

// Angle 358 turns to 0 and size 4 grows to 5, so the square covers x 400..404 and y 200..204.
TEST_F(ExplosionsTest, DrawnAsAHalfTransparentSquareFromItsCorner) {
  gameState.explosions.push_back({400, 200, 10, 30, 358, 4});  // drawn upright at size 5
  InPass(UpdateExplosions);
  EXPECT_TRUE(Lit(400, 200));
  EXPECT_TRUE(Lit(404, 204));
  EXPECT_FALSE(Lit(405, 202));
  EXPECT_FALSE(Lit(402, 205));
  // White at alpha 100 over black: about 100/255 of full red (31).
  const int red = backBufferPixels()[202 * kScreenWidth + 402] >> 11;
  EXPECT_NEAR(red, 31 * 100 / 255, 1);
}

}  // namespace
}  // namespace gameplay_test
