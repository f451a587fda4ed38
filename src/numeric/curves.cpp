#include "numeric/curves.h"

#include <cmath>

#include "numeric/elementary.h"

namespace velk::numeric {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// The shape of curve `type` at t in (0, 1); false for an unknown type.
bool curveShape(int type, double t, double k, double& f) {
  switch (type) {
    case 0: f = t; return true;
    case 1: f = power(t, 2.0); return true;
    case 2: f = power(t, 0.5); return true;
    case 3: f = power(t, k); return true;
    case 4: f = sine(t * kHalfPi); return true;
    case 5: f = t - (sine(t * kHalfPi) - t); return true;
    default: return false;
  }
}

float along(float a, float b, double f) {
  return static_cast<float>(a + static_cast<double>(b - a) * f);
}

// log1p(x) / x, 1 at 0.
double logRatio(double x) { return x == 0 ? 1 : logarithmOfOnePlus(x) / x; }

// atan(y) / y (or atanh(y) / y), 1 at 0.
double arcRatio(double y, bool hyperbolic) {
  if (y == 0) return 1;
  return (hyperbolic ? hyperbolicArcTangent(y) : arcTangent(y)) / y;
}

// (x - log1p(x)) / x^2; near 0 its series, where the difference would cancel.
double logRemainderRatio(double x) {
  if (std::fabs(x) < 1e-3) return 0.5 - x / 3 + x * x / 4 - x * x * x / 5 + x * x * x * x / 6;
  return (x - logarithmOfOnePlus(x)) / (x * x);
}

// The closed forms below are written as differences taken inside one function (log1p,
// atan of a difference), so that a short stretch far along a change loses no digits to the
// subtraction of two large antiderivatives.

// 1 / (a + c u): the line.
double lineIntegral(double u0, double u1, double a, double c) {
  double start = a + c * u0;
  double du = u1 - u0;
  return du / start * logRatio(c * du / start);
}

// 1 / (a + c u^2): the square.
double squareIntegral(double u0, double u1, double a, double c) {
  double du = u1 - u0;
  double denominator = a + c * u0 * u1;
  double y = std::sqrt(std::fabs(c) / a) * du / (1 + c / a * u0 * u1);
  return du / denominator * arcRatio(y, c < 0);
}

// 1 / (a + c sqrt(u)): the root, through v = sqrt(u), du = 2v dv.
double rootIntegral(double u0, double u1, double a, double c) {
  double v0 = std::sqrt(u0);
  double v1 = std::sqrt(u1);
  double dv = v0 + v1 > 0 ? (u1 - u0) / (v0 + v1) : 0;
  double start = a + c * v0;
  double x = c * dv / start;
  return 2 * dv * (v0 / start + a * dv * logRemainderRatio(x) / (start * start));
}

// 1 / (a + c sin(u pi/2)): the sine, through t = tan(u pi/4), which turns it into
// (4 / (pi a)) times the integral of 1 / (z^2 + s) over z = t + c/a, s = 1 - (c/a)^2. That
// z z' + s stays above 0 follows from a and a + c being above 0.
double sineIntegral(double u0, double u1, double a, double c) {
  constexpr double kQuarterPi = 0.7853981633974483;
  double r = c / a;
  double s = 1 - r * r;
  double h0 = u0 * kQuarterPi;
  double h1 = u1 * kQuarterPi;
  double dz = sine((u1 - u0) * kQuarterPi) / (cosine(h0) * cosine(h1));
  double z0 = tangent(h0) + r;
  double z1 = z0 + dz;
  double denominator = z0 * z1 + s;
  double y = std::sqrt(std::fabs(s)) * dz / denominator;
  return 4 / (kHalfPi * 2 * a) * dz / denominator * arcRatio(y, s < 0);
}

struct Reciprocal {
  int type;
  double a, c, k;
  double operator()(double u) const {
    double f = 0;
    curveShape(type, u, k, f);
    return 1 / (a + c * f);
  }
};

constexpr int kMaxHalvings = 50;  // deepest split of the quadrature: 2^-50 of a stretch

// Adaptive Simpson with Richardson's correction over [u0, u1], whose Simpson estimate is
// `whole` from the values g0, gm, g1 at its ends and middle.
double simpson(const Reciprocal& g, double u0, double u1, double g0, double gm, double g1,
               double whole, double tolerance, int depth) {
  double um = (u0 + u1) / 2;
  double ul = (u0 + um) / 2, ur = (um + u1) / 2;
  double gl = g(ul), gr = g(ur);
  double left = (um - u0) / 6 * (g0 + 4 * gl + gm);
  double right = (u1 - um) / 6 * (gm + 4 * gr + g1);
  double error = left + right - whole;
  if (depth >= kMaxHalvings || std::fabs(error) <= 15 * tolerance) return left + right + error / 15;
  return simpson(g, u0, um, g0, gl, gm, left, tolerance / 2, depth + 1) +
         simpson(g, um, u1, gm, gr, g1, right, tolerance / 2, depth + 1);
}

double quadrature(const Reciprocal& g, double u0, double u1, double a, double b) {
  double g0 = g(u0), gm = g((u0 + u1) / 2), g1 = g(u1);
  double whole = (u1 - u0) / 6 * (g0 + 4 * gm + g1);
  // 1 / min(a, b) bounds the integrand, so this is a bound of the result times 1e-12.
  double tolerance = 1e-12 * (u1 - u0) / std::fmin(a, b);
  return simpson(g, u0, u1, g0, gm, g1, whole, tolerance, 0);
}

}  // namespace

float curveAtStep(int64_t i, int64_t n, int type, float a, float b, double k) {
  if (n - 1 == 0) return a;
  if (i > n - 1) return b;
  double t = static_cast<double>(i) / static_cast<double>(n - 1);
  double f = 0;
  if (!curveShape(type, t, k, f)) return a;
  return along(a, b, f);
}

float curveAt(int type, float x, float L, float a, float b, double k) {
  if (x >= L) return b;
  if (x <= 0) return a;
  double t = static_cast<double>(x) / static_cast<double>(L);
  double f = 0;
  if (!curveShape(type, t, k, f)) return b;
  return along(a, b, f);
}

double reciprocalCurveIntegral(int type, double u0, double u1, double a, double b, double k) {
  if (!(u1 > u0)) return 0;
  double c = b - a;
  if (type == 3 && k == 1) type = 0;
  if (type == 3 && k == 2) type = 1;
  if (type == 3 && k == 0.5) type = 2;
  if (c == 0) return (u1 - u0) / a;
  switch (type) {
    case 0: return lineIntegral(u0, u1, a, c);
    case 1: return squareIntegral(u0, u1, a, c);
    case 2: return rootIntegral(u0, u1, a, c);
    case 3:
    case 5: return quadrature(Reciprocal{type, a, c, k}, u0, u1, a, b);
    case 4: return sineIntegral(u0, u1, a, c);
    default: return (u1 - u0) / b;
  }
}

double periodicShape(int shape, double x, double k) {
  x -= std::floor(x);
  // A position a rounding step below the next period is the next period's start.
  if (x >= 1) x = 0;
  // The sine and cosine go through [-pi, pi), where the elementary functions are at their best.
  double angle = x < 0.5 ? 2 * kPi * x : 2 * kPi * (x - 1);
  switch (shape) {
    case kShapeSine: return (1 + sine(angle)) / 2;
    case kShapeCosine: return (1 + cosine(angle)) / 2;
    case kShapeTriangle: return x < 0.5 ? 2 * x : 2 - 2 * x;
    case kShapeSquare: return x < 0.5 ? 1 : 0;
    case kShapeSawUp: return x;
    case kShapeSawDown: return 1 - x;
    case kShapePower: return power(x, k);
    default: return 0;
  }
}

}  // namespace velk::numeric
