#include "pathdata/loops/loop_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/tests/loop_test_support.h"

using namespace looptest;

namespace {

class LoopTests : public ::testing::Test {
 protected:
  XAccuracyScope tol_{0.001};
};

int Direction(std::vector<CFeature> f, bool* ok = nullptr) {
  VecLoop loop(std::move(f));
  int d = 7;
  const bool r = loop.find_direction(d);
  if (ok) *ok = r;
  return r ? d : -1;
}

CFeature PointFeat(TPt3d p) {
  CFeature f;
  f.set_type(kFeatPoint);
  f.set_start(p);
  f.set_end(p);
  return f;
}

TEST_F(LoopTests, DirectionOfSimpleLoops) {
  auto with_point = Square(0, 0, 2);
  with_point.insert(with_point.begin(), PointFeat({0, 0, 0}));
  auto zero_first = Square(0, 0, 2);
  zero_first.insert(zero_first.begin(), Line({0, 0, 0}, {0, 0, 0}));
  // A vertex straight above the first element's midpoint: the first ray is turned.
  const auto house = Poly({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0}});
  // Half disc: upper arc and the closing diameter, exact arc and 3-D arc (chords) forms.
  const std::vector<CFeature> half{ArcAbout({1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 1),
                                   Line({-1, 0, 0}, {1, 0, 0})};
  const std::vector<CFeature> half3d{Arc3DFeat({0, 0, 0}, 1, 0, 180), Line({-1, 0, 0}, {1, 0, 0})};
  const std::vector<CFeature> half3d_cw{Line({1, 0, 0}, {-1, 0, 0}), Arc3DFeat({0, 0, 0}, 1, 180, -180)};
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    int want;
  } cases[] = {
      {"ccw square", Square(0, 0, 2), 1},
      {"cw square", Square(0, 0, 2, false), 0},
      {"square read backwards", Reversed(Square(0, 0, 2)), 0},
      {"leading point", with_point, 1},
      {"zero-length first line", zero_first, 1},
      {"house", house, 1},
      {"house backwards", Reversed(house), 0},
      {"half disc", half, 1},
      {"half disc backwards", Reversed(half), 0},
      {"half disc of chords", half3d, 1},
      {"clockwise half disc of chords", half3d_cw, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Direction(c.loop), c.want) << c.name;
}

// Every ray the first element can cast (its first ray and the 43 turned by 2 degrees) passes
// through a vertex of a far zigzag, so none of them counts; the search moves on to the next
// element, whose ray settles the direction.
TEST_F(LoopTests, DirectionMovesOnWhenAnElementsRaysAreAllAmbiguous) {
  std::vector<TPt3d> pts{{-1, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < 44; ++k) {
    const double a = (90.0 + 2.0 * k) * rad_con;
    const double r = k % 2 == 0 ? 10.0 : 12.0;
    pts.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  const auto fan = Poly(pts);
  // The fixture: each of the first element's rays meets the zigzag at one of its vertices.
  VecLoop loop(fan);
  for (int k = 0; k < 44; ++k) {
    const double a = (90.0 + 2.0 * k) * rad_con;
    FeaturePair pair;
    pair.set_line_probe({0, 0, 0}, {100 * std::cos(a), 100 * std::sin(a), 0});
    CollectLoopIntersections(loop, nullptr, pair);
    bool at_vertex = false;
    for (const LoopHit& h : pair.hits) at_vertex = at_vertex || (h.place == 2 && h.distance > 5);
    EXPECT_TRUE(at_vertex) << k;
  }
  EXPECT_EQ(Direction(fan), 1);
  EXPECT_EQ(Direction(Reversed(fan)), 0);
}

TEST_F(LoopTests, FindDirectionFailsWithoutAUsableRay) {
  bool ok = true;
  EXPECT_EQ(Direction({}, &ok), -1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Direction({PointFeat({1, 1, 0})}, &ok), -1);
  EXPECT_FALSE(ok);
  CFeature marker;
  MakeMarkerFeature("M", marker);
  EXPECT_EQ(Direction({marker}, &ok), -1);
  EXPECT_FALSE(ok);
  // Two lines running over each other: every ray from one meets the other at its start.
  EXPECT_EQ(Direction({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {0, 0, 0})}, &ok), -1);
  EXPECT_FALSE(ok);
  int d = 7;
  VecLoop empty({});
  EXPECT_FALSE(empty.is_clockwise(d));
  EXPECT_EQ(d, 7);
}

TEST_F(LoopTests, InsideCornerClassDoesNotHideElements) {
  // The corner class at offset 92 says nothing to the loop tests: elements marked as inside
  // corners are counted like any other, and the records are left as they were.
  auto f = Square(0, 0, 2);
  for (auto& e : f) e.u.std_feat.corner = kCornerInside;
  VecLoop loop(f);
  int d = -1;
  ASSERT_TRUE(loop.find_direction(d));
  EXPECT_EQ(d, 1);
  bool on = true;
  EXPECT_FALSE(PointOutsideLoop({1, 1, 0}, loop, on));
  EXPECT_FALSE(on);
  // Elements switched off (state 0) are the ones the tests step over.
  loop.elems()[2].u.std_feat.state = 0;
  EXPECT_TRUE(PointOutsideLoop({1, 1.9, 0}, loop, nullptr, on));  // the ray leaves unseen
  for (const auto& e : loop.elems()) EXPECT_EQ(int32_t{e.u.std_feat.corner}, kCornerInside);
}

TEST_F(LoopTests, PointOutsideLoop) {
  struct Case {
    TPt3d p;
    int outside;  // -1: on the loop, where the raw count answers
    bool on_loop;
  } cases[] = {
      {{1, 1, 0}, 0, false},        // inside
      {{3, 1, 0}, 1, false},        // outside the box
      {{1.25, 2.2, 0}, 1, false},   // in the notch
      {{2, 2, 0}, 0, false},        // inside the right tower
      {{0.5, 2.3, 0}, 0, false},    // inside the left tower
      {{1, 0, 0}, -1, true},        // on an edge
      {{2.5, 2.5, 0}, -1, true},    // on a vertex
      {{1.2, 1.5004, 0}, -1, true},  // within the tolerance of the notch's floor
  };
  // A square with a notch cut from the top.
  const auto u = Poly({{0, 0, 0}, {2.5, 0, 0}, {2.5, 2.5, 0}, {1.5, 2.5, 0}, {1.5, 1.5, 0},
                       {1, 1.5, 0}, {1, 2.5, 0}, {0, 2.5, 0}});
  VecLoop loop(u);
  for (const Case& c : cases) {
    bool on = !c.on_loop;
    const bool outside = PointOutsideLoop(c.p, loop, on);
    if (c.outside >= 0) {
      EXPECT_EQ(outside, c.outside == 1) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(on, c.on_loop) << c.p.x << "," << c.p.y;
    bool on2 = !c.on_loop;
    EXPECT_EQ(PointInLoop(c.p, loop, nullptr, on2), outside);  // the other name, no box
    EXPECT_EQ(on2, c.on_loop);
  }
  VecLoop empty({});
  bool on = true;
  EXPECT_TRUE(PointOutsideLoop({0, 0, 0}, empty, nullptr, on));
  EXPECT_FALSE(on);
}

TEST_F(LoopTests, LoopInsideLoop) {
  VecLoop outer(Square(0, 0, 4)), inner(Square(1, 1, 1)), apart(Square(10, 0, 1));
  VecLoop same(Square(0, 0, 4));
  bool undecided = true;
  EXPECT_TRUE(inner.is_inside(outer, 1, &undecided));
  EXPECT_FALSE(undecided);
  EXPECT_FALSE(outer.is_inside(inner, 1, &undecided));
  EXPECT_FALSE(apart.is_inside(outer, 1, &undecided));
  EXPECT_FALSE(same.is_inside(outer, 1, &undecided));
  EXPECT_TRUE(undecided);
  EXPECT_TRUE(LoopInsideLoop(inner, outer, 2));

  // A full circle tangent to the square on all four sides: its start and midpoint lie on the
  // square, so the points around it decide.
  std::vector<CFeature> circle{ArcAbout({4, 2, 0}, {4, 2, 0}, {2, 2, 0}, 1)};
  VecLoop disc(circle);
  EXPECT_TRUE(disc.is_inside(outer, 1, &undecided));
  EXPECT_FALSE(undecided);

  // Half of the square, sharing three of its edges.
  VecLoop shared_edge(Poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
  VecLoop bottom_half(Poly({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}));
  EXPECT_TRUE(bottom_half.is_inside(shared_edge, 1, &undecided));
  EXPECT_FALSE(undecided);
}

TEST_F(LoopTests, LoopInsideWhenEveryPointOfItLiesOnTheOther) {
  // Every start and midpoint of the square lies on the other loop, which has a bump upward: a
  // point of the bump is outside the square, and the inside point beside the square decides.
  VecLoop square(Poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}}));
  VecLoop bumped(Poly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2.4, 4, 0}, {2.4, 5, 0}, {2.2, 5, 0},
                       {2.2, 4, 0}, {0, 4, 0}}));
  bool undecided = true;
  EXPECT_TRUE(square.is_inside(bumped, 1, &undecided));
  EXPECT_FALSE(undecided);
  // Without a direction the question stays open.
  EXPECT_FALSE(square.is_inside(bumped, 2, &undecided));
  EXPECT_TRUE(undecided);
  // Equal shapes described differently: all points on each other.
  VecLoop split(Poly({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
  EXPECT_FALSE(split.is_inside(square, 1, &undecided));
  EXPECT_TRUE(undecided);
}

TEST_F(LoopTests, LoopsMeet) {
  VecLoop a(Square(0, 0, 2));
  struct Case {
    const char* name;
    std::vector<CFeature> other;
    bool meet;
  } cases[] = {
      {"crossing", Square(1, 1, 2), true},
      {"touch at a vertex", Square(2, 2, 1), true},
      {"apart", Square(2.1, 0, 1), false},
      {"inside without contact", Square(0.5, 0.5, 1), false},
      {"shared edge", Square(2, 0, 2), true},
      {"boxes just apart", Square(2.0 + 5 * 0.001, 0, 1), false},
  };
  for (const Case& c : cases) {
    VecLoop b(c.other);
    EXPECT_EQ(a.meets_loop(b), c.meet) << c.name;
    EXPECT_EQ(b.meets_loop(a), c.meet) << c.name;
  }
  // The last element of the probing loop ends on the other loop: found through the carried hit.
  VecLoop open_loop(std::vector<CFeature>{Line({3, 3, 0}, {3, 1, 0}), Line({3, 1, 0}, {2, 1, 0})});
  EXPECT_TRUE(open_loop.meets_loop(a));
}

// Meeting loops tell a crossing from a touch: a tangent contact or a stretch both loops run
// along is a touch; one crossing anywhere makes it a crossing.
TEST_F(LoopTests, IntersectingLoopsReportTouches) {
  VecLoop a(Square(0, 0, 2));
  // The circle of radius 1 about (1, 1) touches every side of the square from inside.
  const std::vector<CFeature> inscribed{ArcAbout({2, 1, 0}, {0, 1, 0}, {1, 1, 0}, 1),
                                        ArcAbout({0, 1, 0}, {2, 1, 0}, {1, 1, 0}, 1)};
  // A circle of radius 1 about (3, 1) touches the right side from outside.
  const std::vector<CFeature> beside{ArcAbout({4, 1, 0}, {2, 1, 0}, {3, 1, 0}, 1),
                                     ArcAbout({2, 1, 0}, {4, 1, 0}, {3, 1, 0}, 1)};
  // A circle of radius 1.2 about (1, 1) crosses every side twice.
  const std::vector<CFeature> wider{ArcAbout({2.2, 1, 0}, {-0.2, 1, 0}, {1, 1, 0}, 1),
                                    ArcAbout({-0.2, 1, 0}, {2.2, 1, 0}, {1, 1, 0}, 1)};
  struct Case {
    const char* name;
    std::vector<CFeature> other;
    bool meet, touch;
  } cases[] = {
      {"crossing squares", Square(1, 1, 2), true, false},
      {"shared edge", Square(2, 0, 2), true, true},
      {"part of an edge shared", Square(2, 0.5, 1), true, true},
      {"touch at a vertex", Square(2, 2, 1), true, true},
      {"vertex on a side", Poly({{2, 1, 0}, {3, 0, 0}, {3, 2, 0}}), true, true},
      {"side through a corner", Poly({{1, 1, 0}, {3, 3, 0}, {1, 3, 0}}), true, false},
      {"inscribed circle", inscribed, true, true},
      {"circle outside, tangent", beside, true, true},
      {"circle crossing the sides", wider, true, false},
      {"apart", Square(2.1, 0, 1), false, false},
      {"inside without contact", Square(0.5, 0.5, 1), false, false},
  };
  for (const Case& c : cases) {
    VecLoop b(c.other);
    for (int way = 0; way < 2; ++way) {
      VecLoop& p = way == 0 ? a : b;
      VecLoop& q = way == 0 ? b : a;
      bool touch = !c.touch;
      EXPECT_EQ(p.intersects_loop(q, nullptr, nullptr, 1, &touch), c.meet) << c.name << " way " << way;
      EXPECT_EQ(touch, c.touch) << c.name << " way " << way;
      // It agrees with the plain meeting test.
      EXPECT_EQ(p.meets_loop(q), c.meet) << c.name << " way " << way;
    }
  }
}

// ---- Property test: random simple loops with arcs against independent references ----

struct Edge {
  TPt3d a, b, c;
  bool arc;
  int ccw;
};

// Star-shaped loop about the origin; some edges bulge outward as arcs, small enough that the
// loop stays simple.
std::vector<Edge> RandomLoop(std::mt19937& rng, bool ccw) {
  std::uniform_real_distribution<double> u01(0, 1);
  const int n = 5 + static_cast<int>(u01(rng) * 7);
  std::vector<double> ang;
  for (int i = 0; i < n; ++i) ang.push_back((i + 0.2 + 0.6 * u01(rng)) * 360.0 / n);
  std::vector<TPt3d> p;
  for (double a : ang) {
    const double r = 3 + 2 * u01(rng);
    p.push_back({r * std::cos(a * rad_con), r * std::sin(a * rad_con), 0});
  }
  if (!ccw) std::reverse(p.begin(), p.end());
  std::vector<Edge> e;
  for (int i = 0; i < n; ++i) {
    const TPt3d a = p[i], b = p[(i + 1) % n];
    Edge ed{a, b, {}, false, 0};
    if (u01(rng) < 0.5) {
      // Outward bulge with sagitta s; the outward normal is to the right of a ccw loop's edge.
      const TPt3d m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
      const double s = half * (0.05 + 0.1 * u01(rng));
      const double r = (half * half + s * s) / (2 * s);
      TPt3d nrm{(b.y - a.y) / (2 * half), -(b.x - a.x) / (2 * half), 0};
      if (!ccw) nrm = nrm * -1.0;
      ed.c = m - (r - s) * nrm;
      ed.arc = true;
      ed.ccw = ccw ? 1 : 0;  // the centre lies inside: the arc turns the way the loop does
    }
    e.push_back(ed);
  }
  return e;
}

std::vector<CFeature> ToFeatures(const std::vector<Edge>& e) {
  std::vector<CFeature> f;
  for (const Edge& x : e) f.push_back(x.arc ? ArcAbout(x.a, x.b, x.c, x.ccw) : Line(x.a, x.b));
  return f;
}

// Dense polyline of the boundary (arcs sampled finely) for the reference tests.
std::vector<TPt3d> Dense(const std::vector<Edge>& e) {
  std::vector<TPt3d> pts;
  for (const Edge& x : e) {
    if (!x.arc) {
      pts.push_back(x.a);
      continue;
    }
    const double r = std::hypot(x.a.x - x.c.x, x.a.y - x.c.y);
    const double a0 = std::atan2(x.a.y - x.c.y, x.a.x - x.c.x);
    double a1 = std::atan2(x.b.y - x.c.y, x.b.x - x.c.x);
    if (x.ccw && a1 < a0) a1 += TWO_PI;
    if (!x.ccw && a1 > a0) a1 -= TWO_PI;
    for (int k = 0; k < 2000; ++k) {
      const double t = a0 + (a1 - a0) * k / 2000.0;
      pts.push_back({x.c.x + r * std::cos(t), x.c.y + r * std::sin(t), 0});
    }
  }
  return pts;
}

double ShoelaceArea(const std::vector<TPt3d>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& a = p[i];
    const TPt3d& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

bool WindingInside(const std::vector<TPt3d>& p, const TPt3d& q) {
  int w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& a = p[i];
    const TPt3d& b = p[(i + 1) % p.size()];
    const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
    if (a.y <= q.y && b.y > q.y && side > 0) ++w;
    if (a.y > q.y && b.y <= q.y && side < 0) --w;
  }
  return w != 0;
}

double DistToPolyline(const std::vector<TPt3d>& p, const TPt3d& q) {
  double best = 1e300;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& a = p[i];
    const TPt3d& b = p[(i + 1) % p.size()];
    const TPt3d d = b - a;
    double t = ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / std::max(1e-300, d.x * d.x + d.y * d.y);
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * d.x - q.x, a.y + t * d.y - q.y));
  }
  return best;
}

TEST_F(LoopTests, RandomLoopsWithArcsAgreeWithReferences) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> coord(-6, 6);
  int checked_points = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const bool ccw = trial % 2 == 0;
    const auto edges = RandomLoop(rng, ccw);
    const auto dense = Dense(edges);
    const double area = ShoelaceArea(dense);
    ASSERT_EQ(area > 0, ccw);
    VecLoop loop(ToFeatures(edges));
    int d = -1;
    ASSERT_TRUE(loop.find_direction(d)) << trial;
    EXPECT_EQ(d, area > 0 ? 1 : 0) << trial;
    for (int k = 0; k < 40; ++k) {
      const TPt3d q{coord(rng), coord(rng), 0};
      // Kept well clear of the boundary (the dense polyline is within 1e-5 of the arcs).
      if (DistToPolyline(dense, q) <= 10 * xAccuracy) continue;
      bool on = true;
      const bool outside = PointOutsideLoop(q, loop, on);
      EXPECT_FALSE(on) << trial << " " << q.x << "," << q.y;
      EXPECT_EQ(!outside, WindingInside(dense, q)) << trial << " " << q.x << "," << q.y;
      ++checked_points;
    }
    // The loop shrunk about the origin (inside the star's kernel) lies inside it.
    std::vector<Edge> small = edges;
    for (Edge& x : small) {
      x.a = x.a * 0.15;
      x.b = x.b * 0.15;
      x.c = x.c * 0.15;
    }
    VecLoop inner(ToFeatures(small));
    bool undecided = true;
    EXPECT_TRUE(inner.is_inside(loop, ccw ? 1 : 0, &undecided)) << trial;
    EXPECT_FALSE(loop.is_inside(inner, ccw ? 1 : 0, &undecided)) << trial;
    EXPECT_TRUE(loop.meets_loop(loop)) << trial;
    EXPECT_FALSE(inner.meets_loop(loop)) << trial;
  }
  EXPECT_GT(checked_points, 1000);
}

}  // namespace
