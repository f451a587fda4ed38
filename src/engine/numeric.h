#pragma once
// The numeric toolkit of the generators and input modes: unit random numbers, deviation,
// distributions, random walk, weighted choice and selection orders (curves and rounding are
// in numeric/, shared with the preprocessor and the tempo map).
// Each operation draws its random numbers in a fixed number and order, since that order is
// what makes a seed reproduce a score.

#include <cstdint>
#include <vector>

#include "numeric/random.h"

namespace velk::engine {

// The toolkit draws from Velk's own generator.
using numeric::nextRandom;
using numeric::RandomGenerator;
using numeric::seedRandom;

// u = single(rand()) * 2^-31, in [0, 1]. Draws 1.
float unitRandom(RandomGenerator& random);

// x spread evenly by the proportion r around itself: x + r*x*(u - 0.5). Draws 1, also when
// r is 0.
float deviate(RandomGenerator& random, float x, float r);

// A value in [lo, hi] drawn with distribution `kind`: 0 uniform, 1 exponential low,
// 2 exponential high, 3 triangular, 4 Gaussian, 5 two-sided exponential, 6 beta(0.2, 0.2).
// Another kind gives 0 without drawing. Kinds 0 and 3 draw 1 and 2, kind 4 draws 12, the
// others draw until their value is admissible.
float randomInRange(RandomGenerator& random, int kind, float lo, float hi);

// The distributions with parameters, after the seven fixed kinds of randomInRange.
enum ShapedDistribution : int {
  kShapedGaussian = 7,  // g(spread): standard deviation spread * range, around the middle
  kShapedBeta = 8,      // b(a b): beta with those parameters
  kShapedLow = 9,       // l(rate): exponential falling from low at that rate over the range
  kShapedHigh = 10,     // h(rate): the same rising to high
  kCauchy = 11,         // k(scale): Cauchy around the middle, scale * range
};

// The parameters the shaped kinds take: one, but b two; each > 0, and b's at most this,
// where its gamma draws lose their digits.
inline constexpr float kMaxBetaParameter = 10000;

// A value in [lo, hi] drawn with the shaped distribution `kind` and its parameters
// (parameters[0], and parameters[1] for b); another kind gives 0 without drawing. Cut to the
// range as if values outside were drawn again: g and b draw until a try succeeds, each try
// taking a few numbers and succeeding more often than not; l, h and k draw 1.
float shapedInRange(RandomGenerator& random, int kind, const float* parameters, float lo, float hi);

// A value in [lo, hi] drawn with distribution `kind`, fixed (0..6, as randomInRange, which
// ignores `parameters`) or shaped (as shapedInRange). Inline, so that a fixed kind costs
// what it did before there were shaped ones.
inline float randomInShapedRange(RandomGenerator& random, int kind, const float* parameters, float lo, float hi) {
  return kind < kShapedGaussian ? randomInRange(random, kind, lo, hi) : shapedInRange(random, kind, parameters, lo, hi);
}

// The sum of twelve unit random numbers moved to mean 0.5 and deviation 0.155, cut to
// [0, 1]. Draws 12.
float gaussianUnit(RandomGenerator& random);

// One step of a random walk in [lo, hi]: returns the value at `position` (in [0, 1]) and
// moves the position to a random point of the window of width `window` around it, the
// window shifted inside [0, 1]. Draws until the point falls in the window; draws nothing
// when the window admits no point but the position itself (or none at all).
float randomWalkStep(RandomGenerator& random, float& position, float lo, float hi, float window);

// The index 0..count-1 chosen by the proportions shares[0..count-1]; the last index when
// they add up to slightly less than the number drawn. Draws 1, also when count is 1;
// count 0 or less gives 0.
int weightedChoice(RandomGenerator& random, const float* shares, int count);

// Whether shares[0..count-1] add up to 1 within 0.00001. Draws nothing.
bool sharesSumToOne(const float* shares, int count);

// The selection orders of se and s2 beyond the plain one (0).
enum PickOrder : int {
  kOrderOnce = 1,   // "*": every value once before any again
  kOrderNoRepeat = 2,  // "x": no value twice in a row
  kOrderCycle = 3,  // "o": in the order written, starting again after the last
  kOrderSwing = 4,  // "w": forth and back, the ends once (1 2 3 2 1 2 ...)
};

// The selection state of one segment for pickIndex, kept by the caller from the start of
// the command: which values have been used (order 1), the last index picked (orders 2, 3
// and 4) and the way a swing goes (order 4).
struct PickState {
  std::vector<uint8_t> used;  // one flag per value (pickIndex adds them clear)
  int32_t usedCount = 0;      // flags of `used` set, so a pick need not count them
  int32_t last = -1;          // the last index picked, -1 before the first
  int32_t direction = 1;      // order 4: +1 forth, -1 back
};

// A 1-based index into `count` values in selection order 0 (plain), 1 (every value once
// before any again), 2 (no immediate repeat), 3 (cycle) or 4 (swing); another order counts
// as 0. Orders 3 and 4 never draw and start at 1. Otherwise one value always gives 1 with
// one draw, and orders 1 and 2 draw until their rule admits the index. A count below 1
// gives 0 without drawing. The count stays the same for one state.
int pickIndex(RandomGenerator& random, int order, int count, PickState& state);

}  // namespace velk::engine
