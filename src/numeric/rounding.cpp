#include "numeric/rounding.h"

#include <cmath>
#include <limits>

namespace velk::numeric {

int32_t saturateInt32(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (whole <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

float nearestWhole(float v) {
  float up = std::ceil(v);
  float down = std::floor(v);
  return (v - down < up - v) ? down : up;
}

float floatRemainder(float x, float m) {
  if (m == 0) return 0;
  float a = std::fabs(m);
  float r = x - a * std::trunc(x / a);
  // For quotients beyond float precision r can be many times a, and stepping by a would
  // never end (or not change r at all): fmod finishes the job exactly.
  for (int step = 0; r > a && step < 4; ++step) r -= a;
  for (int step = 0; -r > a && step < 4; ++step) r += a;
  if (std::fabs(r) > a) r = std::fmod(r, a);
  return r;
}

int32_t nearestInteger(float v) { return saturateInt32(nearestWhole(v)); }

double quantizeToGrid(double v, double grid, double strength, double offset) {
  if (grid <= 0) return v;
  double q = offset + grid * std::floor((v - offset) / grid + 0.5);
  return v + strength * (q - v);
}

double foldIntoRange(double s, double low, double high, bool wrap) {
  double width = high - low;
  if (s >= low && s <= high) return s;
  double period = wrap ? width : 2 * width;
  double r = std::fmod(s - low, period);
  if (r < 0) r += period;
  if (wrap || r <= width) return low + r;
  return low + period - r;
}

}  // namespace velk::numeric
