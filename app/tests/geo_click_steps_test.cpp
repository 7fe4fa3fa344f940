// Real presses in the geometry window through DoContentClick with the program's own handlers of
// window 9 wired: a click on a shown CS's axis makes that CS current, a modified drag pans the
// view, a click on a profile path selects it through the profiler, a press on the profiler's depth
// plane drags the depth, and each of them keeps the entity pick after it from seeing the press;
// the pick at a point finds the profile paths.
// The window is the display fixture's (origin at local (100, 75), 8 pixels per unit, window top
// at global v 20); mouse moves come from the toolbox's queued mouse states.
#include "app/click_tests.h"

#include "app/geo_click.h"
#include "app/globals.h"
#include "app/solids_wiring.h"
#include "app/window_clicks.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/picking/pick_scans.h"
#include "display/playback/playback_control.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "display/view/view_matrices.h"
#include "document/undo/undo_manager.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "services/callback_lists.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// The local pixel of a point of the current CS in the fixture's top view.
Point Pixel(double x, double y) { return Point{int16_t(75 - 8 * y), int16_t(100 + 8 * x)}; }

class GeoClickSteps : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    savedTable_ = gWindowTable[9].window;
    gWindowTable[9].window = window_;
    savedRes_ = gScreenResH;
    gScreenResH = 96;  // CS axes 48 pixels (6 units) long at 8 pixels a unit
    savedCS_ = GetCurCS();
    savedProfiler_ = GetSolidProfileHooks();
    savedView_ = GetProfilerViewHooks();
    savedDisplay_ = GetProfilerDisplayHooks();
    ClearWindowClickRegistries();
    WireWindowClicks();
    WireGeoClick();
    SetDisplayBarItem(5, 1);
    SetDisplayBarItem(9, 0);
    SetPickModeFlags(false, false, false, false);
    SetPaletteState(kPaletteResting);
    gPaletteToolState = kDefaultPaletteToolState;
    GetGeoSelectList().Clear(false);
    SetPort(window_);
  }
  void TearDown() override {
    // The depth drag and the selection clicks leave undo steps behind them.
    ResetUndoManager();
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearWindowClickRegistries();
    SetClickTestHooks(ClickTestHooks{});
    ResetProfilerState();
    ClearProfilerPaths();
    SetSolidProfileHooks(savedProfiler_);
    SetProfilerViewHooks(savedView_);
    SetProfilerDisplayHooks(savedDisplay_);
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetPickSearch(uint32_t(kPickKindProfilePath), nullptr);
    SetDisplayBarItem(9, 0);
    SetCurCS(savedCS_, false);
    gScreenResH = savedRes_;
    gWindowTable[9].window = savedTable_;
    SetPort(offscreen_);
    AnnotationTest::TearDown();
  }

  // A press at the local point with the modifiers, through the content-click dispatch.
  void Press(Point local, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = mouseDown;
    e.when = TickCount();
    e.modifiers = modifiers;
    e.where = Global(local);
    ForgetLastClick();
    DoContentClick(&e, 9);
    SetPort(window_);
  }
  Point Global(Point local) {
    GrafPtr saved = GetQDPort();
    SetPort(window_);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }
  // The mouse held at the press, moved to each point in turn and let go at the last.
  void QueueDrag(Point local, std::initializer_list<Point> path) {
    SetMouseState(Global(local), true);
    QueueMouseState(Global(local), true);
    Point last = local;
    for (Point p : path) {
      QueueMouseState(Global(p), true);
      last = p;
    }
    QueueMouseState(Global(last), false);
  }
  bool Selected(const GeoRef& ref) { return GetGeoSelectList().Contains(ref); }

  // The profiler on in its plane mode with the display hooks a part gives, and its view hooks
  // as the program wires them.
  void ProfilerOnInPart() {
    SolidProfileHooks sp = GetSolidProfileHooks();
    sp.profilerActive = &ProfilerOn;
    SetSolidProfileHooks(sp);
    ProfilerPathHooks ph;
    ph.active = &ProfilerOn;
    SetProfilerPathHooks(ph);
    ProfilerDisplayHooks d;
    d.partOpen = [] { return true; };
    SetProfilerDisplayHooks(d);
    WireProfilerView();
    SetProfilerMode(1);
    ASSERT_TRUE(ProfilerOn());
  }
  // A profile path of straight pieces between the given points, added to the profiler's list.
  void AddLinePath(std::initializer_list<TPt3d> points) {
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    CFeature f;
    f.set_type(kFeatLine);
    for (auto a = points.begin(), b = a + 1; b != points.end(); ++a, ++b) {
      f.set_start(*a);
      f.set_end(*b);
      path.append(f);
    }
    AddProfilerPath(1, path, 0);
  }

  WindowPtr savedTable_ = nullptr;
  int16_t savedRes_ = 0;
  int16_t savedCS_ = 0;
  SolidProfileHooks savedProfiler_;
  ProfilerViewHooks savedView_;
  ProfilerDisplayHooks savedDisplay_;
};

// A CS moved to (-10, 5) shows its axes; its X axis runs from local (35, 20) to (35, 68) over a
// line of the current CS along y = 5.
TEST_F(GeoClickSteps, AClickOnAShownCSsAxisMakesThatCSCurrentAndTheLineUnderItIsNotPicked) {
  trMatrix m;
  TranslationMatrix(m, TPt3d{-10, 5, 0});
  const int16_t shown = NewCSFromMatrix(m, GetCSWorkpiece(savedCS_), "Shown");
  ASSERT_GT(shown, 0);
  ASSERT_NE(shown, savedCS_);
  GetCSRec(shown)->displayState = 2;
  const GeoRef line = Line(-12, 5, -2, 5);
  struct Case {
    const char* what;
    int32_t axesItem;  // display toolbar item 9
    EventModifiers modifiers;
    Point where;
    bool csMadeCurrent, linePicked;
  };
  const Case cases[] = {
      {"on the X axis", 1, 0, Pixel(-7, 5), true, false},
      {"on the Y axis, off the line", 1, 0, Pixel(-10, 8), true, false},
      {"the axes not drawn: the line is picked", 0, 0, Pixel(-7, 5), false, true},
      {"option alone: the axis takes it, no CS change", 1, optionKey, Pixel(-7, 5), false, false},
      {"the command key: the axis takes it, no CS change", 1, cmdKey, Pixel(-7, 5), false, false},
      {"past the axis's end: the line is picked", 1, 0, Pixel(-3, 5), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetCurCS(savedCS_, false));
    GetGeoSelectList().Clear(false);
    SetDisplayBarItem(9, c.axesItem);
    Press(c.where, c.modifiers);
    EXPECT_EQ(GetCurCS(), c.csMadeCurrent ? shown : savedCS_);
    EXPECT_EQ(Selected(line), c.linePicked);
  }
}

// The secondary modifier's drag pans: every point of the view follows the mouse by the mouse's
// own move, the scale stays, and the line under the press is not picked.
TEST_F(GeoClickSteps, ADragWithTheSecondaryModifierPansTheViewByTheMouseMove) {
  const GeoRef line = Line(0, 0, 10, 0);
  const EventModifiers secondary = GetDlogPrefsByte(0) ? shiftKey : cmdKey;
  const double scale = ViewScale();
  TPt3d probe{4, 3, 0};
  bool clamped = false;
  const Point before = UnpackPoint(WorldToScreenPt(&probe, &clamped));
  const Point press = Pixel(3, 0);
  QueueDrag(press, {Point{int16_t(press.v + 10), int16_t(press.h + 15)},
                    Point{int16_t(press.v + 22), int16_t(press.h + 31)}});
  Press(press, secondary);
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u) << "the drag followed the mouse to its release";
  probe = TPt3d{4, 3, 0};
  const Point after = UnpackPoint(WorldToScreenPt(&probe, &clamped));
  EXPECT_EQ(after.h - before.h, 31);
  EXPECT_EQ(after.v - before.v, 22);
  EXPECT_DOUBLE_EQ(ViewScale(), scale);
  EXPECT_FALSE(Selected(line)) << "the drag took the press";

  // Held still, a press on the line where it now lies is no drag: the pick after it selects it.
  ClearQueuedMouseStates();
  TPt3d on{3, 0, 0};
  const Point moved = UnpackPoint(WorldToScreenPt(&on, &clamped));
  SetMouseState(Global(moved), false);
  Press(moved);
  EXPECT_TRUE(Selected(line));
  probe = TPt3d{4, 3, 0};
  EXPECT_EQ(UnpackPoint(WorldToScreenPt(&probe, &clamped)).h, after.h) << "no further pan";
}

// One open profile path from (-12, -6) to (-8, -6) over a line of the part along the same place.
TEST_F(GeoClickSteps, AClickOnAProfilePathSelectsItThroughTheProfilerBeforeTheEntityPick) {
  ProfilerOnInPart();
  if (HasFatalFailure()) return;
  const GeoRef line = Line(-12, -6, -8, -6);
  AddLinePath({TPt3d{-12, -6, 0}, TPt3d{-8, -6, 0}});
  ASSERT_EQ(ProfilerPathListCount(), 1);
  struct Case {
    const char* what;
    Point where;
    bool pathSelected, linePicked;
  };
  const Case cases[] = {
      {"on the path", Pixel(-10, -6), true, false},
      {"beside the path and the line", Pixel(-10, -3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    SetProfilerPathSelected(0, false);
    Press(c.where);
    EXPECT_EQ(GetProfilerPath(0).selected != 0, c.pathSelected);
    EXPECT_EQ(Selected(line), c.linePicked);
  }
  // With the profiler off the same click is the line's.
  SetProfilerMode(0);
  Press(Pixel(-10, -6));
  EXPECT_TRUE(Selected(line));
}

// The pick of a point lists the element of a profile path under it as a profile-path hit.
TEST_F(GeoClickSteps, ThePickAtAPointFindsTheProfilePathElementUnderIt) {
  ProfilerOnInPart();
  if (HasFatalFailure()) return;
  for (const double y : {-6.0, 4.0}) AddLinePath({TPt3d{-12, y, 0}, TPt3d{-8, y, 0}, TPt3d{-8, y + 2, 0}});
  ASSERT_EQ(ProfilerPathListCount(), 2);
  struct Case {
    const char* what;
    Point where;
    int32_t path, element;  // -1: nothing
  };
  const Case cases[] = {
      {"the first path's first element", Pixel(-10, -6), 0, 0},
      {"the first path's second element", Pixel(-8, -5), 0, 1},
      {"the second path's first element", Pixel(-11, 4), 1, 0},
      {"between the paths", Pixel(-10, -1), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickList list;
    CollectPickHits(list, c.where, uint32_t(kPickKindProfilePath));
    if (c.path < 0) {
      EXPECT_TRUE(list.Empty());
      continue;
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.picks[0].kind, kPickKindProfilePath);
    EXPECT_EQ(list.picks[0].ownerA, c.path);
    EXPECT_EQ(list.picks[0].ownerB, c.element);
  }
  SetProfilerMode(0);
  PickList list;
  CollectPickHits(list, Pixel(-10, -6), uint32_t(kPickKindProfilePath));
  EXPECT_TRUE(list.Empty()) << "no profile path is picked while the profiler is off";
}

// Seen from the front (the part's Z up on the screen), a press on the depth plane that the
// renderer reports under the click drags the depth: 16 pixels up at 8 pixels a unit is 2 units.
TEST_F(GeoClickSteps, APressOnTheDepthPlaneDragsTheProfilerDepthWithTheMouse) {
  ProfilerOnInPart();
  if (HasFatalFailure()) return;
  SetProfilerDepth(1.0);
  ASSERT_NE(ProfilerPlaneCS(), 0);
  ASSERT_NEAR(GetProfilerDepth(), 1.0, 1e-12);
  trMatrix front;
  front.m[0][0] = 1, front.m[0][1] = 0, front.m[0][2] = 0;
  front.m[1][0] = 0, front.m[1][1] = 0, front.m[1][2] = 1;
  front.m[2][0] = 0, front.m[2][1] = -1, front.m[2][2] = 0;
  CurrentView().orientation = front;
  ClearViewMatrixCache();
  ClickTestHooks h;
  h.hitTestGLName = [](int32_t name) { return name == kProfilerDepthPlaneName; };
  SetClickTestHooks(h);

  const Point press{90, 150};
  QueueDrag(press, {Point{int16_t(press.v - 16), int16_t(press.h + 3)}});
  Press(press);
  EXPECT_NEAR(GetProfilerDepth(), 3.0, 1e-9);
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u);

  // With the command key the depth plane is not asked: the depth stays.
  ClearQueuedMouseStates();
  QueueDrag(press, {Point{int16_t(press.v - 16), press.h}});
  Press(press, cmdKey);
  EXPECT_NEAR(GetProfilerDepth(), 3.0, 1e-9);
}

// After a hit the prompt window comes forward, or the CAD palette with its prompt; a palette tool
// of kind 0 to 2 then starts its construction prompt from the selection the click made: with the
// point tool, a second line picked with shift asks for the point where the two lines meet.
TEST_F(GeoClickSteps, AHitBringsThePromptForwardAndThePointToolStartsItsPromptFromTheSelection) {
  const GeoRef lineA = Line(0, 0, 10, 0);
  const GeoRef lineB = Line(0, 5, 10, 5);
  const int32_t savedKind = gPaletteToolKind;
  auto open = [](int16_t n, Rect r) {
    WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                             kFirstWindowOfClass(), true, 0);
    gWindowTable[n].window = w;
    return w;
  };
  auto close = [](int16_t n) {
    if (WindowPtr w = gWindowTable[n].window) DisposeWindow(w);
    gWindowTable[n].window = nullptr;
  };
  struct Case {
    const char* what;
    bool prompt;      // window 11 open (else 10 and 99)
    int32_t kind;     // the palette's tool kind
    bool onNothing;   // the second press misses both lines
    int16_t front;    // in front after the second press
    int32_t state;    // the palette state after it
  };
  const Case cases[] = {
      {"the prompt window comes forward", true, 12, false, 11, kPaletteResting},
      {"the CAD palette brings its prompt", false, 12, false, 99, kPaletteResting},
      {"the point tool starts its prompt", false, 0, false, 99, 4},
      {"the line tool finds no lines to build from", false, 1, false, 99, kPaletteResting},
      {"no hit, nothing comes forward", false, 0, true, 9, kPaletteResting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPaletteState(kPaletteResting);
    gPaletteToolKind = c.kind;
    GetGeoSelectList().Clear(false);
    if (c.prompt) {
      open(11, Rect{300, 500, 400, 700});
    } else {
      open(10, Rect{300, 500, 400, 560});
      open(99, Rect{420, 500, 500, 700});
    }
    SelectWindow(window_);
    Press(Pixel(3, 0));
    SelectWindow(window_);
    SetPort(window_);
    Press(c.onNothing ? Pixel(3, 2.5) : Pixel(3, 5), shiftKey);
    EXPECT_EQ(FrontWindow(), c.front == 9 ? window_ : gWindowTable[c.front].window);
    EXPECT_EQ(GetPaletteState(), c.state);
    EXPECT_TRUE(Selected(lineA));
    EXPECT_EQ(Selected(lineB), !c.onNothing);
    for (int16_t n : {int16_t(10), int16_t(11), int16_t(99)}) close(n);
    SetPort(window_);
  }
  SetPaletteState(kPaletteResting);
  gPaletteToolKind = savedKind;
}

// The line under a pixel: the screen image of the line is followed to the pixel's nearest point.
TEST_F(GeoClickSteps, ThePointOfALineUnderAPixelIsWhereItsImageMeetsThePixel) {
  struct Case {
    TPt3d p, dir;
    Point pixel;
    bool ok;
    TPt3d expect;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, Pixel(3, 0), true, {3, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, Pixel(3, 4), true, {3, 0, 0}},   // off the line: its nearest point
      {{2, 1, 0}, {0, 2, 0}, Pixel(2, 5), true, {2, 5, 0}},   // a longer direction
      {{0, 0, 0}, {0, 0, 1}, Pixel(1, 1), false, {}},          // along the line of sight
  };
  for (const Case& c : cases) {
    TPt3d out{-99, -99, -99};
    EXPECT_EQ(ProfilerLineUnderPixel(c.pixel, c.p, c.dir, &out), c.ok);
    if (!c.ok) continue;
    EXPECT_NEAR(out.x, c.expect.x, 1e-12);
    EXPECT_NEAR(out.y, c.expect.y, 1e-12);
    EXPECT_NEAR(out.z, c.expect.z, 1e-12);
  }
}

// While the window shows the rendered cut part every press is the view's, even one on a line.
TEST_F(GeoClickSteps, WhileTheCutPartIsRenderedThePressIsTheViewDragsAlone) {
  const GeoRef line = Line(0, 0, 10, 0);
  SetRenderMode(true);
  const bool rendering = IsGeoWindowRendering();
  Press(Pixel(3, 0));
  SetRenderMode(false);
  ASSERT_TRUE(rendering);
  EXPECT_FALSE(Selected(line));
  Press(Pixel(3, 0));
  EXPECT_TRUE(Selected(line));
}

}  // namespace
