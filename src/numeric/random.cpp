#include "numeric/random.h"

namespace velk::numeric {
namespace {

constexpr int kLagFar = 31;
constexpr int kLagNear = 3;
constexpr int kDiscarded = 310;  // values dropped after seeding (index 34..343)

// 16807 * x mod (2^31 - 1), without overflow (Schrage's method).
int32_t lehmerStep(int32_t x) {
  int32_t hi = x / 127773;
  int32_t lo = x % 127773;
  int32_t word = 16807 * lo - 2836 * hi;
  if (word < 0) word += 2147483647;
  return word;
}

// The slot `lag` places before `slot` in the ring.
int slotBefore(int slot, int lag) { return slot >= lag ? slot - lag : slot - lag + kRingSize; }

uint32_t advance(RandomGenerator& generator) {
  int i = generator.slot;
  uint32_t value = generator.ring[slotBefore(i, kLagFar)] + generator.ring[slotBefore(i, kLagNear)];
  generator.ring[i] = value;
  generator.slot = i + 1 == kRingSize ? 0 : i + 1;
  ++generator.index;
  return value;
}

}  // namespace

void seedRandom(RandomGenerator& generator, uint32_t seed) {
  int32_t r = seed == 0 ? 1 : static_cast<int32_t>(seed);
  generator.ring[0] = static_cast<uint32_t>(r);
  for (int i = 1; i < kLagFar; ++i) {
    r = lehmerStep(r);
    generator.ring[i] = static_cast<uint32_t>(r);
  }
  for (int i = kLagFar; i < kRingSize; ++i) generator.ring[i] = generator.ring[i - kLagFar];
  generator.index = kRingSize;
  generator.slot = 0;
  for (int i = 0; i < kDiscarded; ++i) advance(generator);
  generator.seeded = true;
}

int32_t nextRandom(RandomGenerator& generator) {
  if (!generator.seeded) seedRandom(generator, 1);
  return static_cast<int32_t>(advance(generator) >> 1);
}

}  // namespace velk::numeric
