// Random numbers: one generator for the whole program, seeded once.
#include <random>

#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {
std::mt19937 generator;
bool seedGiven = false;
uint32_t givenSeed = 0;
void (*randomHook)(int32_t, int32_t) = nullptr;
}  // namespace

void setUpRandom() { generator.seed(seedGiven ? givenSeed : tickCountMs()); }

void headlessSetSeed(uint32_t seed) {
  seedGiven = true;
  givenSeed = seed;
  generator.seed(seed);
}

void setRandomHook(void (*hook)(int32_t, int32_t)) { randomHook = hook; }

int32_t random(int32_t n) {
  int32_t result = 0;
  if (n > 0) {
    // Our own bounded draw, so that a seed gives the same numbers with every
    // standard library (uniform_int_distribution differs between them).
    const uint64_t range = static_cast<uint64_t>(n) + 1;
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
    uint64_t draw;
    do {
      draw = generator();
    } while (draw >= limit);
    result = static_cast<int32_t>(draw % range);
  }
  if (randomHook) randomHook(n, result);
  return result;
}
