// The small records of the blend-face road: the retract bracket's end step, the in-place model
// and tessellation set beside a run's current ones, the division cursor and the spiral walker
// over hand-made passes, and the marker and height tests.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/blend_support.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

// Gives the path as one string in storage order, so a single comparison checks both which features
// were written and their sequence. Control features show their numeric code, and a type that is
// neither control nor line becomes "?", so a stray feature fails the match instead of vanishing.
std::string Codes(CPath& path) {
  std::string out;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    path.get(i, f);
    if (!out.empty()) out += ' ';
    out += f.type == kFeatCTool ? std::to_string(f.u.ctool.code) : f.type == kFeatLine ? "L" : "?";
  }
  return out;
}

// The path is closed before the tables are reset, and the tables are reset on both sides of a test
// so that no entries carry over to the next one.
class RetractBracket : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    ResetPathTables();
  }
  CPath path_;
};

// The start code 48 comes from constructing the guard, before the first line is appended.
TEST_F(RetractBracket, TheEndStepWritesTheEndMarkerOnceAndLeavingTheScopeAfterwardsWritesNothing) {
  {
    MarkMoves guard(path_, RetractStartCT, RetractEndCT);
    path_.append(LineFeature({0, 0, 0}, {0, 0, 5}));
    guard.End();
    // The repeated call must add nothing, and neither may the destructor: either one would put a
    // second 49 into the string, the destructor's after the last L.
    guard.End();
    path_.append(LineFeature({0, 0, 5}, {1, 0, 5}));
  }
  EXPECT_EQ(Codes(path_), "48 L 49 L");
}

TEST_F(RetractBracket, AScopeLeftByAnErrorStillEndsTheBracket) {
  try {
    // The guard lives inside the try block, so unwinding destroys it before the handler runs. The
    // path belongs to the fixture and is still open to take the 49.
    MarkMoves guard(path_, RetractStartCT, RetractEndCT);
    path_.append(LineFeature({0, 0, 0}, {0, 0, 5}));
    throw std::runtime_error("modeller failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Codes(path_), "48 L 49");
}

// Growth follows the requested count, 3 for three entries, but is 16 for an empty set, so a later
// append still has a step to grow by.
TEST(InPlaceRecords, AnEmptyInPlaceTessellationSetHoldsNoStorageAndLeavesTheCurrentSetAlone) {
  TessellationSet current(2);
  {
    TessellationSet none(0, 1, kInPlaceRecord);
    EXPECT_EQ(none.entries.data, nullptr);
    EXPECT_EQ(none.entries.capacity, 0);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.entries.growth, 16);
    // Releasing a set that never had storage must be harmless and leave its pointer null.
    none.Release();
    EXPECT_EQ(none.entries.data, nullptr);
    TessellationSet three(3, 1, kInPlaceRecord);
    EXPECT_EQ(three.count(), 3);
    EXPECT_EQ(three.entries.capacity, 3);
    EXPECT_EQ(three.entries.growth, 3);
    // The count is 3 although nothing has been stored, so a reader of a fresh set has to expect
    // null entries.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(three[i], nullptr);
    EXPECT_EQ(CurrentTessellationSet(), &current);
    three.Release();
    EXPECT_EQ(three.entries.data, nullptr);
    EXPECT_EQ(three.entries.capacity, 0);
    EXPECT_EQ(three.count(), 0);
  }
  // Checked again after both in-place sets are destroyed, because their destructors must not clear
  // or replace the current set either.
  EXPECT_EQ(CurrentTessellationSet(), &current);
}

// The ordinary constructor makes its model the current one; the tagged constructor must not. Each
// model gets a different entry, so the final count of 1 shows that neither the append nor the
// release reached the run's list.
TEST(InPlaceRecords, AnInPlaceSurfaceModelLeavesTheCurrentModelOfTheRunUnchanged) {
  SurfaceModel run;
  run.partList.Append(FaceEntry{7, 1, 0});
  {
    SurfaceModel inPlace(kInPlaceRecord);
    EXPECT_EQ(CurrentSurfaceModel(), &run);
    EXPECT_EQ(inPlace.partList.count, 0);
    EXPECT_EQ(inPlace.chainCount, 0);
    EXPECT_EQ(inPlace.chains, nullptr);
    inPlace.partList.Append(FaceEntry{9, 2, 0});
    inPlace.ReleaseLists();
    EXPECT_EQ(inPlace.partList.count, 0);
  }
  EXPECT_EQ(CurrentSurfaceModel(), &run);
  EXPECT_EQ(run.partList.count, 1);
}

// Parameters equal x and y, and the ids derive from the face number: face 4 gives body 104 and
// trim 4. A test can thus tell whether a point came back with its secondary fields intact.
stBlendPassPoint Pt(double x, double y, double z, uint8_t marked = 0, uint64_t face = 1) {
  stBlendPassPoint p;
  p.surfacePoint = {x, y, z};
  p.u = x, p.v = y;
  p.faceId = CBiId(face), p.bodyId = CBiId(100 + face);
  p.trimId = int32_t(face), p.evalFlag = 1;
  p.reEvaluate = marked;
  return p;
}

TEST(DivisionCursorWalk, YieldsTheMarkedPointsLineByLineAndEndsRowsOnTheLastLine) {
  const BlendPassList lines{{Pt(0, 0, 0, 1), Pt(0, 1, 0, 0), Pt(0, 2, 0, 1)},
                            {Pt(1, 0, 0, 1), Pt(1, 2, 0, 1, 2)}};
  DivisionCursor cursor(&lines);
  EXPECT_EQ(cursor.count(), 2);
  EXPECT_EQ(cursor.current(), 0);
  EXPECT_EQ(cursor.positions(), (std::vector<int32_t>{0, 0}));
  EXPECT_FALSE(cursor.done());
  struct Step {
    double x, y;
    bool row;
  };
  const Step steps[] = {{0, 0, false}, {1, 0, true}, {0, 2, false}, {1, 2, true}};
  for (const Step& s : steps) {
    stBlendPassPoint p;
    bool row = false;
    ASSERT_TRUE(cursor.Next(&p, &row));
    EXPECT_EQ(p.surfacePoint.x, s.x);
    EXPECT_EQ(p.surfacePoint.y, s.y);
    EXPECT_EQ(row, s.row);
  }
  EXPECT_TRUE(cursor.done());
  // The whole point comes back, not the reader's copy of it.
  const BlendPassList one{{Pt(5, 6, 7, 1, 4)}};
  DivisionCursor single(&one);
  stBlendPassPoint p;
  bool row = false;
  ASSERT_TRUE(single.Next(&p, &row));
  EXPECT_EQ(uint64_t(p.bodyId), 104u);
  EXPECT_EQ(p.trimId, 4);
  EXPECT_EQ(p.surfacePoint.z, 7);
}

// The lengths add up the straight steps of each cross pass: 5 from the 3-4-5 triangle, and 2 + 1 =
// 3 along z.
TEST(SpiralWalkerRecord, StartsWithTheCrossPassLengthsAndAZeroPositionPerRing) {
  const BlendPassList cross{{Pt(0, 0, 0), Pt(3, 4, 0)}, {Pt(0, 0, 0), Pt(0, 0, 2), Pt(0, 0, 3)}};
  const BlendPassList rings{{Pt(0, 0, 0), Pt(1, 0, 0)}, {Pt(0, 1, 0), Pt(1, 1, 0)}, {Pt(0, 2, 0), Pt(1, 2, 0)}};
  SpiralWalker w(&cross, &rings);
  EXPECT_EQ(w.passLengths(), (std::vector<double>{5, 3}));
  EXPECT_EQ(w.ringCount(), 3);
  EXPECT_EQ(w.positions(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(w.ringsDone(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_FALSE(w.done());
  EXPECT_EQ(w.travelled(), 0);
  // First sweep: the first ring's first point, a middle point by length, the last ring's end.
  stBlendPassPoint p = Pt(-1, -1, -1);
  ASSERT_TRUE(w.Next(&p));
  EXPECT_EQ(p.surfacePoint.x, 0);
  EXPECT_EQ(p.surfacePoint.y, 0);
  // Starting from -1, a value found in no ring, reveals which fields the call writes and which it
  // leaves alone.
  stBlendPassPoint middle = Pt(-1, -1, -1);
  ASSERT_TRUE(w.Next(&middle));
  // One of five travelled: a fifth of the ring's length along it, the held surface point kept.
  EXPECT_NEAR(middle.u, 0.2, 1e-12);
  EXPECT_NEAR(middle.v, 1, 1e-12);
  EXPECT_EQ(middle.surfacePoint.x, -1);
  ASSERT_TRUE(w.Next(&p));
  EXPECT_EQ(p.surfacePoint.x, 1);
  EXPECT_EQ(p.surfacePoint.y, 2);
  // A sweep yields one point per ring. These rings have two points and no corner between them, so
  // three calls finish the walk.
  EXPECT_TRUE(w.done());
}

TEST(SpiralWalkerRecord, ASweepBeyondTheCrossPassesPlacesTheMiddlePointAtItsSegmentsEnd) {
  // Rings with a corner at every second point make two sweeps; one cross pass gives one length.
  auto ring = [](double y) {
    BlendPass p;
    // Points 0, 2 and 4 are marked, which divides each ring into the segments 0 to 2 and 2 to 4.
    for (int k = 0; k < 5; ++k) p.push_back(Pt(k, y, 0, k % 2 == 0 ? 1 : 0));
    return p;
  };
  const BlendPassList cross{{Pt(0, 0, 0), Pt(0, 10, 0)}};
  const BlendPassList rings{ring(0), ring(1), ring(2)};
  SpiralWalker w(&cross, &rings);
  std::vector<double> us;
  // Two sweeps over three rings make six points; the limit keeps a walker that fails to finish
  // from looping forever.
  for (int i = 0; i < 6 && !w.done(); ++i) {
    stBlendPassPoint p;
    ASSERT_TRUE(w.Next(&p));
    us.push_back(p.u);
  }
  EXPECT_TRUE(w.done());
  ASSERT_EQ(us.size(), 6u);
  // Index 1 is the middle ring in the first sweep: a tenth of the segment from 0 to 2 is 0.2.
  // Index 4 is the same ring in the second sweep, on the segment from 2 to 4.
  EXPECT_NEAR(us[1], 0.2, 1e-12);  // a tenth of the cross pass travelled: a tenth of the segment
  EXPECT_EQ(us[4], 4);             // the second sweep: no length left, the segment's end
}

TEST(BlendSupportTests, TheOneSurfaceStartMarkerAndHeightOrder) {
  struct Case {
    int32_t type, code;
    bool start;
  };
  for (const Case& c : {Case{kFeatCTool, OneSurfsStartCT, true}, Case{kFeatCTool, NextPassStart, false},
                        Case{kFeatLine, OneSurfsStartCT, false}}) {
    CFeature f;
    if (c.type == kFeatCTool) MakeControlCodeFeature(c.code, f);
    else f = LineFeature({0, 0, 0}, {1, 0, 0});
    // The line is given the marker's code on purpose, after it is built: the test for a marker has
    // to look at the feature type and not at the code alone.
    if (c.type == kFeatLine) f.u.ctool.code = c.code;
    EXPECT_EQ(IsOneSurfsStartMarker(f), c.start) << c.type << " " << c.code;
  }
  // Only z counts, since the lower point here has the larger x and y. Equal heights give false,
  // the strict order a sort comparator needs.
  EXPECT_TRUE(HeightLess({5, 5, 1}, {0, 0, 2}));
  EXPECT_FALSE(HeightLess({0, 0, 2}, {5, 5, 2}));
}

}  // namespace
