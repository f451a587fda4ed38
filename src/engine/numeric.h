#pragma once
// The numeric toolkit of the generators and input modes: unit random numbers, deviation,
// distributions, random walk, weighted choice, selection orders, curves and rounding.
// Each operation draws its random numbers in a fixed number and order, since that order is
// what makes a seed reproduce a score.

#include <cstdint>
#include <vector>

#include "engine/random.h"

namespace velk::engine {

// u = single(rand()) * 2^-31, in [0, 1]. Draws 1.
float unitRandom(RandomGenerator& random);

// x spread evenly by the proportion r around itself: x + r*x*(u - 0.5). Draws 1, also when
// r is 0.
float deviate(RandomGenerator& random, float x, float r);

// The value at step i of n steps from a (step 0) to b (step n-1) along curve `type`
// (0 line, 1 square, 2 root, 3 power k, 4 sine, 5 inverse sine); another type gives a.
float curveAtStep(int64_t i, int64_t n, int type, float a, float b, double k);

// The value at position x of a change of length L from a to b along curve `type`;
// b at or beyond L, a at or before 0, b for an unknown type.
float curveAt(int type, float x, float L, float a, float b, double k);

// The nearest whole number; halves go toward plus infinity (2.5 -> 3, -2.5 -> -2).
float nearestWhole(float v);

}  // namespace velk::engine
