// Drilling operations: the hole list, the pattern with its level markers and the hole regions.
#include "toolpaths/holes/drill_op.h"

#include <cstring>

#include "pathdata/regions/path_region_table.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

// Helpers for a process that drills with cycle 1. Tests change the returned record for the level
// mode they are about, then let Drill store it as process 1 and make the operation from the
// current selection.
class DrillOp : public HolePartTest {
 protected:
  // A drill process: absolute clearance 1, retract 0.1, top 0, depth 0.75 below the geometry.
  static trOpInfo DrillInfo() {
    trOpInfo info = MillInfo(0);
    info.set(OpInfoDrill::kCycle, int32_t(1));
    info.set(OpInfoMill::kTopZ, 0.0);
    // The absolute bottom matters only in depth mode 6. The other depth modes used here work from
    // the geometry and kDepthBelow, so a hole at -2 by mistake is easy to notice.
    info.set(OpInfoMill::kBottomZ, -2.0);
    info.set(OpInfoHole::kDepthBelow, -0.75);
    return info;
  }
  int16_t Drill(const trOpInfo& info) {
    // The process has to be stored first, because CreateDrillOp finds its settings by the process
    // number. A second call in one test uses number 1 again.
    MakeProcess(1, info);
    return CreateDrillOp(1, nullptr, nullptr, nullptr);
  }
  static std::vector<CFeature> OfType(const std::vector<CFeature>& fs, int32_t type) {
    std::vector<CFeature> out;
    for (const CFeature& f : fs)
      if (f.type == type) out.push_back(f);
    return out;
  }
};

TEST_F(DrillOp, HoleRecordIsPackedTo73Bytes) {
  // With no padding the levelChange byte at 56 pushes the two levels after it to odd offsets: 57 +
  // 8 = 65 and 65 + 8 = 73.
  EXPECT_EQ(sizeof(HoleRecord), 73u);
  EXPECT_EQ(offsetof(HoleRecord, levelChange), 56u);
  EXPECT_EQ(offsetof(HoleRecord, rLevel), 57u);
  EXPECT_EQ(offsetof(HoleRecord, endLevel), 65u);
}

TEST_F(DrillOp, ThreePointsGiveThreePointsAndNoLevelMarker) {
  // The points are made in the order a, b, c but selected as b, a, c, so a list sorted by creation
  // or by x would fail.
  const GeoRef a = Point({1, 2, 0}), b = Point({3, 2, 0.25}), c = Point({5, 2, 0});
  Select(b);
  Select(a);
  Select(c);
  const int16_t op = Drill(DrillInfo());
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  // The holes share the same R and end levels, although b has another height, so no marker joins
  // the three points.
  ASSERT_EQ(pattern.size(), 3u);
  const GeoRef want[3] = {b, a, c};  // selection order
  // The depth is measured from each point: b at 0.25 gets 0.25 - 0.75 = -0.5, the other two get
  // -0.75.
  const double x[3] = {3, 1, 5}, bottom[3] = {-0.5, -0.75, -0.75};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(int32_t(pattern[size_t(i)].type), kFeatPoint);
    EXPECT_EQ(pattern[size_t(i)].start().x, x[i]);
    EXPECT_EQ(pattern[size_t(i)].start().z, bottom[i]);
    uint8_t raw[kFeatureRecordSize];
    EncodeFeature(pattern[size_t(i)], raw);
    GeoRef ref;
    // The geometry reference sits at byte 96 of the encoded record. It is copied out with memcpy
    // because a byte buffer gives no promise of alignment for a GeoRef.
    std::memcpy(&ref, raw + 96, sizeof ref);
    EXPECT_EQ(ref, want[i]);
  }
  // The toolpath of a drilling operation is its points.
  EXPECT_EQ(OpPath(op, kOpPathToolpath).size(), 3u);

  std::vector<HoleRecord> holes;
  // Starts as true, so the false expected below proves that the call writes it.
  bool someFeature = true;
  double d = 0, e = 0;
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, &someFeature, &d, &e), 3);
  EXPECT_FALSE(someFeature);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(e, 0.1);
  for (const HoleRecord& h : holes) {
    EXPECT_EQ(int(h.levelChange), 0);
    // The cast makes a temporary. The macros take their arguments by reference, and a reference
    // cannot be bound to a double at an odd offset of a packed struct.
    EXPECT_EQ(double(h.rLevel), 1.0);
    EXPECT_EQ(double(h.endLevel), 1.0);
    EXPECT_EQ(double(h.top), 0.0);
  }
}

TEST_F(DrillOp, ReverseOrderFlagReversesTheSelection) {
  const GeoRef a = Point({1, 0, 0}), b = Point({2, 0, 0});
  Select(a);
  Select(b);
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kReverseOrder, uint8_t(1));
  const auto pattern = OpPath(Drill(info), kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 2u);
  // Point b was selected last and now comes first.
  EXPECT_EQ(pattern[0].start().x, 2.0);
}

TEST_F(DrillOp, AbsoluteDepthKeepsTheSelectionsRelativeHeights) {
  const GeoRef a = Point({1, 0, 0}), b = Point({2, 0, -0.5}), c = Point({3, 0, 0.25});
  for (GeoRef r : {a, b, c}) Select(r);
  trOpInfo info = DrillInfo();
  // Mode 6 puts the first hole at the absolute bottom, and keep-relative carries the height
  // differences over: -0.5 gives -2.0 - 0.5 = -2.5 and 0.25 gives -2.0 + 0.25 = -1.75.
  info.set(OpInfoHole::kDepthMode, int32_t(6));
  info.set(OpInfoHole::kKeepDepthRelative, uint8_t(1));
  auto pattern = OpPath(Drill(info), kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 3u);
  EXPECT_DOUBLE_EQ(pattern[0].start().z, -2.0);
  EXPECT_DOUBLE_EQ(pattern[1].start().z, -2.5);
  EXPECT_DOUBLE_EQ(pattern[2].start().z, -1.75);

  // Without keep-relative every hole goes to the absolute bottom.
  GetGeoSelectList().Clear(false);
  for (GeoRef r : {a, b}) Select(r);
  info.set(OpInfoHole::kKeepDepthRelative, uint8_t(0));
  pattern = OpPath(Drill(info), kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 2u);
  // Point b lies at -0.5, yet its hole now ends at -2.0 like the other.
  EXPECT_DOUBLE_EQ(pattern[1].start().z, -2.0);
}

TEST_F(DrillOp, ConnectedPointsAndOtherKindsAreNotDrilled) {
  // This point becomes an end of the line below, and that connection alone keeps it from being
  // drilled, even though it is selected in its own right.
  const GeoRef joined = Point({1, 0, 0});
  const GeoRef line = Line(joined, Point({4, 0, 0}));
  const GeoRef free = Point({6, 1, 0});
  Select(line);
  Select(joined);
  Select(free);
  const auto pattern = OpPath(Drill(DrillInfo()), kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0].start().x, 6.0);
  GeoRef first;
  // The line and the joined point come earlier in the selection, so the search has to pass over
  // both to reach the free point.
  ASSERT_TRUE(FirstSelectedDrillable(&first));
  EXPECT_EQ(first, free);
  EXPECT_EQ(SelectionBottomZ(1, nullptr), 0.0);
  EXPECT_EQ(SelectionBottomZ(1, &line), 0.0);
}

TEST_F(DrillOp, CirclesDrillAtTheirCentreWithTheCycleOrTheirOwnRadius) {
  const GeoRef c = Circle({2, 3, -0.25}, 0.4, 1);
  Select(c);
  trOpInfo info = DrillInfo();
  // The drill radius comes from this diameter, 0.5 / 2 = 0.25, and not from the circle's 0.4 until
  // kRadiusFromGeometry is set. The bottom is measured from the centre: -0.25 - 0.75 = -1.0.
  info.set(OpInfoDrill::kBoreHoleDiameter, 0.5);
  MakeProcess(1, info);
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  std::vector<HoleRecord> holes;
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(double(holes[0].x), 2.0);
  EXPECT_EQ(double(holes[0].y), 3.0);
  EXPECT_EQ(double(holes[0].radius), 0.25);
  EXPECT_DOUBLE_EQ(double(holes[0].bottom), -1.0);
  info.set(OpInfoHole::kRadiusFromGeometry, uint8_t(1));
  info.set(OpInfoHole::kTopMode, int32_t(1));
  // BuildHoleList reads the operation's own record, so changing that record is enough and no
  // second operation is needed. The radius now comes from the circle, and top mode 1 takes the
  // centre height -0.25 in place of kTopZ.
  SetOpInfo(op, info);
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(double(holes[0].radius), 0.4);
  EXPECT_EQ(double(holes[0].top), -0.25);
}

TEST_F(DrillOp, NoHoleLeavesTheOperationWithoutAToolpath) {
  // A line can be selected but gives no hole, so the operation stays without pattern and toolpath
  // and keeps status 1.
  Select(Line(Point({0, 0, 0}), Point({1, 0, 0})));
  const int16_t op = Drill(DrillInfo());
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 1);
  EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty());
  EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty());
}

TEST_F(DrillOp, HoleRegionsGroupTheHolesByLevelLowestFirst) {
  for (TPt3d p : {TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, TPt3d{2, 0, -2}}) Select(Point(p));
  trOpInfo info = DrillInfo();
  // With nothing added to the depth, the holes end at their points: two at 0 and one at -2.
  info.set(OpInfoHole::kDepthBelow, 0.0);
  const int16_t op = Drill(info);
  const int16_t slot = GetOpDataIndex(op);
  ASSERT_TRUE(StoredPathExists(4, slot));
  CPath path;
  ASSERT_TRUE(path.open(4, slot));
  // The handle is dereferenced to reach the bytes of the block, which is decoded while the path is
  // still open. The records land in a vector, so they can be used after close.
  Handle h = path.block(kPathRegionBlockId);
  ASSERT_NE(h, nullptr);
  std::vector<RgnTableRecord> table;
  ASSERT_TRUE(DecodeRegionTable(reinterpret_cast<const uint8_t*>(*h),
                                size_t(path.block_size(kPathRegionBlockId)), table));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].z, -2.0);
  EXPECT_EQ(table[0].shapes.size(), 1u);
  EXPECT_EQ(table[1].z, 0.0);
  ASSERT_EQ(table[1].shapes.size(), 2u);
  // A hole is drawn in its region as a tiny full circle with the unit tolerance as radius, which
  // gives a point a closed outline.
  const double r = UnitTolerance();
  CFeature f;
  ASSERT_EQ(path.count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(int32_t(f.type), kFeatCircle);
    EXPECT_EQ(double(f.u.std_feat.feat_type.acircle.radius), r);
    // A full circle begins and ends at the same place.
    EXPECT_EQ(f.start().x, f.end().x);
    EXPECT_EQ(f.nibble(0), 1);
  }
  path.get(0, f);
  // The third point selected comes first in the path, because regions are ordered from the lowest
  // level up. A circle starts at its centre x plus the radius.
  EXPECT_DOUBLE_EQ(f.start().x, 2.0 + r);
  EXPECT_EQ(f.start().z, -2.0);
  path.close();
  EXPECT_TRUE(table[1].shapes[0].closed);
}

TEST_F(DrillOp, MilledCyclesGoToTheBoringCreator) {
  Select(Point({0, 0, 0}));
  trOpInfo info = DrillInfo();
  // The cycle alone decides: the same CreateDrillOp call makes a bore for 12, where cycle 1 gives
  // points.
  info.set(OpInfoDrill::kCycle, int32_t(12));
  info.set(OpInfoDrill::kBoreHoleDiameter, 0.5);
  const int16_t op = Drill(info);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  // The toolpath is the bore itself, not a drill pattern of points.
  EXPECT_FALSE(OfType(OpPath(op, kOpPathToolpath), kFeatCircle).empty());
  EXPECT_TRUE(OfType(OpPath(op, kOpPathToolpath), kFeatPoint).empty());
}

// ---- Hole features ---------------------------------------------------------------------------

TEST_F(DrillOp, WithoutTheQueriesHoleFeaturesAreSkippedAndMeasureNothing) {
  // The reference is built from a number and a kind, without any geometry behind it, so what is
  // learnt about this hole can come only from the queries, which are not installed here.
  const GeoRef hole = MakeGeoRef(1, kGeoHole);
  Select(hole);
  EXPECT_FALSE(HoleQueriesReady());
  // The 5 is there to be left alone: a failed query must not write to its output, which is checked
  // after the calls.
  double z = 5, d = 0, d2 = 0;
  EXPECT_EQ(HoleEndDepth(3, false, nullptr, hole, 3, &z, &d, &d2), -1);
  EXPECT_EQ(HoleStartDepth(true, nullptr, hole, 2, &z), -1);
  EXPECT_EQ(SetHoleDepthReference(hole, 1, nullptr, false, nullptr), -1);
  EXPECT_FALSE(HoleStartLevels(false, hole, &z, &d));
  EXPECT_EQ(z, 5.0);
  EXPECT_EQ(SelectionBottomZ(1, nullptr), 0.0);
  EXPECT_EQ(SelectionTopZ(1, nullptr), 0.0);
  EXPECT_EQ(SelectionStartZ(false, nullptr), 0.0);
  EXPECT_EQ(SelectedHoleTopZ(), 0.0);
  // This looks at the kind of the selected references, so it is true even though no query can
  // measure the hole.
  EXPECT_TRUE(HasSelectedHoleFeatures());
  const int16_t op = Drill(DrillInfo());
  // The hole is skipped rather than drilled at made-up levels, and with no other hole in the
  // selection the operation has no toolpath.
  EXPECT_EQ(GetOpStatus(op), 1);
}

TEST_F(DrillOp, HoleFeatureLevelsComeFromTheQueries) {
  UseModule();
  // Position first, then the top, start and end levels. The two holes differ in all of them, so
  // levels taken from the wrong hole would show.
  holetest::gModule.holes[1] = {{1, 1, 0}, 0.0, -0.1, -1.0};
  holetest::gModule.holes[2] = {{2, 1, -1}, -1.0, -1.1, -3.0};
  Select(MakeGeoRef(1, kGeoHole));
  Select(MakeGeoRef(2, kGeoHole));
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  info.set(OpInfoHole::kDepthBelow, -0.1);
  info.set(OpInfoHole::kClearanceMode, int32_t(4));
  info.set(OpInfoHole::kLevelOffset, 0.2);
  info.set(OpInfoHole::kRetractMode, int32_t(2));
  MakeProcess(1, info);
  double d = 0, e = 0;
  const int16_t op = CreateDrillOp(1, nullptr, &d, &e);
  std::vector<HoleRecord> holes;
  bool some = false;
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, &some, nullptr, nullptr), 2);
  EXPECT_TRUE(some);
  // The end level plus kDepthBelow: -1.0 - 0.1 for the first hole and -3.0 - 0.1 for the second.
  EXPECT_DOUBLE_EQ(double(holes[0].bottom), -1.1);
  EXPECT_DOUBLE_EQ(double(holes[1].bottom), -3.1);
  EXPECT_EQ(double(holes[0].radius), 0.25);
  EXPECT_DOUBLE_EQ(double(holes[0].rLevel), 0.2);   // start level + level offset
  EXPECT_DOUBLE_EQ(double(holes[1].rLevel), -0.8);
  EXPECT_DOUBLE_EQ(d, 0.2);                 // the first hole's level is the clearance
  EXPECT_DOUBLE_EQ(e, -0.8);                // the last hole's level is the retract
  // The first hole's retract and end levels differ? No: both are its R level. The second's R
  // level changes, so a marker goes before it.
  EXPECT_EQ(int(holes[0].levelChange), 0);
  EXPECT_EQ(int(holes[1].levelChange), 1);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  // Two points with one marker between them.
  ASSERT_EQ(pattern.size(), 3u);
  EXPECT_EQ(int32_t(pattern[1].type), kFeatCTool);
  uint8_t raw[kFeatureRecordSize];
  EncodeFeature(pattern[1], raw);
  double retract = 0, end = 0;
  // The marker's retract and end levels lie side by side as doubles at bytes 42 and 50 of the
  // encoded record; memcpy reads them without regard to alignment.
  std::memcpy(&retract, raw + 42, 8);
  std::memcpy(&end, raw + 50, 8);
  EXPECT_EQ(int32_t(pattern[1].u.ctool.code), RLevelCT);
  EXPECT_DOUBLE_EQ(retract, -0.8);
  EXPECT_DOUBLE_EQ(end, -0.8);
}

TEST_F(DrillOp, AFirstHoleRaisesEachEndLevelToTheNextRetract) {
  UseModule();
  holetest::gModule.holes[1] = {{1, 0, 0}, 0.0, 0.0, -1.0};
  // The second hole's level is 1.0 + 0.2 = 1.2 against 0.2 for the first, so leaving the first
  // hole at its own level would be a move too low for the second.
  holetest::gModule.holes[2] = {{2, 0, 0}, 1.0, 1.0, -1.0};
  Select(MakeGeoRef(1, kGeoHole));
  Select(MakeGeoRef(2, kGeoHole));
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  info.set(OpInfoHole::kClearanceMode, int32_t(4));
  info.set(OpInfoHole::kLevelOffset, 0.2);
  MakeProcess(1, info);
  const GeoRef first = MakeGeoRef(1, kGeoHole);
  // Passing a first hole is what turns the raising on. The same operation gives both results
  // below, depending only on this argument.
  const int16_t op = CreateDrillOp(1, &first, nullptr, nullptr);
  std::vector<HoleRecord> holes;
  ASSERT_EQ(BuildHoleList(op, &first, holes, nullptr, nullptr, nullptr), 2);
  EXPECT_DOUBLE_EQ(double(holes[0].rLevel), 0.2);
  EXPECT_DOUBLE_EQ(double(holes[0].endLevel), 1.2);  // raised to the next hole's R level
  // The end level no longer equals the R level, so the first hole needs a marker of its own, and
  // the second has one because its R level differs from the one before.
  EXPECT_EQ(int(holes[0].levelChange), 1);
  EXPECT_EQ(int(holes[1].levelChange), 1);
  // Without a first hole nothing is raised.
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr), 2);
  EXPECT_DOUBLE_EQ(double(holes[0].endLevel), 0.2);
  EXPECT_EQ(int(holes[0].levelChange), 0);
}

TEST_F(DrillOp, AFailedEndDepthSkipsTheHole) {
  UseModule();
  holetest::gModule.holes[1] = {{1, 1, 0}, 0.0, 0.0, -1.0};
  // Only the end depth query fails for hole 1. It drops out without stopping the list, so hole 2
  // is still drilled.
  holetest::gModule.holes[1].failEnd = true;
  holetest::gModule.holes[2] = {{2, 1, 0}, 0.0, 0.0, -1.0};
  Select(MakeGeoRef(1, kGeoHole));
  Select(MakeGeoRef(2, kGeoHole));
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  const auto pattern = OpPath(Drill(info), kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0].start().x, 2.0);
}

TEST_F(DrillOp, OwnCSMeasuresInTheHolesCSAndRestoresTheFormerOne) {
  UseModule();
  trMatrix m;
  const int16_t holeCS = NewCSFromMatrix(m, 1, "Hole");
  ASSERT_GT(holeCS, 0);
  // The current CS is set to one other than the hole's, as otherwise a missing switch could not be
  // told from a correct one.
  ASSERT_TRUE(SetCurCS(cs_, false));
  SetCurOpCS(uint16_t(cs_));
  holetest::gModule.holeCS = holeCS;
  holetest::gModule.holes[1] = {{1, 1, 0}, 0.0, 0.0, -1.0};
  const GeoRef hole = MakeGeoRef(1, kGeoHole);
  double z = 0, d = 0, d2 = 0;
  // The second argument asks for the hole's own CS. Both the current CS and the operation CS are
  // switched for the query, and both have to be back afterwards; a later step would otherwise
  // measure in the wrong system.
  ASSERT_EQ(HoleEndDepth(3, true, nullptr, hole, 3, &z, &d, &d2), 0);
  EXPECT_EQ(holetest::gModule.csSeen.back(), holeCS);
  EXPECT_EQ(holetest::gModule.opCSDuringQuery, holeCS);
  EXPECT_EQ(GetCurCS(), cs_);
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs_));
  // With the argument false the query runs in the CS that is already current.
  ASSERT_EQ(HoleEndDepth(3, false, nullptr, hole, 3, &z, &d, &d2), 0);
  EXPECT_EQ(holetest::gModule.csSeen.back(), cs_);
  // A hole CS that cannot be made: -3, nothing switched.
  holetest::gModule.holeCS = -1;
  EXPECT_EQ(HoleEndDepth(3, true, nullptr, hole, 3, &z, &d, &d2), -3);
  EXPECT_EQ(GetCurCS(), cs_);
  // A reference that is not a hole feature: -1.
  EXPECT_EQ(HoleEndDepth(3, false, nullptr, MakeGeoRef(1, kGeoPoint), 3, &z, &d, &d2), -1);
}

TEST_F(DrillOp, AbsoluteDepthModeAsksTheModuleForModeThree) {
  UseModule();
  // Three different levels, so that each function below can be matched to the one it returns: top
  // 0.5, start 0.4, end -1.5.
  holetest::gModule.holes[1] = {{1, 1, 0}, 0.5, 0.4, -1.5};
  const GeoRef hole = MakeGeoRef(1, kGeoHole);
  Select(hole);
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kDepthMode, int32_t(6));
  info.set(OpInfoHole::kTopMode, int32_t(2));
  MakeProcess(1, info);
  // This is the measured end level alone, -1.5; neither kDepthBelow nor the absolute bottom of the
  // process enters into it.
  EXPECT_EQ(SelectionBottomZ(1, nullptr), -1.5);
  EXPECT_EQ(holetest::gModule.modes.back(), 3);
  EXPECT_EQ(SelectionTopZ(1, nullptr), 0.5);
  EXPECT_EQ(SelectionStartZ(false, nullptr), 0.4);
  EXPECT_EQ(SelectedHoleTopZ(), 0.5);
}

TEST_F(DrillOp, SelectionHeightsOfPointsAndCircles) {
  const GeoRef p = Point({1, 1, -0.3});
  const GeoRef c = Circle({0, 0, -0.6}, 1, 1);
  // The heights are asked for by process number, so process 1 has to exist before the first query.
  MakeProcess(1, DrillInfo());
  EXPECT_EQ(SelectionBottomZ(1, nullptr), 0.0);  // empty selection
  Select(c);
  Select(p);
  // With no reference given, the height is that of the circle, the first one selected. A given
  // reference is measured itself, as with p below.
  EXPECT_DOUBLE_EQ(SelectionBottomZ(1, nullptr), -0.6);
  EXPECT_DOUBLE_EQ(SelectionTopZ(1, &p), -0.3);
  EXPECT_DOUBLE_EQ(SelectionStartZ(false, &p), -0.3);
  // Points and circles can be drilled but do not count as hole features.
  EXPECT_FALSE(HasSelectedHoleFeatures());
}

}  // namespace

namespace {

TEST(HoleLevelText, FiveDecimalsInInchPartsAndThreeInMetric) {
  EXPECT_EQ(FormatHoleLevel(-1.5, true), "-1.50000");
  EXPECT_EQ(FormatHoleLevel(-1.5, false), "-1.500");
  // The last digit is rounded, not cut off: 0.123456 becomes 0.12346.
  EXPECT_EQ(FormatHoleLevel(0.123456, true), "0.12346");
}

TEST_F(DrillOp, PatternAndRegionsSurviveSaveAndReopen) {
  UseModule();
  holetest::gModule.holes[1] = {{1, 0, 0}, 0.0, 0.0, -1.0};
  holetest::gModule.holes[2] = {{2, 0, -1}, -1.0, -1.0, -1.75};
  Select(MakeGeoRef(1, kGeoHole));
  Select(MakeGeoRef(2, kGeoHole));
  trOpInfo info = DrillInfo();
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  info.set(OpInfoHole::kDepthBelow, 0.0);
  info.set(OpInfoHole::kClearanceMode, int32_t(4));
  info.set(OpInfoHole::kLevelOffset, 0.2);  // R levels 0.2 and -0.8: a marker before hole 2
  const int16_t op = Drill(info);
  ASSERT_GT(op, 0);
  const auto before = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(before.size(), 3u);  // the second hole's level marker
  SaveAndReopen();
  if (HasFatalFailure()) return;
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto after = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(int32_t(after[1].type), kFeatCTool);
  // After reopening, the marker still has to carry its level as well as its type, since the second
  // hole would otherwise be approached at the level of the first.
  EXPECT_DOUBLE_EQ(double(after[1].u.ctool.level[0]), -0.8);
  EXPECT_EQ(after[2].start().z, -1.75);
  // The toolpath takes over the pattern together with its marker: two points and one control
  // element.
  EXPECT_EQ(OpPath(op, kOpPathToolpath).size(), 3u);
  EXPECT_TRUE(StoredPathExists(4, GetOpDataIndex(op)));
}

}  // namespace
