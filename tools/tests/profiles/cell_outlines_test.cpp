#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "tools/profiles/cell_outlines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A loop of features kept in memory, read in order.
class VectorReader : public CLoopReader {
 public:
  explicit VectorReader(std::vector<CFeature> f) : f_(std::move(f)) {}
  void reset() override { i_ = 0; }
  bool at_end() override { return i_ >= f_.size(); }
  void next() override { ++i_; }
  CFeature& current(CFeature& f) override { return f = f_[i_]; }
  int32_t index() override { return int32_t(i_); }
  CLoopReader* clone() override { return new VectorReader(*this); }

 private:
  std::vector<CFeature> f_;
  size_t i_ = 0;
};

CFeature Line(double x0, double y0, double x1, double y1, int32_t slot = -1, int32_t type = 0) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start({x0, y0, 0});
  f.set_end({x1, y1, 0});
  *f.ref() = GeoRef{slot, type};
  return f;
}

// The closed polyline through the points, each line tagged with the slot of its index + 1.
std::vector<CFeature> Polygon(const std::vector<std::pair<double, double>>& p) {
  std::vector<CFeature> f;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    f.push_back(Line(a.first, a.second, b.first, b.second, int32_t(i) + 1));
  }
  return f;
}

bool NearPt(const TPt3d& a, double x, double y) { return std::fabs(a.x - x) < 1e-9 && std::fabs(a.y - y) < 1e-9; }

class CellOutlines : public ::testing::Test {
 protected:
  void TearDown() override { ResetArcStepTable(); }
};

TEST_F(CellOutlines, ASquareGivesFourCreasesWithOutwardNormalsAndClosesOnItself) {
  VectorReader r(Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  CellRef c = MakeCellFromLoop(r, true, 0.5);
  ASSERT_EQ(c->points.size(), 4u);
  EXPECT_EQ(c->closed, 1);
  EXPECT_EQ(c->single, 0);
  EXPECT_EQ(c->flags, 0);
  // Arriving normal first, leaving second; a counter-clockwise loop has them outward.
  const double want[4][6] = {{0, 0, -1, 0, 0, -1},   {2, 0, 0, -1, 1, 0},
                             {2, 1, 1, 0, 0, 1},     {0, 1, 0, 1, -1, 0}};
  for (int i = 0; i < 4; ++i) {
    const CellVertex& v = c->points[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(v.x, want[i][0], 1e-12);
    EXPECT_NEAR(v.y, want[i][1], 1e-12);
    EXPECT_EQ(v.z, 0.5);
    ASSERT_EQ(v.normalCount, 2);
    EXPECT_TRUE(NearPt(v.normal[0], want[i][2], want[i][3]));
    EXPECT_TRUE(NearPt(v.normal[1], want[i][4], want[i][5]));
    EXPECT_EQ(v.tag, i + 1);  // the segment leaving the vertex
  }
  VectorReader r2(Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  EXPECT_EQ(MakeCellFromLoop(r2, false, 0)->points[1].tag, -1);
}

TEST_F(CellOutlines, CollinearLinesMergeAndAnOpenChainStaysOpen) {
  VectorReader r({Line(0, 0, 1, 0), Line(1, 0, 3, 0), Line(3, 0, 3, 2)});
  CellRef c = MakeCellFromLoop(r, false, 0);
  ASSERT_EQ(c->points.size(), 3u);
  EXPECT_EQ(c->closed, 0);
  EXPECT_TRUE(NearPt({c->points[1].x, c->points[1].y, 0}, 3, 0));
  EXPECT_EQ(c->points[1].normalCount, 2);
}

TEST_F(CellOutlines, FacetsOfOneCurveShareAnAveragedNormalOthersKeepACrease) {
  // Two facets turning by 10 degrees.
  const double a = 10 * kPi / 180;
  const double ex = 1 + std::cos(a), ey = std::sin(a);
  struct Case {
    int32_t slot2, type;
    bool smooth;
  };
  for (const Case& k : {Case{7, 5, true}, Case{8, 5, false}, Case{7, 1, false}}) {
    VectorReader r({Line(0, 0, 1, 0, 7, k.type), Line(1, 0, ex, ey, k.slot2, k.type)});
    CellRef c = MakeCellFromLoop(r, false, 0);
    ASSERT_EQ(c->points.size(), 3u);
    const CellVertex& v = c->points[1];
    if (k.smooth) {
      EXPECT_EQ(v.normalCount, 1);
      EXPECT_NEAR(std::atan2(v.normal[0].y, v.normal[0].x), -kPi / 2 + a / 2, 1e-9);
    } else {
      EXPECT_EQ(v.normalCount, 2) << k.slot2 << " " << k.type;
    }
  }
}

TEST_F(CellOutlines, ArcsAreSteppedOnTheirCircleByTheArcStepTable) {
  // A half disc: the arc from (1, 0) counter-clockwise to (-1, 0) about the origin, closed by the
  // diameter.
  auto build = [] {
    VectorReader r({MakeArcFeature({1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 1, 1), Line(-1, 0, 1, 0)});
    return MakeCellFromLoop(r, false, 0);
  };
  CellRef c = build();
  EXPECT_EQ(c->closed, 1);
  const size_t coarse = c->points.size();
  ASSERT_GE(coarse, 5u);
  for (size_t i = 1; i + 1 < coarse; ++i) {
    const CellVertex& v = c->points[i];
    EXPECT_NEAR(std::hypot(v.x, v.y), 1, 1e-9) << i;
    EXPECT_GT(v.y, 0);
    EXPECT_EQ(v.normalCount, 1);
    EXPECT_NEAR(v.normal[0].x, v.x, 1e-9);  // radial, outward for a counter-clockwise arc
    EXPECT_NEAR(v.normal[0].y, v.y, 1e-9);
  }
  // Four times the counts give about four times the inner points.
  for (int k = 0; k < kArcStepRows; ++k) ArcStepTable()[k].segments *= 4;
  const size_t fine = build()->points.size();
  EXPECT_GT(fine - 2, 3 * (coarse - 2));
  ResetArcStepTable();
  EXPECT_EQ(build()->points.size(), coarse);
}

TEST_F(CellOutlines, TrimConcaveNotchCutsAwayOneNotchAndLeavesConvexOutlinesAlone) {
  VectorReader r(Polygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 8}, {4, 8}, {4, 10}, {0, 10}}));
  CellRef c = MakeCellFromLoop(r, false, 0);
  ASSERT_EQ(c->points.size(), 8u);
  EXPECT_TRUE(c->IsConvex(false));
  const double want[6][2] = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {4, 10}, {0, 10}};
  ASSERT_EQ(c->points.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(NearPt({c->points[i].x, c->points[i].y, 0}, want[i][0], want[i][1])) << i;
  EXPECT_EQ(c->single, 1);
  // The new edge (6,10) -> (4,10) faces +y on both of its ends.
  EXPECT_TRUE(NearPt(c->points[3].normal[1], 0, 1));
  EXPECT_TRUE(NearPt(c->points[4].normal[0], 0, 1));

  VectorReader sq(Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  CellRef s = MakeCellFromLoop(sq, false, 0);
  EXPECT_TRUE(s->IsConvex(false));
  EXPECT_EQ(s->points.size(), 4u);
  EXPECT_EQ(s->single, 0);  // untouched

  // An arrowhead whose one concave corner is its last vertex: cutting it would keep too few
  // vertices, so it is refused and the outline stays as it was.
  VectorReader l(Polygon({{0, 0}, {2, 1}, {0, 2}, {1, 1}}));
  CellRef w = MakeCellFromLoop(l, false, 0);
  ASSERT_EQ(w->points.size(), 4u);
  EXPECT_FALSE(TrimConcaveNotch(*w, false));
  EXPECT_EQ(w->points.size(), 4u);
  EXPECT_EQ(w->single, 0);
}

TEST_F(CellOutlines, KeepTaggedRunKeepsTheTaggedSegmentsClosedByAChord) {
  VectorReader r(Polygon({{0, 0}, {4, 0}, {4, 1}, {2, 3}, {0, 1}}));
  CellRef c = MakeCellFromLoop(r, true, 0);
  ASSERT_EQ(c->points.size(), 5u);
  // All tags non-zero, then all zero: nothing changes.
  KeepTaggedRun(*c);
  EXPECT_EQ(c->points.size(), 5u);
  for (CellVertex& v : c->points) v.tag = 0;
  KeepTaggedRun(*c);
  EXPECT_EQ(c->points.size(), 5u);
  // Only the two segments of the point (4,1)-(2,3)-(0,1) cut.
  c->points[2].tag = 9;
  c->points[3].tag = 9;
  KeepTaggedRun(*c);
  ASSERT_EQ(c->points.size(), 3u);
  EXPECT_TRUE(NearPt({c->points[0].x, c->points[0].y, 0}, 4, 1));
  EXPECT_TRUE(NearPt({c->points[2].x, c->points[2].y, 0}, 0, 1));
  // The chord from (0,1) back to (4,1) faces -y.
  EXPECT_TRUE(NearPt(c->points[0].normal[0], 0, -1));
  EXPECT_TRUE(NearPt(c->points[2].normal[1], 0, -1));
  EXPECT_EQ(c->points[2].normalCount, 2);
}

}  // namespace
