// Cutting the walked feature at a transition point.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/pass_cuts.h"
#include "toolpaths/pocket/shape_checkers.h"

namespace {

// Accepts every transition.
class AnyChecker : public CShapeChecker {
 public:
  using CShapeChecker::CShapeChecker;
  bool check(const trTransition&) override { return true; }
};

trTransition At(int32_t shape, int32_t feature, TPt3d p) {
  trTransition t;
  t.shape = shape;
  t.feature = feature;
  t.set_point(p);
  return t;
}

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
    WalkFrame frame;
    frame.current = 3;
    frame.current_feature.set_type(kFeatLine);
    frame.current_feature.init_attributes();
    frame.current_feature.set_start({0, 0, 0});
    frame.current_feature.set_end({10, 0, 0});
    bool join = true, degenerate = false;
    CutPassAtTransition(c.list, any, frame, join, degenerate, 0.0002 * xAccuracy);
    EXPECT_EQ(frame.crossing_kind, c.kind) << c.what;
    EXPECT_EQ(frame.crossing_target, c.target) << c.what;
    EXPECT_NEAR(frame.current_feature.end().x, c.end_x, 1e-9) << c.what;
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
  CFeature& arc = frame.current_feature;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({1, 0, 0});
  arc.set_end({0, 1, 0});
  SetFeatureCentre(arc, {0, 0, 0});
  arc.u.std_feat.feat_type.acircle.radius = 1;
  arc.u.std_feat.feat_type.acircle.direction = 1;
  bool join = true, degenerate = false;
  CutPassAtTransition({At(4, 0, {1, 0, 0})}, any, frame, join, degenerate, 0.0002 * xAccuracy);
  EXPECT_EQ(frame.crossing_kind, kCrossAtStart);
  const int32_t type = frame.current_feature.type;
  EXPECT_EQ(type, kFeatLine);
  EXPECT_FALSE(join);
  EXPECT_TRUE(degenerate);
}

TEST(PassCuts, UpdateCrossingKind) {
  struct Case {
    int32_t kind, b, out;
  };
  const Case cases[] = {{kCrossNone, kCrossInside, kCrossInside}, {kCrossAtStart, kCrossAtEnd, kCrossAtStart},
                        {kCrossInside, kCrossAtEnd, kCrossInside}, {kCrossAtEnd, kCrossInside, kCrossInside},
                        {kCrossNone, kCrossAtEnd, kCrossAtEnd}};
  for (const Case& c : cases) EXPECT_EQ(UpdateCrossingKind(c.kind, c.b), c.out) << c.kind << " " << c.b;
}

}  // namespace
