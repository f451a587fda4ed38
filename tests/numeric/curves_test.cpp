#include "numeric/curves.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk::numeric {
namespace {

TEST(Curves, StepsFromAToB) {
  struct Case {
    int type;
    int64_t n;
    std::vector<float> values;  // steps 0..n, the last one past the end
  };
  const Case cases[] = {
      {0, 5, {0, 2, 4, 6, 8, 8}},
      {1, 5, {0, 0.5f, 2, 4.5f, 8, 8}},
      {2, 5, {0, 4, 5.656854f, 6.928203f, 8, 8}},
      {4, 3, {0, 5.656854f, 8, 8}},
      {5, 3, {0, 2.343146f, 8, 8}},
      {9, 3, {0, 0, 0, 8}},  // an unknown curve stays at a, but past the end is b
      {0, 1, {0, 0}},        // one step is a
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_FLOAT_EQ(curveAtStep(static_cast<int64_t>(i), c.n, c.type, 0, 8, 2.0), c.values[i])
          << "type " << c.type << " n " << c.n << " step " << i;
  EXPECT_FLOAT_EQ(curveAtStep(2, 5, 3, 0, 8, 3.0), 1.0f);  // (1/2)^3 * 8
}

TEST(Curves, PositionAlongAChange) {
  struct Case {
    int type;
    float x, length;
    float expected;
  };
  const Case cases[] = {
      {4, 1, 2, 0.7071068f}, {4, 2, 2, 1}, {4, 3, 2, 1}, {4, 0, 2, 0}, {4, -1, 2, 0},
      {0, 1, 0, 1},          // a length of 0 gives b
      {1, 1, 4, 0.0625f},    {9, 1, 2, 1},  // an unknown curve gives b
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(curveAt(c.type, c.x, c.length, 0, 1, 2.0), c.expected) << c.type << " " << c.x << " " << c.length;
}

}  // namespace
}  // namespace velk::numeric
