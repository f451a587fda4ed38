#pragma once
// Rounding and remainders in the precision the scores have always used, shared by the
// preprocessor's equations, the engine and the writers.

#include <cstdint>

namespace velk::numeric {

// The nearest whole number; halves go toward plus infinity (2.5 -> 3, -2.5 -> -2).
float nearestWhole(float v);

// v pulled by `strength` (0..1) toward the nearest point offset + k * grid (a tie goes up);
// v itself when the grid is 0.
double quantizeToGrid(double v, double grid, double strength, double offset);

// s brought into [low, high] (low < high): mirrored back from the bounds (high + d gives
// high - d), or with `wrap` wrapped round (high + d gives low + d).
double foldIntoRange(double s, double low, double high, bool wrap);

// The remainder of x by m in single precision, keeping the sign of x (7 by 3 is 1, -7 by 3
// is -1, 7 by -3 is 1); 0 when m is 0.
float floatRemainder(float x, float m);

// The nearest integer to v; halves go toward plus infinity (2.5 -> 3, -2.5 -> -2). Values
// beyond the 32-bit range give the nearest end of the range, not-a-number gives 0.
int32_t nearestInteger(float v);

// A whole-valued number as a 32-bit integer: beyond the range the nearest end of it, not a
// number 0.
int32_t saturateInt32(double whole);

}  // namespace velk::numeric
