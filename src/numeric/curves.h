#pragma once
// The curves of moves and tempo changes: the point a curve of a given type reaches between
// two values, by step or by position.

#include <cstdint>

namespace velk::numeric {

// The value at step i of n steps from a (step 0) to b (step n-1) along curve `type`
// (0 line, 1 square, 2 root, 3 power k, 4 sine, 5 inverse sine); another type gives a.
float curveAtStep(int64_t i, int64_t n, int type, float a, float b, double k);

// The value at position x of a change of length L from a to b along curve `type`;
// b at or beyond L, a at or before 0, b for an unknown type.
float curveAt(int type, float x, float L, float a, float b, double k);

// The integral over u from u0 to u1 (0 <= u0 <= u1 <= 1) of 1 / (a + (b - a) f(u)), where f
// is the shape of curve `type` (as in curveAt) and a, b > 0: the time a change of tempo takes
// to cover a stretch of its length. Closed forms for the line, the square, the root and the
// sine (and powers 1, 2 and 1/2); an adaptive quadrature, to about 1e-12 of the result, for
// other powers and the inverse sine. An unknown type gives the integral of 1 / b.
double reciprocalCurveIntegral(int type, double u0, double u1, double a, double b, double k);

// The periodic shapes of an oscillator.
enum PeriodicShape : int {
  kShapeSine = 0,      // (1 + sin 2 pi x) / 2
  kShapeCosine = 1,    // (1 + cos 2 pi x) / 2
  kShapeTriangle = 2,  // 2x up to the middle, then 2 - 2x
  kShapeSquare = 3,    // 1 in the first half, 0 in the second
  kShapeSawUp = 4,     // x
  kShapeSawDown = 5,   // 1 - x
  kShapePower = 6,     // x^k
};

// The value in [0, 1] of periodic shape `shape` at x, the position in its period in [0, 1)
// (the whole part of x is dropped first, so any x will do); k is the exponent of kShapePower.
// An unknown shape gives 0.
double periodicShape(int shape, double x, double k);

}  // namespace velk::numeric
