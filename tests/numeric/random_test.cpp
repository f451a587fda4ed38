/*
 * Compares RandomGenerator's draws with std::rand() after the same seed, and also covers a
 * generator that was never seeded and one seeded twice. The comparisons with std::rand() run only
 * under glibc and are skipped elsewhere, while the reseeding test needs no reference.
 */
#include "numeric/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velk::numeric {
namespace {

// The generator must give the C library's sequence number for number, since that sequence
// is what a seed has always reproduced.
TEST(RandomGenerator, MatchesTheCLibrarySequence) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference sequence is the GNU C library's";
#else
  for (unsigned seed : {0u, 1u, 2u, 7u, 42u, 1000u, 12345u, 65535u, 65536u, 4294967295u}) {
    RandomGenerator generator;
    seedRandom(generator, seed);
    std::srand(seed);
    for (int i = 0; i < 5000; ++i) {
      int expected = std::rand();
      ASSERT_EQ(nextRandom(generator), expected) << "seed " << seed << ", draw " << i;
    }
  }
#endif
}

TEST(RandomGenerator, UnseededActsAsSeededWithOne) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference sequence is the GNU C library's";
#else
  RandomGenerator generator;
  // The C standard makes rand() without a seed act as after srand(1); calling it here also undoes
  // seeds left by other tests.
  std::srand(1);
  for (int i = 0; i < 5000; ++i) {
    int expected = std::rand();
    ASSERT_EQ(nextRandom(generator), expected) << "draw " << i;
  }
#endif
}

TEST(RandomGenerator, ReseedingRestartsTheSequence) {
  RandomGenerator generator;
  seedRandom(generator, 99);
  // Braces evaluate left to right, so first[0] holds the first draw.
  int first[3] = {nextRandom(generator), nextRandom(generator), nextRandom(generator)};
  nextRandom(generator);
  seedRandom(generator, 99);
  for (int expected : first) EXPECT_EQ(nextRandom(generator), expected);
}

}  // namespace
}  // namespace velk::numeric
