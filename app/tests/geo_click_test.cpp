// The geometry window's entity click: what the selection holds after a click by the click's
// flags, what a click returns, when the context menu opens, the interrogation windows a click on
// nothing closes, and the refreshes that see the new selection.
//
// The geometry window is the display fixture's: world origin at local (100, 75), 8 pixels a
// unit, so that a world point (x, y) lies at local (100 + 8x, 75 - 8y). Two lines 5 units
// (40 pixels) apart, a point and a circle far from both: one entity at most under any click.
#include "app/geo_click.h"

#include "app/globals.h"
#include "app/tests/test_dialog.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/picking/pick_scans.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/select_list.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
  bool camOpen = false;
  std::vector<std::string> calls;
  std::vector<int32_t> countAtRefresh;  // the selection's size each refresh saw
  Point menuAt{};
  bool shapesActive = false;
};
Seen gSeen;

GeoClickHooks WatchingHooks() {
  GeoClickHooks h;
  h.camPaletteOpen = [] { return gSeen.camOpen; };
  h.contextMenu = [](Point global) {
    gSeen.calls.push_back("menu");
    gSeen.menuAt = global;
  };
  h.refreshSolidPalette = [] {
    gSeen.calls.push_back("refresh");
    gSeen.countAtRefresh.push_back(GetGeoSelectList().Count());
  };
  h.selectedShapesActive = [] { return gSeen.shapesActive; };
  return h;
}

uint32_t At(double x, double y) {
  return PackPoint(Point{int16_t(75 - 8 * y), int16_t(100 + 8 * x)});
}

class GeoClick : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    gSeen = Seen{};
    SetGeoClickHooks(WatchingHooks());
    SetDisplayBarItem(5, 1);
    SetPickModeFlags(false, false, false, false);
    SetPaletteState(kPaletteResting);
    SetGeoSelectionMode(0);
    lineA_ = Line(0, 0, 10, 0);
    lineB_ = Line(0, 5, 10, 5);
    point_ = Point3(-8, -4);
    circle_ = Circle(-8, 6, 1);
  }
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
  static std::string Name(const GeoRef& r) { return std::to_string(r.slot) + "/" + std::to_string(r.type); }
  GeoRef lineA_{}, lineB_{}, point_{}, circle_{};
};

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
    GetGeoSelectList().Clear(false);
    if (c.before != kNone) GetGeoSelectList().Add(lineA_, false);
    if (c.before == kAB) GetGeoSelectList().Add(lineB_, false);
    GeoClickFlags f = Plain();
    f.extend = c.extend;
    f.query = c.query;
    f.pickOnly = c.pickOnly;
    GeoRef out{99, 99};
    EXPECT_EQ(GeoWindowClick(&out, nullptr, At(c.x, c.y), f), c.picked);
    EXPECT_EQ(Name(out), Name(!c.picked ? kNoGeoRef : c.y > 2.5 ? lineB_ : lineA_));
    std::string want;
    if (c.expect & 1) want = Name(lineA_) + "@0";
    if (c.expect & 2) want += (want.empty() ? "" : " ") + Name(lineB_) + "@0";
    EXPECT_EQ(Selection(), want);
  }
}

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
    if (c.selectedMode >= 0) GetGeoSelectList().AddEntry(lineA_, kNoSelectParam, c.selectedMode, false);
    SetGeoSelectionMode(c.currentMode);
    EXPECT_TRUE(GeoWindowClick(nullptr, nullptr, At(4, 0), Plain()));
    int32_t mode = -1;
    const bool there = GetGeoSelectList().GetMode(lineA_, &mode);
    EXPECT_EQ(there ? std::to_string(mode) : std::string(), c.after);
    EXPECT_TRUE(GetGeoSelectList().Contains(lineB_)) << "another mode's entries stay";
    double param = -1;
    if (there) {
      ASSERT_TRUE(GetGeoSelectList().GetParam(lineA_, &param));
      EXPECT_NEAR(param, 0.4, 1e-9) << "the click's place along the line";
    }
  }
}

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
    SetContextPickRef(nullptr);
    GeoClickFlags f = Plain();
    f.context = true;
    EXPECT_EQ(GeoWindowClick(nullptr, nullptr, At(c.x, c.y), f), c.menu);
    const bool opened = !gSeen.calls.empty() && gSeen.calls.front() == "menu";
    EXPECT_EQ(opened, c.menu);
    if (c.menu) {
      ASSERT_NE(GetContextPickRef(), nullptr);
      EXPECT_EQ(Name(*GetContextPickRef()), Name(c.x < 0 ? point_ : lineB_));
      Point global = UnpackPoint(At(c.x, c.y));
      LocalToGlobal(&global);
      EXPECT_EQ(gSeen.menuAt.h, global.h);
      EXPECT_EQ(gSeen.menuAt.v, global.v);
    }
    EXPECT_EQ(Selection(), "") << "a context click selects nothing";
  }
}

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
    for (int16_t n : {kInterrogationWindowA, kInterrogationWindowB})
      kvtest::OpenTestDialog(n, kvtest::TestItems(1), Rect{300, 300, 340, 400});
    gSeen.shapesActive = c.shapesActive;
    GeoClickFlags f = Plain();
    f.extend = c.extend;
    GeoWindowClick(nullptr, nullptr, At(c.x, c.y), f);
    EXPECT_EQ(GetWindowOfNumber(kInterrogationWindowA) != nullptr, c.stayOpen);
    EXPECT_EQ(GetWindowOfNumber(kInterrogationWindowB) != nullptr, c.stayOpen);
    for (int16_t n : {kInterrogationWindowA, kInterrogationWindowB}) CloseWindowByNumber(n);
  }
}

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
  EXPECT_EQ(gSeen.countAtRefresh.size(), 3u);
}

TEST_F(GeoClick, InTheCandidateStateAClickFillsTheTargetSelection) {
  SetPaletteState(kCandidatePickState);
  GetPostSelList().Clear(false);
  // The candidate tables are empty: nothing is picked, the geometry selection is left alone and
  // the target selection cleared.
  GetGeoSelectList().Add(lineA_, false);
  GetPostSelList().Add(GeoRef{0, kGeoLine}, false);
  GeoRef got{};
  EXPECT_FALSE(GeoWindowClick(&got, nullptr, At(3, 0), Plain())) << Name(got);
  EXPECT_TRUE(GetPostSelList().Empty());
  EXPECT_EQ(Selection(), Name(lineA_) + "@0");
  // A picked candidate goes to the target selection (the selection step called as the click does).
  SelectPickedGeo(GeoRef{0, kGeoLine}, true, false, false, At(3, 0));
  EXPECT_TRUE(GetPostSelList().Contains(GeoRef{0, kGeoLine}));
  EXPECT_EQ(Selection(), Name(lineA_) + "@0");
  GetPostSelList().Clear(false);
  SetPaletteState(kPaletteResting);
}

TEST_F(GeoClick, TheWindowsHandlerTakesItsFlagsFromTheEvent) {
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
    EXPECT_EQ(GeoEntityClick(&e, 9), c.taken);
    std::string want;
    if (c.expect & 1) want = Name(lineA_) + "@0";
    if (c.expect & 2) want += (want.empty() ? "" : " ") + Name(lineB_) + "@0";
    EXPECT_EQ(Selection(), want);
  }
  SetPort(offscreen_);
}

}  // namespace
