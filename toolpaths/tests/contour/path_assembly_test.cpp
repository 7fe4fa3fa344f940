// Region sets written into a contour operation's toolpath and re-assembled group by group: the
// jump markers of each level and shape, where a closed group is entered, and which check-region
// edges next to a run are kept.
#include <gtest/gtest.h>

#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/path_assembly.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

class PathAssembly : public SolidContourTest {};

TEST_F(PathAssembly, EveryShapeIsWrittenBehindItsLevelOrShapeMarker) {
  CRgnContainer* set = NewSet();
  AddRegion(set, 0, {SquareFeatures(0, 0, 1, 0), SquareFeatures(5, 0, 1, 0), SquareFeatures(10, 0, 1, 0)});
  AddRegion(set, -1, {SquareFeatures(0, 0, 1, -1), SquareFeatures(5, 0, 1, -1)});
  const int16_t op = MakeOp(SolidInfo());
  WriteRegionSetToOpPath(op, set);
  CloseRgnPath(&set);
  const std::vector<int32_t> L = {-kFeatLine, -kFeatLine, -kFeatLine, -kFeatLine};
  std::vector<int32_t> want;
  for (int32_t m : {NextLevJmpStart, NextShapeJmpStart, NextShapeJmpStart, NextLevJmpStart, NextShapeJmpStart}) {
    want.push_back(m);
    want.push_back(EndJump);
    want.insert(want.end(), L.begin(), L.end());
  }
  want.push_back(NextShapeJmpStart);
  want.push_back(EndJump);
  EXPECT_EQ(Tokens(OpPath(op)), want);
  // The levels come from the top down.
  const std::vector<CFeature> path = OpPath(op);
  EXPECT_NEAR(path[2].start().z, 0, 1e-9);
  EXPECT_NEAR(path[20].start().z, -1, 1e-9);
}

TEST_F(PathAssembly, AShapeOfGapAndEdgeFeaturesOnlyIsNotWritten) {
  CRgnContainer* set = NewSet();
  std::vector<CFeature> gaps = SquareFeatures(0, 0, 1, 0);
  for (CFeature& f : gaps) f.set_nibble(0, 1, false);
  std::vector<CFeature> edges = SquareFeatures(5, 0, 1, 0);
  for (CFeature& f : edges) f.set_nibble(0, 4, false);
  AddRegion(set, 0, {gaps, edges, SquareFeatures(10, 0, 1, 0)});
  const int16_t op = MakeOp(SolidInfo());
  WriteRegionSetToOpPath(op, set);
  CloseRgnPath(&set);
  EXPECT_EQ(JumpCodes(OpPath(op)), (std::vector<int32_t>{NextLevJmpStart, EndJump, NextShapeJmpStart, EndJump}));
  EXPECT_NEAR(OpPath(op)[2].start().x, 10, 1e-9);
}

// A square with its right side replaced by a check-region edge (nibble 4): one run of three
// features, the edge just before it when the run starts after the edge.
std::vector<CFeature> SquareWithEdge() {
  std::vector<CFeature> s = SquareFeatures(0, 0, 10, 0);
  s[1].set_nibble(0, 4, false);
  return s;
}

TEST_F(PathAssembly, EdgesNextToARunAreKeptOnlyWithStockAndWhenTheyTurnToTheSide) {
  struct C {
    const char* name;
    double stock;
    uint8_t side;
    int kept;  // edge features in the assembled path
  };
  // The run turns left into the edge and left out of it (counter-clockwise square); with the
  // tool on side 1 (left) and no R3 the turn test passes at both ends.
  const std::vector<C> cases = {{"no stock", 0.0, 1, 0}, {"stock, side 1", 0.5, 1, 2}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = SolidInfo();
    info.set(OpInfoField<double>{3572}, c.stock);
    info.set(OpInfoCommon::kToolSide, c.side);
    const int16_t op = MakeOp(info);
    CRgnContainer* set = NewSet();
    AddRegion(set, 0, {SquareWithEdge()});
    WriteRegionSetToOpPath(op, set);
    CloseRgnPath(&set);
    AssembleContourOpPath(op, nullptr, nullptr, nullptr);
    const std::vector<CFeature> path = OpPath(op);
    int edges = 0;
    for (const CFeature& f : path)
      if (IsReaderMotion(f) && FeatureHasFlag4(f)) {
        ++edges;
        EXPECT_EQ(f.nibble(1), 1);
      }
    EXPECT_EQ(edges, c.kept);
    // One segment: the run's marker, EndJump, the features, and the closing pair.
    const std::vector<int32_t> jumps = JumpCodes(path);
    EXPECT_EQ(jumps, (std::vector<int32_t>{NextLevJmpStart, EndJump, NextShapeJmpStart, EndJump}));
  }
}

TEST_F(PathAssembly, AClosedGroupIsEnteredNearestTheShapeStart) {
  const int16_t op = MakeOp(SolidInfo());
  CRgnContainer* set = NewSet();
  AddRegion(set, 0, {SquareFeatures(0, 0, 10, 0)});
  WriteRegionSetToOpPath(op, set);
  CloseRgnPath(&set);
  // R3 holds one shape that starts in the middle of the square's top side.
  CRgnContainer* r3 = NewSet();
  AddRegion(r3, 0, {{LineF({5, 10.2, 0}, {0, 10.2, 0}), LineF({0, 10.2, 0}, {0, 20, 0}),
                     LineF({0, 20, 0}, {5, 20, 0}), LineF({5, 20, 0}, {5, 10.2, 0})}});
  AssembleContourOpPath(op, r3, nullptr, nullptr);
  CloseRgnPath(&r3);
  std::vector<CFeature> moves;
  for (const CFeature& f : OpPath(op))
    if (IsReaderMotion(f)) moves.push_back(f);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.front().start().x, 5, 1e-6);
  EXPECT_NEAR(moves.front().start().y, 10, 1e-6);
  EXPECT_NEAR(moves.back().end().x, 5, 1e-6);
  EXPECT_NEAR(moves.back().end().y, 10, 1e-6);
}

TEST_F(PathAssembly, TheArcBetweenTwoPointsWrapsPastTheShapeEnd) {
  Temp shape, out;
  for (const CFeature& f : SquareFeatures(0, 0, 10, 0)) shape.p.append(f);
  ShapeArcBetween(shape.p, {10, 5, 0}, {5, 0, 0}, out.p);
  std::vector<TPt3d> starts;
  CFeature f;
  for (int32_t i = 0; i < out.p.count(); ++i) {
    out.p.get(i, f);
    starts.push_back(f.start());
  }
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_NEAR(starts[0].y, 5, 1e-9);
  EXPECT_NEAR(starts[1].x, 10, 1e-9);  // (10, 10)
  EXPECT_NEAR(starts[2].x, 0, 1e-9);   // (0, 10)
  EXPECT_NEAR(starts[3].y, 0, 1e-9);   // (0, 0)
  out.p.get(3, f);
  EXPECT_NEAR(f.end().x, 5, 1e-9);
  // A point off the shape gives nothing.
  Temp none;
  ShapeArcBetween(shape.p, {3, 3, 0}, {5, 0, 0}, none.p);
  EXPECT_EQ(none.p.count(), 0);
}

TEST_F(PathAssembly, TurnsToSideTellsLeftFromRightTurns) {
  const CFeature east = LineF({0, 0, 0}, {1, 0, 0});
  const CFeature north = LineF({1, 0, 0}, {1, 1, 0});
  const CFeature south = LineF({1, 0, 0}, {1, -1, 0});
  EXPECT_TRUE(TurnsToSide(east, north, true, 1));
  EXPECT_FALSE(TurnsToSide(east, south, true, 1));
  EXPECT_TRUE(TurnsToSide(east, south, false, 1));
  // g and d both 0: the first tangent is reversed, so the sense flips.
  EXPECT_TRUE(TurnsToSide(east, north, false, 0));
}

TEST_F(PathAssembly, ReadJumpGroupNotesTheFirstJumpMarker) {
  Temp path, group;
  for (const CFeature& f : {Marker(ForceRetractCT), Marker(NextShapeJmpStart), Marker(EndJump),
                            LineF({0, 0, 0}, {1, 0, 0}), LineF({1, 0, 0}, {1, 1, 0}), Marker(EndJump)})
    path.p.append(f);
  CPathReader reader(&path.p);
  reader.reset();
  int32_t marker = 0;
  ASSERT_TRUE(ReadJumpGroup(reader, group.p, marker));
  EXPECT_EQ(marker, ForceRetractCT);
  EXPECT_EQ(group.p.count(), 2);
  group.p.clear();
  EXPECT_FALSE(ReadJumpGroup(reader, group.p, marker));
  EXPECT_EQ(marker, DummyFeature);
}

// A run that would turn back at a flagged arc is led in and out along the boundary instead.
TEST_F(PathAssembly, AReversingArcFromAFlaggedLevelIsReplacedByADetourAlongTheBoundary) {
  // M: the boundary, clockwise round [-3, 5] x [0, 2].
  CRgnContainer* m = NewSet();
  AddRegion(m, 0, {{LineF({-3, 0, 0}, {-3, 2, 0}), LineF({-3, 2, 0}, {5, 2, 0}), LineF({5, 2, 0}, {5, 0, 0}),
                    LineF({5, 0, 0}, {-3, 0, 0})}}, 0);
  // F1: a flagged arc from (-3, 0) to (-3, 2).
  CFeature v = readtest::Arc({-3, 1, 0}, 1, -90, 90, 1);
  v.u.std_feat.generated = 1;
  CRgnContainer* f1 = NewSet();
  AddRegion(f1, 0, {{v}});
  // The group: a marked arc turning back into a run of three lines, each stamped with its source.
  CFeature a = readtest::Arc({0, 1, 0}, 1, -90, 90, 1);
  a.set_nibble(0, 1, false);
  a.u.std_feat.ref.slot = 0;
  CFeature b = LineF({0, 2, 0}, {5, 2, 0}), c = LineF({5, 2, 0}, {5, 0, 0}), d = LineF({5, 0, 0}, {0, 0, 0});
  b.u.std_feat.ref.slot = 1;
  c.u.std_feat.ref.slot = 2;
  d.u.std_feat.ref.slot = 3;
  for (bool withF1 : {true, false}) {
    SCOPED_TRACE(withF1 ? "with the flagged levels" : "without them");
    const int16_t op = MakeOp(SolidInfo());
    WriteOpPath(op, {Marker(NextLevJmpStart), Marker(EndJump), a, b, c, d, Marker(NextShapeJmpStart), Marker(EndJump)});
    AssembleContourOpPath(op, nullptr, m, withF1 ? f1 : nullptr);
    std::vector<CFeature> moves;
    for (const CFeature& f : OpPath(op))
      if (IsReaderMotion(f)) moves.push_back(f);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.front().start().x, withF1 ? -3 : 0, 1e-6);
    EXPECT_NEAR(moves.front().start().y, 2, 1e-6);
    EXPECT_NEAR(moves.back().end().x, withF1 ? -3 : 0, 1e-6);
    EXPECT_NEAR(moves.back().end().y, 0, 1e-6);
    for (const CFeature& f : moves) EXPECT_NE(int32_t(f.type), int32_t(kFeatCircle));  // the gap arc is never cut
  }
  CloseRgnPath(&m);
  CloseRgnPath(&f1);
}

}  // namespace
