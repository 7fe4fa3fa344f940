// The geometry window's click tests: which view drag a click starts, the axes of the shown CSs
// under a click, where a picked entity goes, and the profiler's element and depth-plane clicks.
// The geometry window is the display fixture's (origin at local (100, 75), 8 pixels per unit,
// window top at global v 20); the drags, the selection test and the places a pick goes are
// watched through the click-test hooks.
#include "app/click_tests.h"

#include "app/globals.h"
#include "app/window_table.h"
#include "toolkit/table/window_table.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "display/view/view_matrices.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/table/modeller_startup.h"
#include "ui/framework/pick_searches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the hooks saw, in order, and what the drags answer.
struct Seen {
  // Names in the order the hooks ran. Tests clear this list between cases but leave most other
  // fields alone, so a field means something only when the matching call is in the list.
  std::vector<std::string> calls;
  bool probeBusy = false;
  bool interop = false;
  // Shared answer of the four view drags and the depth drag, so a test can play both a finished
  // and an abandoned drag.
  bool dragAnswer = true;
  bool selectAnswer = true;
  bool glHit = false;
  int16_t front = 374;
  Point at{};
  GeoRef ref{};
  int32_t extra = 0;
  // hasPoint tells whether the hook received a non-null point; point itself keeps its older value
  // when it did not.
  bool option = false, shift = false, usePoint = false, hasPoint = false;
  TPt3d point{};
  int32_t v1 = 0, v2 = 0;
  int16_t window = 0;
  int32_t menu = 0;
  bool extend = false, context = false, markers = false;
};
Seen gSeen;

// Logs the call and its place together, so gSeen.at belongs to the latest hook that reported a
// point.
void Record(const char* what, Point p) {
  gSeen.calls.push_back(what);
  gSeen.at = p;
}

// Common part of the tool and interrogation hooks. The point arrives by pointer, so its value is
// copied here while the call is still running.
void NotePick(const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point, int32_t a, int32_t b) {
  gSeen.ref = ref;
  gSeen.shift = shift;
  gSeen.usePoint = usePoint;
  gSeen.hasPoint = point != nullptr;
  if (point) gSeen.point = *point;
  gSeen.v1 = a;
  gSeen.v2 = b;
}

// The lambdas capture nothing and read gSeen when they are called. A test can therefore change an
// answer after SetUp has installed the hooks, without installing them again.
ClickTestHooks WatchingHooks() {
  ClickTestHooks h;
  h.probeManagerBusy = [] { return gSeen.probeBusy; };
  h.interopViewMode = [] { return gSeen.interop; };
  // The comma operator runs Record first and then yields the answer, which makes the logging part
  // of the one return expression.
  h.rotateDrag = [](Point p) { return Record("rotate", p), gSeen.dragAnswer; };
  h.zoomDrag = [](Point p) { return Record("zoom", p), gSeen.dragAnswer; };
  h.panDrag = [](Point p) { return Record("pan", p), gSeen.dragAnswer; };
  h.zoomBoxDrag = [](Point p) { return Record("zoombox", p), gSeen.dragAnswer; };
  h.profilerSelectClick = [](Point p, bool extend, bool context, bool markers) {
    Record("select", p);
    gSeen.extend = extend;
    gSeen.context = context;
    gSeen.markers = markers;
    return gSeen.selectAnswer;
  };
  h.profilerDepthDrag = [] { return gSeen.calls.push_back("depthdrag"), gSeen.dragAnswer; };
  // The name goes into the log text, so a hit test for another name would fail the comparison with
  // "gltest 1".
  h.hitTestGLName = [](int32_t name) {
    gSeen.calls.push_back("gltest " + std::to_string(name));
    return gSeen.glHit;
  };
  h.contextMenu = [](Point global, int32_t menu) {
    Record("menu", global);
    gSeen.menu = menu;
  };
  h.frontWindow = [] { return gSeen.front; };
  h.toolStatePick = [](bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point, int32_t a,
                       int32_t b) {
    gSeen.calls.push_back("tool");
    gSeen.option = option;
    NotePick(ref, shift, usePoint, point, a, b);
  };
  h.interrogatePick = [](int16_t w, const GeoRef& ref, int32_t extra, bool shift, bool usePoint, const TPt3d* point,
                         int32_t a, int32_t b) {
    gSeen.calls.push_back("interrogate");
    gSeen.window = w;
    gSeen.extra = extra;
    NotePick(ref, shift, usePoint, point, a, b);
  };
  // Does not pass through NotePick, so usePoint, hasPoint and the two numbers keep whatever an
  // earlier pick left in them.
  h.spreadsheetTakeEntity = [](const GeoRef& ref, bool shift) {
    gSeen.calls.push_back("spreadsheet");
    gSeen.ref = ref;
    gSeen.shift = shift;
  };
  h.refreshSelectionItems = [] { gSeen.calls.push_back("refresh"); };
  return h;
}

// Joins the log with commas, such as "select,refresh", and gives an empty string when no hook ran.
// One comparison thus checks which hooks ran, their order and how often.
std::string Calls() {
  std::string s;
  for (const std::string& c : gSeen.calls) s += (s.empty() ? "" : ",") + c;
  return s;
}

// Installs the watching hooks and a known tool state around each test, and puts the globals it
// saved back afterwards.
class ClickTests : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be tested here before the fixture's window is used.
    if (HasFatalFailure()) return;
    gSeen = Seen{};
    SetClickTestHooks(WatchingHooks());
    // The old values must be read before the default state is written below, or TearDown would
    // restore the test's own values.
    savedState_ = gPaletteToolState;
    savedRes_ = gScreenResH;
    savedProfiler_ = GetSolidProfileHooks();
    gPaletteToolState = kDefaultPaletteToolState;
    // The fixture's window is the geometry window of the window table.
    gWindowTable[9].window = window_;
  }
  void TearDown() override {
    SetClickTestHooks(ClickTestHooks{});
    gPaletteToolState = savedState_;
    gScreenResH = savedRes_;
    SetSolidProfileHooks(savedProfiler_);
    ClearProfilerPaths();
    SetProfilerPathHooks(ProfilerPathHooks{});
    // Cleared before the base class tears down, so the window table does not keep a pointer to the
    // fixture's window.
    gWindowTable[9].window = nullptr;
    AnnotationTest::TearDown();
  }
  // Gives the solid profile hooks and the profiler path hooks the same answer, so the two agree on
  // whether the profiler is active. Both sets are built new, which returns their other hooks to
  // the defaults.
  static void ProfilerActive(bool on) {
    SolidProfileHooks h;
    // The unary plus turns each lambda into a plain function pointer, so both arms of the
    // conditional have one type.
    h.profilerActive = on ? +[] { return true; } : +[] { return false; };
    SetSolidProfileHooks(h);
    ProfilerPathHooks paths;
    paths.active = h.profilerActive;
    SetProfilerPathHooks(paths);
  }
  // GoogleTest runs TearDown even when SetUp stopped early, so this member needs a usable value of
  // its own: 40, the state the pick test treats as the default.
  int32_t savedState_ = 40;
  int16_t savedRes_ = 0;
  SolidProfileHooks savedProfiler_;
};

// The rows fix an order of decisions. A busy probe manager ends the click with false and leaves
// the control flag alone. With interop mode and the secondary flag, control chooses zoom over
// rotate. Otherwise control stops the click, and without it the secondary flag chooses pan over
// the zoom box. The result is the drag's own answer, and only a successful zoom clears the flag.
TEST_F(ClickTests, AViewDragIsChosenByTheInteropModeTheModifierAndTheControlFlag) {
  struct Case {
    bool probeBusy, interop, secondary, control, dragAnswer;
    const char* calls;
    bool answer, controlAfter;
  } cases[] = {
      {false, false, false, false, true, "zoombox", true, false},  // a plain click
      {false, false, false, false, false, "zoombox", false, false},
      {false, false, false, true, true, "", false, true},          // the control flag: nothing
      {false, false, true, false, true, "pan", true, false},
      {false, false, true, true, true, "", false, true},
      {false, true, true, false, true, "rotate", true, false},
      {false, true, true, false, false, "rotate", false, false},
      {false, true, true, true, true, "zoom", true, false},        // zoomed: the flag goes
      {false, true, true, true, false, "zoom", false, true},       // no zoom: the flag stays
      {false, true, false, false, true, "zoombox", true, false},
      {false, true, false, true, true, "", false, true},
      {true, false, false, false, true, "", false, false},         // the probe manager takes it
      {true, true, true, false, true, "", false, false},
      {true, false, true, false, true, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "busy " << c.probeBusy << " interop " << c.interop << " secondary "
                                    << c.secondary << " control " << c.control << " drag " << c.dragAnswer);
    gSeen.calls.clear();
    gSeen.probeBusy = c.probeBusy;
    gSeen.interop = c.interop;
    gSeen.dragAnswer = c.dragAnswer;
    // ViewDragClick can change the flag through its argument, so it gets a copy and the table row
    // stays constant.
    bool control = c.control;
    EXPECT_EQ(ViewDragClick(control, c.secondary, Point{40, 60}), c.answer);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(control, c.controlAfter);
    // Without a drag, gSeen.at still holds the point of an earlier row, so it is compared only
    // after a call.
    if (!gSeen.calls.empty()) {
      EXPECT_EQ(gSeen.at.v, 40);
      EXPECT_EQ(gSeen.at.h, 60);
    }
  }
}

// Half an inch is dpi / 2 pixels, and dividing by the zoom gives part units: 96 dpi is 48 pixels,
// which at zoom 24 is 2.0 units, and 120 dpi is 60 pixels, which at zoom 60 is 1.0.
TEST_F(ClickTests, TheAxesAreHalfAnInchOnTheScreenAtAnyZoom) {
  struct Case {
    int16_t dpi;
    double zoom, length;
  } cases[] = {{96, 48, 1.0}, {96, 24, 2.0}, {96, 8, 6.0}, {120, 60, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi at " << c.zoom);
    gScreenResH = c.dpi;
    CurrentView().zoom = c.zoom;
    EXPECT_DOUBLE_EQ(CSAxisLength(), c.length);
  }
}

// At 96 dots per inch and 8 pixels per unit the axes are 6 units (48 pixels) long: the X axis
// runs from local (75, 100) to (75, 148), the Y axis up to (27, 100).
TEST_F(ClickTests, OnlyTheAxesOfACSShownWithItsAxesAreHit) {
  gScreenResH = 96;
  // The pixel positions in the table hold only at this scale, so a different one stops the test
  // here.
  ASSERT_DOUBLE_EQ(ViewScale(), 8.0);
  const int16_t cs = GetCurCS();
  // HitCSAxes reports a row of the CS list and not the CS number, so the expected value is
  // converted first.
  const int16_t row = CSNumberToListIndex(cs);
  ASSERT_LT(row, GetCSListCount());
  struct Case {
    int32_t display;
    // Points are vertical first. From the origin at v 75, h 100, {75, 130} is 30 pixels along X,
    // {75, 160} is 60 pixels out and so 12 past the 48-pixel end, and {40, 101} is 35 pixels up Y.
    Point where;
    bool hit;
  } cases[] = {
      {2, {75, 130}, true},   // on X
      {2, {40, 101}, true},   // on Y, a pixel beside it
      {2, {75, 160}, false},  // past the end of X
      {2, {50, 130}, false},  // between the axes
      {1, {75, 130}, false},  // hidden
      {0, {75, 130}, false},  // the current CS's marker is not the axes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "display " << c.display << " at " << c.where.h << "," << c.where.v);
    GetCSRec(cs)->displayState = c.display;
    // -7 cannot be a list row, so finding it again after a miss proves that the output was left
    // untouched.
    int16_t hitRow = -7;
    EXPECT_EQ(HitCSAxes(c.where, &hitRow), c.hit);
    EXPECT_EQ(hitRow, c.hit ? row : -7);
  }
  // The pick rectangle set for the test stays for the picking code.
  const Rect r = GetPickRect();
  // The last three rows all click at h 130, so the rectangle must enclose 130 whichever of them
  // set it last.
  EXPECT_LT(r.left, 130);
  EXPECT_GT(r.right, 130);
}

// The tool state decides first: 16 sends the pick to the tool whatever the option key or front
// window. In state 40 the option key is required, then the front window chooses between
// interrogation (45) and the spreadsheet (7), and the spreadsheet takes lines and points but not
// curves or solids.
TEST_F(ClickTests, APickedEntityGoesToTheToolTheFocusedFieldOrTheSpreadsheet) {
  struct Case {
    int32_t state;
    bool option;
    int16_t front;
    int32_t type;
    const char* calls;
    bool point;
  } cases[] = {
      {16, false, 45, kGeoLine, "tool", false},  // a construction takes it, option or not
      {16, true, 7, kGeoCurve, "tool", false},
      {40, false, 45, kGeoLine, "", false},      // the default state needs the option key
      {40, true, 45, kGeoLine, "interrogate", false},
      {40, true, 45, kGeoHole, "interrogate", true},  // a hole passes the click for its end
      {40, true, 7, kGeoLine, "spreadsheet", false},
      {40, true, 7, kGeoPoint, "spreadsheet", false},
      {40, true, 7, kGeoCurve, "", false},
      {40, true, 7, kGeoSolid, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " option " << c.option << " front " << c.front
                                    << " type " << c.type);
    gSeen.calls.clear();
    // Needed because the spreadsheet hook never writes this field: the hole row sets it to true,
    // and the spreadsheet row after it expects false.
    gSeen.hasPoint = false;
    gSeen.front = c.front;
    gPaletteToolState = c.state;
    // The 77 has to come back as the interrogation's extra value and the true as the shift flag.
    DeliverEntityPick(GeoRef{4, c.type}, 77, c.option, true, Point{30, 50});
    EXPECT_EQ(Calls(), c.calls);
    if (gSeen.calls.empty()) continue;
    EXPECT_EQ(gSeen.ref, (GeoRef{4, c.type}));
    EXPECT_TRUE(gSeen.shift);
    EXPECT_EQ(gSeen.hasPoint, c.point);
    if (gSeen.calls[0] == "tool") {
      EXPECT_EQ(gSeen.option, c.option);
      // A picked entity carries -1 in both numbers, whereas a profile element passes on the two
      // that ProfilerElementPick returned.
      EXPECT_EQ(gSeen.v1, -1);
      EXPECT_EQ(gSeen.v2, -1);
    } else if (gSeen.calls[0] == "interrogate") {
      EXPECT_EQ(gSeen.window, c.front);
      EXPECT_EQ(gSeen.extra, 77);
      EXPECT_EQ(gSeen.usePoint, c.point);
      // The click Point{30, 50} is vertical first, so it arrives as x 50 and y 30, still in window
      // pixels and not converted to part units.
      if (c.point) {
        EXPECT_DOUBLE_EQ(gSeen.point.x, 50);  // (horizontal, vertical, 0)
        EXPECT_DOUBLE_EQ(gSeen.point.y, 30);
        EXPECT_DOUBLE_EQ(gSeen.point.z, 0);
      }
    }
  }
}

TEST_F(ClickTests, TheProfilersOwnClickRefreshesTheSelectionItemsWhenItTookTheClick) {
  ProfilerActive(false);
  // An inactive profiler must decline before it asks the selection hook, hence the empty log.
  EXPECT_FALSE(ProfilerClick(Point{10, 20}, true, false, true, false, 0, false));
  EXPECT_EQ(Calls(), "");

  ProfilerActive(true);
  for (bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    gSeen.calls.clear();
    gSeen.selectAnswer = taken;
    // The true, false, true pattern makes a swap of neighbouring flags show up in the checks
    // below.
    EXPECT_EQ(ProfilerClick(Point{10, 20}, true, false, true, false, 0, false), taken);
    EXPECT_EQ(Calls(), taken ? "select,refresh" : "select");
    EXPECT_TRUE(gSeen.extend);
    EXPECT_FALSE(gSeen.context);
    EXPECT_TRUE(gSeen.markers);
  }
}

// One open line of the profiler from (-12, -6) to (-8, -6): pixels (4, 123) to (36, 123).
TEST_F(ClickTests, AnOptionClickOnAProfileElementGoesToTheToolOrTheFrontWindowButNotTheSpreadsheet) {
  ProfilerActive(true);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature line;
  line.set_type(kFeatLine);
  // With the origin at h 100, v 75 and 8 pixels per unit, x -12 gives 100 - 96 = 4 and y -6 gives
  // 75 + 48 = 123, because v grows downwards.
  line.set_start(TPt3d{-12, -6, 0});
  line.set_end(TPt3d{-8, -6, 0});
  path.append(line);
  AddProfilerPath(1, path, 0);
  ASSERT_EQ(ProfilerPathListCount(), 1);

  TPt3d p{};
  // Starting at -5 shows that the zeros expected below were really written by the pick.
  int32_t a = -5, b = -5;
  GeoRef ref = kNoGeoRef;
  EXPECT_FALSE(ProfilerElementPick(Point{60, 20}, &p, &a, &b, &ref));
  EXPECT_EQ(ref, kNoGeoRef);
  ASSERT_TRUE(ProfilerElementPick(Point{123, 20}, &p, &a, &b, &ref));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_DOUBLE_EQ(p.y, -6);
  // h 36 is the line's end, 100 - 8 * 8, so x has to be exactly -8 and not merely close to it.
  ASSERT_TRUE(ProfilerElementPick(Point{123, 36}, &p, &a, &b, &ref));
  EXPECT_DOUBLE_EQ(p.x, -8) << "a click on the end takes the end";

  struct Case {
    int32_t state;
    int16_t front;
    Point where;
    const char* calls;
    bool answer;
  } cases[] = {
      {40, 45, {123, 20}, "interrogate", true},
      {16, 45, {123, 20}, "tool", true},
      {40, 7, {123, 20}, "", true},  // the spreadsheet in front: true, nothing filled
      {40, 45, {60, 20}, "", false},  // no element there
      {16, 45, {60, 20}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " front " << c.front << " v " << c.where.v);
    gSeen.calls.clear();
    gSeen.front = c.front;
    gPaletteToolState = c.state;
    // Here the fourth argument is the option key, which sends the click to the element pick
    // instead of the selection. The 9 is the extra value and the last true is the shift flag.
    EXPECT_EQ(ProfilerClick(c.where, false, false, false, true, 9, true), c.answer);
    EXPECT_EQ(Calls(), c.calls);
    // The spreadsheet row answers true with no hook called, so the return value alone does not
    // show that a pick was delivered.
    if (gSeen.calls.empty()) continue;
    EXPECT_TRUE(gSeen.usePoint);
    EXPECT_TRUE(gSeen.hasPoint);
    EXPECT_DOUBLE_EQ(gSeen.point.y, -6);
    EXPECT_EQ(gSeen.v1, 0);
    EXPECT_EQ(gSeen.v2, 0);
    EXPECT_TRUE(gSeen.shift);
    if (gSeen.calls[0] == "tool") EXPECT_TRUE(gSeen.option);
    if (gSeen.calls[0] == "interrogate") {
      EXPECT_EQ(gSeen.window, 45);
      EXPECT_EQ(gSeen.extra, 9);
    }
  }
}

// The hit test comes first and a miss ends the click. After a hit the context flag wins over the
// drag and the answer is true, while a depth drag passes its own answer back.
TEST_F(ClickTests, TheDepthPlaneTestRunsTheContextMenuOrTheDepthDrag) {
  ProfilerActive(false);
  EXPECT_FALSE(ProfilerDepthClick(Point{40, 60}, false));
  EXPECT_EQ(Calls(), "");

  ProfilerActive(true);
  struct Case {
    bool hit, context, dragAnswer;
    const char* calls;
    bool answer;
  } cases[] = {
      {false, false, true, "gltest 1", false},
      {false, true, true, "gltest 1", false},
      {true, true, true, "gltest 1,menu", true},
      {true, false, true, "gltest 1,depthdrag", true},
      {true, false, false, "gltest 1,depthdrag", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hit " << c.hit << " context " << c.context << " drag " << c.dragAnswer);
    gSeen.calls.clear();
    gSeen.glHit = c.hit;
    gSeen.dragAnswer = c.dragAnswer;
    EXPECT_EQ(ProfilerDepthClick(Point{40, 60}, c.context), c.answer);
    EXPECT_EQ(Calls(), c.calls);
    if (c.hit && c.context) {
      EXPECT_EQ(gSeen.menu, 9);
      // Local v 40 plus the window top of 20 gives 60; h was 60 already and does not move.
      EXPECT_EQ(gSeen.at.v, 60) << "the window's top is at global 20";
      EXPECT_EQ(gSeen.at.h, 60);
    }
  }
}

// The half width is the larger of 5 and the tolerance preference: 1 and 5 both give 5, while 8
// gives 8.
TEST_F(ClickTests, TheDepthPlaneApertureIsAtLeastFivePixels) {
  ProfilerActive(true);
  const GraphicsPrefs saved = CurrentGraphicsPrefs();
  struct Case {
    int32_t tolerance, half;
  } cases[] = {{1, 5}, {5, 5}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    GraphicsPrefs prefs = saved;
    prefs.values[1] = c.tolerance;
    StoreGraphicsPrefs(prefs);
    const int32_t stored = CurrentGraphicsPrefs().values[1];
    // The expected rectangle is worked out from the requested tolerance, so the test stops if
    // storing the preferences changed it.
    ASSERT_EQ(stored, c.tolerance);
    // glHit is still false, so the click ends after the hit test with no drag or menu, and the
    // pick rectangle stays to be read.
    ProfilerDepthClick(Point{40, 60}, false);
    const Rect r = GetPickRect();
    EXPECT_EQ(r.top, 40 - c.half);
    EXPECT_EQ(r.left, 60 - c.half);
    // The extra 1 is there because a Rect's bottom and right edges lie outside it: half 5 around v
    // 40 runs from 35 to 46, which is 11 pixels centred on the click.
    EXPECT_EQ(r.bottom, 40 + c.half + 1);
    EXPECT_EQ(r.right, 60 + c.half + 1);
  }
  StoreGraphicsPrefs(saved);
}

}  // namespace
