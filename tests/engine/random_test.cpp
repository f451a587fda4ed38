/*
 * Holds the generator to the C library's rand() for the same seeds, and checks that reseeding
 * restarts the sequence and that draws stay from 0 to kRandomMax.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velk::engine {
namespace {

// The build platform's C library is the GNU one: its rand() is the reference sequence.
TEST(RandomGenerator, MatchesTheCLibrarySequence) {
  for (uint32_t seed : {0u, 1u, 2u, 7u, 12345u, 65535u}) {
    RandomGenerator generator;
    seedRandom(generator, seed);
    std::srand(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(nextRandom(generator), std::rand()) << seed << " #" << i;
  }
}

TEST(RandomGenerator, UnseededActsAsSeededWithOneAndReseedingRestarts) {
  RandomGenerator fresh;
  RandomGenerator one;
  seedRandom(one, 1);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(nextRandom(fresh), nextRandom(one));
  // This is draw 51 after seeding with 1. The 100 further draws move the generator on, so only a
  // full restart followed by 50 draws can bring the same number back.
  int32_t first = nextRandom(fresh);
  for (int i = 0; i < 100; ++i) nextRandom(fresh);
  seedRandom(fresh, 1);
  for (int i = 0; i < 50; ++i) nextRandom(fresh);
  EXPECT_EQ(nextRandom(fresh), first);
}

TEST(RandomGenerator, StaysInRange) {
  RandomGenerator generator;
  seedRandom(generator, 99);
  for (int i = 0; i < 100000; ++i) {
    int32_t value = nextRandom(generator);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kRandomMax);
  }
}

}  // namespace
}  // namespace velk::engine
