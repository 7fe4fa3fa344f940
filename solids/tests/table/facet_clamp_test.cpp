// The facet accuracy kept inside the modeller's range for the part's units: every value below
// the minimum (0, a negative value, a value that is not a number) becomes the minimum, one above
// the maximum the maximum, and a value inside is left as it is.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/plane_geom.h"
#include "solids/table/modeller_startup.h"

namespace {

TEST(ClampFacetAccuracy, ValuesOutsideTheRangeOfTheUnitsBecomeItsEnds) {
  struct Case {
    bool inch;
    double in, out;
    bool changed;
  };
  for (const Case& c : {Case{true, 0.01, 0.01, false}, Case{true, 0.0001, 0.0001, false}, Case{true, 0.1, 0.1, false},
                        Case{true, 0.00001, 0.0001, true}, Case{true, 0.0, 0.0001, true}, Case{true, -1.0, 0.0001, true},
                        Case{true, 0.5, 0.1, true}, Case{true, std::nan(""), 0.0001, true},
                        Case{false, 5.0, 3.0, true}, Case{false, 0.0005, 0.001, true}, Case{false, 0.25, 0.25, false},
                        Case{false, 3.0, 3.0, false}, Case{false, -0.0, 0.001, true}}) {
    SetPartUnits(c.inch);
    double v = c.in;
    EXPECT_EQ(ClampFacetAccuracy(&v), c.changed) << c.inch << " " << c.in;
    EXPECT_DOUBLE_EQ(v, c.out) << c.inch << " " << c.in;
  }
  SetPartUnits(true);
  EXPECT_FALSE(ClampFacetAccuracy(nullptr));
}

}  // namespace
