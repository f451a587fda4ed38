/*
 * Fills the ring that a seed determines: 31 values of a Lehmer sequence, three that repeat the
 * ring's start, then 310 sums made and dropped through advanceRandom.
 */
#include "numeric/random.h"

namespace velk::numeric {
namespace {

constexpr int kDiscarded = 310;  // values dropped after seeding (index 34..343)

// 16807 * x mod (2^31 - 1), without overflow (Schrage's method).
int32_t lehmerStep(int32_t x) {
  int32_t hi = x / 127773;
  int32_t lo = x % 127773;
  int32_t word = 16807 * lo - 2836 * hi;
  if (word < 0) word += 2147483647;
  return word;
}

}  // namespace

void seedRandom(RandomGenerator& generator, uint32_t seed) {
  int32_t r = seed == 0 ? 1 : static_cast<int32_t>(seed);
  generator.ring[0] = static_cast<uint32_t>(r);
  for (int i = 1; i < kLagFar; ++i) {
    r = lehmerStep(r);
    generator.ring[i] = static_cast<uint32_t>(r);
  }
  // The first sum, at index 34, adds slots 3 and 31, so slots 31..33 must be filled before
  // advancing.
  for (int i = kLagFar; i < kRingSize; ++i) generator.ring[i] = generator.ring[i - kLagFar];
  generator.index = kRingSize;
  generator.slot = 0;
  for (int i = 0; i < kDiscarded; ++i) advanceRandom(generator);
  generator.seeded = true;
}

}  // namespace velk::numeric
