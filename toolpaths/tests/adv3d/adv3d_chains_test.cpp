// Chains of selected geometry as paths: the plug-in geometry queries they stand on, the chain
// trace over the joins, and the closed-path filter. Expected paths come from the drawn
// coordinates, not from the traversal.
#include "geometry/select_list.h"
#include "pathdata/elements/path_locate.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "pathdata/tests/shape_test_support.h"
#include "toolpaths/adv3d/adv3d_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class Adv3DChains : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(false);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    ShapeGeoTest::TearDown();
  }
  static void Select(const GeoRef& g, int32_t kind) {
    GetGeoSelectList().AddEntry(g, kNoSelectParam, kind, false);
  }
  static int32_t Code(const GeoRef& g) { return PackGeoId(g); }
  static double Dist(const TPt3d& a, const TPt3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }

  // The square (x0, y0)-(x1, y1) drawn counter-clockwise as four joined lines.
  struct Square {
    GeoRef p[4];
    GeoRef l[4];
  };
  Square MakeSquare(double x0, double y0, double x1, double y1) {
    Square s;
    const TPt3d c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) s.p[i] = Point(c[i]);
    for (int i = 0; i < 4; ++i) s.l[i] = Line(s.p[i], s.p[(i + 1) % 4]);
    return s;
  }
  // The start and end points of every element of a path, in order.
  static std::vector<TPt3d> Corners(CPath& path) {
    std::vector<TPt3d> out;
    for (const CFeature& f : Elements(path)) {
      if (out.empty()) out.push_back(f.start());
      out.push_back(f.end());
    }
    return out;
  }
  static void ExpectCorners(CPath& path, const std::vector<TPt3d>& want, const std::string& what) {
    const std::vector<TPt3d> got = Corners(path);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " corner " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " corner " << i;
    }
  }
};

TEST_F(Adv3DChains, GeometryQueriesAnswerByEntityCode) {
  const GeoRef a = Point({0, 0, 0}), b = Point({3, 4, 0}), c = Point({3, 6, 0});
  const GeoRef l = Line(a, b);
  const GeoRef arc = Arc(b, c, {3, 5, 0}, 1);  // half a circle of radius 1
  const GeoRef circle = Circle({20, 0, 0}, 2, 1);

  int32_t s = 0, e = 0;
  ASSERT_EQ(qv_GetGeoConnect(Code(l), &s, &e), 0);
  EXPECT_EQ(s, Code(a));
  EXPECT_EQ(e, Code(b));
  ASSERT_EQ(qv_GetGeoConnect(Code(b), &s, &e), 0);  // a point answers its two entities
  EXPECT_EQ(s, Code(l));
  EXPECT_EQ(e, Code(arc));
  ASSERT_EQ(qv_GetGeoConnect(Code(circle), &s, &e), 0);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(e, -1);
  EXPECT_EQ(qv_GetGeoConnect(Code(MakeGeoRef(999, kGeoLine)), &s, &e), -1);
  EXPECT_EQ(qv_GetGeoConnect(-5, &s, &e), -1);

  // A point has a type but no length; lines, arcs and circles have both.
  struct Case {
    GeoRef g;
    int32_t type;
    int32_t lengthAnswer;
    double length;
  } cases[] = {{a, 1, -1, 0.0}, {l, 2, 0, 5.0}, {arc, 3, 0, kPi}, {circle, 3, 0, 4 * kPi}};
  for (const Case& k : cases) {
    int32_t type = 0;
    double len = -1;
    ASSERT_EQ(qv_GetGeoType(Code(k.g), &type), 0) << k.g.slot;
    EXPECT_EQ(type, k.type) << k.g.type;
    ASSERT_EQ(qv_GetGeoLength(Code(k.g), &len), k.lengthAnswer);
    if (k.lengthAnswer == 0) EXPECT_NEAR(len, k.length, 1e-9) << k.g.type;
  }
  // The type comes from the code alone, whether the entity exists or not; a solid has none.
  int32_t type = 7;
  EXPECT_EQ(qv_GetGeoType(Code(MakeGeoRef(999, kGeoPoint)), &type), 0);
  EXPECT_EQ(type, 1);
  type = 7;
  EXPECT_EQ(qv_GetGeoType(Code(MakeGeoRef(1, kGeoSolid)), &type), -1);
  EXPECT_EQ(type, 7);
  double len = -5;
  EXPECT_EQ(qv_GetGeoLength(Code(MakeGeoRef(999, kGeoLine)), &len), -1);
  EXPECT_EQ(qv_GetGeoLength(Code(l), nullptr), 0);
}

TEST_F(Adv3DChains, ShapeToPathRefusesBadShapes) {
  const GeoRef a = Point({0, 0, 0}), b = Point({10, 0, 0});
  const GeoRef l = Line(a, b);
  struct Case {
    QvGeoShape shape;
    int32_t cs;
    int32_t answer;
  } cases[] = {
      {{1, Code(l), 0.0, Code(l), 1.0, 0}, 0, 0},
      {{1, Code(l), 0.0, Code(l), 1.0, 0}, 4321, -2},
      {{2, Code(l), 0.0, Code(l), 1.0, 0}, 0, -3},
      {{1, Code(a), 0.0, Code(l), 1.0, 0}, 0, -4},  // a point cannot start a path
      {{1, -1, 0.0, Code(l), 1.0, 0}, 0, -4},
      {{1, Code(l), 0.0, Code(MakeGeoRef(77, kGeoLine)), 1.0, 0}, 0, -4},
  };
  for (const Case& k : cases) {
    QvPathHandle h = reinterpret_cast<QvPathHandle>(&h);
    EXPECT_EQ(qv_GeoShapeToPath(&k.shape, k.cs, &h), k.answer);
    if (k.answer != 0) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_NE(h, nullptr);
    ExpectCorners(*h, {{0, 0, 0}, {10, 0, 0}}, "line");
    qv_PathDelete(h);
  }
  // Run from its end, the line comes out reversed.
  const QvGeoShape back{1, Code(l), 1.0, Code(l), 0.0, 1};
  QvPathHandle h = nullptr;
  ASSERT_EQ(qv_GeoShapeToPath(&back, 0, &h), 0);
  ExpectCorners(*h, {{10, 0, 0}, {0, 0, 0}}, "reversed line");
  qv_PathDelete(h);
}

TEST_F(Adv3DChains, EmptySelectionAndLoneCircle) {
  std::vector<CPath> paths(2);
  CollectSelectionChains(3, cs_, paths);
  EXPECT_TRUE(paths.empty());

  const GeoRef circle = Circle({5, 5, 0}, 2, 1);
  Select(circle, 3);
  Adv3DPendingSet pending{{Code(circle), 0}};
  QvGeoShape shape{1, -1, 0.0, -1, 0.0, 0};
  ASSERT_TRUE(TraceChain(Code(circle), pending, shape));
  const QvGeoShape got = shape;  // packed: read by value
  const int32_t first = got.first, last = got.last, reversed = got.reversed;
  const double entry = got.entry, exit = got.exit;
  EXPECT_EQ(first, Code(circle));
  EXPECT_EQ(last, Code(circle));
  EXPECT_EQ(entry, 0.0);
  EXPECT_EQ(exit, 1.0);
  EXPECT_EQ(reversed, 0);
  EXPECT_FALSE(TraceChain(Code(circle), pending, shape));  // taken already

  CollectSelectionChains(3, cs_, paths);
  ASSERT_EQ(paths.size(), 1u);
  const auto el = Elements(paths[0]);
  ASSERT_EQ(el.size(), 1u);
  const int32_t type = el[0].type;  // packed fields: read by value
  const double radius = el[0].u.std_feat.feat_type.acircle.radius;
  EXPECT_EQ(type, kFeatCircle);
  // The whole circle: it closes on itself at radius 2 about the centre.
  EXPECT_NEAR(radius, 2.0, 1e-12);
  EXPECT_NEAR(Dist(el[0].start(), el[0].end()), 0.0, 1e-9);
  EXPECT_NEAR(Dist(el[0].start(), {5, 5, 0}), 2.0, 1e-9);
  EXPECT_TRUE(IsClosedPath(paths[0]));
  // Another selection kind does not see it.
  CollectSelectionChains(5005, cs_, paths);
  EXPECT_TRUE(paths.empty());
}

TEST_F(Adv3DChains, RectangleGivesOneClosedPathWhateverTheSelectionOrder) {
  const Square sq = MakeSquare(0, 0, 10, 6);
  const int orders[][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}};
  for (const auto& order : orders) {
    GetGeoSelectList().Clear(false);
    for (int i : order) Select(sq.l[i], 3);
    std::vector<CPath> paths;
    CollectSelectionChains(3, cs_, paths);
    ASSERT_EQ(paths.size(), 1u) << order[0];
    EXPECT_EQ(paths[0].count(), 4);
    EXPECT_TRUE(IsClosedPath(paths[0]));
    double perimeter = 0;
    for (const CFeature& f : Elements(paths[0])) perimeter += Dist(f.start(), f.end());
    EXPECT_NEAR(perimeter, 32.0, 1e-9);
  }
  // Every later entity of the chain is consumed by the first trace.
  Adv3DPendingSet pending;
  for (int i = 0; i < 4; ++i) pending[Code(sq.l[i])] = i;
  CPath path;
  ASSERT_TRUE(ChainToPath(Code(sq.l[1]), pending, cs_, path));
  EXPECT_TRUE(pending.empty());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(ChainToPath(Code(sq.l[i]), pending, cs_, path));
  // The line traced leads the path, run in its own direction.
  ExpectCorners(path, {{10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}, {10, 0, 0}}, "from L2");
}

TEST_F(Adv3DChains, ClosedChainFromAPointStartsAtTheNeighbourSelectedFirst) {
  const Square sq = MakeSquare(0, 0, 10, 6);
  // The corner (0, 0) lies between the bottom line (l0) and the left line (l3).
  struct Case {
    int firstLine;
    int secondLine;
    std::vector<TPt3d> corners;
  } cases[] = {
      {3, 0, {{0, 0, 0}, {0, 6, 0}, {10, 6, 0}, {10, 0, 0}, {0, 0, 0}}},
      {0, 3, {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}}},
  };
  for (const Case& k : cases) {
    GetGeoSelectList().Clear(false);
    Select(sq.p[0], 3);
    Select(sq.l[k.firstLine], 3);
    Select(sq.l[k.secondLine], 3);
    std::vector<CPath> paths;
    CollectSelectionChains(3, cs_, paths);
    ASSERT_EQ(paths.size(), 1u) << k.firstLine;
    ExpectCorners(paths[0], k.corners, "first selected l" + std::to_string(k.firstLine));
  }
}

TEST_F(Adv3DChains, OpenChainRunsEndToEndFromAnyOfItsEntities) {
  // Three lines, the middle one drawn backwards: (0,0)-(4,0), (7,3)-(4,0), (7,3)-(7,8).
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({7, 3, 0}),
               d = Point({7, 8, 0});
  const GeoRef l1 = Line(a, b), l2 = Line(c, b), l3 = Line(c, d);
  const std::vector<TPt3d> forward{{0, 0, 0}, {4, 0, 0}, {7, 3, 0}, {7, 8, 0}};
  for (const GeoRef& g : {l1, l2, l3, a, d}) {
    GetGeoSelectList().Clear(false);
    Select(g, 5005);
    std::vector<CPath> paths;
    CollectSelectionChains(5005, cs_, paths);
    ASSERT_EQ(paths.size(), 1u) << g.type << " " << g.slot;
    const std::vector<TPt3d> got = Corners(paths[0]);
    ASSERT_EQ(got.size(), 4u) << g.slot;
    // One end to the other, in either direction.
    const bool reversed = std::fabs(got[0].x - 7) < 1e-9;
    for (size_t i = 0; i < 4; ++i) {
      const TPt3d& want = forward[reversed ? 3 - i : i];
      EXPECT_NEAR(got[i].x, want.x, 1e-9) << g.slot << " " << i;
      EXPECT_NEAR(got[i].y, want.y, 1e-9) << g.slot << " " << i;
    }
    EXPECT_FALSE(IsClosedPath(paths[0]));
  }
}

TEST_F(Adv3DChains, SeparateChainsInSelectionOrderAndKeepClosedPaths) {
  const Square sq = MakeSquare(20, 0, 30, 10);
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0}), c = Point({4, 4, 0}),
               d = Point({0, 4, 0});
  const GeoRef o1 = Line(a, b), o2 = Line(b, c), o3 = Line(c, d);  // three sides, open
  Select(o2, 3);
  for (const GeoRef& l : sq.l) Select(l, 3);
  Select(o1, 3);
  Select(o3, 3);
  std::vector<CPath> paths;
  CollectSelectionChains(3, cs_, paths);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].count(), 3);  // the open chain, selected first
  EXPECT_FALSE(IsClosedPath(paths[0]));
  EXPECT_EQ(paths[1].count(), 4);
  ASSERT_TRUE(KeepClosedPaths(paths));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].count(), 4);
  TPt3d first;
  int32_t at = 0;
  ASSERT_TRUE(paths[0].first_point(&first, &at));
  EXPECT_GE(first.x, 20.0);  // the square's

  std::vector<CPath> open;
  CPath lone;
  ASSERT_TRUE(lone.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({0, 0, 0});
  f.set_end({1, 0, 0});
  lone.append(f);
  open.push_back(lone);
  EXPECT_FALSE(KeepClosedPaths(open));
  EXPECT_TRUE(open.empty());
}

TEST_F(Adv3DChains, ChainEndIsTheEndOfTheShorterWalk) {
  // (0,0) -1- (1,0) -2- (3,0) ----7---- (10,0): from the middle line the left end is nearer.
  const GeoRef p0 = Point({0, 0, 0}), p1 = Point({1, 0, 0}), p2 = Point({3, 0, 0}),
               p3 = Point({10, 0, 0});
  const GeoRef l1 = Line(p0, p1), l2 = Line(p1, p2), l3 = Line(p2, p3);
  int32_t last = -1, lastPoint = -1;
  EXPECT_NEAR(WalkChain(Code(p2), Code(l2), &last, &lastPoint), 7.0, 1e-9);
  EXPECT_EQ(last, Code(l3));
  EXPECT_EQ(lastPoint, Code(p3));
  int32_t entity = Code(l2);
  EXPECT_EQ(FindChainEnd(&entity), Code(p0));
  EXPECT_EQ(entity, Code(l1));
  entity = Code(p2);  // from a point both walks start at the point itself
  EXPECT_EQ(FindChainEnd(&entity), Code(p0));
  EXPECT_EQ(entity, Code(l1));
}

TEST_F(Adv3DChains, LocatePointOnPathComparesInPlan) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({10, 0, 0});
  path.append(line);
  CFeature arc;  // counter-clockwise half circle about (10, 5) from (10, 0) to (10, 10)
  arc.set_type(kFeatCircle);
  arc.set_start({10, 0, 0});
  arc.set_end({10, 10, 0});
  arc.u.std_feat.feat_type.acircle.radius = 5;
  arc.u.std_feat.feat_type.acircle.centre[0] = 10;
  arc.u.std_feat.feat_type.acircle.centre[1] = 5;
  arc.u.std_feat.feat_type.acircle.centre[2] = 0;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  path.append(arc);
  const double tol = xAccuracy;
  struct Case {
    TPt3d p;
    int32_t code;
    int32_t feature;
    double param;
  } cases[] = {
      {{2.5, 0, 0}, 0, 0, 0.25},
      {{2.5, 0.5 * tol, 40}, 0, 0, 0.25},  // heights do not count
      {{0, 0, 0}, 2, 0, 0.0},
      {{10, 0, 0}, 3, 0, 1.0},  // the first element that holds it
      {{15, 5, 0}, 0, 1, 0.5},
      {{10, 10, 0}, 3, 1, 1.0},
      {{2.5, 3 * tol, 0}, 1, -7, -7},
      {{5, 5, 0}, 1, -7, -7},
      {{-1, 0, 0}, 1, -7, -7},
  };
  for (const Case& k : cases) {
    int32_t feature = -7;
    double param = -7;
    EXPECT_EQ(LocatePointOnPath(k.p, path, &feature, &param), k.code) << k.p.x << "," << k.p.y;
    EXPECT_EQ(feature, k.feature) << k.p.x << "," << k.p.y;
    if (k.param >= 0 || k.code == 1) EXPECT_NEAR(param, k.param, 1e-9) << k.p.x;
  }
}

}  // namespace
