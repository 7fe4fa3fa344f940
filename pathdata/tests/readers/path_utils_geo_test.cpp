// Path utilities that read part geometry.
#include <gtest/gtest.h>

#include "geometry/entity_access.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/tests/shape_test_support.h"

using namespace shapetest;

namespace {

using PathUtilsGeo = ShapeGeoTest;

// A connection to a point entity is kept only while the entity lies within the tolerance of the
// point in every coordinate.
TEST_F(PathUtilsGeo, DropConnectionIfApartComparesEachCoordinate) {
  const GeoRef pt = Point({1, 2, 3});
  struct Case {
    TPt3d at;
    bool kept;
  } cases[] = {
      {{1, 2, 3}, true},
      {{1.009, 1.991, 3.009}, true},
      {{1.011, 2, 3}, false},
      {{1, 2, 2.98}, false},
  };
  for (const Case& c : cases) {
    GeoRef ref = pt;
    DropConnectionIfApart(ref, c.at, 0.01);
    if (c.kept) {
      EXPECT_EQ(ref, pt) << c.at.x << " " << c.at.y << " " << c.at.z;
    } else {
      EXPECT_EQ(ref, kNoGeoRef) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
  }
  GeoRef none = kNoGeoRef;
  DropConnectionIfApart(none, {100, 100, 100}, 0.01);
  EXPECT_EQ(none, kNoGeoRef);
}

}  // namespace
