#include "numeric/curves.h"

#include "numeric/elementary.h"

namespace velk::numeric {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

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

}  // namespace velk::numeric
