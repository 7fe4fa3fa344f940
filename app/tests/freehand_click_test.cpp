// A click in the geometry window's content reaches the free-hand drag through the shell's
// mouse-down: a drag of a gizmo handle takes the click, anything else goes on to the ordinary
// click handling. The mouse follows posted states; the move is read back from the line.
#include <gtest/gtest.h>

#include "geometry/machine_cs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/display_periphery_wiring.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/idle.h"
#include "app/startup_hooks.h"
#include "app/utility_windows.h"
#include "app/window_table.h"
#include "display/geowindow/exploded_view.h"
#include "display/geowindow/freehand_drag.h"
#include "display/geowindow/freehand_manipulator.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/mouse_moves.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "toolpaths/lathe/vbat_vectors.h"

namespace {

// Mouse states handed out one per read: window-local points with the button down, then the
// button up at the last one.
std::vector<int16_t> gOrdinaryClicks;

Point Global(Point local) { return geotest::MouseMoves::Global(local); }

class FreehandClick : public geowin::GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    // The drags are read in work piece 1's standard system: machine systems an earlier test built
    // for a machine without work pieces would leave none, and a temporary system would then take
    // the number the view reads.
    MarkMachineCSsStale();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks(EventPendingHooks{});
    ClearWindowClickRegistries();
    WireDisplayPeriphery();
    // The geometry window's consumers after the drags.
    RegisterContentClickHandler(9, [](EventRecord*, int16_t n) {
      gOrdinaryClicks.push_back(n);
      return true;
    }, int16_t(kGeoClickDimensions + 1));
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t) {};
    undo.beginMultipleUndo = [] {};
    undo.endMultipleUndo = [] {};
    SetUndoCommandHooks(undo);
    ClearWindowTable();
    gWindowTable[9].window = window_;
    gOrdinaryClicks.clear();
    geotest::MouseMoves::Start(window_);
    ASSERT_TRUE(LoadWorkgroupTable());
    const int32_t slot = geotest::NewTestLine(GetCurWG(), -5, 0, 5, 0);
    ASSERT_GT(slot, 0);
    line_ = GeoRef{slot, kGeoLine};
    trMatrix identity;
    home_ = NewCSFromMatrix(identity, 1, "home");
    ASSERT_GT(home_, 0);
    ASSERT_TRUE(SetCurCS(home_, false));
    SetGeoCS(line_, home_);
  }
  void TearDown() override {
    delete LiveFreehandDrag();
    if (GetGeoCS(line_) != home_) FreeCSRecord(GetGeoCS(line_));
    FreeCSRecord(home_);
    SetKeyModifiers(0);
    geotest::MouseMoves::Stop();
    SetMouseState(Point{0, 0}, false);
    SetUndoCommandHooks(UndoCommandHooks{});
    SetFreehandDragHooks(FreehandDragHooks{});
    ClearWindowTable();
    SetExplodedViewHooks(ExplodedViewHooks{});
    SetUtilityWindowHooks(UtilityWindowHooks{});
    SetVBATDrawHooks(VBATDrawHooks{});
    UnregisterAppStep("UnloadFontDialogModule");
    SetEventPendingHooks(savedEvents_);
    ClearWindowClickRegistries();
    FreeAttStore();
    GeoWindowTest::TearDown();
  }
  // A mouse-down at the window-local point, the button then following the moves.
  static void Click(Point at, std::vector<Point> moves) {
    moves.insert(moves.begin(), at);
    geotest::MouseMoves::Follow(moves);
    const Point global = Global(at);
    SetMouseState(global, true);
    EventRecord e{};
    e.what = mouseDown;
    e.where = global;
    e.modifiers = controlKey | optionKey;
    DoMouseDown(&e);
  }
  double LineStartX() {
    double p[3] = {0, 0, 0};
    GetGeoStartInCS(line_, ViewWorldCS(), p);
    return p[0];
  }

  EventPendingHooks savedEvents_;
  GeoRef line_{};
  int16_t home_ = 0;
};

// The gizmo sits on the line's centre, the window's centre; (75, 130) is on its X arrow. At
// zoom 8 a 50-pixel drag moves the line by 6.25.
TEST_F(FreehandClick, ADragOfTheXArrowTakesTheClickAndOtherClicksGoOn) {
  Click(Point{75, 130}, {Point{75, 180}});
  EXPECT_EQ(gOrdinaryClicks, std::vector<int16_t>{9}) << "no drag object: an ordinary click";

  SetGeoSelected(line_, true, false);
  SetKeyModifiers(controlKey | optionKey);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  gOrdinaryClicks.clear();
  Click(Point{10, 10}, {Point{10, 60}});  // far from every handle
  EXPECT_EQ(gOrdinaryClicks, std::vector<int16_t>{9});
  EXPECT_NEAR(LineStartX(), -5, 1e-9);
  Click(Point{75, 130}, {});  // on the arrow without moving
  EXPECT_EQ(gOrdinaryClicks, (std::vector<int16_t>{9, 9}));
  EXPECT_NEAR(LineStartX(), -5, 1e-9);

  Click(Point{75, 130}, {Point{75, 180}, Point{75, 180}});
  EXPECT_EQ(gOrdinaryClicks, (std::vector<int16_t>{9, 9})) << "the drag took the click";
  EXPECT_NEAR(LineStartX(), -5 + 6.25, 1e-9);
  SetKeyModifiers(0);
  UpdateFreehandDrag();
  EXPECT_EQ(LiveFreehandDrag(), nullptr);
  EXPECT_NE(GetGeoCS(line_), home_);
  EXPECT_EQ(GetCSNameString(GetGeoCS(line_), true), kFreehandCSName);
  EXPECT_NEAR(LineStartX(), -5 + 6.25, 1e-9);
}

bool CursorIs(int16_t id) {
  Cursor now;
  ZMKXGetCurrentCursor(&now);
  CursHandle c = GetCursor(id);
  return c && *c && std::memcmp(&now, *c, sizeof now) == 0;
}

// Over the gizmo the shell's cursor tells the handle: 1001 over an arrow, 1002 over a ring;
// elsewhere, or without a drag object, neither.
TEST_F(FreehandClick, TheCursorOverTheGizmoTellsTheHandle) {
  const int16_t main = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(main, 0);
  auto cursorAt = [](Point local) {
    SetCursor(GetArrowCursor());
    const Point global = Global(local);
    SetMouseState(global, false);
    AdjustCursor(9, global, inContent);
  };
  const Point onXArrow{75, 130}, onZRing{66, 109}, away{10, 10};
  cursorAt(onXArrow);
  EXPECT_FALSE(CursorIs(1001)) << "no drag object";
  SetGeoSelected(line_, true, false);
  SetKeyModifiers(controlKey | optionKey);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  cursorAt(onXArrow);
  EXPECT_TRUE(CursorIs(1001));
  cursorAt(onZRing);  // the Z ring, round the centre in this top view
  EXPECT_TRUE(CursorIs(1002));
  cursorAt(away);
  EXPECT_FALSE(CursorIs(1001));
  EXPECT_FALSE(CursorIs(1002));
  CloseResFile(main);
  SetKeyModifiers(0);
  UpdateFreehandDrag();
}

std::vector<std::string> gIdleSteps;
bool gRecordIdleSteps = false;

// Seen first of the idle step handlers, whatever the earlier tests of the run wired (the mouse
// position palette's handler takes the readout step and ends it there), and passed on.
bool RecordIdleStep(const char* name) {
  if (gRecordIdleSteps) gIdleSteps.emplace_back(name ? name : "");
  return false;
}

// While a handle is dragged the cursor is the gripping hand (1003), and the mouse-position
// readout is asked for on every pass; a click beside the handles sets neither.
TEST_F(FreehandClick, ADragShowsTheDragCursorAndKeepsTheReadoutCurrent) {
  const int16_t main = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(main, 0);
  WireDisplayPeriphery();
  RegisterIdleStepHandler(RecordIdleStep);
  gRecordIdleSteps = true;
  // The passes of the drag loop are counted where it sets its cursor, each pass once.
  static void (*sSetCursor)() = nullptr;
  static int sPasses = 0;
  FreehandDragHooks counted = GetFreehandDragHooks();
  sSetCursor = counted.setDragCursor;
  ASSERT_NE(sSetCursor, nullptr);
  counted.setDragCursor = [] {
    ++sPasses;
    sSetCursor();
  };
  SetFreehandDragHooks(counted);
  SetGeoSelected(line_, true, false);
  SetKeyModifiers(controlKey | optionKey);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();

  struct Case {
    const char* name;
    Point at;
    std::vector<Point> moves;
    bool dragged;
  } cases[] = {
      {"beside every handle", Point{10, 10}, {Point{10, 60}}, false},
      {"along the X arrow", Point{75, 130}, {Point{75, 150}, Point{75, 180}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCursor(GetArrowCursor());
    gIdleSteps.clear();
    sPasses = 0;
    Click(c.at, c.moves);
    EXPECT_EQ(CursorIs(1003), c.dragged);
    const auto readouts = std::count(gIdleSteps.begin(), gIdleSteps.end(), std::string("MousePositionIdle"));
    EXPECT_EQ(sPasses > 0, c.dragged);
    EXPECT_EQ(readouts, sPasses) << "one readout per pass of the drag";
  }
  gRecordIdleSteps = false;
  EXPECT_NEAR(LineStartX(), -5 + 6.25, 1e-9) << "the drag itself still moves the line";
  CloseResFile(main);
  SetKeyModifiers(0);
  UpdateFreehandDrag();
}

}  // namespace
