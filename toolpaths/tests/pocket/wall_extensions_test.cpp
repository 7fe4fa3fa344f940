// Wall extensions of an open pass that leaves a wall: the wall comes up the y axis to the origin
// and an open region runs on along it; the pass leaves the origin at a chosen angle to the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/wall_extensions.h"

namespace {

CFeature Line(const TPt3d& a, const TPt3d& b, int32_t source = -1, bool marked = false) {
  CFeature f = graphfix::Line(a, b);
  f.u.std_feat.ref.slot = source;
  if (marked) f.set_nibble(0, 1, true);
  return f;
}

std::vector<TPt3d> Points(CPath& p) {
  std::vector<TPt3d> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && IsMoveElemKind(f.type)) out.push_back(f.start());
  return out;
}

class WallExtensions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    for (CPath* p : {&lead_, &pass_, &wall_}) ASSERT_TRUE(p->open(2, -1));
    ASSERT_TRUE(set_.open_path());
    // The open region along the wall, past the origin.
    trShape& r = AppendDefaultRegion(set_.shapes);
    r.first = 0;
    set_.path.append(Line({0, -5, 0}, {0, 5, 0}, 5));
    set_.path.append(Line({0, 5, 0}, {0, 10, 0}, 6));
    r.last = 1;
    r.piece = 1;
    set_.close_level();
    wall_.append(Line({0, -5, 0}, {0, 0, 0}, 5));
    args_.set = &set_;
    args_.first = 0;
    args_.last = 0;
    args_.gap = 0.01;
    args_.lead_length = 1;
    args_.width = 0.5;
    args_.check_turn = 1;
  }
  void TearDown() override {
    for (CPath* p : {&lead_, &pass_, &wall_}) p->close();
    set_.clear();
    ResetPathTables();
  }
  // The pass leaves the origin turned by angle degrees (counter-clockwise) from the wall.
  void Pass(double angle) {
    const double a = (90 + angle) * M_PI / 180;
    pass_.append(Line({0, 0, 0}, {10 * cos(a), 10 * sin(a), 0}));
  }
  CPath lead_, pass_, wall_;
  trPockShapes set_;
  WallExtensionArgs args_;
};

TEST_F(WallExtensions, APassLeavingTheWallPastARightAngleIsExtended) {
  struct Case {
    double angle;
    int32_t sense, check;
    bool extended;
  };
  const Case cases[] = {
      {92, 0, 1, true}, {89, 0, 1, false}, {92, 1, 1, false}, {-92, 1, 1, true}, {89, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    lead_.clear();
    pass_.clear();
    Pass(c.angle);
    args_.turn_sense = c.sense;
    args_.check_turn = c.check;
    ExtendPassEndAlongWall(lead_, pass_, wall_, args_);
    EXPECT_EQ(lead_.count() > 0, c.extended);
    if (!c.extended) continue;
    // Up the open region to its end, across, and back down the copy moved to the cut point.
    const std::vector<TPt3d> pts = Points(lead_);
    ASSERT_GE(pts.size(), 3u);
    EXPECT_TRUE(SamePoint3d(pts[0], {0, 0, 0}));
    EXPECT_TRUE(SamePoint3d(pts[1], {0, 5, 0}));
    const double a = (90 + c.angle) * M_PI / 180;
    const TPt3d cut{cos(a), sin(a), 0};
    const std::vector<TPt3d> rest = Points(pass_);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(rest[0].x, cut.x, 1e-9);
    EXPECT_NEAR(rest[0].y, cut.y, 1e-9);
    CFeature last;
    lead_.get(lead_.count() - 1, last);
    EXPECT_NEAR(last.end().x, cut.x, 1e-9);
    EXPECT_NEAR(last.end().y, cut.y, 1e-9);
  }
}

TEST_F(WallExtensions, NothingWithoutAnOpenRegionOrForAClosedPass) {
  Pass(92);
  set_.shape(0).piece = 0;
  ExtendPassEndAlongWall(lead_, pass_, wall_, args_);
  EXPECT_EQ(lead_.count(), 0);
  set_.shape(0).piece = 1;
  args_.gap = 20;  // both ends of the pass count as one point
  ExtendPassEndAlongWall(lead_, pass_, wall_, args_);
  EXPECT_EQ(lead_.count(), 0);
}

TEST_F(WallExtensions, InsertLeadAtLength) {
  pass_.append(Line({0, 0, 0}, {4, 0, 0}));
  pass_.append(Line({4, 0, 0}, {4, 4, 0}));
  lead_.append(Line({0, 0, 0}, {0, -2, 0}));
  InsertLeadAtLength(lead_, pass_, 9);  // beyond the pass
  EXPECT_EQ(lead_.count(), 1);
  EXPECT_EQ(pass_.count(), 2);
  InsertLeadAtLength(lead_, pass_, 5);
  const std::vector<TPt3d> rest = Points(pass_);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_TRUE(SamePoint3d(rest[0], {4, 1, 0}));
  const std::vector<TPt3d> pts = Points(lead_);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(SamePoint3d(pts[0], {0, 0, 0}));
  EXPECT_TRUE(SamePoint3d(pts[1], {0, -2, 0}));   // the step across
  EXPECT_TRUE(SamePoint3d(pts[2], {4, -1, 0}));   // back up the moved lead to the cut
  CFeature f;
  lead_.get(0, f);
  EXPECT_EQ(f.nibble(1), 1);
}

TEST_F(WallExtensions, OpenRegionsRebuilt) {
  // A plain region and a mixed one whose loop has no marked feature.
  trPockShapes s;
  ASSERT_TRUE(s.open_path());
  const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int k = 0; k < 2; ++k) {
    trShape& r = AppendDefaultRegion(s.shapes);
    r.first = s.path.count();
    for (int j = 0; j < 4; ++j) s.path.append(Line(c[j], c[(j + 1) % 4], -1, false));
    r.last = s.path.count() - 1;
    r.wall_class = 2;
  }
  s.close_level();
  trShape& ring = AppendDefaultRegion(s.shapes);
  ring.first = s.path.count();
  for (int j = 0; j < 4; ++j) s.path.append(Line(c[(j + 2) % 4], c[(j + 3) % 4]));
  ring.last = s.path.count() - 1;
  const trLevShapes range{2, 2};
  RebuildOpenRegionsWith(s, range, 0, 0, 0);  // no mixed region: untouched
  EXPECT_EQ(s.path.count(), 12);
  s.shape(2).wall_class = 3;
  RebuildOpenRegionsWith(s, range, 0, 0, 0);
  ASSERT_EQ(s.count(), 3);
  EXPECT_EQ(s.shape(2).first, 8);
  EXPECT_EQ(s.shape(2).last, 11);
  CFeature f;
  s.path.get(8, f);
  EXPECT_TRUE(SamePoint3d(f.start(), c[2]));  // the loop kept as it was
  // Two sides open (marked): the loop is turned to start at the wall run after them.
  for (int32_t i : {9, 10}) {
    s.path.get(i, f);
    f.set_nibble(0, 1, true);
    s.path.put(i, f);
  }
  RebuildOpenRegionsWith(s, range, 0, 0, 0);
  ASSERT_EQ(s.shape(2).last - s.shape(2).first, 3);
  std::vector<bool> marks;
  for (int32_t i = s.shape(2).first; i <= s.shape(2).last; ++i) {
    s.path.get(i, f);
    marks.push_back(FeatureIsMarked(f));
  }
  EXPECT_EQ(marks, (std::vector<bool>{false, false, true, true}));
  s.path.get(s.shape(2).first, f);
  EXPECT_TRUE(SamePoint3d(f.start(), c[1]));
  s.clear();
}

}  // namespace
