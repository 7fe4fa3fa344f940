// The multi-Z process geometry over selected rectangles at three heights: the shapes above each
// level, less those inside a lower shape, with and without the outer boundary square; read
// through the selected shapes' own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"
#include "toolpaths/tests/contour/contour_test_support.h"

namespace {

class MultiZGeometry : public contourtest::ContourPartTest {
 protected:
  void SelectRect(double x0, double y0, double x1, double y1, double z) {
    for (const GeoRef& r : Rectangle(x0, y0, x1, y1, z)) Select(r);
  }
  // The start heights and first x of the shapes the geometry keeps, square left out.
  static std::vector<std::pair<double, double>> Kept(CMultiZProcGeo& g) {
    std::vector<std::pair<double, double>> out;
    for (int32_t i = 0; i < g.GetCount(); ++i) {
      trShapeRec rec;
      if (!g.record(i, rec)) continue;
      CPath p;
      p.open(2, -1);
      g.GetPath(i, p);
      CBox3d box;
      p.bbox_2d(box);
      out.push_back({rec.startPt[2], box.min.x});
      p.close();
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A: 0..20 at z 0; B: 5..8 inside A at z 2; C: 30..35 beside A at z 2; D: 10..12 inside A at z 0.
TEST_F(MultiZGeometry, ShapesAboveTheLevelAndNotInsideALowerOne) {
  SelectRect(0, 0, 20, 20, 0);
  SelectRect(5, 5, 8, 8, 2);
  SelectRect(30, 0, 35, 5, 2);
  SelectRect(10, 10, 12, 12, 0);
  using KeptList = std::vector<std::pair<double, double>>;
  struct Case {
    double level;
    bool boundary;
    int32_t count;
    KeptList kept;
  } cases[] = {
      // B lies above A and inside it: left to A. D, at A's height, stays; C beside A stays.
      {-1, false, 3, {{0, 0}, {0, 10}, {2, 30}}},
      {-1, true, 4, {{0, 0}, {0, 10}, {2, 30}}},
      // At A's and D's height (within the tolerance) they are done; B and C remain.
      {0.00001, false, 2, {{2, 5}, {2, 30}}},
      {1, true, 3, {{2, 5}, {2, 30}}},
      // Above everything: nothing, the boundary square neither.
      {2, false, 0, {}},
      {2, true, 0, {}},
  };
  for (const Case& c : cases) {
    CMultiZProcGeo g(1, c.level, c.boundary);
    EXPECT_EQ(g.GetCount(), c.count) << c.level << " " << c.boundary;
    EXPECT_EQ(g.has_outer_square(), c.boundary && c.count > 0) << c.level;
    EXPECT_EQ(Kept(g), c.kept) << c.level << " " << c.boundary;
    EXPECT_EQ(g.has_geometry(), c.count > 0);
  }
}

TEST_F(MultiZGeometry, OneShapeWithTheBoundaryCountsTwo) {
  SelectRect(0, 0, 4, 4, 1);
  CMultiZProcGeo g(1, 0, true);
  ASSERT_EQ(g.GetCount(), 2);
  CPath square;
  square.open(2, -1);
  g.GetPath(1, square);  // the square, at the shape's height
  TPt3d p;
  ASSERT_TRUE(square.first_point(&p, nullptr));
  EXPECT_NEAR(p.z, 1, 1e-9);
  square.close();
  CMultiZProcGeo plain(1, 0, false);
  EXPECT_EQ(plain.GetCount(), 1);
}

TEST_F(MultiZGeometry, RemovingRecordsShrinksTheHandleBySixteens) {
  Handle h = NewHandle(17 * kShapeRecSize);
  ASSERT_NE(h, nullptr);
  for (int32_t i = 0; i < 17; ++i) {
    trShapeRec r = EmptyShapeRec();
    r.startPt[0] = i;
    ASSERT_TRUE(PutShapeListRec(h, i, r));
  }
  RemoveShapeRecord(16, 17, h);
  EXPECT_EQ(GetHandleSize(h), 16 * kShapeRecSize);
  RemoveShapeRecord(3, 16, h);  // 15 left: the handle keeps its size
  EXPECT_EQ(GetHandleSize(h), 16 * kShapeRecSize);
  trShapeRec r;
  ASSERT_TRUE(GetShapeListRec(h, 3, r));
  EXPECT_EQ(r.startPt[0], 4);  // the later records moved down
  Handle one = NewHandle(kShapeRecSize);
  RemoveShapeRecord(0, 1, one);
  EXPECT_EQ(one, nullptr);
  DisposeHandle(h);
}

}  // namespace
