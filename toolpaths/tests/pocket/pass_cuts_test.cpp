// Cutting the walked feature at a transition point.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/pass_cuts.h"
#include "toolpaths/pocket/shape_checkers.h"

namespace {

// Accepts every transition.
class AnyChecker : public CShapeChecker {
 public:
  using CShapeChecker::CShapeChecker;
  // With no transition refused, the results below depend on geometry and list order alone.
  bool check(const trTransition&) override { return true; }
};

// A transition that leads to the given shape from point p on the given feature of the walked
// region.
trTransition At(int32_t shape, int32_t feature, TPt3d p) {
  trTransition t;
  t.shape = shape;
  t.feature = feature;
  t.set_point(p);
  return t;
}

// A walk on feature 3, the line from (0, 0) to (10, 0).
WalkFrame FrameOnLine() {
  WalkFrame frame;
  // Transitions and leftover loops are matched to the walk by this number, so entries naming
  // feature 3 apply and those naming 9 do not.
  frame.current = 3;
  frame.current_feature.set_type(kFeatLine);
  frame.current_feature.init_attributes();
  frame.current_feature.set_start({0, 0, 0});
  frame.current_feature.set_end({10, 0, 0});
  return frame;
}

// Each hit shortens the feature, and the next entry is tested against what is left. With 7 listed
// before 4, the line is cut to 7 and then to 4; with 4 first, the point at 7 is already off the
// line.
TEST(PassCuts, TheFeatureEndsAtTheNearestTransitionOnIt) {
  ResetPathTables();
  trPockShapes set;
  WalkFlags flags;
  AnyChecker any(0, set, flags);
  struct Case {
    const char* what;
    std::vector<trTransition> list;
    int32_t kind, target;
    double end_x;
    int32_t type;
  };
  const Case cases[] = {
      {"none on this feature", {At(5, 9, {4, 0, 0})}, kCrossNone, -1, 10, kFeatLine},
      {"inside", {At(5, 3, {4, 0, 0})}, kCrossInside, 5, 4, kFeatLine},
      {"the nearer of two wins", {At(5, 3, {7, 0, 0}), At(6, 3, {4, 0, 0})}, kCrossInside, 6, 4, kFeatLine},
      {"a farther one after a nearer one is off what is left", {At(6, 3, {4, 0, 0}), At(5, 3, {7, 0, 0})},
       kCrossInside, 6, 4, kFeatLine},
      {"at the end", {At(5, 3, {10, 0, 0})}, kCrossAtEnd, 5, 10, kFeatLine},
      {"at its own start", {At(5, 3, {0, 0, 0})}, kCrossAtStart, 5, 0, kFeatLine},
      {"off the feature", {At(5, 3, {4, 3, 0})}, kCrossNone, -1, 10, kFeatLine},
  };
  for (const Case& c : cases) {
    // The cut edits the frame's feature in place, so each case needs a new frame.
    WalkFrame frame = FrameOnLine();
    bool join = true, degenerate = false;
    CutPassAtTransition(c.list, any, frame, join, degenerate, 0.0002 * xAccuracy);
    EXPECT_EQ(frame.crossing_kind, c.kind) << c.what;
    EXPECT_EQ(frame.crossing_target, c.target) << c.what;
    EXPECT_NEAR(frame.current_feature.end().x, c.end_x, 1e-9) << c.what;
    // Only a hit at the feature's start leaves it without length, and that is what the flag
    // reports.
    EXPECT_EQ(degenerate, c.kind == kCrossAtStart) << c.what;
  }
}

TEST(PassCuts, AnArcCutAtItsOwnStartBecomesALine) {
  ResetPathTables();
  trPockShapes set;
  WalkFlags flags;
  AnyChecker any(0, set, flags);
  WalkFrame frame;
  frame.current = 0;
  // A reference, so the settings below shape the frame's own feature.
  CFeature& arc = frame.current_feature;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({1, 0, 0});
  arc.set_end({0, 1, 0});
  SetFeatureCentre(arc, {0, 0, 0});
  arc.u.std_feat.feat_type.acircle.radius = 1;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  bool join = true, degenerate = false;
  // The transition lies on the arc's start, so nothing of the arc remains. An arc with equal ends
  // could also be read as a full circle; a line of no length cannot.
  CutPassAtTransition({At(4, 0, {1, 0, 0})}, any, frame, join, degenerate, 0.0002 * xAccuracy);
  EXPECT_EQ(frame.crossing_kind, kCrossAtStart);
  const int32_t type = frame.current_feature.type;
  EXPECT_EQ(type, kFeatLine);
  EXPECT_FALSE(join);
  EXPECT_TRUE(degenerate);
}

// A small square leftover loop whose first side starts at (x, y) and names pocket feature id.
void AddLoopAt(CPathRgn& r, double x, double y, int32_t id) {
  const TPt3d c[4] = {{x, y, 0}, {x + 0.5, y, 0}, {x + 0.5, y + 0.5, 0}, {x, y + 0.5, 0}};
  r.begin_shape(true, true);
  for (int k = 0; k < 4; ++k) {
    CFeature f = graphfix::Line(c[k], c[(k + 1) % 4]);
    // All four sides carry the id, so a loop adds four entries to the reference table under that
    // feature.
    f.u.std_feat.ref.slot = id;
    r.add(f);
  }
  r.end_shape();
}

TEST(PassCuts, LeftoverLoopsCutTheFeatureWhereTheyStartAndAUsedLoopIsPassedOver) {
  ResetPathTables();
  struct Case {
    const char* what;
    std::vector<double> loops;  // x of each loop's start, all under feature 3
    int used;                   // a loop already entered (-1 none)
    int32_t kind;
    double end_x;
    int64_t ref;  // table position + 1 of the entry that won (each loop has four under feature 3)
  };
  // References count from 1. With loops at 7 and 4, the first loop owns entries 1 to 4 and the
  // second 5 to 8, so the loop at 4 wins with 5. The loop at 10.5 starts hypot(0.5, 0.8), about
  // 0.94, from the line's end and is within reach; the one at 13 is about 3.1 away.
  const Case cases[] = {
      {"inside", {6}, -1, kCrossInside, 6, 1},
      {"the nearer of two wins", {7, 4}, -1, kCrossInside, 4, 5},
      {"a farther one after a nearer one is off what is left", {4, 7}, -1, kCrossInside, 4, 1},
      {"a used loop is passed over", {4, 7}, 0, kCrossInside, 7, 5},
      {"at the feature's end", {10}, -1, kCrossAtEnd, 10, 1},
      {"a loop just beyond the feature's end is met at the end", {10.5}, -1, kCrossAtEnd, 10, 1},
      {"a loop beyond the cleanup distance is not met", {13}, -1, kCrossNone, 10, 0},
  };
  for (const Case& c : cases) {
    CleanupRegionSet set;
    set.region.reset(1, 0);
    // The loops start 0.8 off the line, just within this reach.
    set.distance = 1.0;
    for (double x : c.loops) AddLoopAt(set.region, x, 0.8, 3);
    // It starts nearer the line's start than the loop at 6 does, so matching by distance without
    // the id would give a wrong end.
    AddLoopAt(set.region, 5, 0.8, 9);  // another feature's loop
    // The table is built once all loops are in the region. The used mark is set afterwards and
    // still has to count, so it must be looked up when cutting.
    set.BuildRefTable();
    if (c.used >= 0) set.region.shapes()[size_t(c.used)].set_tag(1);
    WalkFrame frame = FrameOnLine();
    // A marker value: a loop that wins replaces the target with -1, and with no loop met the 8
    // must survive.
    frame.crossing_target = 8;
    bool join = false, degenerate = false;
    CutPassAtCleanupRef(set, frame, join, degenerate, 0.0002 * xAccuracy);
    EXPECT_EQ(frame.crossing_kind, c.kind) << c.what;
    EXPECT_EQ(frame.crossing_target, c.ref ? -1 : 8) << c.what;
    EXPECT_NEAR(frame.current_feature.end().x, c.end_x, 1e-9) << c.what;
    EXPECT_EQ(frame.cleanup_ref, c.ref) << c.what;
    if (c.ref == 0) {
      EXPECT_EQ(FrameCleanupRef(&set, frame), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(FrameCleanupRef(&set, frame), nullptr) << c.what;
    // Four entries per loop turn a reference back into its loop: 5 gives (5 - 1) / 4 = 1, the
    // second one. The entry must also name that loop's first side.
    EXPECT_EQ(FrameCleanupRef(&set, frame)->shape, int32_t((c.ref - 1) / 4)) << c.what;
    EXPECT_EQ(FrameCleanupRef(&set, frame)->feature, set.region.shapes()[size_t((c.ref - 1) / 4)].first) << c.what;
  }
  // A transition met after the loop, nearer the start, takes the crossing over.
  CleanupRegionSet set;
  set.distance = 1.0;
  set.region.reset(1, 0);
  AddLoopAt(set.region, 6, 0.8, 3);
  set.BuildRefTable();
  trPockShapes shapes;
  WalkFlags flags;
  AnyChecker any(0, shapes, flags);
  WalkFrame frame = FrameOnLine();
  bool join = false, degenerate = false;
  CutPassAtCleanupRef(set, frame, join, degenerate, 0.0002 * xAccuracy);
  // The loop has cut the line at 6, and the transition at 2 lies on what is left. It must clear
  // the loop's reference as well as set its own target, or the frame would name two crossings.
  CutPassAtTransition({At(5, 3, {2, 0, 0})}, any, frame, join, degenerate, 0.0002 * xAccuracy);
  EXPECT_EQ(frame.cleanup_ref, 0);
  EXPECT_EQ(frame.crossing_target, 5);
  EXPECT_EQ(FrameCleanupRef(&set, frame), nullptr);
}

TEST(PassCuts, UpdateCrossingKind) {
  struct Case {
    int32_t kind, b, out;
  };
  // A hit at the start is final. After a cut inside, the feature's end is the cut point, so a
  // further hit at that end is still inside the original feature. A hit at the end gives way to
  // one inside, which is nearer the start.
  const Case cases[] = {{kCrossNone, kCrossInside, kCrossInside}, {kCrossAtStart, kCrossAtEnd, kCrossAtStart},
                        {kCrossInside, kCrossAtEnd, kCrossInside}, {kCrossAtEnd, kCrossInside, kCrossInside},
                        {kCrossNone, kCrossAtEnd, kCrossAtEnd}};
  for (const Case& c : cases) EXPECT_EQ(UpdateCrossingKind(c.kind, c.b), c.out) << c.kind << " " << c.b;
}

}  // namespace
