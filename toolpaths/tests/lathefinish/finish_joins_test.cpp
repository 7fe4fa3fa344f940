/*
 * Checks how finish passes are joined: the corner of a two-move link, the trimming of two lines to
 * their meeting point, the retract link over the clearance level, and the rapid link that keeps
 * out of the stock. The first group works on features and paths built in each test. The second
 * shares a fixture that installs a rectangular stock, x 0 to 20 and y 0 to 10, before any link is
 * asked for. Links are judged by their sequence of codes and by the end points of their moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::Codes;
using lathetest::L;

class FinishJoinsTest : public finishtest::FinishTest {};

// Compares x and y only, so a test that cares about z has to check it separately.
bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9;
}

TEST_F(FinishJoinsTest, FacetCornerTakesTheLargerComponentFirst) {
  struct Case {
    TPt3d a, b, corner;
  };
  // From (0,0) to (5,2) the x step is larger, so the link runs along x first and turns at (5,0);
  // to (2,-5) it runs along y first and turns at (0,-5).
  const Case cases[] = {
      {{0, 0, 1}, {5, 2, 0}, {5, 0, 1}},
      {{0, 0, 1}, {2, -5, 0}, {0, -5, 1}},
      {{1, 1, 0}, {4, 4, 0}, {1, 4, 0}},  // equal: along y first
      {{1, 1, 0}, {1, 6, 0}, {1, 6, 0}},  // shared x: the corner is b itself
  };
  for (const Case& c : cases) {
    const TPt3d p = FacetCorner(c.a, c.b);
    EXPECT_TRUE(Near(p, c.corner)) << p.x << "," << p.y;
    // The corner stays at the height of the first point; the first two cases give the points
    // different heights to show it.
    EXPECT_EQ(p.z, c.a.z);
  }
}

TEST_F(FinishJoinsTest, ClipFacetMeetsTheLines) {
  // The lines y = x and x = 5 meet at (5,5), so p is lengthened from (3,3) while q loses its first
  // five units.
  CFeature p = L({0, 0, 0}, {3, 3, 0}), q = L({5, 0, 0}, {5, 8, 0});
  ClipFacet(p, q);
  EXPECT_TRUE(Near(p.end(), {5, 5, 0}));
  EXPECT_TRUE(Near(q.start(), {5, 5, 0}));
  // Parallel lines: p's end moves onto q's start, unless p has no length in plan.
  CFeature a = L({0, 0, 0}, {1, 0, 0}), b = L({2, 1, 0}, {4, 1, 0});
  ClipFacet(a, b);
  EXPECT_TRUE(Near(a.end(), {2, 1, 0}));
  // A line without length has no direction to extend along, so the start of the next line is
  // brought to it instead.
  CFeature dot = L({7, 7, 0}, {7, 7, 0}), c = L({2, 1, 0}, {4, 1, 0});
  ClipFacet(dot, c);
  EXPECT_TRUE(Near(c.start(), {7, 7, 0}));
}

TEST_F(FinishJoinsTest, RetractLinkUpAcrossAndDown) {
  trOpInfo rec{};
  rec.set(OpInfoCommon::kInsideOutside, int32_t(0));
  rec.set(OpInfoCommon::kClearance0, 2.0);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(L({12, 1, 0}, {10, 1, 0}));
  JoinPathTo(path, {5, 1.5, 0}, 0, rec, true, false);
  ASSERT_EQ(Codes(path), (std::vector<int32_t>{-kFeatLine, StartEntryCT, -kFeatRapid, -kFeatRapid,
                                               -kFeatLine, EndEntryCT}));
  // For code 0 the retract level is the clearance plus the tip radius, measured in y. Entry 0 is
  // the original move and entry 1 the start code, so the three link moves are entries 2 to 4.
  const double level = GetLTlTipRad(0) + 2.0;
  CFeature f;
  ASSERT_TRUE(path.get(2, f));
  EXPECT_TRUE(Near(f.end(), {10, level, 0}));
  ASSERT_TRUE(path.get(3, f));
  EXPECT_TRUE(Near(f.end(), {5, level, 0}));
  ASSERT_TRUE(path.get(4, f));
  EXPECT_TRUE(Near(f.end(), {5, 1.5, 0}));

  // The clearance is a coordinate; the tip radius goes towards the approach side, along x for a
  // face code.
  struct Case {
    int32_t q;
    double clearance;
    TPt3d retract;
  };
  const double rad = GetLTlTipRad(0);
  // Code 1 retracts downwards, so the radius is subtracted and x stays 10; code 3 retracts along
  // x, so the radius is added there and y stays 1.
  for (const Case c : {Case{1, -2.0, {10, -2.0 - rad, 0}}, Case{3, 20.0, {20.0 + rad, 1, 0}}}) {
    rec.set(OpInfoCommon::kInsideOutside, c.q);
    rec.set(OpInfoCommon::kClearance0, c.clearance);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    p.append(L({12, 1, 0}, {10, 1, 0}));
    JoinPathTo(p, {5, 1.5, 0}, 0, rec, true, false);
    ASSERT_TRUE(p.get(2, f));
    EXPECT_TRUE(Near(f.end(), c.retract)) << c.q;
  }

  // To the path's own end, or on an empty path: nothing, not even StartEntryCT.
  CPath ends;
  ASSERT_TRUE(ends.open(2, -1));
  ends.append(L({12, 1, 0}, {10, 1, 0}));
  // The target is 2e-7 off the end of the path, so the join has to match the points by a tolerance
  // and not exactly.
  JoinPathTo(ends, {10, 1 + 2e-7, 0}, 0, rec, true, false);
  EXPECT_EQ(ends.count(), 1);
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  JoinPathTo(empty, {5, 1.5, 0}, 0, rec, true, false);
  EXPECT_EQ(empty.count(), 0);
}

}  // namespace

namespace {

class RapidFacetTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // for here before the stock is installed.
    if (HasFatalFailure()) return;
    CPathRgn stock(1, 0);
    lathetest::AddRect(stock, 0, 0, 20, 10);
    SetLatheStockToolRgn(0, 2, false, stock);
    ASSERT_TRUE(path_.open(2, -1));
  }
  std::vector<CFeature> Moves() {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < path_.count(); ++i)
      if (path_.get(i, f) && (f.type == kFeatLine || f.type == kFeatRapid)) out.push_back(f);
    return out;
  }
  CPath path_;
};

// The 1e-3 margin lets a move run along the edge of the stock without counting as inside it.
bool StrictlyInside(const TPt3d& p) { return p.x > 1e-3 && p.x < 20 - 1e-3 && p.y > 1e-3 && p.y < 10 - 1e-3; }

TEST_F(RapidFacetTest, EmptyStockLeavesTheLinkToTheCaller) {
  // Both the fixture's region and the remaining stock are emptied. The call must then return false
  // with the path untouched, so that the caller can write its own link.
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  bool hit = true;
  EXPECT_FALSE(TryRapidFacets(path_, {25, 12, 0}, {30, 15, 0}, 0, 0, false, 0, 0, false, 0, &hit));
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(RapidFacetTest, LinkClearOfTheStockIsTwoCornerRapids) {
  // Starts as true so that the check below proves the call cleared it.
  bool hit = true;
  ASSERT_TRUE(TryRapidFacets(path_, {25, 12, 0}, {30, 15, 0}, 0, 0, false, 0, 0, false, 0, &hit));
  EXPECT_FALSE(hit);
  ASSERT_EQ(Codes(path_), (std::vector<int32_t>{-kFeatRapid, -kFeatRapid}));
  CFeature f;
  ASSERT_TRUE(path_.get(0, f));
  // The x step of 5 exceeds the y step of 3, so the first rapid keeps y at 12 and the second
  // climbs to 15.
  EXPECT_TRUE(Near(f.end(), {30, 12, 0}));
}

TEST_F(RapidFacetTest, CornerOnTheTargetGivesOneRapidBetweenFeedOutAndFeedIn) {
  bool hit = true;
  // Both points lie on the top edge, at the same y, so the corner falls on the target and a second
  // rapid would have no length. The length check below would catch one.
  ASSERT_TRUE(TryRapidFacets(path_, {5, 10, 0}, {15, 10, 0}, 0, 0, false, 0, 0, false, 0, &hit));
  EXPECT_FALSE(hit);
  EXPECT_EQ(Codes(path_), (std::vector<int32_t>{FeedPctCT, -kFeatLine, FeedPctCT, -kFeatRapid,
                                                StartEntryCT, -kFeatLine, EndEntryCT}));
  for (const CFeature& f : Moves()) EXPECT_GT(f.length(), 1e-6);
}

TEST_F(RapidFacetTest, LinkThroughTheStockGoesRoundItOnTheApproachSide) {
  struct Case {
    int32_t q;
    bool above;
  };
  // The straight link at y 5 crosses the whole stock. Code 0 has to pass over the top, at y 10 or
  // more, and code 1 underneath, at y 0 or less.
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.q);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    bool hit = false;
    ASSERT_TRUE(TryRapidFacets(out, {-5, 5, 0}, {25, 5, 0}, c.q, c.q, false, 0, 0, false, 0, &hit));
    EXPECT_TRUE(hit);
    std::vector<CFeature> moves;
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i)
      if (out.get(i, f) && IsMoveElemKind(f.type)) moves.push_back(f);
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(Near(moves.front().start(), {-5, 5, 0}));
    EXPECT_TRUE(Near(moves.back().end(), {25, 5, 0}));
    bool passed = false;
    for (size_t i = 0; i < moves.size(); ++i) {
      if (i > 0) EXPECT_TRUE(Near(moves[i - 1].end(), moves[i].start()));
      // Each move is sampled at five points, both ends included.
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const TPt3d p = moves[i].point_at(t);
        EXPECT_FALSE(StrictlyInside(p)) << p.x << "," << p.y;
        // Only samples between x 5 and 15 count, so moves beside the ends of the stock cannot
        // satisfy the side check. One sample on the right side is enough, and the 1e-6 slack
        // accepts a pass along the edge itself.
        if (p.x > 5 && p.x < 15) passed = passed || (c.above ? p.y >= 10 - 1e-6 : p.y <= 1e-6);
      }
    }
    EXPECT_TRUE(passed);
  }
}

}  // namespace
