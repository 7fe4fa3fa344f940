// Input shapes of the shape commands: their plane, their region in other CSs, and the cuts and
// spans of one path by another.
#include "pathdata/shapeops/input_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/memory.h"

using namespace shapetest;

namespace {

CFeature LineF(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
  // A polyline through the points; closed adds the edge back to the first.
  void poly(const std::vector<TPt3d>& pts, bool closed) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) p.append(LineF(pts[i], pts[i + 1]));
    if (closed) p.append(LineF(pts.back(), pts.front()));
  }
};

TEST(ShapePlaneAccumulator, CollinearPointsLeaveThePlaneOpen) {
  XAccuracyScope acc(5e-5);
  ShapePlane sp;
  for (const TPt3d& p : {TPt3d{0, 0, 0}, TPt3d{1, 1, 1}, TPt3d{2, 2, 2}, TPt3d{0, 0, 0}}) sp.add_point(p);
  EXPECT_FALSE(sp.plane_known);
  EXPECT_EQ(sp.count, 2);
  sp.add_point({1, 0, 0});
  ASSERT_TRUE(sp.plane_known);
  EXPECT_FALSE(sp.non_planar);
  EXPECT_NEAR(sp.plane.distance({5, 5, 5}), 0, 1e-12);  // the first line lies on it
  sp.add_point({3, 3, 3});
  EXPECT_FALSE(sp.non_planar);
  sp.add_point({0, 0, 1});
  EXPECT_TRUE(sp.non_planar);
}

TEST(ShapePlaneAccumulator, SamePlaneAndSides) {
  XAccuracyScope acc(5e-5);
  PlaneEq up{2, 0, 0, 1}, down{-2, 0, 0, -1}, higher{2.5, 0, 0, 1}, tilted{0, 0, 0.6, 0.8};
  struct Case {
    PlaneEq a, b;
    bool same;
  } cases[] = {{up, up, true}, {up, down, true}, {up, higher, false}, {up, tilted, false}};
  for (const Case& c : cases) EXPECT_EQ(c.a.same_plane(c.b), c.same);
  EXPECT_EQ(up.side({0, 0, 2.00001}, 1e-4), 0);
  EXPECT_EQ(up.side({0, 0, 3}, 1e-4), 1);
  EXPECT_EQ(up.side({0, 0, 1}, 1e-4), 2);
}

TEST(PathCuts, VertexCrossingGivesOneCutAndOrderIsCanonical) {
  XAccuracyScope acc(5e-5);
  struct Case {
    std::vector<TPt3d> a, b;
    bool closedA;
    std::vector<PathCut> want;
  };
  const std::vector<TPt3d> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  const Case cases[] = {
      // B crosses the open polyline A exactly at its vertex (2, 0): one cut, at the next start.
      {{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, {{2, -1, 0}, {2, 1, 0}}, false, {{0, 0}, {1, 0}, {1, 1}}},
      // A vertical line through the square: two cuts on the bottom and top edges.
      {square, {{1, -1, 0}, {1, 5, 0}}, true, {{0, 0.25}, {2, 0.75}}},
      // Through the corner (4, 4) and the opposite one: the end of one edge is the next start.
      {square, {{-1, -1, 0}, {5, 5, 0}}, true, {{0, 0}, {2, 0}}},
      // Nothing crosses a loop: one cut at its start.
      {square, {{10, 10, 0}, {11, 11, 0}}, true, {{0, 0}}},
  };
  for (const Case& c : cases) {
    TempPath a, b;
    a.poly(c.a, c.closedA);
    b.poly(c.b, false);
    CPathReader r(&a.p);
    std::vector<PathCut> cuts;
    FindPathCuts(r, c.closedA, !c.closedA, b.p, cuts);
    ASSERT_EQ(cuts.size(), c.want.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
      EXPECT_EQ(cuts[i].index, c.want[i].index) << i;
      EXPECT_NEAR(cuts[i].param, c.want[i].param, 1e-9) << i;
    }
  }
}

// The spans of a square loop cut by a vertical line at x = 1, by mode.
TEST(PathCuts, SpansOfALoopByMode) {
  XAccuracyScope acc(5e-5);
  TempPath a, b, target;
  a.poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true);
  b.poly({{1, -1, 0}, {1, 5, 0}}, false);
  // The region right of the cut line.
  CPathRgn right(1, 0);
  {
    TempPath box;
    box.poly({{1, -10, 0}, {10, -10, 0}, {10, 10, 0}, {1, 10, 0}}, true);
    CPathReader br(&box.p);
    right.add_shape(br, true, true);
  }
  CPathReader r(&a.p);
  std::vector<CutSpan> all, in, out;
  ASSERT_TRUE(TrimPathByShape(r, true, b.p, kSpanAll, nullptr, all));
  ASSERT_EQ(all.size(), 2u);
  // The first span runs through the loop's start: from the top edge round to the bottom one.
  EXPECT_EQ(all[0].from.index, 2);
  EXPECT_EQ(all[0].to.index, 0);
  ASSERT_TRUE(TrimPathByShape(r, true, b.p, kSpanInside, &right, in));
  ASSERT_TRUE(TrimPathByShape(r, true, b.p, kSpanOutside, &right, out));
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(in[0].from.index, 0);  // the right part, bottom edge to top edge
  EXPECT_EQ(out[0].from.index, 2);
  // The kept spans read as elements from cut to cut.
  std::shared_ptr<CLoopReader> sr = SpanReader(r, true, in[0]);
  CFeature f;
  sr->reset();
  ExpectPt(sr->current(f).start(), {1, 0, 0});
  TPt3d last{};
  for (; !sr->at_end(); sr->next()) last = sr->current(f).end();
  ExpectPt(last, {1, 4, 0});
}

TEST(PathCuts, TrimByRegionMakesOneShapePerSpanAndPointsAreAddedOnce) {
  XAccuracyScope acc(5e-5);
  TempPath a;
  a.poly({{-2, 1, 0}, {6, 1, 0}}, false);
  CPathRgn square(1, 0);
  {
    TempPath box;
    box.poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true);
    CPathReader br(&box.p);
    square.add_shape(br, true, true);
  }
  struct Case {
    int32_t mode;
    std::vector<std::pair<double, double>> xs;  // start and end x of each shape
  } cases[] = {{kSpanInside, {{0, 4}}}, {kSpanOutside, {{-2, 0}, {4, 6}}}, {kSpanAll, {{-2, 0}, {0, 4}, {4, 6}}}};
  for (const Case& c : cases) {
    CPathRgn out(1, 0);
    CPathReader r(&a.p);
    TrimPathByRegion(r, square, c.mode, out);
    ASSERT_EQ(size_t(out.shape_count()), c.xs.size()) << c.mode;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      CFeature f;
      out.path()->get(out.shapes()[i].first, f);
      EXPECT_NEAR(f.start().x, c.xs[i].first, 1e-9);
      out.path()->get(out.shapes()[i].last, f);
      EXPECT_NEAR(f.end().x, c.xs[i].second, 1e-9);
    }
  }
  TempPath pts;
  EXPECT_TRUE(AddPointOnce({1, 1, 0}, pts.p));
  EXPECT_FALSE(AddPointOnce({1.00001, 1, 0}, pts.p));
  EXPECT_TRUE(AddPointOnce({2, 1, 0}, pts.p));
  EXPECT_EQ(pts.p.count(), 2);
}

class InputShapes : public ShapeGeoTest {
 protected:
  XAccuracyScope accuracy_{5e-5};

  // A closed polygon of joined lines, its shape record through the builder.
  trShapeRec Polygon(const std::vector<TPt3d>& pts) {
    std::vector<GeoRef> p;
    for (const TPt3d& q : pts) p.push_back(Point(q));
    std::vector<GeoRef> lines;
    for (size_t i = 0; i < p.size(); ++i) lines.push_back(Line(p[i], p[(i + 1) % p.size()]));
    return Build(lines.front());
  }
  trShapeRec OpenLine(const TPt3d& a, const TPt3d& b) { return Build(Line(Point(a), Point(b))); }
  trShapeRec Build(const GeoRef& e) {
    ShapeTraceFlags f;
    f.openWanted = true;
    SetGeoSelected(e, true, false);
    Handle h = nullptr;
    BuildShapesFromRefs({e}, f, &h);
    std::vector<trShapeRec> recs = ShapeListRecords(h);
    if (h) DisposeHandle(h);
    SetGeoSelected(e, false, false);
    EXPECT_EQ(recs.size(), 1u);
    return recs.empty() ? EmptyShapeRec() : recs[0];
  }
};

TEST_F(InputShapes, ClosedFlagPlaneAndCoplanarity) {
  const trShapeRec sq = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  const trShapeRec high = Polygon({{5, 0, 0.5}, {7, 0, 0.5}, {7, 2, 0.5}, {5, 2, 0.5}});
  // The same plane z = 0, drawn the other way round.
  const trShapeRec cw = Polygon({{3, 0, 0}, {3, 2, 0}, {4, 2, 0}, {4, 0, 0}});
  const trShapeRec line = OpenLine({0, 5, 0}, {3, 5, 0});
  const trShapeRec tilted = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
  InputShape a(sq, 0), b(high, 0), c(cw, 0), d(line, 0), e(tilted, 0);
  EXPECT_TRUE(a.closed());
  EXPECT_FALSE(d.closed());
  EXPECT_EQ(a.cs(), cs_);
  ASSERT_TRUE(a.plane().plane_known);
  EXPECT_FALSE(d.plane().plane_known);  // a line leaves the plane open
  EXPECT_FALSE(a.is_coplanar(b));
  EXPECT_TRUE(a.is_coplanar(c));
  EXPECT_TRUE(a.is_coplanar(d));
  EXPECT_TRUE(d.is_coplanar(a));
  EXPECT_FALSE(a.is_coplanar(e));
  EXPECT_FALSE(b.is_coplanar(d));
}

TEST_F(InputShapes, RegionInItsOwnCSAndInAnother) {
  // A CS turned 90 degrees about z and lifted by 3: the square is drawn in it.
  trMatrix m;
  RotationMatrix(m, 1.0, 0.0);
  m.m[2][3] = 3;
  ClassifyMatrix(m);
  const int16_t rotated = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(rotated, 0);
  ASSERT_TRUE(SetCurCS(rotated, false));
  SetCurOpCS(uint16_t(rotated));
  const trShapeRec sq = Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
  ASSERT_TRUE(SetCurCS(cs_, false));
  InputShape s(sq, 0);
  EXPECT_EQ(s.cs(), rotated);
  CPathRgn own(1, 0), other(1, 0);
  s.region(0, own);
  s.region(cs_, other);
  ASSERT_EQ(own.shape_count(), 1);
  ASSERT_EQ(other.shape_count(), 1);
  const CBox3d& bo = own.bbox();
  EXPECT_NEAR(bo.min.x, 1, 1e-9);
  EXPECT_NEAR(bo.max.x, 2, 1e-9);
  // In the part CS the x range of the turned square becomes its y range (x -> y), flat at 0.
  const CBox3d& bp = other.bbox();
  EXPECT_NEAR(bp.min.y, 1, 1e-9);
  EXPECT_NEAR(bp.max.y, 2, 1e-9);
  EXPECT_NEAR(bp.min.x, -1, 1e-9);
  EXPECT_NEAR(bp.max.x, 0, 1e-9);
  CFeature f;
  for (int32_t i = 0; i < other.path()->count(); ++i) {
    other.path()->get(i, f);
    EXPECT_EQ(f.start().z, 0);
    EXPECT_EQ(f.end().z, 0);
  }
  // Its path in the current (part) CS is a transformed copy at the CS's height.
  std::shared_ptr<CPath> cur = s.path_in_current_cs();
  ASSERT_NE(cur.get(), &s.path());
  cur->get(0, f);
  EXPECT_NEAR(f.start().z, 3, 1e-9);
  ASSERT_TRUE(SetCurCS(rotated, false));
  EXPECT_EQ(s.path_in_current_cs().get(), &s.path());
}

}  // namespace
