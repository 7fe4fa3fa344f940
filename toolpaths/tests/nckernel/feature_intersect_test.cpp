// Crossings of offset features: small fixtures whose points, codes and loop neighbours are
// worked out in closed form, a property run over random lines and arcs checked against the
// crossings Boost.Geometry finds between dense polylines of the same features, and the partner
// sets with their growth through the kernel allocator.
#include "toolpaths/nckernel/feature_intersect.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPt>;
using BPoints = bg::model::multi_point<BPt>;

constexpr double kPi = 3.14159265358979323846;

template <class T>
T Val(T v) {
  return v;
}

// A point field of a packed record, read through the record.
#define GET(a) TPt3d{(a)[0], (a)[1], (a)[2]}

struct Arr3 {
  double v[3];
  explicit Arr3(const TPt3d& p) : v{p.x, p.y, p.z} {}
};

class FeatureIntersect : public InchKernelTest {
 protected:
  void TearDown() override {
    for (auto& f : slots_) NC_Feature_Destroy(f.get());
    InchKernelTest::TearDown();
  }
  NC_Feature* Slot() {
    slots_.emplace_back(new NC_Feature);
    NC_Feature_Init(slots_.back().get());
    return slots_.back().get();
  }
  NC_Feature* Line(TPt3d a, TPt3d b) {
    NC_Feature* f = Slot();
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    NC_Feature_MakeLine(f, pa, pb, 0, 0);
    return f;
  }
  NC_Feature* Arc(TPt3d c, double r, double a0, double a1, int32_t sense) {
    NC_Feature* f = Slot();
    const double pc[3] = {c.x, c.y, c.z};
    const double p1[3] = {c.x + std::cos(a0), c.y + std::sin(a0), c.z};
    const double p2[3] = {c.x + std::cos(a1), c.y + std::sin(a1), c.z};
    NC_Feature_MakeArcAt(f, pc, r, p1, p2, sense, 0, 0);
    return f;
  }
  // A loop record over copies of the features (its array is the test's, not the allocator's).
  NC_Loop* Loop(std::vector<const NC_Feature*> features) {
    auto arr = std::make_unique<NC_Feature[]>(features.size());
    for (size_t i = 0; i < features.size(); ++i) NC_Feature_CopyConstruct(&arr[i], features[i]);
    auto loop = std::make_unique<NC_Loop>();
    std::memset(static_cast<void*>(loop.get()), 0, sizeof(NC_Loop));
    loop->features = arr.get();
    loop->count = loop->capacity = int32_t(features.size());
    loop->direction = 2;
    arrays_.push_back(std::move(arr));
    sizes_.push_back(features.size());
    loops_.push_back(std::move(loop));
    return loops_.back().get();
  }
  ~FeatureIntersect() override {
    for (size_t k = 0; k < arrays_.size(); ++k)
      for (size_t i = 0; i < sizes_[k]; ++i) NC_Feature_Destroy(&arrays_[k][i]);
  }
  std::vector<std::unique_ptr<NC_Feature>> slots_;
  std::vector<std::unique_ptr<NC_Feature[]>> arrays_;
  std::vector<size_t> sizes_;
  std::vector<std::unique_ptr<NC_Loop>> loops_;
};

void ExpectPt(const TPt3d& got, const TPt3d& want, double tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

int32_t Cross(const NC_Feature* a, const NC_Feature* b, NC_IntersectPoint* r1, NC_IntersectPoint* r2,
              double ta = 0, double tb = 0) {
  NC_IntersectPoint_Init(r1);
  NC_IntersectPoint_Init(r2);
  return NC_Feature_Intersect(a, nullptr, 0, -1, -1, b, nullptr, 5, -1, -1, ta, ta, tb, tb, r1, r2);
}

TEST_F(FeatureIntersect, TheJointOfConsecutiveFeaturesIsNoCrossing) {
  const NC_Feature* l0 = Line({0, 0, 0}, {1, 0, 0});
  const NC_Feature* l1 = Line({1, 0, 0}, {1, 1, 0});
  const NC_Feature* l2 = Line({1, 1, 0}, {0, 1, 0});
  NC_Loop* loop = Loop({l0, l1, l2});
  NC_IntersectPoint r1, r2;
  NC_IntersectPoint_Init(&r1);
  NC_IntersectPoint_Init(&r2);
  EXPECT_EQ(NC_Feature_Intersect(&loop->features[0], loop, 0, 2, 1, &loop->features[1], loop, 1, 0, 2, 0, 0, 0, 0,
                                 &r1, &r2),
            0);
  // The same two lines in different loops meet at A's end and B's start.
  NC_Loop* other = Loop({l2, l1, l0});
  ASSERT_EQ(NC_Feature_Intersect(&loop->features[0], loop, 0, 2, 1, &other->features[1], other, 1, 0, 2, 0, 0, 0, 0,
                                 &r1, &r2),
            1);
  ExpectPt(GET(r1.point), {1, 0, 0}, 0, "joint");
  EXPECT_TRUE(r1.pos_a == 3 && r1.pos_b == 2 && r1.index_a == 0 && r1.index_b == 1);
  EXPECT_TRUE(r1.in_index_a == 0 && r1.out_index_a == 1) << r1.in_index_a << " " << r1.out_index_a;
  EXPECT_TRUE(r1.in_index_b == 0 && r1.out_index_b == 1) << r1.in_index_b << " " << r1.out_index_b;
  ExpectPt(GET(r1.in_a), {1, 0, 0}, 0, "in a");
  ExpectPt(GET(r1.out_a), {0, 1, 0}, 0, "out a: the next feature's tangent");
  ExpectPt(GET(r1.in_b), {-1, 0, 0}, 0, "in b: the previous feature's tangent");
  ExpectPt(GET(r1.out_b), {0, 1, 0}, 0, "out b");
  EXPECT_TRUE(r1.loop_a == loop && r1.loop_b == other && r1.state == 3 && r1.flag == 0);
  EXPECT_DOUBLE_EQ(r1.dist_a, 1);
  EXPECT_EQ(Val(r1.dist_b), 0);
  EXPECT_TRUE(NC_IntersectPoint_PosAIs(&r1, 3) && NC_IntersectPoint_PosBIs(&r1, 2) && !NC_IntersectPoint_PosAIs(&r1, 2));
  // Two arcs two apart in one loop share a joint too; one apart in another order does not count.
  const NC_Feature* a0 = Arc({0, 0, 0}, 1, 0, kPi / 2, 1);
  const NC_Feature* a2 = Arc({0, 2, 0}, 1, -kPi / 2, 0, 1);
  NC_Loop* arcs = Loop({a0, l0, a2});
  EXPECT_EQ(NC_Feature_Intersect(&arcs->features[0], arcs, 0, 2, 1, &arcs->features[2], arcs, 2, 1, 0, 0, 0, 0, 0,
                                 &r1, &r2),
            0);
  EXPECT_EQ(NC_Feature_Intersect(&arcs->features[2], arcs, 2, 1, 0, &arcs->features[0], arcs, 0, 2, 1, 0, 0, 0, 0,
                                 &r1, &r2),
            1);
}

TEST_F(FeatureIntersect, LinesAndArcsOfBothSenses) {
  const double h = std::sqrt(3.0) / 2;
  // Unit circles about (0, 0) and (1, 0) cross at (0.5, +-h), at 60 degrees on the first and
  // 120 / 240 degrees on the second.
  struct Case {
    int32_t senseA, senseB;
    double distUp, distDown;  // distance along A to (0.5, h) and to (0.5, -h)
  } cases[] = {{1, 1, 5 * kPi / 6, kPi / 6}, {0, 1, kPi / 6, 5 * kPi / 6}, {1, 0, 5 * kPi / 6, kPi / 6},
               {0, 0, kPi / 6, 5 * kPi / 6}};
  for (const Case& c : cases) {
    const NC_Feature* a = c.senseA == 1 ? Arc({0, 0, 0}, 1, -kPi / 2, kPi / 2, 1) : Arc({0, 0, 0}, 1, kPi / 2, -kPi / 2, 0);
    const NC_Feature* b = c.senseB == 1 ? Arc({1, 0, 0}, 1, kPi / 2, 3 * kPi / 2, 1) : Arc({1, 0, 0}, 1, 3 * kPi / 2, kPi / 2, 0);
    NC_IntersectPoint r1, r2;
    ASSERT_EQ(Cross(a, b, &r1, &r2), 2) << c.senseA << c.senseB;
    for (const NC_IntersectPoint* r : {&r1, &r2}) {
      const TPt3d p = GET(r->point);
      const bool up = p.y > 0;
      ExpectPt(p, {0.5, up ? h : -h, 0}, 1e-15, "arc crossing");
      EXPECT_NEAR(r->dist_a, up ? c.distUp : c.distDown, 1e-14);
      EXPECT_TRUE(r->pos_a == 0 && r->pos_b == 0 && r->in_index_a == 0 && r->out_index_b == 5);
      const double da = c.senseA == 1 ? 1 : -1;
      ExpectPt(GET(r->dir_a), {-da * (up ? h : -h), da * 0.5, 0}, 1e-15, "dir a");
      ExpectPt(GET(r->in_a), GET(r->dir_a), 0, "in a");
      ExpectPt(GET(r->out_b), GET(r->dir_b), 0, "out b");
    }
    EXPECT_LT(r1.point[1] * r2.point[1], 0);
  }
  // A line and an arc, in both orders: the point takes the z of the line's start.
  const NC_Feature* arc = Arc({0, 0, 5}, 2, 0, kPi, 1);
  const NC_Feature* line = Line({-3, 1, 2}, {3, 1, 2});
  for (bool lineFirst : {true, false}) {
    NC_IntersectPoint r1, r2;
    ASSERT_EQ(lineFirst ? Cross(line, arc, &r1, &r2) : Cross(arc, line, &r1, &r2), 2);
    const double xs[2] = {r1.point[0], r2.point[0]};
    EXPECT_NEAR(std::fabs(xs[0]), std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(xs[0], -xs[1], 1e-15);
    EXPECT_TRUE(r1.point[2] == 2 && r2.point[2] == 2);
  }
  // Crossing lines; parallel lines; boxes apart; a line of no length.
  NC_IntersectPoint r1, r2;
  ASSERT_EQ(Cross(Line({0, 0, 1}, {2, 2, 1}), Line({0, 2, 7}, {2, 0, 7}), &r1, &r2), 1);
  ExpectPt(GET(r1.point), {1, 1, 1}, 1e-15, "lines");
  EXPECT_NEAR(r1.dist_a, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(Cross(Line({0, 0, 0}, {2, 2, 0}), Line({0, 0.1, 0}, {2, 2.1, 0}), &r1, &r2), 0);
  EXPECT_EQ(Cross(Line({0, 0, 0}, {1, 1, 0}), Line({3, 0, 0}, {2, 1, 0}), &r1, &r2), 0);  // lines meet at (1.5, 1.5)
  EXPECT_EQ(Cross(Line({0, 0, 0}, {1, 0, 0}), Line({5, 0, 0}, {5, 3, 0}), &r1, &r2), 0);  // boxes apart
  EXPECT_EQ(Cross(Line({0.5, 0, 0}, {0.5, 0, 0}), Arc({0, 0, 0}, 0.5, -1, 1, 1), &r1, &r2), 0);
  // A line stopping 0.0001 short of an arc meets it when its end is extended by 0.0002.
  const NC_Feature* shortLine = Line({-3, 0, 0}, {-1.0001, 0, 0});
  const NC_Feature* left = Arc({0, 0, 0}, 1, kPi / 2, 3 * kPi / 2, 1);
  EXPECT_EQ(Cross(shortLine, left, &r1, &r2), 0);
  ASSERT_EQ(Cross(shortLine, left, &r1, &r2, 0.0002, 0), 1);
  ExpectPt(GET(r1.point), {-1, 0, 0}, 1e-15, "extended");
  EXPECT_EQ(r1.pos_a, 0);
}

TEST_F(FeatureIntersect, TouchesAndNearCrossingsGiveOnePoint) {
  // A line 1e-10 inside the top of a unit circle: the solver's two slots lie 2.8e-5 apart, which
  // it counts as one touch; the crossing is their midpoint.
  const NC_Feature* arc = Arc({0, 0, 0}, 1, 0.5, 2.5, 1);
  const NC_Feature* line = Line({-1, 1 - 1e-10, 0}, {1, 1 - 1e-10, 0});
  SolutionBlock block;
  ASSERT_EQ(IntersectLineArc(NC_Feature_LineGeo(line), NC_Feature_ArcGeo(arc), block), 1);
  const TPt3d s0 = SolutionPoint(block, 0), s1 = SolutionPoint(block, 1);
  ASSERT_GT(std::fabs(s0.x - s1.x), 1e-5);
  NC_IntersectPoint r1, r2;
  for (bool lineFirst : {true, false}) {
    ASSERT_EQ(lineFirst ? Cross(line, arc, &r1, &r2) : Cross(arc, line, &r1, &r2), 1);
    ExpectPt(GET(r1.point), {0.5 * (s0.x + s1.x), 1 - 1e-10, 0}, 1e-15, "touch");
    EXPECT_NEAR(r1.point[0], 0, 1e-15);
  }
  // Two unit circles 2 - 1.6e-9 apart cross twice 8e-5 apart: one point, between them.
  const double d = 2 - 1.6e-9;
  const NC_Feature* a = Arc({0, 0, 0}, 1, -0.1, 0.1, 1);
  const NC_Feature* b = Arc({d, 0, 0}, 1, kPi + 0.1, kPi - 0.1, 0);
  ASSERT_EQ(IntersectArcArc(NC_Feature_ArcGeo(a), NC_Feature_ArcGeo(b), block), 2);
  ASSERT_GT(std::fabs(SolutionPoint(block, 0).y - SolutionPoint(block, 1).y), 7e-5);
  ASSERT_EQ(Cross(a, b, &r1, &r2), 1);
  ExpectPt(GET(r1.point), {d / 2, 0, 0}, 1e-12, "merged");
  EXPECT_EQ(Val(r1.pos_a), NC_Feature_Locate(a, 0, 0, Arr3(GET(r1.point)).v));
}

// Random lines and arcs, short and long sweeps of both senses: every reported point lies on both
// features, its codes are those of the locator, and every crossing of dense polylines of the two
// features (Boost.Geometry) away from their ends and at a clear angle has a reported point by it.
TEST_F(FeatureIntersect, RandomPairsAgreeWithPolylineCrossings) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> coord(-1.5, 1.5), radius(0.3, 2), angle(-kPi, kPi), shortSweep(0.02, 0.4),
      longSweep(0.4, 2 * kPi - 0.02), unit(0, 1);
  struct Shape {
    const NC_Feature* f;
    bool arc;
    TPt3d a, b, c;  // line ends, or the centre
    double r, a0, sweep, dir;
  };
  auto make = [&](bool arc) {
    Shape s{};
    s.arc = arc;
    if (!arc) {
      s.a = {coord(rng), coord(rng), 0};
      s.b = {coord(rng), coord(rng), 0};
      s.f = Line(s.a, s.b);
      return s;
    }
    s.c = {coord(rng), coord(rng), 0};
    s.r = radius(rng);
    s.a0 = angle(rng);
    s.sweep = unit(rng) < 0.4 ? shortSweep(rng) : longSweep(rng);
    s.dir = unit(rng) < 0.5 ? 1 : -1;
    s.f = Arc(s.c, s.r, s.a0, s.a0 + s.dir * s.sweep, s.dir > 0 ? 1 : 0);
    return s;
  };
  auto pointAt = [](const Shape& s, double u) -> TPt3d {
    if (!s.arc) return s.a + u * (s.b - s.a);
    const double t = s.a0 + s.dir * s.sweep * u;
    return {s.c.x + s.r * std::cos(t), s.c.y + s.r * std::sin(t), 0};
  };
  // The parameter (0 to 1) of a point near the feature, and its distance from the curve.
  auto onShape = [](const Shape& s, const TPt3d& p, double* u) {
    if (!s.arc) {
      const TPt3d d = s.b - s.a;
      *u = Dot(p - s.a, d) / Dot(d, d);
      return std::fabs((p.x - s.a.x) * d.y - (p.y - s.a.y) * d.x) / std::hypot(d.x, d.y);
    }
    double t = std::atan2(p.y - s.c.y, p.x - s.c.x) - s.a0;
    t = s.dir * t;
    t = std::fmod(t, 2 * kPi);
    if (t < -1e-12) t += 2 * kPi;
    if (t > 2 * kPi - 1e-9) t -= 2 * kPi;  // just before the start
    *u = t / s.sweep;
    return std::fabs(std::hypot(p.x - s.c.x, p.y - s.c.y) - s.r);
  };
  auto tangent = [](const Shape& s, double u) -> TPt3d {
    if (!s.arc) return s.b - s.a;
    const double t = s.a0 + s.dir * s.sweep * u;
    return {-s.dir * std::sin(t), s.dir * std::cos(t), 0};
  };
  auto polyline = [&](const Shape& s) {
    BLine line;
    const int n = s.arc ? 1500 : 1;
    for (int k = 0; k <= n; ++k) {
      const TPt3d p = pointAt(s, double(k) / n);
      line.push_back(BPt(p.x, p.y));
    }
    return line;
  };
  int crossings = 0, checked = 0, total = 0;
  for (int i = 0; i < 500; ++i) {
    const Shape A = make(i % 3 != 0), B = make(i % 4 != 1);
    NC_IntersectPoint r1, r2;
    const int32_t n = Cross(A.f, B.f, &r1, &r2);
    ASSERT_LE(n, 2);
    std::vector<TPt3d> found;
    for (int k = 0; k < n; ++k) {
      const NC_IntersectPoint& r = k == 0 ? r1 : r2;
      const TPt3d p = GET(r.point);
      found.push_back(p);
      for (const Shape* s : {&A, &B}) {
        double u;
        EXPECT_LT(onShape(*s, p, &u), 1e-9) << "pair " << i;
        EXPECT_TRUE(u > -1e-9 && u < 1 + 1e-9) << "pair " << i << " u " << u;
      }
      const Arr3 q(p);
      EXPECT_EQ(Val(r.pos_a), NC_Feature_Locate(A.f, 0, 0, q.v)) << i;
      EXPECT_EQ(Val(r.pos_b), NC_Feature_Locate(B.f, 0, 0, q.v)) << i;
      EXPECT_EQ(Val(r.dist_a), NC_Feature_DistanceAlong(A.f, q.v)) << i;
      ++crossings;
    }
    BPoints oracle;
    bg::intersection(polyline(A), polyline(B), oracle);
    total += int(oracle.size());
    for (const BPt& q : oracle) {
      const TPt3d p{q.x(), q.y(), 0};
      double ua, ub;
      onShape(A, p, &ua);
      onShape(B, p, &ub);
      const double la = A.arc ? A.r * A.sweep : (A.b - A.a).length(), lb = B.arc ? B.r * B.sweep : (B.b - B.a).length();
      const bool nearEnd = std::min(ua, 1 - ua) * la < 0.02 || std::min(ub, 1 - ub) * lb < 0.02;
      TPt3d ta = tangent(A, ua), tb = tangent(B, ub);
      const double sine = std::fabs(ta.x * tb.y - ta.y * tb.x) / (std::hypot(ta.x, ta.y) * std::hypot(tb.x, tb.y));
      if (nearEnd || sine < 0.05) continue;
      ++checked;
      double best = 1e300;
      for (const TPt3d& f : found) best = std::min(best, std::hypot(f.x - p.x, f.y - p.y));
      EXPECT_LT(best, 5e-3) << "pair " << i << ": crossing at " << p.x << " " << p.y << " missing";
    }
  }
  std::printf("%d crossings reported, %d of %d polyline crossings checked\n", crossings, checked, total);
  EXPECT_GT(crossings, 40);  // the run exercises crossings, not only misses
  EXPECT_GT(checked, 30);
}

TEST_F(FeatureIntersect, PartnerSetsStaySortedAndGrowByFive) {
  NC_MemTable table;
  NC_MemTable_Init(&table);
  NC_MemTable* saved = NC_CurrentMemTable;
  NC_CurrentMemTable = &table;
  NC_IntersectInfo info;
  NC_IntersectInfo_Init(&info, 4);
  EXPECT_TRUE(info.loop_id == 4 && info.first_index == -1 && info.last_index == -1 && info.count == 0 &&
              info.items == nullptr);
  EXPECT_EQ(NC_IntersectInfo_FindPos(&info, 7), 0);
  const bool answers[4] = {NC_IntersectInfo_Insert(&info, 3), NC_IntersectInfo_Insert(&info, 1),
                           NC_IntersectInfo_Insert(&info, 2), NC_IntersectInfo_Insert(&info, 3)};
  EXPECT_TRUE(answers[0] && answers[1] && answers[2] && !answers[3]);
  ASSERT_EQ(Val(info.count), 3);
  EXPECT_TRUE(info.items[0] == 1 && info.items[1] == 2 && info.items[2] == 3);
  EXPECT_EQ(Val(info.capacity), 5);
  const int32_t idx = NC_MemTable_Find(&table, info.items);
  ASSERT_GE(idx, 0);
  EXPECT_EQ(table.origins[idx], 55);
  char name[kNCOriginNameSize];
  NC_OriginName(55, name);
  EXPECT_STREQ(name, "NC_IntersectInfo_Insert");
  EXPECT_TRUE(NC_IntersectInfo_Insert(&info, 10) && NC_IntersectInfo_Insert(&info, -4));
  EXPECT_EQ(Val(info.capacity), 5);
  EXPECT_TRUE(NC_IntersectInfo_Insert(&info, 6));  // the sixth distinct value
  EXPECT_EQ(Val(info.capacity), 10);
  const int32_t want[6] = {-4, 1, 2, 3, 6, 10};
  ASSERT_EQ(Val(info.count), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(info.items[i], want[i]);
  EXPECT_EQ(NC_IntersectInfo_Find(&info, 6), 4);
  EXPECT_EQ(NC_IntersectInfo_Find(&info, 5), -1);
  EXPECT_EQ(NC_IntersectInfo_FindPos(&info, 5), 4);
  EXPECT_EQ(NC_IntersectInfo_FindPos(&info, 11), 6);
  for (int32_t v = 20; v < 25; ++v) NC_IntersectInfo_Insert(&info, v);
  EXPECT_EQ(Val(info.capacity), 15);
  // An assigned record shares the set; the target's own is given back first.
  NC_IntersectInfo other;
  NC_IntersectInfo_Set(&other, 9, 2, 8);
  NC_IntersectInfo_Insert(&other, 1);
  NC_IntersectInfo_Assign(&other, &info);
  EXPECT_TRUE(other.items == info.items && other.loop_id == 4 && other.count == 11);
  NC_IntersectInfo_Clear(&other);
  NC_IntersectInfo* made = new NC_IntersectInfo;
  NC_IntersectInfo_Init(made, 1);
  NC_IntersectInfo_Insert(made, 3);
  NC_IntersectInfo_Destroy(made, 1);  // frees the set and the record
  NC_IntersectInfo_Destroy(&info, 0);
  EXPECT_TRUE(info.items == nullptr && info.count == 0);
  NC_CurrentMemTable = saved;
  // Every block was given back: the table holds no live bytes.
  uint64_t live = 0;
  for (int32_t i = 0; i < table.count; ++i) live += table.liveBytes[i];
  EXPECT_EQ(live, 0u);
  NC_MemTable_Release(&table);
}

void* NoRoom(void*, size_t) { return nullptr; }

// A set that cannot grow raises the allocator's error and stays as it was.
TEST_F(FeatureIntersect, APartnerSetThatCannotGrowIsKept) {
  NC_IntersectInfo info;
  NC_IntersectInfo_Init(&info, 0);
  for (int32_t v = 0; v < 5; ++v) ASSERT_TRUE(NC_IntersectInfo_Insert(&info, 2 * v));
  NC_Heap failing;
  failing.reallocate = NoRoom;
  const NC_Heap saved = NC_SetHeap(failing);
  EXPECT_THROW(NC_IntersectInfo_Insert(&info, 3), std::bad_alloc);
  NC_SetHeap(saved);
  ASSERT_EQ(Val(info.count), 5);
  EXPECT_EQ(Val(info.capacity), 5);
  for (int32_t v = 0; v < 5; ++v) EXPECT_EQ(info.items[v], 2 * v);
  EXPECT_TRUE(NC_IntersectInfo_Insert(&info, 3));
  EXPECT_EQ(info.items[2], 3);
  NC_IntersectInfo_Free(&info);
}

std::vector<CFeature>* gDrawn = nullptr;
void Record(const CFeature& f) { gDrawn->push_back(f); }

TEST_F(FeatureIntersect, CrossingMarkerReachesTheDisplayDoor) {
  std::vector<CFeature> drawn;
  gDrawn = &drawn;
  const DebugFeatureSink saved = SetDebugFeatureSink(Record);
  NC_IntersectPoint r;
  NC_IntersectPoint_Init(&r);
  r.point[0] = 2;
  r.point[1] = -1;
  r.point[2] = 0.5;
  NC_IntersectPoint_Draw(&r);
  SetDebugFeatureSink(saved);
  gDrawn = nullptr;
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(Val(drawn[0].type), kFeatCircle);
  EXPECT_EQ(Val(drawn[0].u.std_feat.feat_type.acircle.radius), 0.05);
  EXPECT_EQ(Val(drawn[0].u.std_feat.feat_type.acircle.direction), 1);
  ExpectPt(drawn[0].start(), {2.05, -1, 0.5}, 1e-15, "circle start");
  ExpectPt(drawn[0].end(), {2.05, -1, 0.5}, 1e-15, "circle end");
  ExpectPt(drawn[1].start(), {2.0707, -0.9293, 0.5}, 1e-15, "cross 1");
  ExpectPt(drawn[1].end(), {1.9293, -1.0707, 0.5}, 1e-15, "cross 1");
  ExpectPt(drawn[2].start(), {1.9293, -0.9293, 0.5}, 1e-15, "cross 2");
  ExpectPt(drawn[2].end(), {2.0707, -1.0707, 0.5}, 1e-15, "cross 2");
  for (const CFeature& f : drawn) EXPECT_EQ(f.nibble(0), 1);
  NC_IntersectPoint copy;
  NC_IntersectPoint_Copy(&copy, &r);
  EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0);
  trFeature g{};
  NC_Geom_Copy(&g, &drawn[0]);
  EXPECT_EQ(std::memcmp(&g, static_cast<const trFeature*>(&drawn[0]), sizeof g), 0);
}

}  // namespace
