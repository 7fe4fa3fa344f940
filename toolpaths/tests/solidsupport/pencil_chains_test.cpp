// Pencil chains linked from hand-placed corner points: a straight valley crossed by the cuts of
// one family, a closed valley around a square boss crossed by both families, a walk too short
// to keep, and two valleys too far apart to be one chain. Where the walk goes is worked out by
// hand from the distances (pass spacing 1, so the link distance is 3 and closing 2).
#include "toolpaths/solidsupport/pencil_chains.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_corners.h"
#include "toolpaths/tests/links/links_test_support.h"

namespace {

// A cut line: origin, direction and the distances of its corner points (all at height h).
struct LineSpec {
  TPt3d origin, dir;
  std::vector<double> at;
  double h = 0.5;
};

void Fill(CornerPointSet& set, const std::vector<LineSpec>& lines) {
  ASSERT_TRUE(AllocCornerPointSet(set, int32_t(lines.size()), 0.5));
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineSpec& l = lines[i];
    CornerLine* line = MakeCornerLine(set, int32_t(i), l.origin.x, l.origin.y, l.dir.x, l.dir.y);
    ASSERT_NE(line, nullptr);
    for (double d : l.at) ASSERT_TRUE(AddCornerPoint(*set.Line(int32_t(i)), d, l.h));
  }
}

// Lines along Y at x = x0, x0 + 1, ... each with points at the given distances.
std::vector<LineSpec> AlongY(double x0, int n, std::vector<double> at) {
  std::vector<LineSpec> out;
  for (int i = 0; i < n; ++i) out.push_back({{x0 + i, 0, 0}, {0, 1, 0}, at});
  return out;
}

class PencilChainLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetRetractSettings();
    SetRetractMode(1);
    SetRetractHeights(5, 0);
    SetClearanceZ(10);
    SetGapTolerance(0.01);
    ASSERT_TRUE(path_.open(2, -1));
    params_.passSpacing = 1;
    info_ = linktest::ContourInfo(10, 5, 1, 1);
  }
  void TearDown() override {
    FreeCornerPointSet(a_);
    FreeCornerPointSet(b_);
    if (chains_) DisposeHandle(chains_);
    path_.close();
    SetRetractSettings(saved_);
  }
  int16_t Link() { return LinkPencilChains(a_, b_, params_, count_, chains_, path_, 9.0, info_); }
  TPt3d Start(int32_t i) {
    CFeature f;
    path_.get(i, f);
    return f.start();
  }
  TPt3d End(int32_t i) {
    CFeature f;
    path_.get(i, f);
    return f.end();
  }
  static void ExpectXY(const TPt3d& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
  }

  RetractSettings saved_;
  CornerPointSet a_, b_;
  SurfaceParams params_;
  trOpInfo info_;
  CPath path_;
  int32_t count_ = -1;
  Handle chains_ = nullptr;
};

TEST_F(PencilChainLinks, AStraightValleyIsOneChainFromEndToEnd) {
  // The cuts along X (first set) miss the valley at y = 5; the eleven cuts along Y meet it.
  Fill(a_, {{{0, 0, 0}, {1, 0, 0}, {}}, {{0, 10, 0}, {1, 0, 0}, {}}});
  Fill(b_, AlongY(0, 11, {5}));
  ASSERT_EQ(Link(), 0);
  ASSERT_EQ(count_, 1);
  const PencilChain c = PencilChains(chains_)[0];
  EXPECT_EQ(c.first, 0);
  EXPECT_EQ(c.last, 9);
  EXPECT_EQ(c.used, 0);
  EXPECT_EQ(path_.count(), 10);
  // The seed (0, 5) walks back to x = 10; the chain is written from there to x = 0.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(path_.type_at(i), kFeatLine);
    ExpectXY(Start(i), 10 - i, 5);
    ExpectXY(End(i), 9 - i, 5);
    EXPECT_NEAR(Start(i).z, 0, 1e-12);  // height 0.5 less the corner radius
  }
  // Every point was used by both walks.
  for (int l = 0; l < 11; ++l) {
    EXPECT_EQ(b_.Point(l, 0).startFree, 0);
    EXPECT_EQ(b_.Point(l, 0).endFree, 0);
  }
}

TEST_F(PencilChainLinks, AClosedValleyAroundABossGetsItsClosingLine) {
  // A square boss with its foot on x, y = 0 .. 4: the cuts along X at y = 1, 2, 3 meet the
  // left and right walls, the cuts along Y at x = 0 .. 4 the bottom and top walls.
  Fill(a_, {{{0, 1, 0}, {1, 0, 0}, {0, 4}}, {{0, 2, 0}, {1, 0, 0}, {0, 4}}, {{0, 3, 0}, {1, 0, 0}, {0, 4}}});
  Fill(b_, AlongY(0, 5, {0, 4}));
  ASSERT_EQ(Link(), 0);
  ASSERT_EQ(count_, 1);
  const PencilChain c = PencilChains(chains_)[0];
  // 16 points, 15 steps and the closing LINE from (0, 1) back to (0, 0).
  EXPECT_EQ(c.first, 0);
  EXPECT_EQ(c.last, 15);
  ExpectXY(Start(0), 0, 0);
  ExpectXY(End(0), 1, 0);
  ExpectXY(End(3), 4, 0);
  ExpectXY(End(7), 4, 4);
  ExpectXY(End(11), 0, 4);
  ExpectXY(Start(15), 0, 1);
  ExpectXY(End(15), 0, 0);
  for (int i = 1; i < 16; ++i) ExpectXY(Start(i), End(i - 1).x, End(i - 1).y);
}

TEST_F(PencilChainLinks, AShortWalkMakesNoChain) {
  struct Case {
    const char* what;
    int points;
    int chains;
  };
  const Case cases[] = {{"three points", 3, 0}, {"four points", 4, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FreeCornerPointSet(a_);
    FreeCornerPointSet(b_);
    path_.clear();
    Fill(a_, {});
    Fill(b_, AlongY(0, k.points, {5}));
    ASSERT_EQ(Link(), 0);
    EXPECT_EQ(count_, k.chains);
    EXPECT_EQ(path_.count(), k.chains ? k.points - 1 : 0);
    if (chains_) DisposeHandle(chains_);
    chains_ = nullptr;
  }
}

TEST_F(PencilChainLinks, ValleysFartherApartThanTheLinkDistanceAreJoinedByALinkMove) {
  // Valleys at y = 5 and y = 10 over x = 0 .. 4 (5 apart, above 3).
  Fill(a_, {});
  Fill(b_, AlongY(0, 5, {5, 10}));
  ASSERT_EQ(Link(), 0);
  ASSERT_EQ(count_, 2);
  const PencilChain c0 = PencilChains(chains_)[0], c1 = PencilChains(chains_)[1];
  EXPECT_EQ(c0.first, 0);
  EXPECT_EQ(c0.last, 3);
  for (int i = 0; i <= 3; ++i) EXPECT_NEAR(Start(i).y, 5, 1e-12);
  // The retract link between them: up to the clearance plane, over and down.
  ASSERT_GT(c1.first, c0.last + 1);
  bool reachedClearance = false;
  for (int32_t i = c0.last + 1; i < c1.first; ++i) {
    if (IsPathMotionType(path_.type_at(i)) && std::abs(End(i).z - 10) < 1e-9) reachedClearance = true;
  }
  EXPECT_TRUE(reachedClearance);
  EXPECT_EQ(c1.last - c1.first, 3);
  for (int32_t i = c1.first; i <= c1.last; ++i) EXPECT_NEAR(Start(i).y, 10, 1e-12);
  TPt3d linkEnd;
  ASSERT_TRUE(path_.last_point_upto(c1.first - 1, &linkEnd, nullptr));
  ExpectXY(linkEnd, Start(c1.first).x, 10);
}

TEST_F(PencilChainLinks, CandidatesAheadComeFirst) {
  CFeature step;
  step.set_type(kFeatLine);
  step.set_start({0, 0, 0});
  step.set_end({1, 0, 0});
  // Value (p - Q) . (Q - P) in XY: ahead positive, abeam 0, behind negative.
  EXPECT_DOUBLE_EQ(ChainDirectionValue(&step, {3, 7, 0}), 2);
  EXPECT_DOUBLE_EQ(ChainDirectionValue(&step, {1, 5, 0}), 0);
  EXPECT_DOUBLE_EQ(ChainDirectionValue(&step, {0.5, 0, 0}), -0.5);
  EXPECT_DOUBLE_EQ(ChainDirectionValue(nullptr, {3, 0, 0}), -1);
  CFeature rapid = step;
  rapid.set_type(kFeatRapid);
  EXPECT_DOUBLE_EQ(ChainDirectionValue(&rapid, {3, 0, 0}), -1);

  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> cands;  // (squared distance, direction value)
    int chosen;
  };
  const Case cases[] = {
      {"the nearest ahead beats a nearer one behind", {{0.5, -1}, {2, 0}, {1.5, 3}}, 2},
      {"none ahead: the nearest of all", {{0.5, -1}, {0.2, -3}, {1.5, -0.1}}, 1},
      {"ties keep the first", {{1, 1}, {1, 2}}, 0},
      {"ties behind keep the first", {{1, -1}, {1, -2}}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<ChainCandidate> c;
    for (size_t i = 0; i < k.cands.size(); ++i) {
      ChainCandidate x;
      x.dist2 = k.cands[i].first;
      x.direction = k.cands[i].second;
      x.line = int32_t(i);
      x.point = int32_t(10 + i);
      x.x = double(i);
      c.push_back(x);
    }
    ChainWalkPos pos;
    TPt3d p;
    ASSERT_TRUE(NearestCandidate(c.data(), int32_t(c.size()), pos, p));
    EXPECT_EQ(pos.line, k.chosen);
    EXPECT_EQ(pos.point, 10 + k.chosen);
    EXPECT_EQ(p.x, double(k.chosen));
  }
  ChainWalkPos pos;
  TPt3d p;
  EXPECT_FALSE(NearestCandidate(nullptr, 0, pos, p));
}

TEST_F(PencilChainLinks, SeedsAndCandidateLines) {
  Fill(a_, {{{0, 0, 0}, {1, 0, 0}, {1}}, {{0, 1, 0}, {1, 0, 0}, {2, 3}}});
  Fill(b_, AlongY(0, 9, {1}));
  ChainWalkPos pos;
  ASSERT_TRUE(FindChainSeed(a_, b_, pos));
  EXPECT_EQ(pos.set, 1);
  EXPECT_EQ(pos.line, 0);
  EXPECT_EQ(pos.point, 0);
  a_.Point(0, 0).startFree = 0;
  a_.Point(1, 0).startFree = 0;
  ASSERT_TRUE(FindChainSeed(a_, b_, pos));
  EXPECT_EQ(pos.line, 1);
  EXPECT_EQ(pos.point, 1);
  a_.Point(1, 1).startFree = 0;
  ASSERT_TRUE(FindChainSeed(a_, b_, pos));
  EXPECT_EQ(pos.set, 0);
  EXPECT_EQ(pos.line, 0);
  for (int l = 0; l < 9; ++l) b_.Point(l, 0).startFree = 0;
  EXPECT_FALSE(FindChainSeed(a_, b_, pos));
  EXPECT_EQ(pos.line, -1);
  EXPECT_EQ(pos.point, -1);

  const struct {
    ChainWalkPos at;
    CandidateRanges want;
  } cases[] = {
      {{0, 1, 0}, {0, 5, 0, 2}},   // own set (second) lines 0 .. 4, all of the first set's
      {{0, 6, 0}, {3, 9, 0, 2}},   // clipped at the last line
      {{1, 1, 0}, {0, 2, 0, 9}},
  };
  for (const auto& c : cases) {
    const CandidateRanges r = CandidateLines(c.at, a_, b_);
    EXPECT_EQ(r.ownBegin, c.want.ownBegin);
    EXPECT_EQ(r.ownEnd, c.want.ownEnd);
    EXPECT_EQ(r.otherBegin, c.want.otherBegin);
    EXPECT_EQ(r.otherEnd, c.want.otherEnd);
  }
}

}  // namespace
