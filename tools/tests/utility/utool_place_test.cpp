// Utility tools placed on their operation's toolpath: their point, drops on a fixed view of the
// geometry window, the positions' parameters, and tools following an edit of the path.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "services/callback_lists.h"
#include "services/ctool.h"
#include "tools/tests/utility/utool_test_support.h"
#include "tools/utility/utool_place.h"

using namespace utooltest;

namespace {

// The fixed view: 10 pixels a unit, X to the right and Y up, the world origin at (100, 200).
bool FixedView(const TPt3d& p, int16_t, double* h, double* v) {
  *h = 100 + 10 * p.x;
  *v = 200 - 10 * p.y;
  return true;
}
Point FixedScreen(const TPt3d& p, bool* clamped) {
  double h = 0, v = 0;
  FixedView(p, 0, &h, &v);
  if (clamped) *clamped = false;
  return Point{int16_t(std::lround(v)), int16_t(std::lround(h))};
}
Point At(double x, double y) { return FixedScreen(TPt3d{x, y, 0}, nullptr); }

// Candidates under a point of the fixed view, for the tests that want other ones than the path
// gives; empty: the elements of the stored path passing within 3 pixels, in path order.
std::vector<UToolPathPos> gCandidates;
bool gUseCandidates = false;
bool PathPositionsAt(Point pt, int16_t op, std::vector<UToolPathPos>* out) {
  out->clear();
  if (gUseCandidates) {
    *out = gCandidates;
    return !out->empty();
  }
  CPath path = OpenOpToolpath(op, true);
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get_raw(i, f) || !IsUToolMotionType(f.type) || f.length() < 5e-5) continue;
    const double t = NearestScreenParam(f, 0, pt, FixedView);
    double h = 0, v = 0;
    FixedView(f.point_at(t), 0, &h, &v);
    if (std::fabs(h - pt.h) <= 3 && std::fabs(v - pt.v) <= 3) out->push_back({i, t});
  }
  return !out->empty();
}

int16_t gToggled = 0;
uint8_t gPrefs0 = 0;
int32_t gChanges = 0;

class UToolPlace : public UToolPartTest {
 protected:
  void SetUp() override {
    UToolPartTest::SetUp();
    SetUToolScreenHooks(UToolScreenHooks{FixedView, PathPositionsAt});
    CToolDrawServices draw;
    draw.worldToScreen = FixedScreen;
    SetCToolDrawServices(draw);
    ModifierKeyHooks keys;
    keys.paletteOpen = [] { return true; };
    keys.paletteToggleOn = [](int16_t item) { return item == gToggled; };
    keys.dlogPrefsByte = [](int32_t offset) -> uint8_t { return offset == 0 ? gPrefs0 : 0; };
    SetModifierKeyHooks(keys);
    gToggled = 0;
    gPrefs0 = 0;
    gCandidates.clear();
    gUseCandidates = false;
    gChanges = 0;
    AddUToolChangeCallBack(0, [](int32_t, int16_t) { ++gChanges; });
  }
  void TearDown() override {
    SetModifierKeyHooks(ModifierKeyHooks{});
    SetCToolDrawServices(CToolDrawServices{});
    SetUToolScreenHooks(UToolScreenHooks{});
    UToolPartTest::TearDown();
  }

  // Operation 5: a rapid down, two lines of an L, a point (no length) and a line back.
  //   0 rapid (0,0,5)-(0,0,0); 1 line (0,0)-(10,0); 2 line (10,0)-(10,6); 3 point at (10,6);
  //   4 line (10,6)-(4,6).
  UtilToolSet* MakeLPath() {
    MakePathOp(5, {Rapid({0, 0, 5}, {0, 0, 0}), Line({0, 0, 0}, {10, 0, 0}), Line({10, 0, 0}, {10, 6, 0}),
                   Point3({10, 6, 0}), Line({10, 6, 0}, {4, 6, 0})});
    AddOpUTool(5, kUDwell, 0, -1, -1, 1, 0, nullptr);
    gChanges = 0;  // the set's making is told too
    return GetToolSetByIndex(5);
  }
  static CFeature Point3(TPt3d p) {
    CFeature f = Line(p, p);
    f.type = kFeatPoint;
    return f;
  }
};

TEST_F(UToolPlace, AToolStandsOnItsElementOrAtTheZeroPoint) {
  UtilToolSet* set = MakeLPath();
  UTool* t = set->At(0);
  struct Case {
    int32_t feature;
    double parameter;
    TPt3d expected;
    const char* what;
  } cases[] = {
      {-1, 0.5, {0, 0, 0}, "not placed: the zero point"},
      {1, 0.25, {2.5, 0, 0}, "a quarter along the first line"},
      {2, 0.5, {10, 3, 0}, "half way up the second"},
      {4, 1.0, {4, 6, 0}, "the end of the last element"},
      {5, 0.5, {0, 0, 0}, "beyond the path: the zero point"},
  };
  for (const Case& c : cases) {
    t->SetPosition(c.feature, c.parameter);
    TPt3d p{9, 9, 9};
    t->GetPosition(&p);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-9) << c.what;
  }
}

// The CS the toolpath is taken in is the source's (the operation's first program CS in the
// program): here a CS a quarter turn about Z standing at (100, 50), so a point (x, y) of the path
// lies at (100 - y, 50 + x) in the world; without a source the operation's own CS (the world's).
int16_t gProgCS = 0;
int16_t gAskedCS = -1;
TEST_F(UToolPlace, AToolStandsOnItsToolpathInTheCSTheSourceGives) {
  UtilToolSet* set = MakeLPath();
  UTool* t = set->At(0);
  trMatrix turned;
  turned.m[0][0] = 0, turned.m[0][1] = -1, turned.m[0][3] = 100;
  turned.m[1][0] = 1, turned.m[1][1] = 0, turned.m[1][3] = 50;
  ClassifyMatrix(turned);
  gProgCS = AddTempCS(turned, 1);
  ASSERT_LT(gProgCS, 0) << "a temporary CS";
  SetUToolOpCSSource([](int16_t op) { return op == 5 ? gProgCS : int16_t(0); });
  struct Restore {
    ~Restore() {
      SetUToolOpCSSource(nullptr);
      RemoveTempCS(gProgCS);
    }
  } restore;
  EXPECT_EQ(UToolOpCS(5), gProgCS);
  struct Case {
    int32_t feature;
    double parameter;
    TPt3d expected;
  } cases[] = {{1, 0.25, {100, 52.5, 0}}, {2, 0.5, {97, 60, 0}}, {4, 1.0, {94, 54, 0}}, {-1, 0, {0, 0, 0}}};
  for (const Case& c : cases) {
    t->SetPosition(c.feature, c.parameter);
    TPt3d p{9, 9, 9};
    t->GetPosition(&p);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.feature;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.feature;
    EXPECT_NEAR(p.z, c.expected.z, 1e-9) << c.feature;
  }
  // The parameter of a drop is looked for in the same CS.
  UToolScreenHooks hooks = GetUToolScreenHooks();
  hooks.toScreen = [](const TPt3d& p, int16_t cs, double* h, double* v) {
    gAskedCS = cs;
    return FixedView(p, cs, h, v);
  };
  SetUToolScreenHooks(hooks);
  int32_t feature = 1;
  double parameter = -1;
  ASSERT_TRUE(PickUToolParam(5, At(7, 0), &feature, &parameter));
  EXPECT_EQ(gAskedCS, gProgCS);
  EXPECT_NEAR(parameter, 0.7, 1e-6);

  SetUToolOpCSSource(nullptr);
  EXPECT_EQ(UToolOpCS(5), GetOpCS(5));
  t->SetPosition(1, 0.25);
  TPt3d p{};
  t->GetPosition(&p);
  EXPECT_NEAR(p.x, 2.5, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST_F(UToolPlace, ADropAtAnElementsMidpointPlacesTheToolThere) {
  UtilToolSet* set = MakeLPath();
  bool refused = true;
  // (10, 3) is the middle of element 2, 30 pixels from any other element.
  ASSERT_TRUE(set->AcceptDrop(At(10, 3), 0, &refused, true));
  EXPECT_FALSE(refused);
  EXPECT_EQ(set->At(0)->featureIndex(), 2);
  EXPECT_NEAR(set->At(0)->parameter(), 0.5, 1e-6);
  EXPECT_TRUE(set->At(0)->IsPlaced());
  EXPECT_EQ(gChanges, 1);
  // Two pixels off the line and a pixel along it: the parameter of the point beside the click.
  Point off = At(10, 4.5);
  off.h = int16_t(off.h + 2);
  ASSERT_TRUE(set->AcceptDrop(off, 0, &refused, true));
  EXPECT_EQ(set->At(0)->featureIndex(), 2);
  EXPECT_NEAR(set->At(0)->parameter(), 0.75, 1e-6);
}

TEST_F(UToolPlace, ADropOverNothingOrOnABadCandidateIsRefusedAndChangesNothing) {
  UtilToolSet* set = MakeLPath();
  set->At(0)->SetPosition(1, 0.5);
  struct Case {
    bool useList;
    std::vector<UToolPathPos> list;
    const char* what;
  } cases[] = {
      {false, {}, "no element under the point"},
      {true, {{5, 0.5}}, "an element beyond the path"},
      {true, {{2, 1.5}}, "a parameter beyond the element's end"},
      {true, {{2, -1.0}}, "no parameter"},
  };
  for (const Case& c : cases) {
    gUseCandidates = c.useList;
    gCandidates = c.list;
    gChanges = 0;
    bool refused = false;
    EXPECT_TRUE(set->AcceptDrop(At(5, 3), 0, &refused, true)) << c.what;
    EXPECT_TRUE(refused) << c.what;
    EXPECT_EQ(set->At(0)->featureIndex(), 1) << c.what;
    EXPECT_EQ(set->At(0)->parameter(), 0.5) << c.what;
    EXPECT_EQ(gChanges, 0) << c.what;
  }
}

TEST_F(UToolPlace, APlacedToolDroppedOnItsOwnPictureKeepsItsPosition) {
  UtilToolSet* set = MakeLPath();
  set->At(0)->SetPosition(1, 0.5);  // (5, 0): pixel (150, 200)
  // Another element is said to pass there: the tool stays all the same, within 3 pixels.
  gUseCandidates = true;
  gCandidates = {{4, 0.5}};
  struct Case {
    int16_t dh, dv;
    int32_t feature;
    const char* what;
  } cases[] = {
      {3, -3, 1, "3 pixels off on both axes: kept"},
      {0, 4, 4, "4 pixels off: the element under the point"},
  };
  for (const Case& c : cases) {
    set->At(0)->SetPosition(1, 0.5);
    Point pt = At(5, 0);
    pt.h = int16_t(pt.h + c.dh);
    pt.v = int16_t(pt.v + c.dv);
    EXPECT_EQ(IsNearTool(*set, pt, 0), c.feature == 1) << c.what;
    bool refused = true;
    ASSERT_TRUE(set->AcceptDrop(pt, 0, &refused, true)) << c.what;
    EXPECT_FALSE(refused) << c.what;
    EXPECT_EQ(set->At(0)->featureIndex(), c.feature) << c.what;
    EXPECT_NEAR(set->At(0)->parameter(), 0.5, 1e-9) << c.what;
  }
}

TEST_F(UToolPlace, TheCycleModifierWalksThroughOverlappingCandidates) {
  UtilToolSet* set = MakeLPath();
  gUseCandidates = true;
  gCandidates = {{1, 0.5}, {2, 0.5}, {4, 0.5}};
  gToggled = kModPaletteCommand;  // preference byte 0 clear: command is the cycle key
  std::vector<int32_t> taken;
  for (int32_t k = 0; k < 4; ++k) {
    bool refused = true;
    ASSERT_TRUE(set->AcceptDrop(At(5, 0), 0, &refused, true));
    taken.push_back(set->At(0)->featureIndex());
  }
  // One step along the list at each drop, wrapping round (the counter lives with the program,
  // so where it starts depends on the drops before; in a fresh run it is candidate 1).
  auto slot = [](int32_t feature) { return feature == 1 ? 0 : feature == 2 ? 1 : 2; };
  for (size_t k = 1; k < taken.size(); ++k) EXPECT_EQ(slot(taken[k]), (slot(taken[k - 1]) + 1) % 3) << k;
  // Up: the first candidate, and then the tool is kept on its own picture.
  gToggled = 0;
  set->At(0)->SetPosition(4, 0.5);
  for (int32_t k = 0; k < 2; ++k) {
    bool refused = true;
    ASSERT_TRUE(set->AcceptDrop(At(5, 0), 0, &refused, true));
    EXPECT_EQ(set->At(0)->featureIndex(), 1);
  }
}

TEST_F(UToolPlace, TheCycleKeyIsShiftWhenThePreferenceSaysSoElseCommand) {
  struct Case {
    uint8_t prefs0;
    int16_t toggled;
    bool down;
  } cases[] = {
      {0, kModPaletteCommand, true}, {0, kModPaletteShift, false},
      {1, kModPaletteShift, true},   {1, kModPaletteCommand, false},
  };
  for (const Case& c : cases) {
    gPrefs0 = c.prefs0;
    gToggled = c.toggled;
    EXPECT_EQ(CycleModifierDown(), c.down) << int(c.prefs0) << " " << c.toggled;
  }
}

TEST_F(UToolPlace, TheNearestParameterOfAnArcIsThatOfTheClickedPoint) {
  // A quarter circle of radius 5 about (0, 0) from (5, 0) to (0, 5), counter-clockwise: a click
  // beyond the arc at 30 degrees is a third of the way along; one at 75 degrees five sixths.
  const CFeature arc = MakeArcFeature({5, 0, 0}, {0, 5, 0}, {0, 0, 0}, 5, 1);
  const double pi = std::acos(-1.0);
  for (double degrees : {0.0, 30.0, 75.0, 90.0}) {
    const double a = degrees * pi / 180;
    const Point pt = At(6 * std::cos(a), 6 * std::sin(a));
    // The click is rounded to a pixel 6 units out: the angle it stands for, from its own pixel.
    const double clicked = std::atan2((200.0 - pt.v) / 10, (pt.h - 100.0) / 10);
    EXPECT_NEAR(NearestScreenParam(arc, 0, pt, FixedView), std::clamp(clicked / (pi / 2), 0.0, 1.0), 1e-6)
        << degrees;
  }
  // A straight move seen from its end is one point: its start.
  EXPECT_EQ(NearestScreenParam(Rapid({0, 0, 5}, {0, 0, 0}), 0, At(3, 3), FixedView), 0.0);
}

TEST_F(UToolPlace, RemappedToolsFollowTheEditedPath) {
  UtilToolSet* set = MakeLPath();
  // The new path, with elements of no length between the motions:
  //   0 point; 1 line (0,0)-(8,0); 2 point; 3 line of no length; 4 line (8,0)-(8,8); 5 point.
  WritePath(5, {Point3({0, 0, 0}), Line({0, 0, 0}, {8, 0, 0}), Point3({8, 0, 0}), Line({8, 0, 0}, {8, 0, 0}),
                Line({8, 0, 0}, {8, 8, 0}), Point3({8, 8, 0})});
  struct Case {
    int32_t oldFeature;
    double oldParameter;
    std::map<int32_t, int32_t> map;
    bool reversed;
    int32_t feature;
    double parameter;
    const char* what;
  } cases[] = {
      {1, 0.25, {{1, 4}}, true, 4, 0.75, "a reversed line: 1 - parameter"},
      {1, 0.25, {{1, 4}}, false, 4, 0.25, "kept as it was"},
      {2, 0.4, {{2, 3}}, false, 1, 1.0, "on a line of no length: the end of the motion before"},
      {2, 0.4, {{2, 0}}, false, 1, 0.0, "before every motion: the start of the next"},
      {3, 0.4, {}, false, 1, 0.0, "not in the map: element 0"},
      {2, 0.4, {{2, 6}}, true, 2, 0.4, "beyond the new path: left"},
      {2, 0.4, {{2, -1}}, true, 2, 0.4, "a negative index: left"},
  };
  for (const Case& c : cases) {
    set->At(0)->SetPosition(c.oldFeature, c.oldParameter);
    CPath path = OpenOpToolpath(5, true);
    gChanges = 0;
    RemapUTools(*set, c.map, path, c.reversed);
    EXPECT_EQ(set->At(0)->featureIndex(), c.feature) << c.what;
    EXPECT_NEAR(set->At(0)->parameter(), c.parameter, 1e-12) << c.what;
    EXPECT_EQ(gChanges, c.feature == c.oldFeature && c.parameter == c.oldParameter ? 0 : 1) << c.what;
  }
  // A path with no motion at all leaves the tool where it was.
  WritePath(5, {Point3({0, 0, 0}), Line({1, 1, 0}, {1, 1, 0})});
  set->At(0)->SetPosition(1, 0.3);
  CPath still = OpenOpToolpath(5, true);
  RemapUTools(*set, {{1, 1}}, still, false);
  EXPECT_EQ(set->At(0)->featureIndex(), 1);
  EXPECT_EQ(set->At(0)->parameter(), 0.3);
  EXPECT_TRUE(IsFeatureUsedByUTool(*set, 1));
  EXPECT_FALSE(IsFeatureUsedByUTool(*set, 0));
}


// Which tools a selection draws, and in which icon: the fixed view's projection is asked once
// for each tool drawn, at the tool's point.
const UtilToolSet* gDrawnSet = nullptr;
std::vector<std::pair<int32_t, int32_t>> gDrawn;  // (tool index, icon slot)
Point RecordingScreen(const TPt3d& p, bool* clamped) {
  for (int32_t i = 0; gDrawnSet && i < gDrawnSet->CountTools(); ++i) {
    TPt3d at{};
    gDrawnSet->At(i)->GetPosition(&at);
    if (std::fabs(at.x - p.x) < 1e-9 && std::fabs(at.y - p.y) < 1e-9) gDrawn.emplace_back(i, gDrawnSet->At(i)->imageSlot());
  }
  return FixedScreen(p, clamped);
}

TEST_F(UToolPlace, SelectingAndSteppingDrawTheOldToolPlainAndTheNewOneSelected) {
  UtilToolSet* set = MakeLPath();
  AddOpUTool(5, kUFeedRate, 0, -1, -1, 1, 0, nullptr);
  AddOpUTool(5, kUDwell, 0, -1, -1, 1, 0, nullptr);
  ASSERT_EQ(set->CountTools(), 3);
  const int32_t at[][2] = {{1, 0}, {2, 0}, {4, 0}};  // (5, 0), (10, 3), (7, 6) at parameter 1/2
  for (int32_t i = 0; i < 3; ++i) {
    set->At(i)->SetPosition(at[i][0], 0.5);
    set->At(i)->SetPlaced(true);
  }
  set->Select(0);
  CToolDrawServices draw;
  draw.worldToScreen = RecordingScreen;
  draw.geoPort = [] { return GrafPtr(nullptr); };  // nothing reaches a port: only the projection is asked
  SetCToolDrawServices(draw);
  gDrawnSet = set;
  const int32_t plainDwell = 89 + 3 * kUDwell, selectedFeed = 91 + 3 * kUFeedRate;
  const int32_t plainFeed = 89 + 3 * kUFeedRate, selectedDwell = 91 + 3 * kUDwell;
  struct Case {
    bool step;
    int32_t index;
    std::vector<std::pair<int32_t, int32_t>> drawn;
    const char* what;
  } cases[] = {
      {false, 1, {{0, plainDwell}, {1, selectedFeed}}, "selecting tool 1"},
      {true, 0, {{1, plainFeed}, {2, selectedDwell}}, "stepping on to tool 2"},
      {true, 0, {{2, plainDwell}, {0, selectedDwell}}, "stepping on from the last wraps to the first"},
  };
  for (const Case& c : cases) {
    gDrawn.clear();
    if (c.step) set->SelectNext(true);
    else set->Select(c.index);
    EXPECT_EQ(gDrawn, c.drawn) << c.what;
  }
  gDrawnSet = nullptr;
}

}  // namespace
