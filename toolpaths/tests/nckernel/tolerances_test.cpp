// The kernel tolerances follow the open part's units: the inch values, or 25.4 times them for a
// metric part, the unit-free ones unchanged.
#include "toolpaths/nckernel/tolerances.h"

#include <gtest/gtest.h>

#include "geometry/plane_geom.h"

namespace {

TEST(KernelTolerances, TheyFollowThePartsUnits) {
  const bool saved = PartUnitsInches();
  struct Case {
    bool inches;
    double scale, point, zero, small, tiny;
  } cases[] = {{false, 25.4, 0.00254, 2.54e-8, 2.54e-12, 2.54e-18},
               {true, 1, 0.0001, 1e-9, 1e-13, 1e-19},
               {false, 25.4, 0.00254, 2.54e-8, 2.54e-12, 2.54e-18}};
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    ASSERT_EQ(PartUnitsInches(), c.inches);
    NC_SetTolerances();
    EXPECT_EQ(NC_UnitScale, c.scale);
    EXPECT_DOUBLE_EQ(NC_PointTol, c.point) << c.inches;
    EXPECT_DOUBLE_EQ(NC_ZeroTol, c.zero) << c.inches;
    EXPECT_DOUBLE_EQ(NC_SmallTol, c.small) << c.inches;
    EXPECT_DOUBLE_EQ(NC_TinyTol, c.tiny) << c.inches;
    EXPECT_EQ(NC_PointTolAbs, 0.0001);
    EXPECT_EQ(NC_ZeroTolAbs, 1e-9);
    EXPECT_EQ(NC_SqueezeTolAbs, 1e-13);
    EXPECT_EQ(NC_CosTol, 0.999);
    EXPECT_EQ(NC_CosTolFine, 0.999999999);
  }
  SetPartUnits(saved);
  NC_SetTolerances();
}

}  // namespace
