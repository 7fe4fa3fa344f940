#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;
using lathetest::AddPoly;
using lathetest::AddRect;
using lathetest::L;

class FinishLinksTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    ASSERT_TRUE(out_.open(2, -1));
  }
  CFeature At(int32_t i) {
    CFeature f;
    EXPECT_TRUE(out_.get(i, f));
    return f;
  }
  CPath out_;
};

bool Near(const TPt3d& a, const TPt3d& b, double tol = 1e-6) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

TEST_F(FinishLinksTest, FeedInRunsFromOutsideTheStockToTheTarget) {
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 20, 10);
  struct Case {
    int32_t q;          // the fallback direction: along the ID/OD axis, away from the approach side
    TPt3d target;
    double clearance;
    TPt3d from;
  };
  const Case cases[] = {
      {0, {5, 5, 0}, 2.0, {5, 12, 0}},            // OD: from above
      {1, {5, 5, 0}, 2.0, {5, -2, 0}},            // ID: from below
      {3, {5, 5, 0}, 0.5, {20.5, 5, 0}},          // face from +x
      {4, {5, 5, 0}, 0, {-3 * 0.0001, 5, 0}},     // no clearance: 3 xAccuracy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    BeginStockCut();
    ASSERT_TRUE(FeedIn(c.target, 1, 0, false, c.q, c.q, false, stock, c.clearance, true, out));
    EXPECT_EQ(Codes(out), (std::vector<int32_t>{StartEntryCT, -kFeatLine, EndEntryCT}));
    CFeature f;
    ASSERT_TRUE(out.get(1, f));
    EXPECT_TRUE(Near(f.start(), c.from)) << f.start().x << "," << f.start().y;
    EXPECT_TRUE(Near(f.end(), c.target));
    EXPECT_EQ(LatheStock().cut_path.count(), 1);  // recorded as cut
    EndStockCut(false, true);
  }
  EXPECT_EQ(drawn_.size(), 4u);
}

TEST_F(FinishLinksTest, FeedInOutsideOrOnTheStock) {
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 20, 10);
  CPathRgn none(1, 0);
  EXPECT_FALSE(FeedIn({5, 5, 0}, 1, 0, false, 0, 0, false, none, 1, false, out_));
  EXPECT_FALSE(FeedIn({5, 30, 0}, 1, 0, false, 0, 0, false, stock, 1, false, out_));
  EXPECT_FALSE(FeedIn({5, 10, 0}, 1, 0, false, 0, 0, true, stock, 1, false, out_));
  EXPECT_EQ(out_.count(), 0);
  // On the boundary: the first hit is the target itself and the feed is 3 xAccuracy long.
  ASSERT_TRUE(FeedIn({5, 10, 0}, 1, 0, false, 0, 0, false, stock, 0, false, out_));
  const CFeature f = At(1);
  EXPECT_NEAR(f.length(), 3 * xAccuracy, 1e-9);
}

TEST_F(FinishLinksTest, MaxFeedOutRapidOnlyAlongAnAxis) {
  CPathRgn box(1, 0);
  AddRect(box, 0, 0, 20, 10);
  // A tool direction along x (the fallback of code 3 points to -x): a rapid with the switch on.
  struct Case {
    bool rapidSwitch;
    int32_t type;
  };
  for (const Case c : {Case{true, kFeatRapid}, Case{false, kFeatLine}}) {
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    SetRapidFeedOut(c.rapidSwitch);
    ASSERT_TRUE(MaxFeedOut({5, 5, 0}, 1, 0, false, 3, 3, box, 0.5, false, out));
    ASSERT_EQ(Codes(out), (std::vector<int32_t>{FeedPctCT, -c.type, FeedPctCT}));
    CFeature a, m, b;
    ASSERT_TRUE(out.get(0, a) && out.get(1, m) && out.get(2, b));
    EXPECT_EQ(double(a.u.ctool.level[0]), 1000000.0);
    EXPECT_EQ(double(b.u.ctool.level[0]), 1.0);
    EXPECT_TRUE(Near(m.end(), {20.5, 5, 0}));
  }
  // Inclined: mode 2 feeds normal to the nearest stock edge, the hypotenuse here.
  SetRapidFeedOut(true);
  CPathRgn tri(1, 0);
  AddPoly(tri, {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}});
  ASSERT_TRUE(MaxFeedOut({9, 9, 0}, 2, 0, false, 0, 0, tri, 0, false, out_));
  ASSERT_EQ(Codes(out_), (std::vector<int32_t>{FeedPctCT, -kFeatLine, FeedPctCT}));
  EXPECT_TRUE(Near(At(1).end(), {10, 10, 0}, 1e-3));
  // Not recorded as cut; outside the stock nothing.
  EXPECT_FALSE(LatheStock().cut_path.is_open());
  CPath other;
  ASSERT_TRUE(other.open(2, -1));
  EXPECT_FALSE(MaxFeedOut({50, 50, 0}, 1, 0, false, 0, 0, tri, 0, false, other));
  EXPECT_EQ(other.count(), 0);
}

TEST_F(FinishLinksTest, JoinChildPathAcrossThenIn) {
  trOpInfo rec{};
  rec.set(OpInfoCommon::kInsideOutside, int32_t(0));
  out_.append(L({12, 1, 0}, {10, 1, 0}));
  JoinChildPath(out_, {5, 1.5, 0}, 0, rec, true, nullptr, false);
  ASSERT_EQ(Codes(out_), (std::vector<int32_t>{-kFeatLine, StartEntryCT, -kFeatRapid, -kFeatLine,
                                               EndEntryCT}));
  EXPECT_TRUE(Near(At(2).end(), {5, 1, 0}));
  EXPECT_TRUE(Near(At(3).end(), {5, 1.5, 0}));
  // At the path's own end (within 2e-4 of the unit tolerance) and on an empty path: nothing.
  const int32_t n = out_.count();
  JoinChildPath(out_, {5, 1.5 + 2e-7, 0}, 0, rec, true, nullptr, false);
  EXPECT_EQ(out_.count(), n);
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  JoinChildPath(empty, {5, 1.5, 0}, 0, rec, true, nullptr, false);
  EXPECT_EQ(empty.count(), 0);
  // The rapid-link flag with the fast approach: the move in is a rapid too.
  CPath fast;
  ASSERT_TRUE(fast.open(2, -1));
  fast.append(L({12, 1, 0}, {10, 1, 0}));
  rec.set(OpInfoField<uint8_t>{520}, uint8_t(1));
  EXPECT_EQ(LinkMoveType(rec), kFeatRapid);
  JoinChildPath(fast, {5, 1.5, 0}, 0, rec, true, nullptr, false);
  EXPECT_EQ(Codes(fast), (std::vector<int32_t>{-kFeatLine, StartEntryCT, -kFeatRapid, -kFeatRapid,
                                               EndEntryCT}));
}

TEST_F(FinishLinksTest, RapidEndingAtAWallBecomesAFeed) {
  struct Case {
    double wallX;
    bool split;
  };
  for (const Case c : {Case{5.05, true}, Case{5.5, false}}) {
    CPath contour;
    ASSERT_TRUE(contour.open(2, -1));
    contour.append(L({c.wallX, 0, 0}, {c.wallX, 3, 0}));
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    {
      PathBuffer b(&out, PathBufParams(1, 1, 1, xAccuracy, 1e-5));
      CFeature r = L({10, 1, 0}, {5, 1, 0});
      r.set_type(kFeatRapid);
      EXPECT_EQ(CheckContourFeedToWall(0, r, b, &contour, 0, false), c.split);
    }
    if (c.split) {
      ASSERT_EQ(Codes(out), (std::vector<int32_t>{-kFeatRapid, -kFeatLine}));
      CFeature f;
      ASSERT_TRUE(out.get(0, f));
      EXPECT_TRUE(Near(f.end(), {5.2, 1, 0}));  // the finish clearance short
    } else {
      EXPECT_EQ(out.count(), 0);
    }
  }
}

TEST_F(FinishLinksTest, RecordPathAsCutOneCutPerConnectedRun) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(L({0, 5, 0}, {4, 5, 0}));
  p.append(L({4, 5, 0}, {4, 3, 0}));
  p.append(L({8, 5, 0}, {10, 5, 0}));  // a gap: a new run
  RecordPathAsCut(p);
  EXPECT_FALSE(LatheStock().cut_path.is_open());  // every run's cut was closed
}

// Mode 2 feeds in normal to the stock's nearest edge, turned by the region's direction flag: into
// a counter-clockwise stock when the flag is set, out of it when clear. Without a shape, or in any
// other mode without a tool, the feed runs along the ID/OD axis away from the approach side.
TEST_F(FinishLinksTest, FeedDirectionIsNormalToTheNearestStockEdge) {
  struct Case {
    int32_t direction;  // the stock region's direction flag
    TPt3d point;
    TPt3d expected;
  };
  const Case cases[] = {
      {1, {5, 10.5, 0}, {0, -1, 0}},   // above the top edge
      {1, {20.5, 5, 0}, {-1, 0, 0}},   // beside the right edge
      {1, {12, -0.2, 0}, {0, 1, 0}},   // below the bottom edge
      {1, {19, 9.5, 0}, {0, -1, 0}},   // inside, nearest the top
      {0, {5, 10.5, 0}, {0, 1, 0}},
      {0, {20.5, 5, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.point.x << "," << c.point.y);
    CPathRgn stock(c.direction, 0);
    AddRect(stock, 0, 0, 20, 10);
    EXPECT_TRUE(Near(FeedDirection(c.point, stock, 2, 0, false, 0, 0), c.expected));
  }
  CPathRgn empty(1, 0);
  EXPECT_TRUE(Near(FeedDirection({5, 12, 0}, empty, 2, 0, false, 0, 0), {0, -1, 0}));
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 20, 10);
  EXPECT_TRUE(Near(FeedDirection({5, 12, 0}, stock, 1, 0, false, 3, 0), {-1, 0, 0}));
}

}  // namespace
