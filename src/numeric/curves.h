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

}  // namespace velk::numeric
