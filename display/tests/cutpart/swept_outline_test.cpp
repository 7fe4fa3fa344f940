#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/cutpart/poly_pool.h"
#include "display/cutpart/swept_outline.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "pathdata/elements/feature.h"
#include "platform/os.h"
#include "services/run_mode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr auto Move = lathefix::Line;

ProfileCell Profile(const std::vector<std::pair<double, double>>& p) {
  ProfileCell c;
  for (const auto& q : p) {
    CellVertex v;
    v.x = q.first;
    v.y = q.second;
    c.points.push_back(v);
  }
  c.closed = 1;
  return c;
}

// A counter-clockwise regular polygon standing in for a round insert of radius r about (cx, cy).
ProfileCell Round(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i) p.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n)});
  return Profile(p);
}

// The signed area of a ring, read along its prev links (the order the builders add in).
double RingArea(int32_t head) {
  double a = 0;
  int32_t v = head;
  do {
    const TPt3d p = PolyPoint(v), q = PolyPoint(PolyPrev(v));
    a += p.x * q.y - q.x * p.y;
    v = PolyPrev(v);
  } while (v != head);
  return a / 2;
}

// The width of a profile across unit direction n: an independent measure of what a convex
// profile sweeps per unit of travel.
double Width(const ProfileCell& p, const TPt3d& n) {
  double lo = 1e300, hi = -1e300;
  for (const CellVertex& v : p.points) {
    lo = std::min(lo, v.x * n.x + v.y * n.y);
    hi = std::max(hi, v.x * n.x + v.y * n.y);
  }
  return hi - lo;
}

double ProfileArea(const ProfileCell& p) {
  double a = 0;
  for (size_t i = 0; i < p.points.size(); ++i) {
    const CellVertex& u = p.points[i];
    const CellVertex& w = p.points[(i + 1) % p.points.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return a / 2;
}

class SweptOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPolyVertexPool();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    ClearPolyVertexPool();
    OSKClearMessageBoxLog();
  }
};

TEST_F(SweptOutlineTest, ASquareInsertTurnsOnceAndItsLastVertexClosesTheSilhouette) {
  const ProfileCell square = Profile({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  TPt3d n;
  int32_t pair[2] = {-1, -1};
  uint8_t side = 9;
  ASSERT_TRUE(FindSweepSilhouette(square, Move(5, 0.5, 3, 0.5), n, pair, side));
  EXPECT_NEAR(n.x, 0, 1e-15);
  EXPECT_NEAR(n.y, 1, 1e-15);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(pair[0], 1);
  EXPECT_EQ(pair[1], 3);  // the last vertex stands in for the second turn
  const int32_t ring = BuildSweptRing(square, Move(5, 0.5, 3, 0.5), pair, side, 0.25);
  EXPECT_EQ(PolyRingSize(ring), 6);
  // 1 x 1 square swept 2 along x: 1 + 2 x 1; every y lowered by the radial offset.
  EXPECT_NEAR(std::fabs(RingArea(ring)), 3, 1e-12);
  double lo, hi;
  PolyRingYRange(ring, lo, hi);
  EXPECT_NEAR(lo, 0.25, 1e-12);
  EXPECT_NEAR(hi, 1.25, 1e-12);
}

TEST_F(SweptOutlineTest, ConvexProfilesSweepTheirAreaPlusWidthTimesTravel) {
  struct Case {
    const char* name;
    ProfileCell profile;
  };
  const Case cases[] = {{"square", Profile({{0, 0}, {1, 0}, {1, 1}, {0, 1}})},
                        {"round", Round(0.2, 0.3, 0.5, 24)},
                        {"diamond", Profile({{0, 0}, {2, -0.5}, {3, 0}, {2, 0.5}})}};
  for (const Case& c : cases) {
    for (double deg : {0.0, 30.0, 90.0, 135.0, 200.0, 270.0, 333.0}) {
      const double L = 1.7;
      const TPt3d d{std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), 0};
      const CFeature mv = Move(1, 2, 1 + L * d.x, 2 + L * d.y);
      TPt3d n;
      int32_t pair[2];
      uint8_t side;
      ASSERT_TRUE(FindSweepSilhouette(c.profile, mv, n, pair, side)) << c.name << deg;
      const int32_t ring = BuildSweptRing(c.profile, mv, pair, side, 0);
      EXPECT_EQ(PolyRingSize(ring), int32_t(c.profile.points.size()) + 2);
      const double want = ProfileArea(c.profile) + L * Width(c.profile, n);
      EXPECT_NEAR(std::fabs(RingArea(ring)), want, 1e-9) << c.name << " " << deg;
      FreePolyRing(ring);
    }
  }
}

TEST_F(SweptOutlineTest, RadialMovesGiveAnAxialNormalAndDegenerateInputsNoSilhouette) {
  const ProfileCell square = Profile({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  TPt3d n;
  int32_t pair[2];
  uint8_t side;
  ASSERT_TRUE(FindSweepSilhouette(square, Move(0, 0, 0, 3), n, pair, side));
  EXPECT_EQ(n.x, 1);
  EXPECT_EQ(n.y, 0);
  ASSERT_TRUE(FindSweepSilhouette(square, Move(0, 3, 0, 0), n, pair, side));
  EXPECT_EQ(n.x, -1);
  EXPECT_EQ(n.y, 0);
  EXPECT_FALSE(FindSweepSilhouette(square, Move(1, 1, 1, 1), n, pair, side));
  EXPECT_FALSE(FindSweepSilhouette(Profile({{0, 0}}), Move(0, 0, 1, 0), n, pair, side));
  // Every vertex on one line along the move: no side can be chosen.
  EXPECT_FALSE(FindSweepSilhouette(Profile({{0, 0}, {1, 0}, {2, 0}}), Move(0, 0, 1, 0), n, pair, side));
}

TEST_F(SweptOutlineTest, TheOutlineFilledFromTheRingEvaluatesToTheRingsPoints) {
  const ProfileCell square = Profile({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const CFeature mv = Move(5, 0.5, 3, 0.5);
  TPt3d n;
  int32_t pair[2];
  uint8_t side;
  ASSERT_TRUE(FindSweepSilhouette(square, mv, n, pair, side));
  const int32_t ring = BuildSweptRing(square, mv, pair, side, 0.25);
  SweepOutline o;
  ProfilePointContext ctx{&square.points, &mv, 0.25};
  o.callback = &ProfilePointAtMoveEnd;
  o.context = &ctx;
  o.FillFromRing(ring, pair, side);
  ASSERT_EQ(o.order.size(), 6u);
  int32_t v = ring;
  std::vector<int32_t> tags, results;
  for (int32_t e : o.order) {
    TPt3d p;
    int32_t tag;
    results.push_back(o.Evaluate(e, p, tag));
    tags.push_back(tag);
    const TPt3d q = PolyPoint(v);
    EXPECT_NEAR(p.x, q.x, 1e-12) << e;
    EXPECT_NEAR(p.y, q.y, 1e-12) << e;
    v = PolyPrev(v);
  }
  // Vertex 1 and 3 are each at both ends; the edge joining the two copies carries the join tag
  // of the side it starts at.
  EXPECT_EQ(results, (std::vector<int32_t>{0, 1, 1, 2, 3, 3}));
  EXPECT_EQ(tags, (std::vector<int32_t>{0, kTagJoinEnd, 0, 0, kTagJoinStart, 0}));

  // Without a pair every tag is 0 and the side never changes.
  SweepOutline plain;
  plain.callback = &ProfilePointAtMoveEnd;
  plain.context = &ctx;
  const int32_t pr = ProfileRing(square);
  plain.FillFromRing(pr, nullptr, 1);
  ASSERT_EQ(plain.order.size(), 4u);
  for (const OutlineEntry& e : plain.entries) {
    EXPECT_EQ(e.tag, 0);
    EXPECT_EQ(e.side, 1);
  }
  TPt3d p;
  int32_t tag;
  plain.Evaluate(2, p, tag);
  EXPECT_NEAR(p.x, 1 + 3, 1e-12);  // vertex 2 at the move's end
  EXPECT_NEAR(p.y, 1 - 0.25 + 0.5, 1e-12);
}

TEST_F(SweptOutlineTest, InsertAndDeleteKeepTheOrderOrReportAndChangeNothing) {
  const ProfileCell sq = Profile({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 0.5}, {-1, 0}});
  ProfilePointContext ctx{&sq.points, nullptr, 0};
  SweepOutline o;
  o.callback = &ProfilePointAtMoveEnd;
  o.context = &ctx;
  for (int i = 0; i < 6; ++i) o.AppendSource(i, i == 1 ? 7 : 0, 0);
  o.InsertBetween(1, 2, 0, 0.25);  // inherits 1's tag
  ASSERT_EQ(o.order, (std::vector<int32_t>{0, 1, 6, 2, 3, 4, 5}));
  TPt3d p;
  int32_t tag;
  o.Evaluate(6, p, tag);
  EXPECT_EQ(tag, 7);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 0.25, 1e-12);
  o.InsertBetween(5, 0, 64, 0.5);  // the closing edge
  EXPECT_EQ(o.order.back(), 7);

  const std::vector<int32_t> before = o.order;
  o.InsertBetween(99, 0, 0, 0.5);
  o.InsertBetween(2, 4, 0, 0.5);
  EXPECT_EQ(o.order, before);
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "What gives?  Couldn't find vert 99.");
  EXPECT_EQ(OSKMessageBoxLog()[1].text, "What gives?  Following vert 2, I found vert 3 instead of vert 4.");

  o.DeleteRange(3, 42);
  EXPECT_EQ(o.order, before);
  ASSERT_EQ(OSKMessageBoxLog().size(), 3u);
  EXPECT_EQ(OSKMessageBoxLog()[2].text, "Can't find an index to delete.");
  // b before a: the wrapped run from 5 to the end and from the start through 1.
  o.DeleteRange(5, 1);
  EXPECT_EQ(o.order, (std::vector<int32_t>{6, 2, 3, 4}));
  o.DeleteRange(2, 3);
  EXPECT_EQ(o.order, (std::vector<int32_t>{6, 4}));
}

TEST_F(SweptOutlineTest, CrossingsOfTheAxisAreFoundOrderedAndSplicedToAChord) {
  // A square straddling y = 0: crossings on its right edge (x 2) and left edge (x 0).
  const ProfileCell s = Profile({{0, -1}, {2, -1}, {2, 3}, {0, 3}});
  ProfilePointContext ctx{&s.points, nullptr, 0};
  auto make = [&] {
    SweepOutline o;
    o.callback = &ProfilePointAtMoveEnd;
    o.context = &ctx;
    for (int i = 0; i < 4; ++i) o.AppendSource(i, 0, 0);
    return o;
  };
  SweepOutline o = make();
  int32_t p[2], c[2];
  double t[2];
  ASSERT_EQ(o.FindCrossings(false, p, c, t, nullptr), 2);
  EXPECT_EQ(p[0], 3);  // the left edge, from (0,3) back to (0,-1): smaller x first
  EXPECT_EQ(c[0], 0);
  EXPECT_NEAR(t[0], 0.75, 1e-12);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(c[1], 2);
  EXPECT_NEAR(t[1], 0.25, 1e-12);
  ASSERT_EQ(o.FindCrossings(true, p, c, t, nullptr), 2);
  EXPECT_EQ(p[0], 1);

  // Splicing keeps the part from p[0] to c[1] and joins the crossings by a tagged chord.
  o.FindCrossings(false, p, c, t, nullptr);
  o.SpliceCrossings(p, c, t, kTagRadialLow);
  std::vector<TPt3d> pts;
  std::vector<int32_t> tags;
  // Read cyclically from p[0]: p[0], the first crossing, the second, c[1].
  const int32_t from = p[0];
  std::vector<int32_t> run = o.order;
  std::rotate(run.begin(), std::find(run.begin(), run.end(), from), run.end());
  for (int32_t e : run) {
    TPt3d q;
    int32_t tag;
    o.Evaluate(e, q, tag);
    pts.push_back(q);
    tags.push_back(tag);
  }
  ASSERT_EQ(pts.size(), 4u);
  const double want[4][2] = {{0, 3}, {0, 0}, {2, 0}, {2, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pts[i].x, want[i][0], 1e-12) << i;
    EXPECT_NEAR(pts[i].y, want[i][1], 1e-12) << i;
  }
  EXPECT_EQ(tags[1], kTagRadialLow);

  // Both crossings on one edge: nothing changes.
  SweepOutline same = make();
  const std::vector<int32_t> before = same.order;
  const int32_t pp[2] = {1, 1}, cc[2] = {2, 2};
  const double tt[2] = {0.2, 0.4};
  same.SpliceCrossings(pp, cc, tt, 64);
  EXPECT_EQ(same.order, before);

  // A jump across the axis within tolerance / 16 is no crossing: one change left reports 0.
  const ProfileCell tiny = Profile({{0, -1e-7}, {2, 1e-7}, {2, 1}, {0, 1}});
  ProfilePointContext tctx{&tiny.points, nullptr, 0};
  SweepOutline u;
  u.callback = &ProfilePointAtMoveEnd;
  u.context = &tctx;
  for (int i = 0; i < 4; ++i) u.AppendSource(i, 0, 0);
  EXPECT_EQ(u.FindCrossings(false, p, c, t, nullptr), 0);
  // Mapped by a matrix that lowers everything by 0.5, both edges cross.
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[1][3] = -0.5;
  ClassifyMatrix(m);
  u.ClearEvaluated();
  EXPECT_EQ(u.FindCrossings(false, p, c, t, &m), 2);
}

TEST_F(SweptOutlineTest, OverlapWithTheStockGivesThePiecesThatTouchMaterial) {
  std::vector<int32_t> pieces{42};
  const int32_t swept = ProfileRing(Profile({{1, 1}, {3, 1}, {3, 2}, {1, 2}}));
  EXPECT_TRUE(StockOverlapPieces(-1, swept, pieces));
  EXPECT_TRUE(pieces.empty());

  // Stock 0..2 x 0..1.5 (counter-clockwise along next links): the swept box 1..3 x 1..2
  // overlaps it in 1..2 x 1..1.5.
  const int32_t stock = AddPolyVertex({0, 0, 0}, -1, true);
  int32_t v = AddPolyVertex({2, 0, 0}, stock, true);
  v = AddPolyVertex({2, 1.5, 0}, v, true);
  AddPolyVertex({0, 1.5, 0}, v, true);
  ASSERT_TRUE(StockOverlapPieces(stock, swept, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(std::fabs(RingArea(pieces[0])), 0.5, 1e-9);
  double lo, hi;
  PolyRingYRange(pieces[0], lo, hi);
  EXPECT_NEAR(lo, 1, 1e-9);
  EXPECT_NEAR(hi, 1.5, 1e-9);
  FreePolyRing(pieces[0]);

  // Entirely outside: true and no piece (nothing to cut); entirely inside: false (cut it whole).
  const int32_t away = ProfileRing(Profile({{5, 5}, {6, 5}, {6, 6}, {5, 6}}));
  EXPECT_TRUE(StockOverlapPieces(stock, away, pieces));
  EXPECT_TRUE(pieces.empty());
  const int32_t within = ProfileRing(Profile({{0.5, 0.5}, {1, 0.5}, {1, 1}, {0.5, 1}}));
  EXPECT_FALSE(StockOverlapPieces(stock, within, pieces));
  EXPECT_TRUE(pieces.empty());
}

}  // namespace

// A sweep whose edge runs along the stock's outline (a pass at depth of cut whose top is the
// bar's surface) still meets material: the band it takes from the stock is its piece, wherever
// its ring starts.
TEST_F(SweptOutlineTest, ASweepRunningAlongTheStocksEdgeGivesThePieceItTakes) {
  // Stock 0..2 x 0..1.5, counter-clockwise along next links.
  const int32_t stock = AddPolyVertex({0, 0, 0}, -1, true);
  int32_t v = AddPolyVertex({2, 0, 0}, stock, true);
  v = AddPolyVertex({2, 1.5, 0}, v, true);
  AddPolyVertex({0, 1.5, 0}, v, true);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> ring;
    double area, lo, hi;
  } const cases[] = {
      {"top on the stock's top, over its right end", {{1, 1}, {3, 1}, {3, 1.5}, {1, 1.5}}, 0.5, 1, 1.5},
      {"started at its top", {{3, 1.5}, {1, 1.5}, {1, 1}, {3, 1}}, 0.5, 1, 1.5},
      {"top on the stock's top, over its left end", {{-1, 1}, {0.5, 1}, {0.5, 1.5}, {-1, 1.5}}, 0.25, 1, 1.5},
      {"right side on the stock's right side, over its top", {{1.5, 1}, {2, 1}, {2, 2}, {1.5, 2}}, 0.25, 1, 1.5},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> pieces;
    const int32_t swept = ProfileRing(Profile(c.ring));
    ASSERT_TRUE(StockOverlapPieces(stock, swept, pieces)) << c.name;
    ASSERT_EQ(pieces.size(), 1u) << c.name;
    EXPECT_NEAR(std::fabs(RingArea(pieces[0])), c.area, 1e-9) << c.name;
    double lo, hi;
    PolyRingYRange(pieces[0], lo, hi);
    EXPECT_NEAR(lo, c.lo, 1e-9) << c.name;
    EXPECT_NEAR(hi, c.hi, 1e-9) << c.name;
    FreePolyRing(pieces[0]);
    FreePolyRing(swept);
  }
  FreePolyRing(stock);
}
