#include "numeric/elementary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velk::numeric {
namespace {

// Only what IEEE arithmetic fixes to the bit is used: + - * /, sqrt, floor, frexp and ldexp.
// Each constant is written in hexadecimal, so no compiler rounds it.

// ln 2 in two parts: the first has 32 significant bits, so k * kLn2Hi is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
// pi/2 in three parts, the first two of 33 bits, so that n times either is exact.
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// 1 / ln 10 in two parts.
constexpr double kInverseLn10Hi = 0x1.bcb7b1526e50ep-2;
constexpr double kInverseLn10Lo = 0x1.95355baaafad3p-57;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

constexpr double kExpOverflow = 709.782712893383973096;    // ln of the largest double
constexpr double kExpUnderflow = -745.13321910194110842;  // ln of half the smallest subnormal

// The coefficients of the series, worked out once by the compiler: 1/n! for e^r, sin r and
// cos r, and 2/n for odd n for ln(1 + f).
struct Coefficients {
  double inverseFactorial[20];
  double twoOver[24];
};

constexpr Coefficients makeCoefficients() {
  Coefficients c{};
  double factorial = 1;
  for (int n = 0; n < 20; ++n) {
    if (n > 1) factorial *= n;
    c.inverseFactorial[n] = 1 / factorial;
  }
  for (int n = 1; n < 24; n += 2) c.twoOver[n] = 2.0 / n;
  return c;
}

constexpr Coefficients kSeries = makeCoefficients();
constexpr const double* kInverseFactorial = kSeries.inverseFactorial;

// A value carried as hi + lo, for products that must lose nothing.
struct DoubleDouble {
  double hi;
  double lo;
};

// a + b exactly, as hi + lo (Knuth's two-sum: no condition on the sizes of a and b).
DoubleDouble exactSum(double a, double b) {
  double sum = a + b;
  double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// The halves of a for an exact product (Veltkamp's split: 26 and 27 bits).
void split(double a, double& high, double& low) {
  double t = 134217729.0 * a;  // 2^27 + 1
  high = t - (t - a);
  low = a - high;
}

// a * b exactly, as hi + lo (Dekker), without fused multiply-add.
DoubleDouble exactProduct(double a, double b) {
  double p = a * b;
  if (!std::isfinite(p)) return {p, 0};
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  double error = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, error};
}

DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
  DoubleDouble p = exactProduct(a.hi, b.hi);
  if (!std::isfinite(p.hi)) return p;
  double lo = p.lo + (a.hi * b.lo + a.lo * b.hi);
  double hi = p.hi + lo;
  return {hi, lo - (hi - p.hi)};
}

// 1 / a to the precision of a double-double.
DoubleDouble reciprocal(DoubleDouble a) {
  double q = 1 / a.hi;
  if (!std::isfinite(q) || q == 0) return {q, 0};
  DoubleDouble p = exactProduct(q, a.hi);
  double remainder = ((1 - p.hi) - p.lo) - q * a.lo;
  double correction = remainder * q;
  double hi = q + correction;
  return {hi, correction - (hi - q)};
}

// a + b for double-doubles, to about 2^-104 of the sum.
DoubleDouble add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble sum = exactSum(a.hi, b.hi);
  double lo = sum.lo + (a.lo + b.lo);
  double hi = sum.hi + lo;
  return {hi, lo - (hi - sum.hi)};
}

// a / d for a double-double a and a double d, to about 2^-104 of the quotient.
DoubleDouble divide(DoubleDouble a, double d) {
  double q = a.hi / d;
  DoubleDouble p = exactProduct(q, d);
  double correction = (((a.hi - p.hi) - p.lo) + a.lo) / d;
  double hi = q + correction;
  return {hi, correction - (hi - q)};
}

// a carried as m 2^exponent with |m.hi| in [1/2, 1): the squares and products of a whole
// power then neither overflow nor lose bits to the subnormals before the one rounding at the
// end, and the exact product's split of m cannot overflow.
struct ScaledDouble {
  DoubleDouble m;
  long exponent;
};

ScaledDouble normalised(DoubleDouble a, long exponent) {
  int shift = 0;
  std::frexp(a.hi, &shift);
  return {{std::ldexp(a.hi, -shift), std::ldexp(a.lo, -shift)}, exponent + shift};
}

ScaledDouble multiply(const ScaledDouble& a, const ScaledDouble& b) {
  return normalised(multiply(a.m, b.m), a.exponent + b.exponent);
}

// x^n for a whole n by squaring, in double-double, rounded once to 53 bits at the end (and
// once more where the result is subnormal: within an ulp there).
double wholePower(double x, double n) {
  if (x == 0) {
    double zero = std::signbit(x) && std::fmod(n, 2) != 0 ? -0.0 : 0.0;
    return n < 0 ? 1 / zero : zero;
  }
  ScaledDouble result{{0.5, 0}, 1};
  ScaledDouble base = normalised({x, 0}, 0);
  double remaining = std::fabs(n);
  while (remaining > 0) {
    double half = std::floor(remaining / 2);
    if (remaining != 2 * half) result = multiply(result, base);
    remaining = half;
    if (remaining > 0) base = multiply(base, base);
  }
  if (n < 0) result = normalised(reciprocal(result.m), -result.exponent);
  // Far outside the doubles, ldexp's int would overflow; the result is 0 or infinite there.
  long e = std::max(-2200L, std::min(2200L, result.exponent));
  return std::ldexp(result.m.hi + result.m.lo, static_cast<int>(e));
}

// e^r - 1 - r - r^2/2 for |r| <= ln2 / 2, as r^3 (1/3! + r/4! + ... + r^10/13!).
double exponentialTail(double r) {
  double q = kInverseFactorial[13];
  for (int n = 12; n >= 3; --n) q = q * r + kInverseFactorial[n];
  return r * r * r * q;
}

// e^(x + tail), |tail| far below an ulp of x. Everything but the last rounding is carried to
// double-double, so the result is within little more than half an ulp.
double exponentialWithTail(double x, double tail) {
  if (std::isnan(x)) return x;
  if (x > kExpOverflow) return std::numeric_limits<double>::infinity();
  if (x < kExpUnderflow) return 0;
  // x = k ln2 + r, |r| <= ln2 / 2: the first part of k ln2 is exact, and so is its difference.
  double k = std::floor(x * kInverseLn2 + 0.5);
  double high = x - k * kLn2Hi;
  DoubleDouble low = exactProduct(k, kLn2Lo);
  DoubleDouble r = exactSum(high, -low.hi);
  double rLow = r.lo - low.lo + tail;
  // e^(r + rLow) = (1 + r + r^2/2 + p) (1 + rLow), with 1 + r + r^2/2 carried in two parts.
  DoubleDouble halfSquare = exactProduct(r.hi, 0.5 * r.hi);
  double p = exponentialTail(r.hi);
  DoubleDouble one = exactSum(1, r.hi);
  DoubleDouble two = exactSum(one.hi, halfSquare.hi);
  double small = two.lo + one.lo + halfSquare.lo + p;
  double y = two.hi + (small + rLow * (two.hi + small));
  return std::ldexp(y, static_cast<int>(k));
}

// sin and cos of r + rLow for |r| <= pi/4, |rLow| below an ulp of r, by their Taylor series
// to r^19 and r^18.
double sineOfSmall(double r, double rLow) {
  double z = r * r;
  double s = -kInverseFactorial[19];
  for (int n = 17; n >= 5; n -= 4) s = (s * z + kInverseFactorial[n]) * z - kInverseFactorial[n - 2];
  return r + (rLow * (1 - 0.5 * z) + r * z * s);
}

double cosineOfSmall(double r, double rLow) {
  DoubleDouble square = exactProduct(r, r);
  double z = square.hi;
  double c = kInverseFactorial[18];
  for (int n = 16; n >= 4; n -= 2) c = c * -z + kInverseFactorial[n];
  // 1 - z/2 rounds away up to half an ulp; what it lost is put back with the small terms.
  double half = 0.5 * z;
  double w = 1 - half;
  return w + ((((1 - w) - half) - 0.5 * square.lo) + (z * z * c - r * rLow));
}

// x = 2^k (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)), the reduction both logarithms start
// from; f is exact.
struct ReducedArgument {
  double k;  // the power of two
  double f;  // the rest, less one
};

ReducedArgument reduceForLogarithm(double x) {
  int exponent = 0;
  double m = std::frexp(x, &exponent);
  if (m < kSqrtHalf) {
    m *= 2;
    --exponent;
  }
  return {static_cast<double>(exponent), m - 1};
}

// ln x as hi + lo, to some 2^-60 of ln x.
DoubleDouble logarithmParts(double x) {
  const auto [k, f] = reduceForLogarithm(x);
  // ln(1 + f) = 2 atanh(s) with s = f / (2 + f), |s| < 0.1716: 2s + s R(s^2) with
  // R(z) = 2z/3 + 2z^2/5 + ... + 2z^11/23, written as f - f^2/2 + s (f^2/2 + R): f and f^2/2
  // are carried exactly, the last term is small beside them.
  double s = f / (2 + f);
  double z = s * s;
  double series = kSeries.twoOver[23];
  for (int n = 21; n >= 3; n -= 2) series = series * z + kSeries.twoOver[n];
  DoubleDouble square = exactProduct(f, f);
  double halfSquare = 0.5 * square.hi;
  double small = s * (halfSquare + series * z);
  DoubleDouble lnM = exactSum(f, -halfSquare);
  lnM.lo += small - 0.5 * square.lo;
  // Then k ln 2, whose first part is exact.
  DoubleDouble kLow = exactProduct(k, kLn2Lo);
  DoubleDouble sum = exactSum(k * kLn2Hi, lnM.hi);
  double lo = sum.lo + lnM.lo + kLow.hi + kLow.lo;
  DoubleDouble result = exactSum(sum.hi, lo);
  return result;
}

// ln x as hi + lo, to some 2^-70 of ln x, for x^y = e^(y ln x): y ln x reaches 745, so ln x
// must be good to far more than 2^-53 for the product to be good to an ulp of its own. The
// argument is reduced as in logarithmParts, and ln(1 + f) = 2 atanh(s) = 2s (1 + z/3 + z^2/5
// + z^3 Q(z)) with s = f / (2 + f) and z = s^2 carried in double-double; only the tail z^3 Q(z),
// below 2^-20 of the whole, in plain doubles.
DoubleDouble preciseLogarithmParts(double x) {
  const auto [k, f] = reduceForLogarithm(x);
  DoubleDouble twoPlusF = exactSum(2, f);
  // s = f / (2 + f): one quotient and its correction.
  double q = f / twoPlusF.hi;
  DoubleDouble p = multiply(DoubleDouble{q, 0}, twoPlusF);
  double correction = ((f - p.hi) - p.lo) / twoPlusF.hi;
  DoubleDouble s = exactSum(q, correction);
  DoubleDouble z = multiply(s, s);
  double tail = 0;
  for (int n = 31; n >= 7; n -= 2) tail = tail * z.hi + 1.0 / n;
  DoubleDouble series = add(divide(z, 3), multiply(multiply(z, z), add(divide({1, 0}, 5), {tail * z.hi, 0})));
  DoubleDouble twoS{2 * s.hi, 2 * s.lo};
  DoubleDouble lnM = add(twoS, multiply(twoS, series));
  // Then k ln 2: the first part exact, the second an exact product.
  DoubleDouble kLow = exactProduct(k, kLn2Lo);
  return add(add(DoubleDouble{k * kLn2Hi, 0}, kLow), lnM);
}

}  // namespace

double exponential(double x) { return exponentialWithTail(x, 0); }

double logarithm(double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  DoubleDouble parts = logarithmParts(x);
  return parts.hi + parts.lo;
}

double power(double x, double y) {
  if (y == 0 || x == 1) return 1;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0.5 && x > 0) return std::sqrt(x);
  // One product, rounded once: the same double as the squaring below wherever the square is a
  // normal number, the common case of the curves' squares. Tiny and huge x go the long way,
  // which rounds a subnormal square as it does any other power.
  if (y == 2 && std::fabs(x) >= 0x1p-500 && std::fabs(x) <= 0x1p500) return x * x;
  bool whole = std::isfinite(y) && std::floor(y) == y;
  if (whole && std::fabs(y) <= 4096 && std::isfinite(x)) return wholePower(x, y);
  if (x < 0) {
    if (!whole) return std::numeric_limits<double>::quiet_NaN();
    // A large whole y: the sign from its parity, the size from |x|.
    bool odd = std::fmod(y, 2) != 0;
    double size = power(-x, y);
    return odd ? -size : size;
  }
  if (x == 0) return y > 0 ? 0 : std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return y > 0 ? x : 0;
  // e^(y ln x), with ln x and the product kept to double-double: a rounded product would cost
  // an ulp for every unit of y ln x.
  DoubleDouble lnX = preciseLogarithmParts(x);
  DoubleDouble product = exactProduct(y, lnX.hi);
  return exponentialWithTail(product.hi, product.lo + y * lnX.lo);
}

double decimalLogarithm(double x) {
  if (std::isnan(x) || x <= 0 || std::isinf(x)) return logarithm(x);
  DoubleDouble ln = logarithmParts(x);
  DoubleDouble product = exactProduct(ln.hi, kInverseLn10Hi);
  return product.hi + (product.lo + ln.hi * kInverseLn10Lo + ln.lo * kInverseLn10Hi);
}

namespace {

// sin x when `shift` is 0, cos x when it is 1: x = n pi/2 + r, |r| <= pi/4, and the quarter
// n + shift picks the series and its sign.
double sineOrCosine(double x, int shift) {
  if (!std::isfinite(x) || std::fabs(x) > 0x1p20) return std::numeric_limits<double>::quiet_NaN();
  // The product of n with either of the first two parts of pi/2 is exact.
  double n = std::floor(x * kTwoOverPi + 0.5);
  DoubleDouble r = exactSum(x - n * kHalfPi1, -(n * kHalfPi2));
  r.lo -= n * kHalfPi3;
  double quarters = n + shift;
  switch (static_cast<int>(quarters - 4 * std::floor(quarters / 4))) {
    case 0: return sineOfSmall(r.hi, r.lo);
    case 1: return cosineOfSmall(r.hi, r.lo);
    case 2: return -sineOfSmall(r.hi, r.lo);
    default: return -cosineOfSmall(r.hi, r.lo);
  }
}

}  // namespace

double sine(double x) { return sineOrCosine(x, 0); }

double cosine(double x) { return sineOrCosine(x, 1); }

double logarithmOfOnePlus(double x) {
  double u = 1 + x;
  if (u == 1) return x;
  if (!std::isfinite(u) || u <= 0) return logarithm(u);
  // ln u is exact for the u that 1 + x rounded to; x / (u - 1) corrects for that rounding.
  return logarithm(u) * (x / (u - 1));
}

double tangent(double x) { return sine(x) / cosine(x); }

double arcTangent(double x) {
  if (std::isnan(x)) return x;
  constexpr double kHalfPi = 0x1.921fb54442d18p+0;
  double a = std::fabs(x);
  bool inverted = a > 1;
  if (inverted) a = 1 / a;  // atan a = pi/2 - atan(1/a)
  // atan t = 2 atan(t / (1 + sqrt(1 + t^2))): from |t| <= 1 down to tan(pi/8).
  a = a / (1 + std::sqrt(1 + a * a));
  // The series t - t^3/3 + t^5/5 - ...: below tan(pi/8) 25 terms reach past the last bit.
  double z = a * a;
  double sum = 0;
  for (int n = 24; n >= 0; --n) sum = sum * -z + 1.0 / (2 * n + 1);
  double r = 2 * (a * sum);
  if (inverted) r = kHalfPi - r;
  return x < 0 ? -r : r;
}

double hyperbolicArcTangent(double x) {
  // atanh x = ln((1 + x) / (1 - x)) / 2, with 2x / (1 - x) = (1 + x) / (1 - x) - 1.
  double r = 0.5 * logarithmOfOnePlus(2 * std::fabs(x) / (1 - std::fabs(x)));
  return x < 0 ? -r : r;
}

}  // namespace velk::numeric
