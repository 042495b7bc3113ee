// The frame order of the play screen and the waiting screens, on a hand-set
// state over the headless platform.
#include <gtest/gtest.h>

#include "app/flow.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using gameplay_test::GameplayTest;
using gameplay_test::MakeEnemy;
using gameplay_test::samplesStarted;

class PlayFrameTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    GameStart();
    activeScreen = Screen::Play;
  }
  static void Hold(int code, bool down) { headlessSetKey(code, down); }
};

TEST_F(PlayFrameTest, EnergyBelowOneEndsTheGameBeforeTheWaveStep) {
  struct Case {
    int energy;
    Screen after;
    int waveTimer;
  };
  const Case cases[] = {{1, Screen::Play, 11}, {0, Screen::GameOver, 10}, {-15, Screen::GameOver, 10}};
  for (const Case& c : cases) {
    GameStart();
    activeScreen = Screen::Play;
    gameState.energy = c.energy;
    gameState.waveTimer = 10;
    PlayFrame();
    EXPECT_EQ(activeScreen, c.after) << "energy " << c.energy;
    EXPECT_EQ(gameState.waveTimer, c.waveTimer) << "energy " << c.energy;
  }
}

TEST_F(PlayFrameTest, RamThatEmptiesTheEnergyEndsTheGameInThatFrame) {
  gameState.energy = 10;
  gameState.enemies.push_back(MakeEnemy(300, 400, 51, 0, 1));
  gameState.waveTimer = 179;
  PlayFrame();
  EXPECT_EQ(gameState.energy, 0);
  EXPECT_EQ(activeScreen, Screen::GameOver);
  EXPECT_EQ(gameState.waveTimer, 179);  // no wave step in the last frame
  EXPECT_TRUE(gameState.enemies.empty());
}

TEST_F(PlayFrameTest, EnergyBonusInTheSameFrameSavesTheGame) {
  gameState.energy = 5;
  gameState.enemyShots.push_back({310, 410, 59, 0, 0});
  // The bonus moves 2 left before its pick-up test: it still covers the ship.
  gameState.bonuses.push_back({302, 402, 0, 3, 61});
  PlayFrame();
  EXPECT_EQ(gameState.energy, 100);
  EXPECT_EQ(activeScreen, Screen::Play);
  EXPECT_EQ(samplesStarted, (std::vector<int>{1, 4}));
}

TEST_F(PlayFrameTest, EscapeEndsTheGameAfterTheWaveStep) {
  gameState.waveTimer = 178;
  gameState.weaponLevel = 1;
  Hold(kKeyEscape, true);
  PlayFrame();
  EXPECT_EQ(activeScreen, Screen::Play);
  Hold(kKeyEscape, false);
  PlayFrame();
  EXPECT_EQ(activeScreen, Screen::GameOver);
  EXPECT_EQ(gameState.waveTimer, 0);
  EXPECT_EQ(gameState.enemies.size(), 3u);  // the wave stays for the next game
}

TEST_F(PlayFrameTest, FrameWithoutPassMovesNothingButRunsTheStepsAfterIt) {
  gameState.enemies.push_back(MakeEnemy(500, 200, 51, -3, 1));
  gameState.playerShots.push_back({100, 300, 4, 10, 0});
  gameState.explosions.push_back({50, 150, 10, 20, 0, 3});
  gameState.fireCooldown = 3;
  gameState.waveTimer = 50;
  Hold(kKeySpace, true);
  Hold(kKeyEscape, true);
  PlayFrame();  // a normal frame: its snapshot sees Escape down
  const GameState before = gameState;

  Hold(kKeyEscape, false);
  headlessRefuseSprite3DPass(true);
  PlayFrame();
  headlessRefuseSprite3DPass(false);
  EXPECT_EQ(gameState.enemies, before.enemies);
  EXPECT_EQ(gameState.playerShots, before.playerShots);
  EXPECT_EQ(gameState.explosions, before.explosions);
  EXPECT_EQ(gameState.fireCooldown, before.fireCooldown - 1);
  EXPECT_EQ(gameState.waveTimer, before.waveTimer + 1);
  // No snapshot was taken: the Escape test still saw the key down.
  EXPECT_EQ(activeScreen, Screen::Play);
  PlayFrame();
  EXPECT_EQ(activeScreen, Screen::GameOver);
}

TEST_F(PlayFrameTest, CooldownCountsDownToZeroOnly) {
  gameState.fireCooldown = 2;
  PlayFrame();
  EXPECT_EQ(gameState.fireCooldown, 1);
  PlayFrame();
  EXPECT_EQ(gameState.fireCooldown, 0);
  PlayFrame();
  EXPECT_EQ(gameState.fireCooldown, 0);
}

TEST_F(PlayFrameTest, WaitingScreensResolveCollisionsButMoveNothing) {
  gameState.enemies.push_back(MakeEnemy(300, 400, 5, -3, 1));
  gameState.enemyShots.push_back({600, 300, 59, -4, 0});
  gameState.fireCooldown = 4;
  activeScreen = Screen::PressFire;
  PressFireFrame();
  EXPECT_EQ(gameState.energy, 90);  // rammed where the ship stands
  EXPECT_TRUE(gameState.enemies.empty());
  ASSERT_EQ(gameState.explosions.size(), 1u);
  const Explosion particle = gameState.explosions.front();
  EXPECT_EQ(gameState.enemyShots.front().x, 600);
  EXPECT_EQ(gameState.fireCooldown, 4);
  GameOverFrame();
  EXPECT_EQ(gameState.explosions.front(), particle);  // not aged off the play screen
}

TEST_F(PlayFrameTest, SpaceConfirmsTheWaitingScreensOnlyWhenLetGo) {
  activeScreen = Screen::PressFire;
  Hold(kKeySpace, true);
  for (int i = 0; i < 3; ++i) PressFireFrame();
  EXPECT_EQ(activeScreen, Screen::PressFire);
  Hold(kKeySpace, false);
  PressFireFrame();
  EXPECT_EQ(activeScreen, Screen::Play);

  // Firing when the game ends: letting go leaves the game-over screen.
  Hold(kKeySpace, true);
  gameState.energy = 0;
  PlayFrame();
  EXPECT_EQ(activeScreen, Screen::GameOver);
  EXPECT_FALSE(gameState.playerShots.empty());
  GameOverFrame();
  EXPECT_EQ(activeScreen, Screen::GameOver);
  Hold(kKeySpace, false);
  GameOverFrame();
  EXPECT_EQ(activeScreen, Screen::Title);
}

}  // namespace
