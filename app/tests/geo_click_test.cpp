// The geometry window's entity click: what the selection holds after a click by the click's
// flags, what a click returns, when the context menu opens, the interrogation windows a click on
// nothing closes, and the refreshes that see the new selection.
//
// The geometry window is the display fixture's: world origin at local (100, 75), 8 pixels a
// unit, so that a world point (x, y) lies at local (100 + 8x, 75 - 8y). Two lines 5 units
// (40 pixels) apart, a point and a circle far from both: one entity at most under any click.
#include "app/geo_click.h"

#include "app/context_menu_wiring.h"
#include "app/globals.h"
#include "app/window_clicks.h"
#include "app/tests/test_dialog.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/hole_display.h"
#include "display/opengl/solid_drawing.h"
#include "display/picking/hole_picks.h"
#include "display/picking/pick_scans.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/geo_context_menu.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "document/undo_registry.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/windows/solid_context_menus.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// What the hooks recorded, together with the answers they give to the click code. SetUp replaces
// it whole, so a test starts with no calls and both answers false.
struct Seen {
  bool camOpen = false;
  // Hook calls in the order they came, "menu" or "refresh". Tests for an opened menu look at the
  // front entry, so a loop has to clear this before each click.
  std::vector<std::string> calls;
  std::vector<int32_t> countAtRefresh;  // the selection's size each refresh saw
  Point menuAt{};
  bool shapesActive = false;
};
Seen gSeen;

// Builds a hook set whose answers come from gSeen and whose actions are written to it. The answers
// are read at call time, so a test can change gSeen.camOpen or gSeen.shapesActive after the hooks
// are installed. Derived fixtures start from this set and add their own hooks.
GeoClickHooks WatchingHooks() {
  GeoClickHooks h;
  h.camPaletteOpen = [] { return gSeen.camOpen; };
  h.contextMenu = [](Point global) {
    gSeen.calls.push_back("menu");
    gSeen.menuAt = global;
  };
  h.refreshSolidPalette = [] {
    gSeen.calls.push_back("refresh");
    // The count is taken inside the hook, so it shows the selection as it stood when the refresh
    // ran rather than at the end of the click.
    gSeen.countAtRefresh.push_back(GetGeoSelectList().Count());
  };
  h.selectedShapesActive = [] { return gSeen.shapesActive; };
  return h;
}

// Point takes v before h, so the y term comes first. The casts drop the fraction: At(3, 0.3) gives
// v = 75 - 2.4 = 72.6, stored as 72, which is 3 pixels above line A at v = 75. At(3, 2.5) gives v
// = 55, 20 pixels from either line.
uint32_t At(double x, double y) {
  return PackPoint(Point{int16_t(75 - 8 * y), int16_t(100 + 8 * x)});
}

// Base fixture for all the click tests. The hooks, palette state, selection mode and display bar
// items it sets are global, so SetUp gives each a known value before a test relies on it.
class GeoClick : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the window is used.
    if (HasFatalFailure()) return;
    gSeen = Seen{};
    SetGeoClickHooks(WatchingHooks());
    // Item 5 is the switch for geometry picking. The tests turn it to 0 to see what a click does
    // without it.
    SetDisplayBarItem(5, 1);
    SetPickModeFlags(false, false, false, false);
    SetPaletteState(kPaletteResting);
    SetGeoSelectionMode(0);
    // Line A is made before line B. The expected strings in the tests list A first, which relies
    // on A having the lower key.
    lineA_ = Line(0, 0, 10, 0);
    lineB_ = Line(0, 5, 10, 5);
    point_ = Point3(-8, -4);
    circle_ = Circle(-8, 6, 1);
  }
  // Default hooks go in first, so closing the windows and the base teardown no longer reach the
  // recording lambdas. The interrogation windows are closed here too, for a test that ends early
  // with them open.
  void TearDown() override {
    SetGeoClickHooks(GeoClickHooks{});
    for (int16_t n : {kInterrogationWindowA, kInterrogationWindowB}) CloseWindowByNumber(n);
    SetGeoSelectionMode(0);
    AnnotationTest::TearDown();
  }
  // The selection as "slot/type@mode" in key order.
  static std::string Selection() {
    std::vector<SelectEntry> entries;
    GetGeoSelectList().CollectEntries(entries);
    std::string s;
    for (const SelectEntry& e : entries)
      s += (s.empty() ? "" : " ") + std::to_string(e.ref.slot) + "/" + std::to_string(e.ref.type) + "@" +
           std::to_string(e.mode);
    return s;
  }
  // The "slot/type" form without a mode. Comparing these strings makes a failed expectation print
  // both references in readable form.
  static std::string Name(const GeoRef& r) { return std::to_string(r.slot) + "/" + std::to_string(r.type); }
  GeoRef lineA_{}, lineB_{}, point_{}, circle_{};
};

// The flags of an ordinary left click on the geometry window. Tests start from this and switch on
// the one flag they are about, leaving the others at their defaults.
GeoClickFlags Plain() {
  GeoClickFlags f;
  f.select = true;
  f.solids = true;
  return f;
}

TEST_F(GeoClick, TheSelectionFollowsClicksByTheirFlags) {
  enum Before { kNone, kA, kAB };
  struct Case {
    const char* what;
    Before before;
    double x, y;
    bool extend, query, pickOnly;
    bool picked;
    // Read as two bits, 1 for line A and 2 for line B, so 3 means both.
    int expect;  // 0 nothing, 1 A, 2 B, 3 A and B
  };
  const Case cases[] = {
      {"a click on a line selects it", kNone, 3, 0, false, false, false, true, 1},
      {"a second click toggles it off", kA, 3, 0, false, false, false, true, 0},
      {"a click on another line replaces the selection", kA, 3, 5, false, false, false, true, 2},
      {"a shift-click adds", kA, 3, 5, true, false, false, true, 3},
      {"a shift-click on a selected line takes it off alone", kAB, 3, 0, true, false, false, true, 2},
      {"a plain click on one of two selected lines keeps only it", kAB, 3, 5, false, false, false, true, 2},
      {"half a pick distance off the line still hits", kNone, 3, 0.3, false, false, false, true, 1},
      {"a click on nothing clears the selection", kAB, 3, 2.5, false, false, false, false, 0},
      {"a shift-click on nothing keeps it", kAB, 3, 2.5, true, false, false, false, 3},
      {"a query keeps the selection", kA, 3, 5, false, true, false, true, 1},
      {"pick only changes nothing", kA, 3, 5, false, false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own starting selection from empty, so the rows can be reordered or
    // added to freely.
    GetGeoSelectList().Clear(false);
    if (c.before != kNone) GetGeoSelectList().Add(lineA_, false);
    if (c.before == kAB) GetGeoSelectList().Add(lineB_, false);
    GeoClickFlags f = Plain();
    f.extend = c.extend;
    f.query = c.query;
    f.pickOnly = c.pickOnly;
    // A reference no entity here has. On a miss the click must overwrite it with kNoGeoRef;
    // leaving it alone would fail the check on the name.
    GeoRef out{99, 99};
    EXPECT_EQ(GeoWindowClick(&out, nullptr, At(c.x, c.y), f), c.picked);
    // The height tells which line was meant: the hits in the table have y = 0 or 0.3 for line A
    // and y = 5 for line B, while y = 2.5 occurs with picked false alone.
    EXPECT_EQ(Name(out), Name(!c.picked ? kNoGeoRef : c.y > 2.5 ? lineB_ : lineA_));
    std::string want;
    // The entries carry "@0" because SetUp leaves the selection mode at 0. An expect of 3 gives
    // A's name and B's name, each with "@0" and a space between; an expect of 0 leaves the string
    // empty.
    if (c.expect & 1) want = Name(lineA_) + "@0";
    if (c.expect & 2) want += (want.empty() ? "" : " ") + Name(lineB_) + "@0";
    EXPECT_EQ(Selection(), want);
  }
}

// With the palette open a selected entity also carries a mode, and a click compares that with the
// current mode. The same click on line A therefore adds it, moves it to another mode or removes
// it, depending on the mode it had.
TEST_F(GeoClick, WithTheCamPaletteOpenTheClickWorksUnderTheCurrentSelectionMode) {
  gSeen.camOpen = true;
  struct Case {
    const char* what;
    int32_t selectedMode;  // -1: not selected
    int32_t currentMode;
    std::string after;  // "" none, else the mode it holds
  };
  const Case cases[] = {
      {"not selected: added under the current mode", -1, 2, "2"},
      {"selected under another mode: added under the current one", 1, 2, "2"},
      {"selected under the current mode: removed", 2, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    // Line B, under mode 1, is left alone by a click under mode 2 without extend.
    GetGeoSelectList().AddEntry(lineB_, kNoSelectParam, 1, false);
    // Line A is put in under its starting mode directly, without a click, so the click below is
    // the first thing that depends on the current mode.
    if (c.selectedMode >= 0) GetGeoSelectList().AddEntry(lineA_, kNoSelectParam, c.selectedMode, false);
    SetGeoSelectionMode(c.currentMode);
    EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(4, 0), Plain()));
    int32_t mode = -1;
    const bool there = GetGeoSelectList().GetMode(lineA_, &mode);
    EXPECT_EQ(there ? std::to_string(mode) : std::string(), c.after);
    EXPECT_TRUE(GetGeoSelectList().Contains(lineB_)) << "another mode's entries stay";
    // Starts outside the 0 to 1 range of a place on the line, so a value that was not filled in
    // cannot pass for 0.4.
    double param = -1;
    if (there) {
      ASSERT_TRUE(GetGeoSelectList().GetParam(lineA_, &param));
      EXPECT_NEAR(param, 0.4, 1e-9) << "the click's place along the line";
    }
  }
}

// With the context flag the click's result tells whether an entity was there to open a menu on, so
// one column of the table serves for both the result and the hook call.
TEST_F(GeoClick, AContextClickOpensTheMenuOnAPickedEntityWhileGeometryPickingIsOn) {
  struct Case {
    const char* what;
    double x, y;
    bool picking;
    bool menu;
  };
  const Case cases[] = {
      {"on a point with picking on", -8, -4, true, true},
      {"on a point with picking off", -8, -4, false, false},
      {"on a line", 3, 5, true, true},
      {"on nothing", 3, 2.5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.calls.clear();
    GetGeoSelectList().Clear(false);
    SetDisplayBarItem(5, c.picking ? 1 : 0);
    // Emptied for each case, since the reference is global and one left by the case before would
    // satisfy the check below.
    SetContextPickRef(nullptr);
    GeoClickFlags f = Plain();
    f.context = true;
    EXPECT_EQ(GeoWindowClick(nullptr, nullptr, At(c.x, c.y), f), c.menu);
    const bool opened = !gSeen.calls.empty() && gSeen.calls.front() == "menu";
    EXPECT_EQ(opened, c.menu);
    if (c.menu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      // Of the cases that open a menu, the point is the one at negative x; the other is on line B.
      EXPECT_EQ(Name(*GetContextPickRef()), Name(c.x < 0 ? point_ : lineB_));
      Point global = UnpackPoint(At(c.x, c.y));
      // The hook receives screen coordinates. LocalToGlobal converts from the port that is
      // current, so the expected point depends on which port is set here.
      LocalToGlobal(&global);
      EXPECT_EQ(gSeen.menuAt.h, global.h);
      EXPECT_EQ(gSeen.menuAt.v, global.v);
    }
    EXPECT_EQ(Selection(), "") << "a context click selects nothing";
  }
}

// Extending makes no difference to the closing: a shift-click on nothing closes the windows as a
// plain one does. What keeps them open is a hit, or the selected-shape list being active.
TEST_F(GeoClick, AClickOnNothingClosesTheInterrogationWindowsUnlessTheShapeListIsActive) {
  struct Case {
    const char* what;
    double x, y;
    bool extend, shapesActive;
    bool stayOpen;
  };
  const Case cases[] = {
      {"nothing under the click", 3, 2.5, false, false, false},
      {"nothing, extending", 3, 2.5, true, false, false},
      {"nothing, the selected-shape list active", 3, 2.5, true, true, true},
      {"a line under a shift-click", 3, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both windows are opened afresh for each case and closed at its end, so a case that leaves
    // them open does not affect the next.
    for (int16_t n : {kInterrogationWindowA, kInterrogationWindowB})
      kvtest::OpenTestDialog(n, kvtest::TestItems(1), Rect{300, 300, 340, 400});
    gSeen.shapesActive = c.shapesActive;
    GeoClickFlags f = Plain();
    f.extend = c.extend;
    // The result is ignored here; the cases are about the two windows alone.
    GeoWindowClick(nullptr, nullptr, At(c.x, c.y), f);
    EXPECT_EQ(GetWindowOfNumber(kInterrogationWindowA) != nullptr, c.stayOpen);
    EXPECT_EQ(GetWindowOfNumber(kInterrogationWindowB) != nullptr, c.stayOpen);
    for (int16_t n : {kInterrogationWindowA, kInterrogationWindowB}) CloseWindowByNumber(n);
  }
}

// The three clicks build on one another: line A makes 1 entry, shift on line B makes 2, and the
// miss clears to 0. A refresh that ran before the change would have seen 0, 1 and 2 instead.
TEST_F(GeoClick, TheRefreshesRunAfterTheSelectionChangedAndNotForPickOnly) {
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 0), Plain()));
  GeoClickFlags shift = Plain();
  shift.extend = true;
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 5), shift));
  EXPECT_FALSE(GeoWindowClick(nullptr, nullptr, At(3, 2.5), Plain()));
  EXPECT_EQ(gSeen.countAtRefresh, (std::vector<int32_t>{1, 2, 0}));
  GeoClickFlags only = Plain();
  only.pickOnly = true;
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 0), only));
  // The pick-only click hits line A and returns true, yet the number of refreshes stays at the
  // three from before.
  EXPECT_EQ(gSeen.countAtRefresh.size(), 3u);
}

// In this palette state clicks work on the target selection instead of the geometry selection.
// Both lists get an entry beforehand, so the test can tell the one that is cleared from the one
// that is left alone.
TEST_F(GeoClick, InTheCandidateStateAClickFillsTheTargetSelection) {
  SetPaletteState(kCandidatePickState);
  GetPostSelList().Clear(false);
  // The candidate tables are empty: nothing is picked, the geometry selection is left alone and
  // the target selection cleared.
  GetGeoSelectList().Add(lineA_, false);
  GetPostSelList().Add(GeoRef{0, kGeoLine}, false);
  GeoRef got{};
  // The click is right on line A, which a resting palette would select. The name is printed on
  // failure to show what was picked instead of nothing.
  EXPECT_FALSE(GeoWindowClick(&got, nullptr, At(3, 0), Plain())) << Name(got);
  EXPECT_TRUE(GetPostSelList().Empty());
  EXPECT_EQ(Selection(), Name(lineA_) + "@0");
  // A picked candidate goes to the target selection (the selection step called as the click does).
  SelectPickedGeo(GeoRef{0, kGeoLine}, true, false, false, At(3, 0));
  EXPECT_TRUE(GetPostSelList().Contains(GeoRef{0, kGeoLine}));
  EXPECT_EQ(Selection(), Name(lineA_) + "@0");
  GetPostSelList().Clear(false);
  // The palette state is global, so it goes back to resting before the base teardown runs.
  SetPaletteState(kPaletteResting);
}

// The cases run in sequence on one selection: A is selected, shift adds B, control leaves both,
// and the miss clears them. Reordering the table changes the expected values.
TEST_F(GeoClick, TheWindowsHandlerTakesItsFlagsFromTheEvent) {
  // The event carries screen coordinates, and LocalToGlobal needs the geometry window as the
  // current port to produce them.
  SetPort(window_);
  struct Case {
    const char* what;
    uint16_t modifiers;
    double x, y;
    bool taken;
    int expect;
  };
  const Case cases[] = {
      {"a click selects", 0, 3, 0, true, 1},
      {"shift adds", shiftKey, 3, 5, true, 3},
      {"control is left to the context menus", controlKey, 3, 0, false, 3},
      {"a click on nothing is not taken", 0, 3, 2.5, false, 0},
  };
  GetGeoSelectList().Clear(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventRecord e{};
    e.what = mouseDown;
    e.modifiers = c.modifiers;
    e.where = UnpackPoint(At(c.x, c.y));
    LocalToGlobal(&e.where);
    // 9 is the geometry window's number, the same entry of gWindowTable that the context-click
    // tests point at the fixture's window.
    EXPECT_EQ(GeoEntityClick(&e, 9), c.taken);
    std::string want;
    if (c.expect & 1) want = Name(lineA_) + "@0";
    if (c.expect & 2) want += (want.empty() ? "" : " ") + Name(lineB_) + "@0";
    EXPECT_EQ(Selection(), want);
  }
  SetPort(offscreen_);
}

// Goes through the router rather than calling the click directly. The router takes the event in
// all the cases: off an entity, or with picking off, the window's own menu stands in for the
// entity's.
TEST_F(GeoClick, AControlClickInTheWindowIsTheClickWithTheContextFlag) {
  WindowPtr const saved = gWindowTable[9].window;
  // The fixture's window is not the one in the window table, so entry 9 is pointed at it for the
  // test and put back at the end.
  gWindowTable[9].window = window_;
  SetPort(window_);
  struct Case {
    const char* what;
    double x, y;
    bool picking, shift;
    bool entityMenu;  // the picked entity's menu (else the window's own, with no entity)
  };
  const Case cases[] = {
      {"on a line", 3, 5, true, false, true},
      {"on a line with shift", 3, 5, true, true, true},
      {"on a line while geometry picking is off", 3, 5, false, false, false},
      {"on nothing", 3, 2.5, true, false, false},
  };
  GetGeoSelectList().Clear(false);
  // Line A is selected once, before the loop. No case resets it, so a context click that changed
  // the selection would show in its own case and those after it.
  GetGeoSelectList().Add(lineA_, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.calls.clear();
    SetContextPickRef(nullptr);
    SetDisplayBarItem(5, c.picking ? 1 : 0);
    EventRecord e{};
    e.what = mouseDown;
    // Shift is combined with control in one case, to show that it neither extends the selection
    // nor keeps the menu from opening.
    e.modifiers = uint16_t(controlKey | (c.shift ? shiftKey : 0));
    e.where = UnpackPoint(At(c.x, c.y));
    LocalToGlobal(&e.where);
    EXPECT_TRUE(RouteContextClick(&e));
    EXPECT_EQ(!gSeen.calls.empty() && gSeen.calls.front() == "menu", c.entityMenu);
    if (c.entityMenu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      EXPECT_EQ(Name(*GetContextPickRef()), Name(lineB_));
      EXPECT_EQ(Name(GetContextMenuEntity()), Name(lineB_)) << "the menu is built for the line";
      EXPECT_EQ(gSeen.menuAt.h, e.where.h);
      EXPECT_EQ(gSeen.menuAt.v, e.where.v);
    } else {
      EXPECT_EQ(GetContextPickRef(), nullptr);
    }
    // The menu's entity is compared for the miss with picking on; the case with picking off checks
    // just that the entity's own menu did not open.
    if (c.picking && !c.entityMenu)
      EXPECT_EQ(Name(GetContextMenuEntity()), Name(kNoGeoRef)) << "the window's menu is about no entity";
    EXPECT_EQ(Selection(), Name(lineA_) + "@0") << "a context click changes no selection";
  }
  gWindowTable[9].window = saved;
  SetPort(offscreen_);
}

// The pick at a point with its context menu: the menu only when something was picked and it was
// asked for, at the point on the screen, for the picked entity; the selection untouched.
TEST_F(GeoClick, PickWithContextMenuOpensTheMenuOnlyOnAPickAndWhenAsked) {
  WindowPtr const saved = gWindowTable[9].window;
  gWindowTable[9].window = window_;
  struct Case {
    const char* what;
    double x, y;
    bool picking, showMenu;
    bool picked, menu;
  };
  const Case cases[] = {
      {"on a line, menu asked", 3, 5, true, true, true, true},
      {"on a point, menu asked", -8, -4, true, true, true, true},
      {"on a line, no menu asked", 3, 5, true, false, true, false},
      {"on nothing", 3, 2.5, true, true, false, false},
      {"on a line while geometry picking is off", 3, 5, false, true, false, false},
  };
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(lineA_, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.calls.clear();
    SetContextPickRef(nullptr);
    SetDisplayBarItem(5, c.picking ? 1 : 0);
    const Point local = UnpackPoint(At(c.x, c.y));
    EXPECT_EQ(PickWithContextMenu(local, c.showMenu), c.picked);
    EXPECT_EQ(!gSeen.calls.empty() && gSeen.calls.front() == "menu", c.menu);
    if (c.menu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      EXPECT_EQ(Name(*GetContextPickRef()), Name(c.x < 0 ? point_ : lineB_));
      const Point global = GeoWindowToGlobal(local);
      EXPECT_EQ(gSeen.menuAt.h, global.h);
      EXPECT_EQ(gSeen.menuAt.v, global.v);
      // If the window lay at the top of the screen, local and global v would be equal and the two
      // checks above could not tell a converted point from an unconverted one.
      EXPECT_NE(global.v, local.v) << "the window's place on the screen counts";
    } else {
      // Holds for a miss and also for a pick with no menu asked for: in that case the picked
      // entity is not left behind as the context reference.
      EXPECT_EQ(GetContextPickRef(), nullptr);
    }
    EXPECT_EQ(Selection(), Name(lineA_) + "@0") << "the pick changes no selection";
  }
  gWindowTable[9].window = saved;
}

// The keyboard's context-menu keys, and the mouse they look at: over the geometry window's
// content the entity under the mouse gets its menu there; elsewhere the key is not taken.
TEST_F(GeoClick, TheContextMenuKeyOpensTheMenuOfTheEntityUnderTheMouse) {
  WindowPtr const saved = gWindowTable[9].window;
  gWindowTable[9].window = window_;
  // Builds a key-down event with the key code in the second byte of the message and the character
  // in the lowest. Code 0x7A, for one, gives 0x7A00 combined with the function-key character.
  auto key = [](uint8_t code, EventModifiers modifiers) {
    EventRecord e{};
    e.what = keyDown;
    e.message = intptr_t(uint32_t(code) << 8 | kFunctionKeyChar);
    e.modifiers = modifiers;
    return e;
  };
  EXPECT_TRUE(IsContextMenuKey(key(kMenuKeyCode, 0)));
  EXPECT_TRUE(IsContextMenuKey(key(kF10KeyCode, shiftKey)));
  EXPECT_FALSE(IsContextMenuKey(key(kF10KeyCode, 0))) << "F10 alone";
  EXPECT_FALSE(IsContextMenuKey(key(0x7A, shiftKey))) << "shift-F1";
  EventRecord up = key(kMenuKeyCode, 0);
  up.what = keyUp;
  EXPECT_FALSE(IsContextMenuKey(up));
  // The same key code as the accepted menu key, but with an ordinary character. The code alone
  // must not be enough.
  EventRecord letter{};
  letter.what = keyDown;
  letter.message = intptr_t(uint32_t(kMenuKeyCode) << 8 | 'n');
  EXPECT_FALSE(IsContextMenuKey(letter)) << "a character other than the function keys'";

  struct Case {
    const char* what;
    Point global;
    // Taking the key and opening the entity's menu differ over empty window content: there the key
    // is taken although no entity menu opens.
    bool taken, menu;
  };
  // The window's port is current just long enough to convert the two points. It is put back before
  // the key is tried, so the lookup under the mouse is not helped by the port this test set.
  GrafPtr before = GetQDPort();
  SetPort(window_);
  Point onLine = UnpackPoint(At(3, 5)), onNothing = UnpackPoint(At(3, 2.5));
  LocalToGlobal(&onLine);
  LocalToGlobal(&onNothing);
  SetPort(before);
  // The structure region is the whole window with its frame, in screen coordinates. A point 40
  // pixels past its bottom right corner is therefore outside the window wherever the window
  // stands.
  const Rect frame = (*window_->strucRgn)->rgnBBox;
  const Case cases[] = {
      {"over a line", onLine, true, true},
      {"over nothing in the window", onNothing, true, false},
      {"outside the window", Point{int16_t(frame.bottom + 40), int16_t(frame.right + 40)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.calls.clear();
    SetContextPickRef(nullptr);
    SetMouseState(c.global, false);
    EXPECT_EQ(ContextMenuAtMouse(), c.taken);
    EXPECT_EQ(!gSeen.calls.empty() && gSeen.calls.front() == "menu", c.menu);
    if (c.menu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      EXPECT_EQ(Name(*GetContextPickRef()), Name(lineB_));
      EXPECT_EQ(gSeen.menuAt.h, c.global.h);
      EXPECT_EQ(gSeen.menuAt.v, c.global.v);
    }
  }
  // A hidden geometry window takes no key.
  HideWindow(window_);
  gSeen.calls.clear();
  // The same point that opened line B's menu in the first case, so the window being hidden is the
  // one thing that can make the difference.
  SetMouseState(onLine, false);
  EXPECT_FALSE(ContextMenuAtMouse());
  EXPECT_TRUE(gSeen.calls.empty());
  // Shown again because the fixture's own teardown still has to deal with this window.
  ShowWindow(window_);
  gWindowTable[9].window = saved;
  SetPort(offscreen_);
}

// Hole features on the window's circle: picked by their axes, selected through the geometry
// selection and drawn by their own selected flag.
class GeoClickHoles : public GeoClick {
 protected:
  // Adds the hole tables, picks and display to the base fixture, then one hole feature with its
  // top at (6, -4), clear of the lines and of the base's point and circle.
  void SetUp() override {
    GeoClick::SetUp();
    if (HasFatalFailure()) return;
    // Copied before the hole tables are installed, so that TearDown puts back the hooks that stood
    // before this fixture.
    savedGeo_ = GetGeoServiceHooks();
    InstallHoleFeatureTables();
    // The second hook reads display bar item 23 each time it is called, so a test can hide the
    // hole features by changing the item, with no new hooks.
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return IsDisplayBarItem23On(); }});
    SetDisplayBarItem(23, 1);
    InstallHoleFeaturePicks();
    // SetGeoClickHooks is given a full set, so this one starts from WatchingHooks again to keep
    // the recording and adds the clearing of the holes' own selected flags.
    GeoClickHooks h = WatchingHooks();
    h.clearHoleSelection = [] { DeselectAllHoles(); };
    SetGeoClickHooks(h);
    hole_ = Hole(6, -4);
  }
  void TearDown() override {
    // The selection may still name a hole feature, so it is emptied while the hole tables that
    // reference points into are still there.
    GetGeoSelectList().Clear(false);
    SetHoleDisplayHooks(HoleDisplayHooks{});
    ResetHoleTables();
    SetGeoServiceHooks(savedGeo_);
    GeoClick::TearDown();
  }
  // A hole feature on a small circle at (x, y), its axis 2 units along -y in the view.
  int32_t Hole(double x, double y) {
    const GeoRef circle = Circle(x, y, 0.25);
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    // The key packs slot and type into one number, slot * 20 + type: a circle in slot 3 would give
    // 60 + kGeoCircle.
    r->geoKey = circle.slot * 20 + kGeoCircle;
    r->workgroup = GetCurWG();
    // The axis points to +y while the hole runs the other way. With a top at (6, -4) and a depth
    // of 2 the bottom comes to (6, -6), the point the selection test clicks.
    r->axis[0] = 0, r->axis[1] = 1, r->axis[2] = 0;
    r->topPoint[0] = x, r->topPoint[1] = y;
    r->bottomType = 2;
    r->segments.push_back(HoleSegment{1, 1, 0, 0.5, 0.5, 0, 2});
    // Has to come after the top point, axis and segment are filled in, because the bottom is
    // worked out from the record.
    UpdateHoleBottomPoint(*r);
    return h;
  }
  GeoServiceHooks savedGeo_{};
  int32_t hole_ = -1;
};

// The steps share one selection, so their order matters. A hole's selection is held twice, in the
// geometry selection and in its own flag, and each step checks that the two agree.
TEST_F(GeoClickHoles, AClickOnAHoleAxisSelectsTheHoleFeatureAndAnotherClickLetsItGo) {
  const GeoRef hole{hole_, kGeoHole};
  struct Step {
    const char* what;
    double x, y;
    bool extend;
    bool holeSelected, lineSelected;
  };
  const Step steps[] = {
      {"on the axis, half way down", 6, -5, false, true, false},
      {"a shift-click on a line adds it", 3, 0, true, true, true},
      {"a plain click on the line leaves the hole", 3, 0, false, false, true},
      {"the bottom end of the axis", 6, -6, false, true, false},
      {"a second click takes it off", 6, -6, false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    GeoClickFlags f = Plain();
    f.extend = s.extend;
    GeoRef got{};
    EXPECT_TRUE(GeoWindowClick(&got, nullptr, At(s.x, s.y), f));
    // The steps on the hole are the ones at x = 6; the others click line A.
    EXPECT_EQ(Name(got), Name(s.x == 6 ? hole : lineA_));
    EXPECT_EQ(IsHoleSelected(hole_), s.holeSelected);
    EXPECT_EQ(GetGeoSelectList().Contains(hole), s.holeSelected);
    EXPECT_EQ(GetGeoSelectList().Contains(lineA_), s.lineSelected);
  }
  // Hidden hole features are not there to click: the click is on nothing.
  SetDisplayBarItem(23, 0);
  // The same place that selected the hole in the first step. The last step left it unselected, so
  // the check below shows that this click did not select it.
  EXPECT_FALSE(GeoWindowClick(nullptr, nullptr, At(6, -5), Plain()));
  EXPECT_FALSE(IsHoleSelected(hole_));
}

// For a hole feature the menu depends on item 23, which shows the holes, and not on item 5, which
// governs the menus of lines and points.
TEST_F(GeoClickHoles, AContextClickOnAHoleOpensTheMenuWhileHoleFeaturesAreShown) {
  struct Case {
    const char* what;
    int item5, item23;
    bool menu;
  };
  const Case cases[] = {
      {"hole features shown, geometry picking off", 0, 1, true},
      {"both on", 1, 1, true},
      {"hole features hidden", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.calls.clear();
    SetContextPickRef(nullptr);
    SetDisplayBarItem(5, c.item5);
    SetDisplayBarItem(23, c.item23);
    GeoClickFlags f = Plain();
    f.context = true;
    EXPECT_EQ(GeoWindowClick(nullptr, nullptr, At(6, -5), f), c.menu);
    EXPECT_EQ(!gSeen.calls.empty() && gSeen.calls.front() == "menu", c.menu);
    if (c.menu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      EXPECT_EQ(Name(*GetContextPickRef()), Name(GeoRef{hole_, kGeoHole}));
    }
    EXPECT_FALSE(IsHoleSelected(hole_));
  }
}

// Solid picks: a block of the body interface's test kit as display solid 1, and the solid
// searches of the dispatcher replaced by one that answers the hit a case asks for, so that the
// faces and edges are the block's own (found from its vertices, not from the picking).
struct SolidHitCase {
  int32_t kind = 0;  // 0: nothing is hit
  int32_t sub = 0;
};
SolidHitCase gSolidHit;
std::vector<int32_t> gUndoPushes;
std::vector<int32_t> gAttributeFaces;
bool gKeepSolids = false;
std::vector<std::string> gSolidMenus;

// Stands in for both solid searches, and edges tells which one is asking. An edge hit is answered
// in the edge search alone and a face or whole solid in the other: for an edge with edges false
// the comparison is true != false, so nothing is found. Without this the same hit would be
// reported by both searches.
bool AnswerSolidHit(Point, PickList& list, bool edges) {
  if (gSolidHit.kind == 0 || (gSolidHit.kind == kPickKindEdge) != edges) return false;
  PickRec r = MakeEntityPick(GeoRef{1, kGeoSolid}, gSolidHit.kind);
  r.subId = gSolidHit.sub;
  return list.Add(r);
}

// Fixture with one real block as solid 1. The block spans -1 to 1 on each axis, so its top lies at
// z = 1 and the named side at x = 1.
class GeoClickSolids : public GeoClick {
 protected:
  void SetUp() override {
    GeoClick::SetUp();
    if (HasFatalFailure()) return;
    // The test kit has to be in place before the library is started and a database opened, and the
    // block can be made only after that.
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    body_ = BiPrimitiveBlock({-1, -1, -1}, {1, 1, 1});
    ASSERT_TRUE(LoadSolidTable());
    SolidRec rec;
    rec.bodyId = uint64_t(body_);
    rec.cs = GetCurCS();
    // The number 1 is checked because the fixture relies on it throughout: the made-up hits, the
    // solid source and the selection lookups all name solid 1.
    ASSERT_EQ(AddSolidToList(rec, "block"), 1);
    source_.count = [] { return 1; };
    // The index counts from 1. The lambda holds this fixture's pointer, so the source must be
    // taken away again in TearDown before the fixture is gone.
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i != 1) return false;
      out->body = body_;
      out->cs = GetCurCS();
      return true;
    };
    SetDisplaySolidSource(&source_);
    for (int item : {4, 6, 7, 11}) SetDisplayBarItem(item, 1);
    // The one answering function is registered twice, for the search under 0x10 without edges and
    // for the one under 0x40 with them.
    SetPickSearch(0x10, [](Point p, PickList& l) { return AnswerSolidHit(p, l, false); });
    SetPickSearch(0x40, [](Point p, PickList& l) { return AnswerSolidHit(p, l, true); });
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndoPushes.push_back(kind); };
    SetUndoCommandHooks(undo);
    // These recorders are globals outside gSeen, so the base SetUp does not reset them.
    gSolidHit = {};
    gUndoPushes.clear();
    gAttributeFaces.clear();
    gKeepSolids = false;
    gSolidMenus.clear();
    GeoClickHooks h = WatchingHooks();
    h.faceAttributePick = [](const GeoRef&, int32_t face) { gAttributeFaces.push_back(face); };
    h.faceAttributeKeepsSelection = [] { return gKeepSolids; };
    h.solidContext = [](const GeoRef& s, int32_t edge, Point) {
      gSolidMenus.push_back("solid " + std::to_string(s.slot) + " " + std::to_string(edge));
    };
    h.faceContext = [](const GeoRef& s, int32_t face, Point) {
      gSolidMenus.push_back("face " + std::to_string(s.slot) + " " + std::to_string(face));
    };
    SetGeoClickHooks(h);
    // Names of the block's entities by where they lie: the top face, one of its edges, a side.
    const CBiBody body(body_);
    for (int i = 0; i < body.n_faces(); ++i) {
      const CBiFace f = body.face_n(i);
      const CBiBBox b = f.precise_bbox();
      // A face lies in a plane when its box has no thickness there: both the lowest and the
      // highest z at 1 mean the top. A side face reaches from z = -1 to 1 and fails the first
      // half.
      if (std::fabs(b.minpnt.z - 1) < 1e-9 && std::fabs(b.maxpnt.z - 1) < 1e-9) Call("top", f);
      if (std::fabs(b.minpnt.x - 1) < 1e-9 && std::fabs(b.maxpnt.x - 1) < 1e-9) Call("side", f);
    }
    for (int i = 0; i < body.n_edges(); ++i) {
      const CBiEdge e = body.edge_n(i);
      if (e.n_vertices() != 2) continue;
      const CBiPoint a = e.vertex_n(0).point(), b = e.vertex_n(1).point();
      // Both ends at z = 1 and at x = 1 leave one edge of the block, from (1, -1, 1) to (1, 1, 1),
      // shared by the top and the named side.
      if (std::fabs(a.z - 1) < 1e-9 && std::fabs(b.z - 1) < 1e-9 && std::fabs(a.x - 1) < 1e-9 &&
          std::fabs(b.x - 1) < 1e-9)
        Call("edge", e);
    }
    // If a search above found nothing, a later lookup by name would quietly insert an id of 0 into
    // the map, so the setup stops here instead.
    ASSERT_EQ(ids_.size(), 3u) << "the top, the side at x = 1 and the edge between them";
    GetSolidSelectList().ClearQuiet();
  }
  // Selection, solid source and solid table refer to the block, so they go before the database
  // that holds it is closed.
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SetUndoCommandHooks(UndoCommandHooks{});
    SetPickSearch(0x10, nullptr);
    SetPickSearch(0x40, nullptr);
    SetDisplaySolidSource(nullptr);
    DisposeSolidTable();
    BiDatabaseClose();
    GeoClick::TearDown();
  }
  // Records an entity both ways: name to id for making hits and selections, and entity tag to name
  // for reading the selection back.
  void Call(const std::string& name, const CBiEntity& e) {
    ids_[name] = int32_t(uint64_t(e.id()));
    names_[e.entity()] = name;
  }
  // The solid selection: "body" for the whole solid (all its faces), else "name:kind" of each
  // listed entity.
  std::string Solids() {
    CSolidList& l = GetSolidSelectList();
    CSolidListBody* b = l.LocateBody(1);
    // With nothing of solid 1 selected there is no entry for the body, which reads as an empty
    // selection.
    if (!b) return "";
    if (b->AllFaces()) return "body";
    std::vector<std::string> out;
    for (int i = 0; i < b->Size(); ++i)
      out.push_back(names_[UBiEntity(uint32_t(b->At(i).tag))] + ":" + std::to_string(b->At(i).kind));
    // Sorted so that the text does not depend on the order of the clicks: an edge added after the
    // top still reads "edge:2 top:1".
    std::sort(out.begin(), out.end());
    std::string s;
    for (const std::string& x : out) s += (s.empty() ? "" : " ") + x;
    return s;
  }
  // Puts an entity into the solid selection directly, without a click, as the starting state of a
  // case.
  void Select(const std::string& name) {
    if (name == "body") {
      GetSolidSelectList().AddBody(1, false);
      return;
    }
    // The list holds entity tags, not ids, so the tag is looked up from the body and the id. Going
    // through uint32_t first keeps an id with its top bit set from being sign-extended to 64 bits.
    const UBiEntity tag = CBiEntity(body_, CBiId(uint64_t(uint32_t(ids_[name])))).entity();
    GetSolidSelectList().Add(1, tag, name == "edge" ? kSolidListEdge : kSolidListFace, false);
  }

  CBiId body_{};
  DisplaySolidSource source_;
  std::map<std::string, int32_t> ids_;
  std::map<UBiEntity, std::string> names_;
};

TEST_F(GeoClickSolids, APickedFaceEdgeOrSolidGoesToTheSolidSelectionAsItsKind) {
  struct Case {
    const char* what;
    const char* before;  // "" or an entity selected first
    int32_t kind;
    const char* sub;     // "" for the whole solid, "gone" for an id the body does not have
    bool extend, second, keep;
    const char* after;
    // The undo states the click should push: one of kind 23 when the selection changes, and none
    // when it does not.
    std::vector<int32_t> undo;
  };
  const Case cases[] = {
      {"a face", "", kPickKindFace, "top", false, false, false, "top:1", {23}},
      {"the same face again", "top", kPickKindFace, "top", false, false, false, "", {23}},
      {"an edge adds as an edge with shift", "top", kPickKindEdge, "edge", true, false, false, "edge:2 top:1", {23}},
      {"an edge replaces the face without", "top", kPickKindEdge, "edge", false, false, false, "edge:2", {23}},
      {"a shift-click takes a listed face off", "top", kPickKindFace, "top", true, false, false, "", {23}},
      {"the whole solid", "", kPickKindSolid, "", false, false, false, "body", {23}},
      {"the whole solid again", "body", kPickKindSolid, "", false, false, false, "", {23}},
      {"the whole solid with shift", "body", kPickKindSolid, "", true, false, false, "", {23}},
      {"the face-attribute picking keeps the list", "top", kPickKindFace, "side", false, false, true,
       "side:1 top:1", {23}},
      {"a face that is no longer there changes nothing", "top", kPickKindFace, "gone", false, false, false, "top:1",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    if (*c.before) Select(c.before);
    // Cleared after the starting selection is made, so that just the pushes of the click itself
    // are compared.
    gUndoPushes.clear();
    gKeepSolids = c.keep;
    // Three forms of sub: "gone" becomes 987654, an id the block does not have; a name becomes
    // that entity's id; the empty string becomes 0 for the whole solid.
    gSolidHit = {c.kind, std::string(c.sub) == "gone" ? 987654 : *c.sub ? ids_[c.sub] : 0};
    GeoClickFlags f = Plain();
    f.extend = c.extend;
    GeoRef got{};
    int32_t sub = -1;
    // The click is between the two lines, where no geometry is hit, so the result comes from the
    // solid hit alone. It is true even for the face that is gone: the pick counts although the
    // selection stays as it was.
    EXPECT_TRUE(GeoWindowClick(&got, &sub, At(3, 2.5), f));
    EXPECT_EQ(Name(got), Name(GeoRef{1, kGeoSolid}));
    EXPECT_EQ(sub, gSolidHit.sub);
    EXPECT_EQ(Solids(), c.after);
    EXPECT_EQ(gUndoPushes, c.undo);
  }
}

// The flag is left on for both clicks. The face's id reaches the hook once, and the edge is still
// picked but adds nothing to that list.
TEST_F(GeoClickSolids, TheSecondFlagHandsAPickedFaceToTheFaceAttributes) {
  gSolidHit = {kPickKindFace, ids_["side"]};
  GeoClickFlags f = Plain();
  f.second = true;
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 2.5), f));
  EXPECT_EQ(gAttributeFaces, std::vector<int32_t>{ids_["side"]});
  gSolidHit = {kPickKindEdge, ids_["edge"]};
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 2.5), f));
  EXPECT_EQ(gAttributeFaces.size(), 1u) << "an edge is not a face";
}

// Faces differ from the rest: a face gets its menu and ends up selected, while an edge or a whole
// solid gets the solid menu and leaves the selection empty.
TEST_F(GeoClickSolids, AContextClickGivesSolidsAndEdgesTheirMenuAndSelectsAFaceAfterItsMenu) {
  struct Case {
    const char* what;
    int32_t kind;
    const char* sub;
    std::string menu;
    const char* after;
  };
  const Case cases[] = {
      {"a face", kPickKindFace, "top", "face 1 top", "top:1"},
      {"an edge", kPickKindEdge, "edge", "solid 1 edge", ""},
      {"the whole solid", kPickKindSolid, "", "solid 1 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    gSolidMenus.clear();
    gSeen.calls.clear();
    gSolidHit = {c.kind, *c.sub ? ids_[c.sub] : 0};
    GeoClickFlags f = Plain();
    f.context = true;
    EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 2.5), f));
    std::string menu = c.menu;
    // The table writes the entity by name because ids are known at run time only. The last word is
    // replaced by the id, so "face 1 top" becomes "face 1 " followed by the top's id; "solid 1 0"
    // has no sub and stays as written.
    if (*c.sub) menu = menu.substr(0, menu.rfind(' ') + 1) + std::to_string(ids_[c.sub]);
    EXPECT_EQ(gSolidMenus, std::vector<std::string>{menu});
    EXPECT_TRUE(std::find(gSeen.calls.begin(), gSeen.calls.end(), "menu") == gSeen.calls.end())
        << "not the geometry's menu";
    EXPECT_EQ(Solids(), c.after);
  }
}

TEST_F(GeoClickSolids, AFaceContextClickSpreadsByTheMenusFacePickMode) {
  // Walls against the current CS's Z: the four sides of the block, read from their boxes.
  std::set<UBiEntity> walls;
  const CBiBody body(body_);
  for (int i = 0; i < body.n_faces(); ++i) {
    const CBiBBox b = body.face_n(i).precise_bbox();
    // No thickness in x or in y marks an upright face. The top and bottom are 2 units wide in both
    // directions and are left out, which leaves four of the six faces.
    if (std::fabs(b.maxpnt.x - b.minpnt.x) < 1e-9 || std::fabs(b.maxpnt.y - b.minpnt.y) < 1e-9)
      walls.insert(body.face_n(i).entity());
  }
  ASSERT_EQ(walls.size(), 4u);
  // Under mode 5 a context click on one side is expected to list all four walls. The mode is
  // global and is set back to 0 at the end.
  SetFacePickMode(5, true);
  gSolidHit = {kPickKindFace, ids_["side"]};
  GeoClickFlags f = Plain();
  f.context = true;
  EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(3, 2.5), f));
  std::set<UBiEntity> listed;
  // A null here would mean that nothing of the solid was selected, so the test stops before
  // reading the list.
  CSolidListBody* b = GetSolidSelectList().LocateBody(1);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < b->Size(); ++i) listed.insert(UBiEntity(uint32_t(b->At(i).tag)));
  EXPECT_EQ(listed, walls);
  SetFacePickMode(0, true);
}

TEST_F(GeoClickSolids, ADoubleClickOnAnEdgeSelectsItWithItsChain) {
  // In flat mode the top edge's chain is the top's loop: the edges with both ends at z = 1.
  std::set<std::string> top;
  const CBiBody body(body_);
  for (int i = 0; i < body.n_edges(); ++i) {
    // The entity tags are used directly, with ":2" for an edge, because the fixture has a name for
    // just one of the four edges.
    const CBiEdge e = body.edge_n(i);
    if (e.n_vertices() == 2 && std::fabs(e.vertex_n(0).point().z - 1) < 1e-9 &&
        std::fabs(e.vertex_n(1).point().z - 1) < 1e-9)
      top.insert(std::to_string(e.entity()) + ":2");
  }
  ASSERT_EQ(top.size(), 4u);
  const int32_t savedMode = GetEdgeChainMode();
  SetEdgeChainMode(1);
  // Makes sure a click from an earlier test cannot pair with the first one here and turn it into a
  // double click.
  ForgetLastClick();
  SetPort(window_);
  gSolidHit = {kPickKindEdge, ids_["edge"]};
  // The event times are given by the test rather than read from a clock, and both clicks land on
  // the same point, so whether they form a double click depends on the interval passed in.
  auto click = [&](uint32_t when) {
    EventRecord e{};
    e.what = mouseDown;
    e.when = when;
    e.where = UnpackPoint(At(3, 2.5));
    LocalToGlobal(&e.where);
    return GeoEntityClick(&e, 9);
  };
  auto listed = [] {
    std::set<std::string> out;
    CSolidListBody* b = GetSolidSelectList().LocateBody(1);
    for (int i = 0; b && i < b->Size(); ++i)
      out.insert(std::to_string(uint32_t(b->At(i).tag)) + ":" + std::to_string(b->At(i).kind));
    return out;
  };
  EXPECT_TRUE(click(100));
  EXPECT_EQ(listed().size(), 1u) << "a single click takes the edge alone";
  // Half the double-click time after the first click, so the two count as one double click however
  // the system interval is set.
  EXPECT_TRUE(click(100 + GetDblTime() / 2));
  EXPECT_EQ(listed(), top);
  SetEdgeChainMode(savedMode);
  SetPort(offscreen_);
  // Forgotten again so that the next click handled, in whichever test, starts as a single one.
  ForgetLastClick();
}

}  // namespace
