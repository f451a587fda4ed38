#pragma once
// Velk's own pseudo-random generator. It reproduces, number for number, the additive feedback
// generator of the GNU C library's rand()/srand(), so that a seed gives the same score on
// every platform.

#include <cstdint>

namespace velk::numeric {

inline constexpr int kRingSize = 34;  // values of the feedback sequence the generator keeps

struct RandomGenerator {
  uint32_t ring[kRingSize] = {};  // the last kRingSize values of the feedback sequence
  uint64_t index = 0;      // position of the next value in the sequence
  int slot = 0;            // where the next value goes in the ring: index modulo kRingSize
  bool seeded = false;     // false until the first seed; then behaves as seeded with 1
};

// Seeds the generator; a seed of 0 acts as 1.
void seedRandom(RandomGenerator& generator, uint32_t seed);

// The next number, 0..2147483647. Before any seeding the generator acts as seeded with 1.
int32_t nextRandom(RandomGenerator& generator);

}  // namespace velk::numeric
