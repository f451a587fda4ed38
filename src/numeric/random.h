#pragma once
// Velk's own pseudo-random generator. It reproduces, number for number, the additive feedback
// generator of the GNU C library's rand()/srand(), so that a seed gives the same score on
// every platform.

#include <cstdint>

namespace velk::numeric {

inline constexpr int kRingSize = 34;  // values of the feedback sequence the generator keeps
inline constexpr int kLagFar = 31;    // the sequence's two lags: value[i - 31] + value[i - 3]
inline constexpr int kLagNear = 3;

struct RandomGenerator {
  uint32_t ring[kRingSize] = {};  // the last kRingSize values of the feedback sequence
  uint64_t index = 0;      // position of the next value in the sequence
  int slot = 0;            // where the next value goes in the ring: index modulo kRingSize
  bool seeded = false;     // false until the first seed; then behaves as seeded with 1
};

// Seeds the generator; a seed of 0 acts as 1.
void seedRandom(RandomGenerator& generator, uint32_t seed);

// The next value of the feedback sequence, from a seeded generator. Inline: the engine draws
// a number for almost every value it makes.
inline uint32_t advanceRandom(RandomGenerator& generator) {
  int i = generator.slot;
  int farSlot = i >= kLagFar ? i - kLagFar : i - kLagFar + kRingSize;
  int nearSlot = i >= kLagNear ? i - kLagNear : i - kLagNear + kRingSize;
  uint32_t value = generator.ring[farSlot] + generator.ring[nearSlot];
  generator.ring[i] = value;
  generator.slot = i + 1 == kRingSize ? 0 : i + 1;
  ++generator.index;
  return value;
}

// The next number, 0..2147483647. Before any seeding the generator acts as seeded with 1.
inline int32_t nextRandom(RandomGenerator& generator) {
  if (!generator.seeded) seedRandom(generator, 1);
  return static_cast<int32_t>(advanceRandom(generator) >> 1);
}

}  // namespace velk::numeric
