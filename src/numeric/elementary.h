#pragma once
// The elementary functions Velk's numbers go through (e^x, ln x, log10 x, x^y, sin x, cos x,
// and for the integrals of the tempo curves ln(1 + x), tan x, atan x and atanh x), computed by
// Velk itself from the four IEEE operations and the square root, so that one seed gives the
// same score on every system: the C libraries' own functions differ in their last bits from
// one system to the next, and a last bit is enough to move a written value or a truncated
// amplitude. Against a high-precision reference: e^x, ln x, log10 x and x^y within one unit in
// the last place of the exact value (subnormal results included), sin x and cos x within one
// on [-pi, pi] and two up to 2^20, the others within three.

namespace velk::numeric {

// e^x; +inf above about 709.78, 0 below about -745.13, NaN for NaN.
double exponential(double x);

// ln x; -inf for 0, NaN below 0 and for NaN, +inf for +inf.
double logarithm(double x);

// log10 x, with the same edges as logarithm.
double decimalLogarithm(double x);

// x^y as the C library's pow defines it for the values Velk meets: 1 when y is 0 or x is 1,
// a whole y within half an ulp and a little more (10^n is the double nearest to it, down to the
// subnormals: 10^-310, 2^-1074), y = 0.5 the square root, NaN for a negative x with a y that
// is not whole, 0 or +inf for x = 0.
double power(double x, double y);

// sin x and cos x, for |x| up to 2^20 (Velk's arguments lie in [-pi, pi]); NaN beyond and
// for NaN.
double sine(double x);
double cosine(double x);

// ln(1 + x), without the loss of digits of ln(1 + x) for a small x; the edges of logarithm
// for 1 + x.
double logarithmOfOnePlus(double x);

// tan x, as sine(x) / cosine(x).
double tangent(double x);

// atan x in [-pi/2, pi/2]; NaN for NaN. Within a few units in the last place.
double arcTangent(double x);

// atanh x for |x| < 1 (+-inf at +-1, NaN beyond). Within a few units in the last place.
double hyperbolicArcTangent(double x);

}  // namespace velk::numeric
