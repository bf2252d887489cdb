#include "base/dpi_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(DpiScaleTest, RescaleRoundsHalfAwayFromZeroAsMulDivDoes) {
  struct Case {
    int value, from, to, expected;
  };
  const Case cases[] = {
      {406, 96, 96, 406},    // the design DPI is exact
      {406, 96, 120, 508},   // 507.5 rounds up
      {36, 96, 144, 54},
      {223, 96, 144, 335},   // 334.5 rounds up
      {160, 96, 192, 320},
      {-12, 96, 144, -18},   // font heights keep their sign
      {-11, 96, 120, -14},   // -13.75
      {-9, 96, 120, -11},    // -11.25
      {1, 96, 144, 2},       // 1.5 rounds away from zero
      {-1, 96, 144, -2},
      {0, 96, 192, 0},
      {300, 144, 96, 200},   // back down
      {301, 144, 96, 201},   // 200.67
      {100, 0, 144, 150},    // a DPI of 0 is the design DPI
      {100, 144, -1, 67},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dpi::Rescale(c.value, c.from, c.to), c.expected) << c.value << " " << c.from << "->" << c.to;
  }
  // No overflow on the way: the product is computed in 64 bits.
  EXPECT_EQ(dpi::Rescale(1000000000, 192, 96), 500000000);
  EXPECT_EQ(dpi::Scale(50, 144), 75);
  static_assert(dpi::Scale(406, 96) == 406);
}

}  // namespace
