#include "display/geowindow/exploded_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/geowindow/cs_markers.h"
#include "display/geowindow/display_options.h"
#include "display/opengl/solid_drawing.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/splitter.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "display/annotations/annot_list.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "services/port_utils.h"

namespace {

using geowin::GeoWindowTest;

int gLoops = 0;
std::vector<GeoRef> gLines;
// Entities that must share one group while the mode is on, and the group count seen then.
std::vector<GeoRef> gTogether;
int32_t gGroupsSeen = -1;
bool gSeenTogether = false;

// The screen rectangle of a line as it shows now.
Rect ScreenRect(const GeoRef& r) {
  double a[3], b[3];
  GetGeoStartInCS(r, ViewWorldCS(), a);
  GetGeoEndInCS(r, ViewWorldCS(), b);
  CBox3d box;
  box.AddPoint(TPt3d{a[0], a[1], a[2]});
  box.AddPoint(TPt3d{b[0], b[1], b[2]});
  Rect out{};
  BoxToScreenRect(&box, &out, ViewWorldCS(), false);
  InsetRect(&out, -1, -1);
  return out;
}

bool Meet(const Rect& a, const Rect& b) {
  Rect m{};
  return SectRect(&a, &b, &m);
}

class ExplodedView : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    SetDisplayBarItem(5, 1);
    gLoops = 0;
    gLines.clear();
    gTogether.clear();
    gGroupsSeen = -1;
    gSeenTogether = false;
    ExplodedViewHooks hooks;
    hooks.partOpen = [] { return true; };
    hooks.eventLoop = [](bool (*done)()) {
      // E is held for one pass: the chains stand apart on the screen; then E comes up.
      while (!done()) {
        ++gLoops;
        EXPECT_TRUE(IsKeyModeActive());
        EXPECT_FALSE(Meet(ScreenRect(gLines[0]), ScreenRect(gLines[1]))) << "apart on the screen";
        gGroupsSeen = ExplodeGroupCount();
        gSeenTogether = !gTogether.empty();
        for (const GeoRef& r : gTogether)
          gSeenTogether = gSeenTogether && FindExplodeGroupOfEntity(r) >= 0 &&
                          FindExplodeGroupOfEntity(r) == FindExplodeGroupOfEntity(gTogether[0]);
        EXPECT_EQ(ExplodedViewIdle(), 0);
        SetAsyncKeyDown('E', false);
        ExplodedViewIdle();
      }
    };
    SetExplodedViewHooks(hooks);
    trMatrix identity;
    home_ = NewCSFromMatrix(identity, 1, "chains");
    ASSERT_GT(home_, 0);
  }
  void TearDown() override {
    BuildExplodedView(false);
    SetExplodedViewHooks(ExplodedViewHooks{});
    ClearAsyncKeys();
    FreeCSRecord(home_);
    GeoWindowTest::TearDown();
  }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.end[0] = x1;
    l.end[1] = y1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    const int32_t slot = CreateLine(wg_, l, false, false);
    EXPECT_GT(slot, 0);
    const GeoRef r{slot, kGeoLine};
    SetGeoCS(r, home_);
    return r;
  }
  GeoRef Point(double x, double y) {
    const GeoRef r{geotest::NewTestPoint(wg_, x, y), kGeoPoint};
    EXPECT_GT(r.slot, 0);
    SetGeoCS(r, home_);
    return r;
  }
  static EventRecord Key(char c, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint32_t(uint8_t(c));
    e.modifiers = modifiers;
    return e;
  }
  int16_t wg_ = 0;
  int16_t home_ = 0;
};

TEST_F(ExplodedView, TheViewFrameScalesTheOrientationAndTurnsTheScreenAxesBack) {
  const ViewRecord saved = CurrentView();
  ViewRecord& v = CurrentView();
  // The view looks along the part's Y: (x, y, z) shows as (x, z, -y).
  const double rows[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) v.orientation.m[r][c] = c < 3 ? rows[r][c] : 0;
  }
  ClassifyMatrix(v.orientation);
  v.zoom = 4;
  v.panX = 100;
  v.panY = 50;
  ClearViewMatrixCache();
  ViewFrame f;
  ComputeViewFrame(f);
  CurrentView() = saved;
  ClearViewMatrixCache();
  ASSERT_TRUE(f.valid);
  EXPECT_DOUBLE_EQ(f.scale, 4);
  const double want[3][4] = {{4, 0, 0, 100}, {0, 0, -4, 50}, {0, -1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(f.matrix[r][c], want[r][c], 1e-12) << r << "," << c;
  // The inverse of the orientation takes (a, b, c) to (a, -c, b).
  EXPECT_NEAR(f.viewDir.x, 0, 1e-12);
  EXPECT_NEAR(f.viewDir.y, -1, 1e-12);
  EXPECT_NEAR(f.viewDir.z, 0, 1e-12);
  EXPECT_NEAR(f.up.x, 0, 1e-12);
  EXPECT_NEAR(f.up.y, 0, 1e-12);
  EXPECT_NEAR(f.up.z, 1, 1e-12);
  for (double d : f.reserved) EXPECT_EQ(d, 0);
}

TEST_F(ExplodedView, HoldingEExplodesOverlappingChainsAndReleasingPutsThemBack) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  ASSERT_TRUE(Meet(ScreenRect(gLines[0]), ScreenRect(gLines[1]))) << "they overlap to start with";
  const int16_t cs0 = GetGeoCS(gLines[0]), cs1 = GetGeoCS(gLines[1]);
  const trMatrix m0 = *GetCSMatrix(cs0);
  const ViewRecord view = CurrentView();
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e'))) << "the key goes on";
  EXPECT_EQ(gLoops, 1);
  EXPECT_FALSE(IsKeyModeActive());
  EXPECT_EQ(ExplodeGroupCount(), 0);
  // Every entity back in its own system, the systems and the view as they were.
  EXPECT_EQ(GetGeoCS(gLines[0]), cs0);
  EXPECT_EQ(GetGeoCS(gLines[1]), cs1);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(cs0), m0));
  double p[3];
  ASSERT_TRUE(GetGeoStartInCS(gLines[1], ViewWorldCS(), p));
  EXPECT_NEAR(p[0], -4, 1e-12);
  EXPECT_NEAR(p[1], 0.05, 1e-12);
  EXPECT_EQ(CurrentView().zoom, view.zoom);
  EXPECT_EQ(CurrentView().panX, view.panX);
  EXPECT_EQ(ExplodedViewIdle(), -1);
}

TEST_F(ExplodedView, AModifiedOrOtherKeyDoesNotStartTheMode) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  SetAsyncKeyDown('E', true);
  for (EventModifiers m : {EventModifiers(cmdKey), EventModifiers(shiftKey), EventModifiers(optionKey)}) {
    EXPECT_FALSE(ExplodedViewHandleEvent(Key('e', m)));
    EXPECT_EQ(gLoops, 0) << m;
  }
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('x')));
  EXPECT_EQ(gLoops, 0);
  EXPECT_FALSE(IsKeyModeActive());
}

TEST_F(ExplodedView, OneChainAloneOrChainsApartDoNotStartTheMode) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> lines;
  } cases[] = {
      {"one chain", {{-5, 0, 5, 0}}},
      {"two chains apart travel as one group", {{-5, 0, -1, 0}, {1, 5, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    gLines.clear();
    for (const auto& l : c.lines) gLines.push_back(Line(l[0], l[1], l[2], l[3]));
    const int16_t cs = GetGeoCS(gLines[0]);
    SetAsyncKeyDown('E', true);
    EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
    EXPECT_EQ(gLoops, 0);
    EXPECT_FALSE(IsKeyModeActive());
    EXPECT_EQ(ExplodeGroupCount(), 0);
    EXPECT_EQ(GetGeoCS(gLines[0]), cs);
    ReleaseWGTable();
  }
}

// An arc's box is its own extent, not its whole circle's square: a quarter arc and a short line
// inside the circle but clear of the arc do not overlap on the screen, so they travel as one
// group, and one group alone does not start the mode.
TEST_F(ExplodedView, AnArcIsBoxedByItsOwnExtentNotItsCircle) {
  // From 20 to 70 degrees on a circle of radius 10 about the origin: no axis is crossed, so its
  // extent is the box of its ends.
  const double a0 = 20 * M_PI / 180, a1 = 70 * M_PI / 180;
  trCircle c{};
  c.radius = 10;
  c.start[0] = 10 * std::cos(a0);
  c.start[1] = 10 * std::sin(a0);
  c.end[0] = 10 * std::cos(a1);
  c.end[1] = 10 * std::sin(a1);
  c.dir = 1;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& r : c.cref) r = kNoGeoRef;
  const int32_t slot = CreateCircle(wg_, c, false);
  ASSERT_GT(slot, 0);
  ASSERT_TRUE(GetCircleRecord(slot, false, c));
  c.joined = 1;  // made whole, it becomes the arc between its ends
  ASSERT_TRUE(PutCircleRecord(slot, false, c));
  const GeoRef arc{slot, kGeoCircle};
  SetGeoCS(arc, home_);
  gLines.push_back(Line(-8, -8, -6, -6));
  const CBox3d box = EntityBox(arc, ViewWorldCS());
  EXPECT_NEAR(box.min.x, 10 * std::cos(a1), 1e-9);
  EXPECT_NEAR(box.min.y, 10 * std::sin(a0), 1e-9);
  EXPECT_NEAR(box.max.x, 10 * std::cos(a0), 1e-9);
  EXPECT_NEAR(box.max.y, 10 * std::sin(a1), 1e-9);
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    while (!done()) {
      ++gLoops;
      SetAsyncKeyDown('E', false);
      ExplodedViewIdle();
    }
  };
  SetExplodedViewHooks(hooks);
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
  EXPECT_EQ(gLoops, 0) << "one group: no explosion";
  EXPECT_FALSE(IsKeyModeActive());
  EXPECT_EQ(GetGeoCS(arc), home_);
  EXPECT_EQ(GetGeoCS(gLines[0]), home_);
}

// With the display's texts on (item 14) a text is a group of its own: one lying over a line
// stands apart from it while E is held, and comes back to its own system with the part as it was.
TEST_F(ExplodedView, ATextOverALineStandsApartWhileEIsHeld) {
  InstallAnnotationServices();
  SetDisplayBarItem(14, 1);
  gLines.push_back(Line(-5, 0, 5, 0));
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, home_);
  lecodec::PutF64(rec + textrec::kAnchor, -2);  // its rectangle's top left, over the line
  lecodec::PutF64(rec + textrec::kAnchor + 8, 1);
  lecodec::PutI16(rec + textrec::kBoxBottom, 16);  // 2 units down at zoom 8
  lecodec::PutI16(rec + textrec::kBoxRight, 40);
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  store->AddText(rec, "over");
  const GeoRef text{1, kGeoText};
  ASSERT_EQ(GetGeoCS(text), home_);
  const int changesBefore = geotest::gPartChanged;
  static GeoRef seenText, seenLine;
  static int16_t textCSWhileOn = 0;
  static int32_t groupsWhileOn = 0;
  static bool apart = false, arrow = false;
  seenText = text;
  seenLine = gLines[0];
  textCSWhileOn = 0;
  groupsWhileOn = 0;
  apart = false;
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    while (!done()) {
      textCSWhileOn = GetGeoCS(seenText);
      groupsWhileOn = ExplodeGroupCount();
      // The text's box and the line's, as they show now, no longer meet.
      const CBox3d t = EntityBox(seenText, ViewWorldCS()), l = EntityBox(seenLine, ViewWorldCS());
      Rect rt{}, rl{}, m{};
      BoxToScreenRect(&t, &rt, ViewWorldCS(), false);
      BoxToScreenRect(&l, &rl, ViewWorldCS(), false);
      apart = !SectRect(&rt, &rl, &m);
      // The mode's idle pass shows the arrow, whatever the shell showed before.
      CursHandle beam = GetCursor(iBeamCursor);  // a built-in image: ours to dispose
      SetCursor(*beam);
      DisposeHandle(reinterpret_cast<Handle>(beam));
      EXPECT_EQ(ExplodedViewIdle(), 0);
      Cursor now;
      ZMKXGetCurrentCursor(&now);
      arrow = std::memcmp(&now, GetArrowCursor(), sizeof now) == 0;
      SetAsyncKeyDown('E', false);
      ExplodedViewIdle();
    }
  };
  SetExplodedViewHooks(hooks);
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
  EXPECT_EQ(groupsWhileOn, 2);
  EXPECT_LT(textCSWhileOn, 0) << "the text in a temporary system while the mode is on";
  EXPECT_TRUE(apart);
  EXPECT_TRUE(arrow);
  EXPECT_FALSE(IsKeyModeActive());
  EXPECT_EQ(GetGeoCS(text), home_);
  EXPECT_EQ(GetGeoCS(gLines[0]), home_);
  uint8_t now[kTextRecSize];
  ASSERT_TRUE(store->CopyText(0, now));
  EXPECT_EQ(std::vector<uint8_t>(now, now + kTextRecSize), std::vector<uint8_t>(rec, rec + kTextRecSize))
      << "the text's record as it was";
  EXPECT_EQ(geotest::gPartChanged, changesBefore) << "the part is not marked changed";

  // Without item 14 the text takes no part: the line alone does not start the mode.
  SetDisplayBarItem(14, 0);
  textCSWhileOn = 0;
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
  EXPECT_EQ(textCSWhileOn, 0);
  EXPECT_FALSE(IsKeyModeActive());
}

// A corner: two lines joined at a point, which holds them as its joins 1 and 2. The walk must
// follow both joins of every member, or the corner falls apart into two groups that overlap.
TEST_F(ExplodedView, AChainJoinedAtTheEndsOfItsMembersTravelsAsOneGroup) {
  struct Case {
    const char* what;
    bool crossingLine;
    int loops;
    int32_t groups;
  } cases[] = {
      {"a corner alone does not start the mode", false, 0, -1},
      {"a corner and a line across its first leg explode as two groups", true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    gLoops = 0;
    gGroupsSeen = -1;
    const GeoRef first = Line(-5, 0, 0, 0), second = Line(0, 0, 0, 5), corner = Point(0, 0);
    ASSERT_TRUE(JoinEntitiesAtPoint(first, second, corner, false));
    ASSERT_EQ(GetGeoConnect(corner, 1), first);
    ASSERT_EQ(GetGeoConnect(corner, 2), second) << "the second leg only through the point's end 2";
    gTogether = {first, second, corner};
    gLines = {first, c.crossingLine ? Line(-4, 0.05, -1, 0.05) : second};
    SetAsyncKeyDown('E', true);
    EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
    EXPECT_EQ(gLoops, c.loops);
    EXPECT_EQ(gGroupsSeen, c.groups);
    if (c.loops) EXPECT_TRUE(gSeenTogether) << "the corner's three members in one group";
    EXPECT_FALSE(IsKeyModeActive());
    EXPECT_EQ(GetGeoCS(second), home_);
    ReleaseWGTable();
  }
}


// Solids of the test: their bodies and systems, seen alike by the display's solid source and
// by the geometry's solid records.
std::vector<DisplaySolid> gSolids;
std::vector<int16_t> gSolidCS;

Rect SolidScreenRect(int32_t slot) {
  const CBiBBox bb = CBiBody(gSolids[size_t(slot - 1)].body).bbox();
  CBox3d box;
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? bb.maxpnt.x : bb.minpnt.x, (i & 2) ? bb.maxpnt.y : bb.minpnt.y,
            (i & 4) ? bb.maxpnt.z : bb.minpnt.z};
    p = p * ModellerFromFactor();
    TransformPosCS(p, gSolidCS[size_t(slot - 1)], ViewWorldCS(), true);
    box.AddPoint(p);
  }
  Rect out{};
  BoxToScreenRect(&box, &out, ViewWorldCS(), false);
  return out;
}

class ExplodedSolids : public ExplodedView {
 protected:
  void SetUp() override {
    ExplodedView::SetUp();
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    gSolids.clear();
    gSolidCS.clear();
    source_.count = [] { return int32_t(gSolids.size()); };
    source_.get = [](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > gSolids.size()) return false;
      *out = gSolids[size_t(i - 1)];
      out->cs = gSolidCS[size_t(i - 1)];
      return true;
    };
    SetDisplaySolidSource(&source_);
    saved_ = GetGeoServiceHooks();
    GeoServiceHooks h = saved_;
    h.solidSlotCount = [](int16_t) { return int32_t(gSolids.size()); };
    h.solidStatus = [](int16_t, int32_t slot) {
      return slot >= 1 && size_t(slot) <= gSolids.size() ? int32_t(kGeoLive) : int32_t(kGeoFree);
    };
    h.solidCS = [](int16_t, int32_t slot) { return gSolidCS[size_t(slot - 1)]; };
    h.setSolidCS = [](int16_t, int32_t slot, int16_t cs) { gSolidCS[size_t(slot - 1)] = cs; };
    SetGeoServiceHooks(h);
    SetDisplayBarItem(6, 1);
  }
  void TearDown() override {
    SetDisplayBarItem(6, 0);
    SetGeoServiceHooks(saved_);
    SetDisplaySolidSource(nullptr);
    FreeRasterBuffers();  // the software renderer's buffers of the repaints that drew the solids
    BiDatabaseClose();
    ExplodedView::TearDown();
  }
  void Block(double x0, double y0, double x1, double y1) {
    DisplaySolid s;
    s.body = BiPrimitiveBlock({x0, y0, -0.25}, {x1, y1, 0.25});
    s.type = 1;
    gSolids.push_back(s);
    gSolidCS.push_back(home_);
  }
  DisplaySolidSource source_;
  GeoServiceHooks saved_;
};

// Three overlapping solids and two overlapping chains: with E held they stand apart on the
// screen, five groups; when E comes up every solid and chain is back in its own system.
TEST_F(ExplodedSolids, ThreeOverlappingSolidsAndTwoChainsExplodeApartAndComeBack) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  Block(-3, -1, 3, 1);
  Block(-2.5, -0.5, 2.5, 1.5);
  Block(-2, -1.5, 2, 0.5);
  for (int32_t a = 1; a <= 3; ++a)
    for (int32_t b = a + 1; b <= 3; ++b) ASSERT_TRUE(Meet(SolidScreenRect(a), SolidScreenRect(b))) << a << b;
  static bool apart;
  apart = false;
  gGroupsSeen = -1;
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    ++gLoops;
    gGroupsSeen = ExplodeGroupCount();
    apart = true;
    for (int32_t a = 1; a <= 3; ++a)
      for (int32_t b = a + 1; b <= 3; ++b) apart = apart && !Meet(SolidScreenRect(a), SolidScreenRect(b));
    for (int32_t a = 1; a <= 3; ++a)
      for (const GeoRef& l : gLines) apart = apart && !Meet(SolidScreenRect(a), ScreenRect(l));
    apart = apart && !Meet(ScreenRect(gLines[0]), ScreenRect(gLines[1]));
    SetAsyncKeyDown('E', false);
    ExplodedViewIdle();
    EXPECT_TRUE(done());
  };
  SetExplodedViewHooks(hooks);
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
  EXPECT_EQ(gLoops, 1);
  EXPECT_EQ(gGroupsSeen, 5);
  EXPECT_TRUE(apart) << "every box apart from every other on the screen";
  for (int16_t cs : gSolidCS) EXPECT_EQ(cs, home_);
  EXPECT_EQ(GetGeoCS(gLines[0]), home_);
  EXPECT_EQ(GetGeoCS(gLines[1]), home_);
  EXPECT_FALSE(IsKeyModeActive());
}

TEST_F(ExplodedView, TheLatchedModeEndsOnEscOrCommandQAndEatsPlainArrows) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  // The program's own bar, which the mode's bar stands in for while it is on.
  MenuHandle file = newmenu(2, "File");
  appendmenu(file, "Quit/Q");
  InsertMenu(file, 0);
  EventRecord menu{};
  menu.what = kMenuSelectEvt;
  struct Case {
    const char* name;
    EventRecord end;
  } cases[] = {{"Esc", Key(0x1B)}, {"command-Q", Key('q', cmdKey)}, {"the bar's Exit item", menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static EventRecord ending;
    ending = c.end;
    ExplodedViewHooks hooks;
    hooks.partOpen = [] { return true; };
    hooks.eventLoop = [](bool (*done)()) {
      ++gLoops;
      EXPECT_EQ(ExplodedViewIdle(), 0) << "E up does not end the latched mode";
      EXPECT_FALSE(done());
      EXPECT_TRUE(ExplodedMenuBarShown());
      EXPECT_EQ(GetMenuHandle(2), nullptr) << "the program's bar is put away";
      ASSERT_NE(GetMenuHandle(kExplodedTitleMenu), nullptr);
      EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kExplodedTitleMenu), 0)) << "the title is greyed";
      Str255 title;
      GetMenuTitle(GetMenuHandle(kExplodedExitMenu), title);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Exit    (ESC)");
      EXPECT_TRUE(ExplodedViewHandleEvent(Key('q'))) << "Q alone is consumed";
      EXPECT_FALSE(done()) << "and does not end the mode";
      EXPECT_TRUE(ExplodedViewHandleEvent(Key(0x1C))) << "a plain arrow is eaten";
      EXPECT_FALSE(ExplodedViewHandleEvent(Key(0x1F, cmdKey))) << "a command-arrow passes";
      EXPECT_FALSE(ExplodedViewHandleEvent(Key(0x1C, shiftKey))) << "a shift-left passes";
      EXPECT_TRUE(ExplodedViewHandleEvent(Key(0x1C, optionKey))) << "an option-left is eaten";
      EXPECT_FALSE(ExplodedViewHandleEvent(Key(0x1E, optionKey))) << "an option-up passes";
      // Mouse-downs: in the geometry window's content they pass, with control they are eaten;
      // off every window they are eaten.
      EventRecord click{};
      click.what = mouseDown;
      Rect g = GetGeoWindow()->portRect;
      ::Point inside{int16_t((g.top + g.bottom) / 2), int16_t((g.left + g.right) / 2)};
      {
        GrafPtr saved = GetQDPort();
        SetPort(GetGeoWindow());
        LocalToGlobal(&inside);
        SetPort(saved);
      }
      click.where = inside;
      EXPECT_FALSE(ExplodedViewHandleEvent(click)) << "a click in the geometry window";
      click.modifiers = controlKey;
      EXPECT_TRUE(ExplodedViewHandleEvent(click)) << "a control-click there";
      click.modifiers = 0;
      click.where = ::Point{2000, 2000};
      EXPECT_TRUE(ExplodedViewHandleEvent(click)) << "a click beside every window";
      EventRecord up{};
      up.what = mouseUp;
      EXPECT_TRUE(ExplodedViewHandleEvent(up));
      EventRecord update{};
      update.what = updateEvt;
      EXPECT_FALSE(ExplodedViewHandleEvent(update));
      EXPECT_FALSE(done());
      if (ending.what == kMenuSelectEvt) PostMenuChoice(kExplodedExitMenu, 1);
      EXPECT_TRUE(ExplodedViewHandleEvent(ending));
      EXPECT_TRUE(done());
    };
    SetExplodedViewHooks(hooks);
    gLoops = 0;
    EXPECT_FALSE(ExplodedViewHandleEvent(Key('w')));
    EXPECT_EQ(gLoops, 1);
    EXPECT_FALSE(IsKeyModeActive());
    EXPECT_EQ(ExplodeGroupCount(), 0);
    EXPECT_FALSE(ExplodedMenuBarShown());
    EXPECT_EQ(GetMenuHandle(2), file) << "the program's bar is back";
    EXPECT_EQ(GetMenuHandle(kExplodedExitMenu), nullptr);
  }
  DeleteMenu(2);
  DisposeMenu(file);
}


// While the mode is on, the cross of an exploded group's temporary system is the cross of the
// group's own system, shown in the list, not one at the shifted place.
TEST_F(ExplodedView, TheCrossOfAGroupsTemporarySystemShowsItsOwnSystem) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  const uint8_t state = GetCSRec(home_)->displayState;
  GetCSRec(home_)->displayState = 2;
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    ++gLoops;
    // The group that moved: its temporary system's origin is elsewhere on the screen.
    int16_t temp = 0;
    for (const GeoRef& r : gLines) {
      const int16_t cs = GetGeoCS(r);
      ASSERT_LT(cs, 0) << "in a temporary system";
      const int16_t home = MapExplodedCS(cs);
      ASSERT_GT(home, 0);
      if (std::fabs(GetCSMatrix(cs)->m[0][3] - GetCSMatrix(home)->m[0][3]) +
              std::fabs(GetCSMatrix(cs)->m[1][3] - GetCSMatrix(home)->m[1][3]) > 1)
        temp = cs;
    }
    ASSERT_NE(temp, 0) << "one group moved";
    const int16_t home = MapExplodedCS(temp);
    const CSRec* t = GetCSRec(temp);
    ASSERT_TRUE(t == nullptr || t->displayState != 2) << "the temporary system is not in the list";
    auto drawn = [](int16_t cs) {
      GrafPtr saved = GetQDPort();
      SetPort(GrafPtr(GetGeoWindow()));
      Fill(GetGeoWindow(), 0);
      DrawMarkedCSCross(cs);
      SetPort(saved);
      std::vector<uint32_t> px;
      for (int v = 0; v < geowin::kHeight; ++v)
        for (int h = 0; h < geowin::kWidth; ++h) px.push_back(Px(GetGeoWindow(), h, v));
      return px;
    };
    const std::vector<uint32_t> own = drawn(home);
    EXPECT_GT(std::count_if(own.begin(), own.end(), [](uint32_t c) { return c != 0; }), 3) << "a cross is drawn";
    EXPECT_EQ(drawn(temp), own);
    EXPECT_FALSE(done());
    SetAsyncKeyDown('E', false);
    ExplodedViewIdle();
  };
  SetExplodedViewHooks(hooks);
  SetAsyncKeyDown('E', true);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('e')));
  EXPECT_EQ(gLoops, 1);
  GetCSRec(home_)->displayState = state;
}

// The latched mode with viewports: docked viewport 1 is the main viewport; the desk is 600 high.
class ExplodedOverview : public ExplodedView {
 protected:
  void SetUp() override {
    ExplodedView::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    ViewportHooks hooks;
    hooks.deskRect = [] { return Rect{0, 0, 600, 800}; };
    hooks.mainWindowRect = [] { return Rect{0, 0, 600, 800}; };
    SetViewportHooks(hooks);
    Rect b{100, 300, 300, 600};
    main_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    gViewportManager.SetViewportWindow(0, main_);
    gViewportManager.GetSet(-1)->viewports[0].shown = 1;
    gViewportManager.SetEnabled(true);
    gViewportManager.SelectViewport(0, true);
    gViewportManager.SetSavedMainRect(0, Rect{0, 0, 600, 800});
  }
  void TearDown() override {
    BuildExplodedView(false);
    gViewportManager.Reset();
    SetViewportHooks({});
    ResetViewHistory();
    SetViewAnimationOff(false);
    ExplodedView::TearDown();
  }
  WindowPtr main_ = nullptr;
};

WindowPtr gOverviewMain = nullptr;

// A line's screen rectangle in the viewport of window n, in global coordinates.
Rect GlobalScreenRect(int16_t n, const GeoRef& r) {
  const int16_t before = gViewportManager.GetCurrentWindowNumber();
  gViewportManager.SelectViewport(n - kFirstViewportWindow, false);
  Rect local = ScreenRect(r);
  WindowPtr w = GetGeoWindow();
  gViewportManager.SelectViewport(before - kFirstViewportWindow, false);
  GrafPtr saved = GetQDPort();
  SetPort(GrafPtr(w));
  ::Point a{local.top, local.left}, b{local.bottom, local.right};
  LocalToGlobal(&a);
  LocalToGlobal(&b);
  SetPort(saved);
  return Rect{a.v, a.h, b.v, b.h};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// Entering: a square overview of a third of the desk's height sits 2 pixels into its lower left
// corner and shows both groups, while the main viewport stays current and shows the first group
// filling most of its width. Hovering over the other group in the overview brings it into the
// main viewport; hovering over the main viewport changes nothing. Leaving closes the overview
// and gives the main viewport its view back.
TEST_F(ExplodedOverview, TheOverviewShowsEverythingAndTheMainViewportFollowsTheHoveredGroup) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  gOverviewMain = main_;
  const ViewRecord before = CurrentView();
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    ++gLoops;
    WindowPtr overview = gViewportManager.GetViewportWindow(kExplodedOverviewWindow - kFirstViewportWindow);
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(overview, gOverviewMain);
    const Rect o = GlobalContentRect(overview);
    EXPECT_EQ(o.left, 2);
    EXPECT_EQ(o.top, 402);
    EXPECT_EQ(o.right, 202);
    EXPECT_EQ(o.bottom, 602);
    EXPECT_EQ(gViewportManager.GetActiveWindowNumber(), kFirstViewportWindow) << "the main viewport stays current";
    EXPECT_EQ(GetGeoWindow(), gOverviewMain);
    // Both lines in the overview, apart.
    const Rect a = GlobalScreenRect(kExplodedOverviewWindow, gLines[0]);
    const Rect b = GlobalScreenRect(kExplodedOverviewWindow, gLines[1]);
    EXPECT_TRUE(Inside(a, o));
    EXPECT_TRUE(Inside(b, o));
    EXPECT_FALSE(Meet(a, b));
    // The main viewport shows the first group across most of its width.
    const Rect m = GlobalContentRect(gOverviewMain);
    const int32_t first = ExplodedHoveredGroup();
    EXPECT_EQ(first, 0);
    const GeoRef shown = FindExplodeGroupOfEntity(gLines[0]) == first ? gLines[0] : gLines[1];
    const GeoRef other = shown == gLines[0] ? gLines[1] : gLines[0];
    Rect s = GlobalScreenRect(kFirstViewportWindow, shown);
    EXPECT_TRUE(Inside(s, m));
    EXPECT_GT(s.right - s.left, (m.right - m.left) / 2);
    // The mouse over the main viewport, on the line shown there: nothing changes.
    SetMouseState(::Point{int16_t((s.top + s.bottom) / 2), int16_t((s.left + s.right) / 2)}, false);
    EXPECT_EQ(ExplodedViewIdle(), 0);
    EXPECT_EQ(ExplodedHoveredGroup(), first);
    // The mouse over the other line in the overview.
    const Rect t = GlobalScreenRect(kExplodedOverviewWindow, other);
    SetMouseState(::Point{int16_t((t.top + t.bottom) / 2), int16_t((t.left + t.right) / 2)}, false);
    EXPECT_EQ(ExplodedViewIdle(), 0);
    EXPECT_EQ(ExplodedHoveredGroup(), FindExplodeGroupOfEntity(other));
    EXPECT_NE(ExplodedHoveredGroup(), first);
    EXPECT_EQ(GetGeoWindow(), gOverviewMain) << "drawing targets the main viewport again";
    EXPECT_EQ(gViewportManager.GetActiveWindowNumber(), kFirstViewportWindow);
    s = GlobalScreenRect(kFirstViewportWindow, other);
    EXPECT_TRUE(Inside(s, m));
    EXPECT_GT(s.right - s.left, (m.right - m.left) / 2);
    EXPECT_FALSE(done());
    EXPECT_TRUE(ExplodedViewHandleEvent(Key(0x1B)));
  };
  SetExplodedViewHooks(hooks);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('w')));
  EXPECT_EQ(gLoops, 1);
  EXPECT_FALSE(IsKeyModeActive());
  EXPECT_EQ(ExplodedHoveredGroup(), -1);
  EXPECT_EQ(gViewportManager.GetViewportWindow(kExplodedOverviewWindow - kFirstViewportWindow), nullptr) << "the overview is closed";
  EXPECT_EQ(GetGeoWindow(), main_);
  EXPECT_EQ(CurrentView().zoom, before.zoom);
  EXPECT_EQ(CurrentView().panX, before.panX);
  EXPECT_EQ(CurrentView().panY, before.panY);
}

}  // namespace

namespace {
// Windows of the table beside the geometry window: a tile list (5), the view palette (12), the
// display toolbar (121). Each is in front, so that a point in its title bar finds it.
WindowPtr gTableWindows[3] = {};
constexpr int16_t kTableNumbers[3] = {5, 12, 121};

WindowPtr TableWindow(int16_t n) {
  for (int i = 0; i < 3; ++i)
    if (kTableNumbers[i] == n) return gTableWindows[i];
  return nullptr;
}

EventRecord TitleClick(WindowPtr w) {
  EventRecord e{};
  e.what = mouseDown;
  const Rect content = (*w->contRgn)->rgnBBox;
  e.where = ::Point{int16_t(content.top - 4), int16_t(content.left + 20)};
  return e;
}

EventRecord Over(EventRecord e, WindowPtr w) {
  const Rect content = (*w->contRgn)->rgnBBox;
  e.where = ::Point{int16_t(content.top + 10), int16_t(content.left + 10)};
  return e;
}

EventRecord Activate(WindowPtr w) {
  EventRecord e{};
  e.what = activateEvt;
  e.message = reinterpret_cast<intptr_t>(w);
  e.modifiers = activeFlag;
  return e;
}
}  // namespace

// While the latched mode is on, every other window of the table is inactive: a drag of its title
// or an activation is eaten, while the view palette keeps both and its dialog events; leaving gives each its highlight
// back and draws it anew, and a window closed meanwhile is left alone.
TEST_F(ExplodedView, OtherWindowsOfTheTableAreOutOfReachWhileTheModeIsOn) {
  gLines = {Line(-5, 0, 5, 0), Line(-4, 0.05, 4, 0.05)};
  // The view palette is a dialog (with no items), made last so that it is in front.
  for (int i : {0, 2, 1}) {
    const Rect r{int16_t(100 + 120 * i), 1300, int16_t(180 + 120 * i), 1500};
    const auto title = reinterpret_cast<ConstStr255Param>("\x04" "tool");
    if (i == 1) {
      Handle noItems = NewHandle(2);
      ASSERT_NE(noItems, nullptr);
      (*noItems)[0] = char(0xFF);
      (*noItems)[1] = char(0xFF);
      gTableWindows[i] = NewDialog(nullptr, &r, title, true, documentProc, kFirstWindowOfClass(), false, 0, noItems);
    } else {
      gTableWindows[i] = NewWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass(), false, 0);
    }
    ASSERT_NE(gTableWindows[i], nullptr);
  }
  ASSERT_EQ(FrontWindow(), gTableWindows[1]);
  ASSERT_TRUE(IsDialog(gTableWindows[1]));
  static std::vector<std::string> sIdleSteps;
  sIdleSteps.clear();
  for (int i = 0; i < 3; ++i) HiliteWindow(gTableWindows[i], i != 0);  // the tile list starts unhighlighted
  SetWindowNumberLookup(TableWindow);
  for (WindowPtr w : gTableWindows) {
    WindowPtr hit = nullptr;
    ASSERT_EQ(FindWindow(TitleClick(w).where, &hit), inDrag);
    ASSERT_EQ(hit, w);
    ValidWindowRect(w, &w->portRect);
  }
  static bool sChecked;
  sChecked = false;
  ExplodedViewHooks hooks;
  hooks.partOpen = [] { return true; };
  hooks.eventLoop = [](bool (*done)()) {
    WindowPtr list = TableWindow(5), palette = TableWindow(12), toolbar = TableWindow(121);
    EXPECT_FALSE(list->hilited);
    EXPECT_FALSE(toolbar->hilited) << "the toolbar is made inactive";
    EXPECT_TRUE(palette->hilited) << "the view palette keeps its look";
    struct Case {
      const char* name;
      EventRecord event;
      bool eaten;
    } cases[] = {
        {"title of the tile list", TitleClick(list), true},
        {"title of the toolbar", TitleClick(toolbar), true},
        {"title of the view palette", TitleClick(palette), false},
        {"activating the tile list", Activate(list), true},
        {"activating the view palette", Activate(palette), false},
        {"Q over the view palette, a dialog in front", Over(Key('q'), palette), false},
        {"Q over the tile list", Over(Key('q'), list), true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(ExplodedViewHandleEvent(c.event), c.eaten);
    }
    EventRecord update{};
    update.what = updateEvt;
    update.message = reinterpret_cast<intptr_t>(list);
    EXPECT_FALSE(ExplodedViewHandleEvent(update)) << "an inactive window still draws";
    sIdleSteps.clear();
    EXPECT_EQ(ExplodedViewIdle(), 0);
    EXPECT_EQ(sIdleSteps, (std::vector<std::string>{"MousePositionIdle", "PreSelectIdle", "GeoWindowUpdateIdle",
                                                    "GeoWindowRedrawIdle"}))
        << "the readout, the pre-selection and the pending drawing go on";
    sIdleSteps.clear();
    // The toolbar closes while the mode is on.
    DisposeWindow(toolbar);
    gTableWindows[2] = nullptr;
    sChecked = true;
    EXPECT_TRUE(ExplodedViewHandleEvent(Key(0x1B)));
    EXPECT_TRUE(done());
  };
  hooks.idleStep = [](const char* name) { sIdleSteps.emplace_back(name); };
  SetExplodedViewHooks(hooks);
  EXPECT_FALSE(ExplodedViewHandleEvent(Key('w')));
  EXPECT_TRUE(sChecked);
  EXPECT_EQ(ExplodedViewIdle(), -1);
  EXPECT_TRUE(sIdleSteps.empty()) << "out of the mode the shell's own idle pass runs them";
  EXPECT_FALSE(IsKeyModeActive());
  WindowPtr list = gTableWindows[0], palette = gTableWindows[1];
  EXPECT_FALSE(list->hilited) << "the old look comes back, not a highlight";
  EXPECT_TRUE(palette->hilited);
  EXPECT_FALSE(EmptyRgn(list->updateRgn)) << "the tile list is drawn anew";
  EXPECT_FALSE(ExplodedViewHandleEvent(TitleClick(list))) << "out of the mode its title drags again";
  EXPECT_FALSE(ExplodedViewHandleEvent(Activate(list)));
  SetWindowNumberLookup(nullptr);
  for (WindowPtr& w : gTableWindows) {
    if (w) DisposeWindow(w);
    w = nullptr;
  }
}
