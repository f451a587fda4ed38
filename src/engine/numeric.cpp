#include "engine/numeric.h"

#include <algorithm>
#include <cmath>

#include "numeric/elementary.h"

namespace velk::engine {
namespace {

constexpr float kUnitScale = 4.656612873077393e-10f;  // 2^-31
constexpr double kPi = 3.141592653589793;

// The cut-off of the exponential kinds, as a single-precision constant widened to double.
constexpr double kExponentialScale = static_cast<double>(-6.9078f);

// A unit random number above 0.
float positiveUnit(RandomGenerator& random) {
  float u;
  do u = unitRandom(random);
  while (u == 0);
  return u;
}

// Exponential unit value, low values most likely: min(1, ln u / -6.9078), u not 0.
float exponentialUnit(RandomGenerator& random) {
  float u = positiveUnit(random);
  float f = static_cast<float>(numeric::logarithm(static_cast<double>(u)) / kExponentialScale);
  return f < 1 ? f : 1;
}

// Two-sided exponential unit value around 0.5 with scale 1/14, cut to [0, 1].
float laplaceUnit(RandomGenerator& random) {
  float v;
  do v = 2 * unitRandom(random);
  while (v == 0 || v == 2);
  float y = v > 1 ? static_cast<float>(-numeric::logarithm(static_cast<double>(2 - v)) / 14)
                  : static_cast<float>(numeric::logarithm(static_cast<double>(v)) / 14);
  if (y < -0.5f) y = -0.5f;
  if (y > 0.5f) y = 0.5f;
  return y + 0.5f;
}

// Beta(0.2, 0.2) unit value by Johnk's method: p = u1^5, q = u2^5 until p + q <= 1.
float betaUnit(RandomGenerator& random) {
  for (;;) {
    float u1 = positiveUnit(random);
    float u2 = positiveUnit(random);
    float p = static_cast<float>(numeric::power(static_cast<double>(u1), 5.0));
    float q = static_cast<float>(numeric::power(static_cast<double>(u2), 5.0));
    // Both powers can underflow to 0 for the very smallest draws; 0/0 has no value, so
    // such a pair is drawn again like one whose sum is too large.
    if (p + q <= 1 && p + q > 0) return p / (p + q);
  }
}

// A standard normal number by the Box-Muller transform (of the pair, the cosine's alone).
// Draws 2 or more.
double standardNormal(RandomGenerator& random) {
  double radius = std::sqrt(-2 * numeric::logarithm(static_cast<double>(positiveUnit(random))));
  // The angle runs over [-pi, pi), where the elementary functions are at their best; the
  // cosine there is the one over [0, 2 pi) turned over, which a normal number does not mind.
  double angle = kPi * (2 * static_cast<double>(unitRandom(random)) - 1);
  return radius * numeric::cosine(angle);
}

// Gaussian around 0.5 with deviation `spread`, cut to [0, 1]. A narrow one draws normal
// numbers until one falls inside; a wide one draws in the unit range and keeps a value with
// the Gaussian's chance there. Either way a try succeeds more often than not.
double shapedGaussianUnit(RandomGenerator& random, double spread) {
  if (spread <= 0.5) {
    for (;;) {
      double x = 0.5 + spread * standardNormal(random);
      if (x >= 0 && x <= 1) return x;
    }
  }
  for (;;) {
    double x = static_cast<double>(unitRandom(random));
    double d = x - 0.5;
    if (static_cast<double>(unitRandom(random)) <= numeric::exponential(-d * d / (2 * spread * spread))) return x;
  }
}

// The logarithm of a gamma(shape) number, by Marsaglia and Tsang's method (a shape below 1 is
// that of shape + 1 times u^(1/shape)); kept as a logarithm so that small shapes, whose
// numbers underflow, still order themselves.
double logGamma(RandomGenerator& random, double shape) {
  double boost = 0;
  if (shape < 1) {
    boost = numeric::logarithm(static_cast<double>(positiveUnit(random))) / shape;
    shape += 1;
  }
  double d = shape - 1.0 / 3;
  double c = 1 / std::sqrt(9 * d);
  for (;;) {
    double z = standardNormal(random);
    double v = 1 + c * z;
    if (v <= 0) continue;
    v = v * v * v;
    double logV = numeric::logarithm(v);
    if (numeric::logarithm(static_cast<double>(positiveUnit(random))) < 0.5 * z * z + d - d * v + d * logV)
      return numeric::logarithm(d) + logV + boost;
  }
}

// Beta(a, b) as X / (X + Y) of two gamma numbers, from their logarithms.
double shapedBetaUnit(RandomGenerator& random, double a, double b) {
  double x = logGamma(random, a);
  double y = logGamma(random, b);
  return 1 / (1 + numeric::exponential(y - x));
}

// Exponential falling at `rate` over [0, 1], cut there: the inverse of its distribution.
double shapedExponentialUnit(RandomGenerator& random, double rate) {
  // 1 - e^-rate, kept exact for the smallest rates, where the exponential would round it to 0.
  double mass = rate < 1e-5 ? rate * (1 - rate / 2 + rate * rate / 6) : 1 - numeric::exponential(-rate);
  double u = static_cast<double>(unitRandom(random));
  return -numeric::logarithmOfOnePlus(-u * mass) / rate;
}

// Cauchy around 0.5 with `scale`, cut to [0, 1]: the inverse of the cut distribution, which
// gives what drawing again until inside would, in one number, however narrow the scale.
double cauchyUnit(RandomGenerator& random, double scale) {
  double reach = numeric::arcTangent(0.5 / scale);
  double angle = (2 * static_cast<double>(unitRandom(random)) - 1) * reach;
  return 0.5 + scale * numeric::tangent(angle);
}

// Whether some unit random number lies in [low, high] (0 <= low < high). From 2^-8 up every
// float is one (single(n) * 2^-31 reaches them all); below, they are the multiples of 2^-31.
bool holdsUnitRandom(float low, float high) {
  if (low >= 0.00390625f) return true;
  double smallest = std::ceil(static_cast<double>(low) * 2147483648.0) / 2147483648.0;
  return smallest <= high;
}

// Orders 3 and 4 walk the values without drawing: round and round, or back and forth with
// the ends played once (1 2 3 2 1 2 3 ...).
int stepIndex(PickState& state, int order, int count) {
  if (state.last < 1 || count == 1) {
    state.last = 1;
    state.direction = 1;
    return 1;
  }
  if (order == kOrderCycle) {
    state.last = state.last % count + 1;
    return state.last;
  }
  int next = state.last + state.direction;
  if (next < 1 || next > count) {
    state.direction = -state.direction;
    next = state.last + state.direction;
  }
  state.last = next;
  return next;
}

}  // namespace

float unitRandom(RandomGenerator& random) {
  return static_cast<float>(nextRandom(random)) * kUnitScale;
}

float deviate(RandomGenerator& random, float x, float r) {
  int32_t n = nextRandom(random);
  float t = r * x;
  float spread = t * kUnitScale * static_cast<float>(n);
  return static_cast<float>(x + (static_cast<double>(t) * -0.5 + spread));
}

float randomInRange(RandomGenerator& random, int kind, float lo, float hi) {
  float span = hi - lo;
  float f = 0;
  switch (kind) {
    case 0: return span * kUnitScale * static_cast<float>(nextRandom(random)) + lo;
    case 1: f = exponentialUnit(random); break;
    case 2: f = 1.0f - exponentialUnit(random); break;
    case 3: {
      float u1 = unitRandom(random);
      float u2 = unitRandom(random);
      return static_cast<float>(lo + static_cast<double>(span) * (static_cast<double>(u2 + u1) * 0.5));
    }
    case 4: f = gaussianUnit(random); break;
    case 5: f = laplaceUnit(random); break;
    case 6: f = betaUnit(random); break;
    default: return 0;
  }
  return span * f + lo;
}

float shapedInRange(RandomGenerator& random, int kind, const float* parameters, float lo, float hi) {
  double p = parameters[0];
  double f = 0;
  switch (kind) {
    case kShapedGaussian: f = shapedGaussianUnit(random, p); break;
    case kShapedBeta: f = shapedBetaUnit(random, p, parameters[1]); break;
    case kShapedLow: f = shapedExponentialUnit(random, p); break;
    case kShapedHigh: f = 1 - shapedExponentialUnit(random, p); break;
    case kCauchy: f = cauchyUnit(random, p); break;
    default: return 0;
  }
  // The last rounding of a formula must not take a value past its bound.
  f = std::min(std::max(f, 0.0), 1.0);
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * f);
}

float gaussianUnit(RandomGenerator& random) {
  float sum = 0;
  for (int i = 0; i < 12; ++i) sum += unitRandom(random);
  float g = (sum - 6.0f) * 0.155f + 0.5f;
  if (g < 0) return 0;
  if (g > 1) return 1;
  return g;
}

float randomWalkStep(RandomGenerator& random, float& position, float lo, float hi, float window) {
  float value = (hi - lo) * position + lo;
  double half = window * 0.5;
  float low = static_cast<float>(position - half);
  float high = static_cast<float>(position + half);
  if (low < 0) {
    low = 0;
    high = window;
  } else if (high > 1) {
    low = 1 - window;
    high = 1;
  }
  // A window of width 0 (also one that rounding has closed to a single point) keeps the
  // position; so does one holding no unit random number at all, where drawing would never end.
  if (!(low < high) || !holdsUnitRandom(low, high)) return value;
  float u;
  do u = unitRandom(random);
  while (!(low <= u && u <= high));
  position = u;
  return value;
}

int weightedChoice(RandomGenerator& random, const float* shares, int count) {
  float u = static_cast<float>(nextRandom(random)) * kUnitScale;
  if (count <= 1) return 0;
  float sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += shares[i];
    if (u <= sum) return i;
  }
  return count - 1;
}

bool sharesSumToOne(const float* shares, int count) {
  float sum = 0;
  for (int i = 0; i < count; ++i) sum += shares[i];
  double s = sum;
  return 0.99999 < s && s < 1.00001;
}

int pickIndex(RandomGenerator& random, int order, int count, PickState& state) {
  if (count < 1) return 0;
  if (order == kOrderCycle || order == kOrderSwing) return stepIndex(state, order, count);
  // With one value every order gives 1; orders 1 and 2 could otherwise wait forever.
  if (count == 1 || (order != 1 && order != 2)) return nextRandom(random) % count + 1;
  if (order == 1) {
    if (state.used.size() < static_cast<size_t>(count)) state.used.resize(static_cast<size_t>(count), 0);
    // The flags are counted as they are set: looking at all of them on every pick would make
    // a command over many values take the square of their number.
    if (state.usedCount >= count) {
      std::fill(state.used.begin(), state.used.begin() + count, 0);
      state.usedCount = 0;
    }
    int k;
    do k = nextRandom(random) % count;
    while (state.used[k]);
    state.used[k] = 1;
    ++state.usedCount;
    return k + 1;
  }
  int index;
  do index = nextRandom(random) % count + 1;
  while (index == state.last);
  state.last = index;
  return index;
}

}  // namespace velk::engine
