// The chain operations of the CAD palette on the selected chains: the result made with the
// sources kept or removed, nothing for one chain or an operation outside 0 to 5.
#include "pathdata/shapeops/chain_operations.h"

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/shapeops/shape_combine.h"
#include "pathdata/tests/shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shapetest;

namespace {

class ChainOperations : public ShapeGeoTest {
 protected:
  XAccuracyScope accuracy_{5e-5};
  void SetUp() override {
    ShapeGeoTest::SetUp();
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    ShapeGeoTest::TearDown();
  }
  // A closed square of joined lines with its corner at (x, y); its first line.
  GeoRef Square(double x, double y, double s) {
    const GeoRef p[4] = {Point({x, y, 0}), Point({x + s, y, 0}), Point({x + s, y + s, 0}), Point({x, y + s, 0})};
    GeoRef first{};
    for (int i = 0; i < 4; ++i) {
      const GeoRef l = Line(p[i], p[(i + 1) % 4]);
      if (i == 0) first = l;
    }
    return first;
  }
  // The total length of the lines that exist, and their number.
  void Lines(double* length, int* count) {
    *length = 0;
    *count = 0;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s) {
      const GeoRef r{s, kGeoLine};
      if (!IsGeoNotDeleted(wg_, r)) continue;
      trLine l;
      ASSERT_TRUE(GetLineRecord(s, false, l));
      *length += std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]);
      ++*count;
    }
  }
};

// Two 2 x 2 squares overlapping by 1 x 1: their union is one outline of length 12.
TEST_F(ChainOperations, TheUnionIsMadeWithTheSourcesKeptOrRemoved) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    GetGeoSelectList().Clear(false);
    const double x = keep ? 0 : 20;
    GetGeoSelectList().Add(Square(x, 0, 2), false);
    GetGeoSelectList().Add(Square(x + 1, 1, 2), false);
    double before = 0, after = 0;
    int n0 = 0, n1 = 0;
    Lines(&before, &n0);
    RunChainOperation(0, keep);
    Lines(&after, &n1);
    EXPECT_NEAR(after, before + 12 - (keep ? 0 : 16), 1e-6);
  }
}

TEST_F(ChainOperations, OneChainOrAnotherOperationChangesNothing) {
  GetGeoSelectList().Add(Square(0, 0, 2), false);
  double before = 0, after = 0;
  int n0 = 0, n1 = 0;
  Lines(&before, &n0);
  for (int32_t op : {0, 1, 5}) RunChainOperation(op, false);
  GetGeoSelectList().Add(Square(1, 1, 2), false);
  for (int32_t op : {-1, 6, 99}) RunChainOperation(op, false);
  Lines(&after, &n1);
  EXPECT_EQ(n1, n0 + 4);
  EXPECT_NEAR(after, before + 8, 1e-9);
}

}  // namespace
