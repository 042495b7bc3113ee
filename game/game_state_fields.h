// Every field of GameState and of its object records, by name and in
// declaration order. The trace writer of zorvex-headless writes the scalars
// and the lists from these tables; the records' sizes are checked against
// their tables below and GameState's layout by a test, so a field added to the
// record but not here breaks the build or that test instead of silently
// going missing from the traces.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_state.h"

// A 32-bit scalar or a float of GameState: exactly one of the two is set.
struct ScalarField {
  const char* name;
  int32_t GameState::*integer;
  float GameState::*real;
};
constexpr ScalarField Integer(const char* name, int32_t GameState::*member) {
  return {name, member, nullptr};
}
constexpr ScalarField Real(const char* name, float GameState::*member) {
  return {name, nullptr, member};
}

constexpr std::array<ScalarField, 19> kScalarFields{{
    Integer("musicAvailable", &GameState::musicAvailable),
    Integer("menuSelection", &GameState::menuSelection),
    Integer("titlePage", &GameState::titlePage),
    Integer("barHeight", &GameState::barHeight),
    Real("wobblePhase", &GameState::wobblePhase),
    Real("wobbleSine", &GameState::wobbleSine),
    Integer("playerX", &GameState::playerX),
    Integer("playerY", &GameState::playerY),
    Integer("playerSpeedX", &GameState::playerSpeedX),
    Integer("playerSpeedY", &GameState::playerSpeedY),
    Integer("energy", &GameState::energy),
    Integer("score", &GameState::score),
    Integer("weaponLevel", &GameState::weaponLevel),
    Integer("fireCooldown", &GameState::fireCooldown),
    Integer("shotSpeed", &GameState::shotSpeed),
    Integer("killCount", &GameState::killCount),
    Integer("waveTimer", &GameState::waveTimer),
    Integer("wavePattern", &GameState::wavePattern),
    Integer("formationY", &GameState::formationY),
}};

// The starfield is left out of the traces (the pictures show it); it is
// listed so that the layout check knows it.
constexpr std::array<int32_t (GameState::*)[kStarArraySize], 3> kStarArrays{
    &GameState::starX, &GameState::starY, &GameState::starSpeed};

// The 16-bit fields of one record type.
template <typename Record>
struct RecordField {
  const char* name;
  int16_t Record::*member;
};

constexpr std::array<RecordField<PlayerShot>, 5> kPlayerShotFields{{
    {"x", &PlayerShot::x},
    {"y", &PlayerShot::y},
    {"sprite", &PlayerShot::sprite},
    {"dx", &PlayerShot::dx},
    {"dy", &PlayerShot::dy},
}};
constexpr std::array<RecordField<EnemyShot>, 5> kEnemyShotFields{{
    {"x", &EnemyShot::x},
    {"y", &EnemyShot::y},
    {"sprite", &EnemyShot::sprite},
    {"dx", &EnemyShot::dx},
    {"dy", &EnemyShot::dy},
}};
constexpr std::array<RecordField<Explosion>, 6> kExplosionFields{{
    {"x", &Explosion::x},
    {"y", &Explosion::y},
    {"sprite", &Explosion::sprite},
    {"life", &Explosion::life},
    {"angle", &Explosion::angle},
    {"size", &Explosion::size},
}};
constexpr std::array<RecordField<Enemy>, 10> kEnemyFields{{
    {"x", &Enemy::x},
    {"y", &Enemy::y},
    {"angle", &Enemy::angle},
    {"hitPoints", &Enemy::hitPoints},
    {"sprite", &Enemy::sprite},
    {"dx", &Enemy::dx},
    {"behaviour", &Enemy::behaviour},
    {"firePattern", &Enemy::firePattern},
    {"fireTimer", &Enemy::fireTimer},
    {"firePeriod", &Enemy::firePeriod},
}};
constexpr std::array<RecordField<Bonus>, 5> kBonusFields{{
    {"x", &Bonus::x},
    {"y", &Bonus::y},
    {"angle", &Bonus::angle},
    {"kind", &Bonus::kind},
    {"sprite", &Bonus::sprite},
}};

// The records are 16-bit fields and nothing else: one more field than its
// table lists makes the record larger than the table accounts for.
static_assert(sizeof(PlayerShot) == kPlayerShotFields.size() * sizeof(int16_t));
static_assert(sizeof(EnemyShot) == kEnemyShotFields.size() * sizeof(int16_t));
static_assert(sizeof(Explosion) == kExplosionFields.size() * sizeof(int16_t));
static_assert(sizeof(Enemy) == kEnemyFields.size() * sizeof(int16_t));
static_assert(sizeof(Bonus) == kBonusFields.size() * sizeof(int16_t));

// Calls visit(name, list, fields) for the five lists in declaration order;
// `State` is GameState or const GameState.
template <typename State, typename Visit>
void VisitLists(State& state, Visit&& visit) {
  visit("playerShots", state.playerShots, kPlayerShotFields);
  visit("enemyShots", state.enemyShots, kEnemyShotFields);
  visit("explosions", state.explosions, kExplosionFields);
  visit("enemies", state.enemies, kEnemyFields);
  visit("bonuses", state.bonuses, kBonusFields);
}
