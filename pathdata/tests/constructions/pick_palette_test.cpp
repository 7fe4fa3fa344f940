// The picking palette (window 15) over the scratch candidates: committing a line with the end
// points its list holds, a circle with its connection and centre points, discarding, and the
// spreadsheet row's choice of a committed line's point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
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
