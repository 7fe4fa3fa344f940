// The picking palette (window 15) over the scratch candidates: committing a line with the end
// points its list holds, a circle with its connection and centre points, discarding, and the
// spreadsheet row's choice of a committed line's point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "pathdata/tests/constructions/construction_fixture.h"

namespace constest {
namespace {

// The live point slots of the current workgroup.
std::set<int32_t> LivePoints() {
  std::set<int32_t> out;
  for (int32_t s = 1; s <= GetPointCount(false); ++s)
    if (IsValidGeo(MakeGeoRef(s, kGeoPoint))) out.insert(s);
  return out;
}

// The points made since `before`, in slot order (new points take the lowest free slots, in the
// order they are made).
std::vector<TPt3d> PointsMadeSince(const std::set<int32_t>& before) {
  std::vector<TPt3d> out;
  for (int32_t s : LivePoints()) {
    trPoint p;
    if (!before.count(s) && GetPointRecord(s, false, p)) out.push_back({p.x, p.y, p.z});
  }
  return out;
}

using PickPalette = ConstructionTest;

TEST_F(PickPalette, ALineGetsOnlyTheEndPointsNotFlaggedAsExisting) {
  struct Case {
    int32_t startFlag, endFlag;
    std::vector<double> xs;  // x of the points made, in order
  };
  const Case cases[] = {{0, 0, {1, 4}}, {1, 0, {4}}, {0, 1, {1}}, {1, 1, {}}};
  double y = 0;
  for (const Case& c : cases) {
    // Each case's line lies apart from the others', so that no point of one meets another's.
    y += 10;
    SolutionBlock& list = ScratchTables();
    EmptySolutionBlock(list);
    AddSolutionPoint({1, y, 0}, 0, list);
    AddSolutionPoint({4, y + 4, 0}, 0, list);
    AddSolutionLine({1, y, 0}, {4, y + 4, 0}, list);
    trLine l;
    ASSERT_TRUE(GetSolutionLineRec(list, 0, l));
    l.cref[0] = GeoRef{0, c.startFlag};
    l.cref[1] = GeoRef{1, c.endFlag};
    PutSolutionLineRec(list, 0, l);
    SetPaletteState(kPalettePicking);
    const std::set<int32_t> before = LivePoints();
    const int lines = Lines();
    GetPostSelList().Add(MakeGeoRef(1, kGeoLine), false);
    HandlePickPaletteItem(kPickCommit);
    ASSERT_EQ(Lines(), lines + 1);
    std::vector<double> xs;
    for (const TPt3d& p : PointsMadeSince(before)) xs.push_back(p.x);
    EXPECT_EQ(xs, c.xs) << c.startFlag << c.endFlag;
    EXPECT_EQ(GetPostSelList().Count(), 0);
  }
}

TEST_F(PickPalette, AConnectionPointOffTheConnectedLineTakesTheOtherPointsData) {
  const GeoRef line = Line3(-5, 0, 0, 5, 0, 0);
  SolutionBlock& list = ScratchTables();
  EmptySolutionBlock(list);
  AddSolutionPoint({3, 2, 0}, 0, list);   // 2 away from the line
  AddSolutionPoint({0, 0, 0}, 0, list);   // on it
  AddSolutionPoint({0, 1, 0}, 0, list);   // the centre
  AddSolutionCircle(0, 1, 1, 2, 1, list);
  trCircle c;
  ASSERT_TRUE(GetSolutionCircleRec(list, 0, c));
  c.cref[0] = GeoRef{0, kGeoPoint};
  c.cref[1] = GeoRef{1, kGeoPoint};
  c.cref[2] = GeoRef{2, kGeoPoint};
  c.cref[3] = line;
  PutSolutionCircleRec(list, 0, c);
  SetPaletteState(kPalettePicking);
  const std::set<int32_t> before = LivePoints();
  GetPostSelList().Add(MakeGeoRef(1, kGeoCircle), false);
  HandlePickPaletteItem(kPickCommit);
  const std::vector<TPt3d> made = PointsMadeSince(before);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NEAR(std::hypot(made[0].x, made[0].y), 0, 1e-12) << "the start took the end's data";
  EXPECT_NEAR(std::hypot(made[1].x, made[1].y), 0, 1e-12);
  EXPECT_NEAR(std::hypot(made[2].x, made[2].y - 1), 0, 1e-12) << "the centre";
  // The line keeps its own ends: the connection points only refer to it.
  const trLine kept = LineRec(line.slot);
  EXPECT_EQ(kept.start[0], -5);
  EXPECT_EQ(kept.end[0], 5);
}

TEST_F(PickPalette, DiscardingWithTheCADPaletteClosedLeavesTheRestingState) {
  SolutionBlock& list = ScratchTables();
  EmptySolutionBlock(list);
  AddSolutionLine({0, 0, 0}, {1, 0, 0}, list);
  static int closed = 0;
  closed = 0;
  PickPaletteHooks hooks;
  hooks.closePickPalette = [] { ++closed; };
  SetPickPaletteHooks(hooks);
  SetPaletteState(kPalettePicking);
  in_.paletteOpen = false;
  GetPostSelList().Add(MakeGeoRef(1, kGeoLine), false);
  const int lines = Lines();
  HandlePickPaletteItem(kPickDiscard);
  SetPickPaletteHooks(PickPaletteHooks{});
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(int(list.lineCount), 0);
}

TEST_F(PickPalette, CommittingGoesBackToTheToolStatePickingStartedFrom) {
  static int32_t returnedTo = 0;
  returnedTo = 0;
  PickPaletteHooks hooks;
  hooks.toolState = [] { return int32_t(4); };
  hooks.returnToToolState = [](int32_t state) { returnedTo = state; };
  SetPickPaletteHooks(hooks);
  SetPaletteState(kPalettePicking);
  HandlePickPaletteItem(kPickCommit);
  SetPickPaletteHooks(PickPaletteHooks{});
  EXPECT_EQ(returnedTo, 4);
  EXPECT_EQ(GetPaletteState(), 4);
}

// What the spreadsheet is handed for each committed point, in the order of the calls.
std::vector<std::pair<GeoRef, GeoRef>> gSheetEntries;
std::vector<int> gPointsAtEntry;

TEST_F(PickPalette, WithTheSheetTakingResultsAPointOnACircleOrOnALineJoinedAtBothEndsGoesToItsRow) {
  const GeoRef joined = Line3(0, 0, 0, 4, 0, 0);
  const GeoRef once = Line3(0, 5, 0, 4, 5, 0);
  const GeoRef circle = Circle(10, 0, 1);
  trPoint end{};
  end.ref1 = end.ref2 = kNoGeoRef;
  const GeoRef a = MakeGeoRef(CreatePoint(wg_, end, false, false), kGeoPoint);
  end.x = 4;
  const GeoRef b = MakeGeoRef(CreatePoint(wg_, end, false, false), kGeoPoint);
  end.y = 5;
  const GeoRef c = MakeGeoRef(CreatePoint(wg_, end, false, false), kGeoPoint);
  SetGeoConnect(joined, a, 1);
  SetGeoConnect(joined, b, 2);
  SetGeoConnect(once, c, 2);
  struct Case {
    GeoRef ref1, ref2;
    int32_t kind;
    bool sheet;
    GeoRef expected;
  };
  const Case cases[] = {
      {joined, kNoGeoRef, 0, true, joined},
      {once, kNoGeoRef, 0, true, kNoGeoRef},  // joined at one end only
      {circle, kNoGeoRef, 0, true, circle},
      {once, circle, 0, true, circle},
      {circle, joined, 0, true, joined},  // a line joined at both ends comes first
      {once, circle, 1, true, kNoGeoRef},  // kind 1: the second reference is an angle
      {joined, kNoGeoRef, 0, false, kNoGeoRef},  // the sheet does not take results
  };
  PickPaletteHooks hooks;
  hooks.enterSheetPoint = [](const GeoRef& point, const GeoRef& target) {
    gSheetEntries.emplace_back(point, target);
    gPointsAtEntry.push_back(int(GetPointCount(false)));
  };
  SetPickPaletteHooks(hooks);
  double y = 20;
  for (const Case& k : cases) {
    gSheetEntries.clear();
    gPointsAtEntry.clear();
    GetPostSelList().Clear(false);
    SetSheetLinkMode(k.sheet);
    SolutionBlock& list = ScratchTables();
    EmptySolutionBlock(list);
    // Two candidates at places of their own, both picked: the second is plain.
    y += 10;
    AddSolutionPoint({2, y, 0}, 0, list);
    AddSolutionPoint({3, y, 0}, 0, list);
    trPoint p;
    ASSERT_TRUE(GetSolutionPointRec(list, 0, p));
    p.kind = k.kind;
    p.ref1 = k.ref1;
    p.ref2 = k.ref2;
    ASSERT_TRUE(PutSolutionPointRec(list, 0, p));
    ASSERT_TRUE(GetSolutionPointRec(list, 1, p));
    p.ref1 = p.ref2 = kNoGeoRef;
    ASSERT_TRUE(PutSolutionPointRec(list, 1, p));
    GetPostSelList().Add(MakeGeoRef(1, kGeoPoint), false);
    GetPostSelList().Add(MakeGeoRef(2, kGeoPoint), false);
    const std::set<int32_t> before = LivePoints();
    ASSERT_TRUE(AddPostTargSelections());
    const std::set<int32_t> after = LivePoints();
    ASSERT_EQ(after.size(), before.size() + 2) << k.ref1.slot;
    if (k.expected == kNoGeoRef) {
      EXPECT_TRUE(gSheetEntries.empty()) << k.ref1.type << " " << k.kind << " " << k.sheet;
      continue;
    }
    ASSERT_EQ(gSheetEntries.size(), 1u) << k.ref1.type;
    EXPECT_EQ(gSheetEntries[0].second, k.expected);
    // The point handed over is the one made from the attached candidate, at its place.
    ASSERT_EQ(gSheetEntries[0].first.type, kGeoPoint);
    EXPECT_FALSE(before.count(gSheetEntries[0].first.slot));
    EXPECT_NEAR(PointAt(gSheetEntries[0].first.slot).x, 2, 1e-12);
    EXPECT_NEAR(PointAt(gSheetEntries[0].first.slot).y, y, 1e-12);
    // Only once every pick is made.
    EXPECT_EQ(gPointsAtEntry[0], int(GetPointCount(false)));
  }
  GetPostSelList().Clear(false);
  SetPickPaletteHooks(PickPaletteHooks{});
}

TEST(ChooseRowLinePoint, TheEndWhenTheRowsAngleDiffersFromTheLinesDirection) {
  trLine up{};
  up.end[1] = 1;  // (0, 0) to (0, 1): 90 degrees
  trLine left{};
  left.end[0] = -1;  // 180 degrees
  struct Case {
    const trLine* line;
    const char* cell;
    double stored;
    int32_t point;
  };
  const Case cases[] = {
      {&up, "45", 45, 1},
      {&up, "45", -90, 0},   // |-90| = 90
      {&up, "45", 90.00004, 0},
      {&up, "45", 90.0001, 1},
      {&up, "", 45, 0},      // no text in the cell
      {&up, " ", 45, 0},     // a lone blank is none
      {&left, "x", 180, 0},
      {&left, "x", -180, 0},
      {&left, "x", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseRowLinePoint(*c.line, c.cell, c.stored), c.point) << "'" << c.cell << "' " << c.stored;
}

}  // namespace
}  // namespace constest
