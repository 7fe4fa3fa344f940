// A plug-in turns a circle entity of the part the other way: the stored direction flips, and
// references that are no circle, or no circle that exists, are refused and change nothing.
#include <gtest/gtest.h>

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiToggleArc : public shapetest::ShapeGeoTest {
 protected:
  static uint32_t Dir(const GeoRef& c) {
    trCircle r{};
    EXPECT_TRUE(GetCircleRecord(c.slot, false, r));
    return r.dir;
  }
};

TEST_F(ApiToggleArc, CirclesTurnTheOtherWay) {
  const GeoRef ccw = Circle({0, 0, 0}, 2, 1);
  const GeoRef cw = Circle({5, 0, 0}, 1, 0);
  struct Case {
    GeoRef c;
    uint32_t after;
  } cases[] = {{ccw, 0}, {cw, 1}};
  for (const Case& k : cases) {
    EXPECT_EQ(qv_ToggleArcDir(k.c.slot * 20 + 2), 0) << k.c.slot;
    EXPECT_EQ(Dir(k.c), k.after) << k.c.slot;
  }
  // Twice is back where it started.
  EXPECT_EQ(qv_ToggleArcDir(ccw.slot * 20 + 2), 0);
  EXPECT_EQ(Dir(ccw), 1u);

  const GeoRef line = Line(Point({0, 0, 0}), Point({1, 0, 0}));
  const int32_t refused[] = {ccw.slot * 20 + 1,   // the circle's index with the line type
                             line.slot * 20 + 1,  // a line
                             (cw.slot + 5) * 20 + 2,  // no such circle
                             -18};
  for (int32_t r : refused) EXPECT_EQ(qv_ToggleArcDir(r), -1) << r;
  EXPECT_EQ(Dir(ccw), 1u);
  EXPECT_EQ(Dir(cw), 1u);
}

}  // namespace
