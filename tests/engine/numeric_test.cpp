#include "engine/numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace velk::engine {
namespace {

// A generator at a fixed place of its sequence.
RandomGenerator seeded(uint32_t seed) {
  RandomGenerator g;
  seedRandom(g, seed);
  return g;
}

// How many numbers `step` draws from `g`.
uint64_t drawsOf(RandomGenerator& g, const std::function<void()>& step) {
  // Relies on index growing by one with each number drawn; the step must draw from this same g,
  // not from a copy.
  uint64_t before = g.index;
  step();
  return g.index - before;
}

// The unit number the next draw of `g` will give, without moving `g`.
float nextUnit(const RandomGenerator& g) {
  RandomGenerator copy = g;
  return unitRandom(copy);
}

TEST(UnitRandom, IsTheDrawScaledInSinglePrecision) {
  RandomGenerator g = seeded(3);
  RandomGenerator reference = g;
  for (int i = 0; i < 1000; ++i) {
    // The factor is 2^-31. A draw of 2^31 - 1 rounds up to 2^31 as a float, so the product can be
    // exactly 1, which is why the upper bound below is inclusive.
    float expected = static_cast<float>(nextRandom(reference)) * 4.656612873077393e-10f;
    float u = unitRandom(g);
    ASSERT_EQ(u, expected);
    ASSERT_TRUE(u >= 0 && u <= 1);
  }
}

TEST(Deviate, SpreadsEvenlyByTheProportionAndAlwaysDraws) {
  RandomGenerator g = seeded(5);
  // Start outside the reachable range on the opposite sides, so the first value replaces both.
  float low = 11, high = 9;
  for (int i = 0; i < 20000; ++i) {
    float v = 0;
    ASSERT_EQ(drawsOf(g, [&] { v = deviate(g, 10.0f, 0.1f); }), 1u);
    // The proportion is the full width of the spread: 10 * 0.1 = 1, half of it on each side of 10.
    ASSERT_GE(v, 9.5f);
    ASSERT_LE(v, 10.5f);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_LT(low, 9.51f);
  EXPECT_GT(high, 10.49f);
  float v = 0;
  // A proportion of 0 leaves the value alone but still uses up a draw, so later numbers do not
  // shift when the proportion changes.
  EXPECT_EQ(drawsOf(g, [&] { v = deviate(g, 10.0f, 0.0f); }), 1u);
  EXPECT_EQ(v, 10.0f);
}

TEST(RandomInRange, EveryKindStaysInRangeAndEqualEndsGiveLo) {
  RandomGenerator g = seeded(11);
  for (int kind = 0; kind <= 6; ++kind) {
    for (int i = 0; i < 5000; ++i) {
      float v = randomInRange(g, kind, -3.0f, 5.0f);
      ASSERT_GE(v, -3.0f) << "kind " << kind;
      ASSERT_LE(v, 5.0f) << "kind " << kind;
    }
    EXPECT_EQ(randomInRange(g, kind, 2.5f, 2.5f), 2.5f) << "kind " << kind;
  }
  // Kinds outside 0 to 6 give 0, even though 0 lies outside the range asked for, and leave the
  // generator where it was.
  EXPECT_EQ(drawsOf(g, [&] { EXPECT_EQ(randomInRange(g, 7, 1.0f, 2.0f), 0.0f); }), 0u);
  EXPECT_EQ(drawsOf(g, [&] { EXPECT_EQ(randomInRange(g, -1, 1.0f, 2.0f), 0.0f); }), 0u);
}

TEST(RandomInRange, FixedDrawCounts) {
  struct Case {
    int kind;
    uint64_t draws;
  };
  const Case cases[] = {{0, 1}, {3, 2}, {4, 12}};
  RandomGenerator g = seeded(13);
  for (const Case& c : cases)
    for (int i = 0; i < 100; ++i) ASSERT_EQ(drawsOf(g, [&] { randomInRange(g, c.kind, 0, 1); }), c.draws) << c.kind;
}

TEST(RandomInRange, UniformIsTheScaledDraw) {
  RandomGenerator g = seeded(17);
  for (int i = 0; i < 1000; ++i) {
    RandomGenerator copy = g;
    // Width times factor comes first, then the draw, then the lower end. The comparison is exact,
    // so another order of these single-precision operations could differ in the last bit.
    float expected = (4.0f * 4.656612873077393e-10f) * static_cast<float>(nextRandom(copy)) + 1.0f;
    ASSERT_EQ(randomInRange(g, 0, 1.0f, 5.0f), expected);
  }
}

// The shape of each distribution on [0, 1], from its mean and its share of values near the
// ends; enough to tell the kinds apart and to catch a wrong formula.
TEST(RandomInRange, DistributionShapes) {
  struct Case {
    int kind;
    double meanLow, meanHigh;    // where the mean must lie
    double endsLow, endsHigh;    // share of values below 0.1 or above 0.9
  };
  // Kinds with the same mean of 0.5 are told apart by their ends: about 0.2 of the values for kind
  // 0, 0.04 for kind 3, 0.01 for kind 4 and over half for kind 6. Kind 2 mirrors kind 1, so its
  // mean is near 1 - 0.145 = 0.855.
  const Case cases[] = {
      {0, 0.49, 0.51, 0.19, 0.21},
      {1, 0.13, 0.16, 0.48, 0.52},  // f < 0.1 for u > e^-0.69 = 0.50; mean 0.145
      {2, 0.84, 0.87, 0.48, 0.52},
      {3, 0.49, 0.51, 0.035, 0.045},  // 2 * 0.1^2 at each end
      {4, 0.49, 0.51, 0.005, 0.015},
      {5, 0.49, 0.51, 0.0, 0.01},
      {6, 0.48, 0.52, 0.55, 0.70},
  };
  RandomGenerator g = seeded(19);
  const int n = 40000;
  for (const Case& c : cases) {
    double sum = 0;
    int ends = 0;
    for (int i = 0; i < n; ++i) {
      float v = randomInRange(g, c.kind, 0, 1);
      sum += v;
      ends += v < 0.1f || v > 0.9f;
    }
    EXPECT_GE(sum / n, c.meanLow) << c.kind;
    EXPECT_LE(sum / n, c.meanHigh) << c.kind;
    EXPECT_GE(double(ends) / n, c.endsLow) << c.kind;
    EXPECT_LE(double(ends) / n, c.endsHigh) << c.kind;
  }
}

// The shaped distributions against their formulas: the mean and the standard deviation of
// 10,000 values from a fixed seed within four standard errors, and every value in the range.
TEST(RandomInShapedRange, MeanSpreadAndRange) {
  // The Gaussian cut to +-h deviations: its variance shrinks by 1 - 2 h phi(h) / (2 Phi(h) - 1).
  auto cutGaussianSd = [](double sd, double h) {
    double phi = std::exp(-h * h / 2) / std::sqrt(2 * 3.141592653589793);
    return sd * std::sqrt(1 - 2 * h * phi / std::erf(h / std::sqrt(2)));
  };
  auto exponentialMean = [](double r) { return 1 / r - 1 / (std::exp(r) - 1); };
  auto exponentialSd = [](double r) { return std::sqrt(1 / (r * r) - std::exp(r) / std::pow(std::exp(r) - 1, 2)); };
  // Cauchy cut to [-1/2, 1/2]: variance c (1/2 - c atan(1/(2c))) / atan(1/(2c)).
  auto cutCauchySd = [](double c) {
    double a = std::atan(0.5 / c);
    return std::sqrt(c * (0.5 - c * a) / a);
  };
  auto betaSd = [](double a, double b) { return std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1))); };
  struct Case {
    int kind;
    float parameters[2];
    float lo, hi;
    double mean, sd;  // the formulas
  };
  const Case cases[] = {
      {kShapedGaussian, {.1f, 0}, 60, 72, 66, 12 * cutGaussianSd(.1, 5)},
      {kShapedGaussian, {.5f, 0}, 0, 1, .5, cutGaussianSd(.5, 1)},  // the widest drawn by normals
      {kShapedGaussian, {2, 0}, 0, 1, .5, cutGaussianSd(2, .25)},   // drawn in the range
      {kShapedBeta, {.3f, .7f}, 0, 1, .3, betaSd(.3, .7)},
      {kShapedBeta, {2, 5}, 0, 1, 2. / 7, betaSd(2, 5)},
      {kShapedBeta, {.01f, .01f}, 0, 1, .5, betaSd(.01, .01)},
      {kShapedBeta, {5000, 5000}, 0, 1, .5, betaSd(5000, 5000)},
      {kShapedLow, {4, 0}, 0, 1, exponentialMean(4), exponentialSd(4)},
      {kShapedHigh, {4, 0}, -1, 1, 1 - 2 * exponentialMean(4), 2 * exponentialSd(4)},
      {kShapedLow, {1e-7f, 0}, 0, 1, .5, std::sqrt(1. / 12)},  // as good as flat
      {kCauchy, {.02f, 0}, 0, 1, .5, cutCauchySd(.02)},
      {kCauchy, {.1f, 0}, 10, 20, 15, 10 * cutCauchySd(.1)},
  };
  const int n = 10000;
  for (const Case& c : cases) {
    RandomGenerator g = seeded(31);
    double sum = 0, squares = 0;
    float least = c.hi, most = c.lo;
    for (int i = 0; i < n; ++i) {
      float v = randomInShapedRange(g, c.kind, c.parameters, c.lo, c.hi);
      sum += v;
      squares += static_cast<double>(v) * v;
      least = std::min(least, v);
      most = std::max(most, v);
    }
    double mean = sum / n;
    double sd = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, c.mean, 4 * c.sd / std::sqrt(n)) << c.kind << " " << c.parameters[0];
    EXPECT_NEAR(sd, c.sd, 4 * c.sd / std::sqrt(2 * n) + 1e-6) << c.kind << " " << c.parameters[0];
    EXPECT_GE(least, c.lo) << c.kind;
    EXPECT_LE(most, c.hi) << c.kind;
  }
}

// The shaped kinds reach the ends of their range, the kinds 0..6 keep their draws, and a
// narrow k or g still ends at once.
TEST(RandomInShapedRange, EdgesAndTheFixedKinds) {
  const float none[2] = {0, 0};
  for (int kind = 0; kind <= 6; ++kind) {
    RandomGenerator a = seeded(37), b = seeded(37);
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(randomInShapedRange(a, kind, none, -3, 5), randomInRange(b, kind, -3, 5)) << kind;
    EXPECT_EQ(a.index, b.index) << kind;
  }
  const float tiny[2] = {1e-30f, 0};
  RandomGenerator g = seeded(41);
  EXPECT_EQ(drawsOf(g, [&] { EXPECT_EQ(randomInShapedRange(g, kCauchy, tiny, 0, 2), 1.0f); }), 1u);
  EXPECT_EQ(randomInShapedRange(g, kShapedGaussian, tiny, 0, 2), 1.0f);
  EXPECT_EQ(drawsOf(g, [&] { randomInShapedRange(g, kShapedLow, tiny, 0, 2); }), 1u);
  // a steep exponential crowds the low end, and h is its mirror
  const float steep[2] = {1000, 0};
  EXPECT_LT(randomInShapedRange(g, kShapedLow, steep, 0, 1), .02f);
  EXPECT_GT(randomInShapedRange(g, kShapedHigh, steep, 0, 1), .98f);
  EXPECT_EQ(randomInShapedRange(g, kShapedBeta, steep, 3, 3), 3.0f);
}

TEST(RandomInRange, ExponentialReachesHiOnlyThroughTheCut) {
  RandomGenerator g = seeded(23);
  int atHi = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) atHi += randomInRange(g, 1, 0.0f, 1.0f) == 1.0f;
  // ln u < -6.9078 for u below 0.001: about one draw in a thousand.
  EXPECT_GT(atHi, n / 1000 / 2);
  // About 200 hits are expected in 200000 draws; from 101 to 399 pass.
  EXPECT_LT(atHi, n / 1000 * 2);
}

TEST(GaussianUnit, DrawsTwelveAndStaysInTheUnitRange) {
  RandomGenerator g = seeded(29);
  double sum = 0, squares = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    float v = 0;
    ASSERT_EQ(drawsOf(g, [&] { v = gaussianUnit(g); }), 12u);
    ASSERT_TRUE(v >= 0 && v <= 1);
    sum += v;
    squares += v * v;
  }
  double mean = sum / n;
  // Root of the mean square less the squared mean. With 20000 values the mean's own standard error
  // is about 0.155 / 141 = 0.0011, well inside the tolerance of 0.005.
  double deviation = std::sqrt(squares / n - mean * mean);
  EXPECT_NEAR(mean, 0.5, 0.005);
  EXPECT_NEAR(deviation, 0.155, 0.005);
}

TEST(RandomWalkStep, ReturnsThePositionAndMovesInsideTheWindow) {
  struct Case {
    float start;
    float window;
    float low, high;  // where the new position must lie
  };
  // The window is centred on the start and keeps its width when moved: 0.95 with 0.2 would cover
  // 0.85 to 1.05, so it becomes 0.8 to 1.
  const Case cases[] = {
      {0.95f, 0.2f, 0.8f, 1.0f},   // shifted down to end at 1
      {0.02f, 0.2f, 0.0f, 0.2f},   // shifted up to start at 0
      {0.5f, 0.2f, 0.4f, 0.6f},
      {0.5f, 1.0f, 0.0f, 1.0f},
  };
  RandomGenerator g = seeded(31);
  for (const Case& c : cases) {
    float seenLow = 1, seenHigh = 0;
    for (int i = 0; i < 2000; ++i) {
      float position = c.start;
      // The value returned belongs to the position before the move: 0.5 gives 10 * 0.5 + 10 = 15,
      // whatever the new position is.
      ASSERT_EQ(randomWalkStep(g, position, 10.0f, 20.0f, c.window), 10.0f * c.start + 10.0f);
      ASSERT_GE(position, c.low) << c.start;
      ASSERT_LE(position, c.high) << c.start;
      seenLow = std::min(seenLow, position);
      seenHigh = std::max(seenHigh, position);
    }
    // Staying inside the window is not enough; both of its ends must also be reached to within
    // 0.01.
    EXPECT_LT(seenLow, c.low + 0.01f) << c.start;
    EXPECT_GT(seenHigh, c.high - 0.01f) << c.start;
  }
}

TEST(RandomWalkStep, WindowsWithoutRoomKeepThePositionAndDrawNothing) {
  struct Case {
    float start;
    float window;
  };
  const Case cases[] = {
      {0.3f, 0.0f},     // width 0
      {0.3f, 1e-9f},    // rounding closes the window to the position itself
      {1e-12f, 1e-13f}, // a window between two unit random numbers
      {0.3f, -0.1f},    // a reversed window
      {std::nanf(""), 0.2f},
  };
  RandomGenerator g = seeded(37);
  for (const Case& c : cases) {
    float position = c.start;
    EXPECT_EQ(drawsOf(g, [&] { randomWalkStep(g, position, 0.0f, 1.0f, c.window); }), 0u) << c.start;
    // NaN never equals itself, so for that start only the draw count can be checked.
    if (!std::isnan(c.start)) {
      EXPECT_EQ(position, c.start);
    }
  }
}

TEST(WeightedChoice, SmallestRunningSumAtOrAboveTheDraw) {
  const float shares[] = {0.25f, 0.25f, 0.5f};
  const float shortShares[] = {0.2f, 0.2f};  // add up to less than 1: the rest goes to the last
  RandomGenerator g = seeded(41);
  int seen[3] = {};
  for (int i = 0; i < 5000; ++i) {
    float u = nextUnit(g);
    // Running sums are 0.25, 0.5 and 1. A draw equal to a sum belongs to that entry, so 0.5 gives
    // index 1.
    int expected = u <= 0.25f ? 0 : u <= 0.5f ? 1 : 2;
    int index = -1;
    ASSERT_EQ(drawsOf(g, [&] { index = weightedChoice(g, shares, 3); }), 1u);
    ASSERT_EQ(index, expected) << u;
    ++seen[index];
    u = nextUnit(g);
    // The sums end at 0.4, so a draw of 0.9 passes both and still gives the last index, 1.
    ASSERT_EQ(weightedChoice(g, shortShares, 2), u <= 0.2f ? 0 : 1) << u;
  }
  EXPECT_NEAR(seen[2] / 5000.0, 0.5, 0.03);
  const float one[] = {1.0f};
  int index = -1;
  EXPECT_EQ(drawsOf(g, [&] { index = weightedChoice(g, one, 1); }), 1u);
  EXPECT_EQ(index, 0);
  // An empty list gives 0 as well, so the result alone does not tell it from a choice of the first
  // entry.
  EXPECT_EQ(weightedChoice(g, nullptr, 0), 0);
}

TEST(SharesSumToOne, ToleranceOfOneHundredThousandth) {
  struct Case {
    std::vector<float> shares;
    bool expected;
  };
  // Three times 0.333333 misses 1 by 0.000001 and passes; 0.5 + 0.50002 misses by 0.00002 and
  // fails. An empty list sums to 0.
  const Case cases[] = {
      {{0.333333f, 0.333333f, 0.333333f}, true},
      {{0.5f, 0.5f}, true},
      {{1.0f}, true},
      {{0.9999f}, false},
      {{0.5f, 0.50002f}, false},
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sharesSumToOne(c.shares.data(), static_cast<int>(c.shares.size())), c.expected) << c.shares.size();
}

TEST(PickIndex, PlainOrderIsTheDrawModuloTheCount) {
  RandomGenerator g = seeded(43);
  PickState state;
  for (int i = 0; i < 1000; ++i) {
    RandomGenerator copy = g;
    // Picks count from 1: a draw of 12 gives 12 % 5 + 1 = 3.
    int expected = nextRandom(copy) % 5 + 1;
    ASSERT_EQ(drawsOf(g, [&] { ASSERT_EQ(pickIndex(g, 0, 5, state), expected); }), 1u);
  }
}

TEST(PickIndex, EveryValueOnceBeforeAnyAgain) {
  RandomGenerator g = seeded(47);
  PickState state;
  for (int round = 0; round < 200; ++round) {
    // Slot 0 stays empty because picks start at 1, hence the leading 0 in the expected counts.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 3; ++i) {
      int index = pickIndex(g, 1, 3, state);
      ASSERT_TRUE(index >= 1 && index <= 3);
      ++seen[index];
    }
    ASSERT_EQ(seen, (std::vector<int>{0, 1, 1, 1})) << "round " << round;
  }
}

// Order 1 takes the first draw that names an unused value, round after round: the draws,
// and so every seeded score, stay as they are however the used values are kept.
TEST(PickIndex, EveryValueOnceTakesTheFirstUnusedDraw) {
  RandomGenerator g = seeded(61);
  PickState state;
  constexpr int kCount = 40;
  std::vector<bool> used(kCount, false);
  int usedCount = 0;
  for (int pick = 0; pick < 3 * kCount; ++pick) {
    // A new round begins only when the next pick is asked for after all 40 values have been used.
    if (usedCount == kCount) {
      used.assign(kCount, false);
      usedCount = 0;
    }
    RandomGenerator copy = g;
    int expected = 0;
    uint64_t draws = 0;
    do {
      expected = nextRandom(copy) % kCount;
      ++draws;
    } while (used[expected]);
    used[expected] = true;
    ++usedCount;
    // Rejected draws count too: if the first two name used values and the third a free one, the
    // pick must take exactly three.
    ASSERT_EQ(drawsOf(g, [&] { ASSERT_EQ(pickIndex(g, 1, kCount, state), expected + 1); }), draws) << pick;
  }
}

TEST(PickIndex, NoImmediateRepeat) {
  RandomGenerator g = seeded(53);
  PickState state;
  int previous = pickIndex(g, 2, 2, state);
  for (int i = 0; i < 200; ++i) {
    int index = pickIndex(g, 2, 2, state);
    // With two values, avoiding a repeat forces them to alternate: after 1 comes 3 - 1 = 2.
    ASSERT_EQ(index, 3 - previous);
    previous = index;
  }
  // The count grows from 2 to 4 on the same state, and the first pick must still differ from the
  // last one made with two values.
  for (int i = 0; i < 500; ++i) {
    int index = pickIndex(g, 2, 4, state);
    ASSERT_NE(index, previous);
    previous = index;
  }
}

// Orders 3 (cycle) and 4 (swing) walk the values from the first and never draw.
TEST(PickIndex, CycleAndSwingWalkWithoutDrawing) {
  struct Case {
    int order;
    int count;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {kOrderCycle, 3, {1, 2, 3, 1, 2, 3, 1}},
      {kOrderCycle, 1, {1, 1, 1}},
      {kOrderSwing, 3, {1, 2, 3, 2, 1, 2, 3, 2}},
      {kOrderSwing, 2, {1, 2, 1, 2, 1}},
      {kOrderSwing, 1, {1, 1, 1}},
      {kOrderSwing, 4, {1, 2, 3, 4, 3, 2, 1, 2}},
  };
  RandomGenerator g = seeded(67);
  for (const Case& c : cases) {
    PickState state;
    std::vector<int> indices;
    uint64_t draws = drawsOf(g, [&] {
      for (size_t i = 0; i < c.indices.size(); ++i) indices.push_back(pickIndex(g, c.order, c.count, state));
    });
    EXPECT_EQ(indices, c.indices) << c.order << " of " << c.count;
    EXPECT_EQ(draws, 0u) << c.order << " of " << c.count;
  }
}

TEST(PickIndex, OneValueGivesOneWithOneDrawInEveryOrder) {
  RandomGenerator g = seeded(59);
  // A single value may repeat even in orders 1 and 2, and no redraw is made to avoid it.
  for (int order : {0, 1, 2, 9}) {
    PickState state;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(drawsOf(g, [&] { EXPECT_EQ(pickIndex(g, order, 1, state), 1); }), 1u) << order;
  }
  PickState state;
  // With nothing to pick from the result is 0, below the valid indexes, and no number is drawn.
  EXPECT_EQ(drawsOf(g, [&] { EXPECT_EQ(pickIndex(g, 1, 0, state), 0); }), 0u);
}

}  // namespace
}  // namespace velk::engine
