// Clicks, drags, drops and typed offsets of the chain markers in a headless geometry window of
// 300 x 200 pixels at 24 pixels per unit, over an open chain of three lines with free ends at
// (0,0) and (3,1), a loose line, a full circle and a free point. Drags are fed by a script's
// mouse points.
#include "ui/markers/marker_interaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/util_markers.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_matrices.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/joins.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolpaths/contour/contour_utils.h"
#include "document/op_services.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_table.h"
#include "services/ctool.h"
#include "services/custom_op_registries.h"
#include "services/geo_tool.h"
#include "ui/markers/marker_chain.h"
#include "ui/markers/marker_offset_dialog.h"
#include "ui/markers/util_markers.h"
#include "document/opcreate/process_geometry.h"
#include "document/opcreate/profiler_queries.h"
#include "document/op_setters.h"
#include "solids/profiles/profile_marker_list.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "tools/utility/utool.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

TPt3d P3(const double* v) { return TPt3d{v[0], v[1], v[2]}; }

// The script's mouse: the points in turn while the button is down, the last one at release.
std::vector<Point> gDrag;
size_t gDragAt = 0;

class MarkerInteraction : public smalldlg::SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    if (HasFatalFailure()) return;
    Rect b{40, 0, 240, 300};
    window_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    Rect r = window_->portRect;
    offscreen_ = NewOffscreenPort(&r, 32);
    SetGeoWindowPorts(window_, offscreen_);
    SetPort(window_);
    savedOpCS_ = GetCurOpCS();
    SetCurOpCS(uint16_t(GetCurCS()));
    SetCurPathCS(GetCurOpCS());
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = 24;
    CurrentView().panX = 60;
    CurrentView().panY = 150;
    ClearViewMatrixCache();
    SetDisplayCS(int16_t(GetCurOpCS()), false);
    ResetUtilMarkers();
    InitUtilMarkerResources();
    ScriptMouseHooks mouse;
    mouse.playing = [] { return true; };
    mouse.stillDown = [](Point* m) {
      if (gDragAt >= gDrag.size()) return false;
      *m = gDrag[gDragAt++];
      return gDragAt < gDrag.size();
    };
    SetScriptMouseHooks(mouse);
    gDrag.clear();
    gDragAt = 0;

    const double c[4][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (int i = 0; i < 3; ++i) chain_[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) ends_[i] = PointAt(c[i][0], c[i][1]);
    EndAt(chain_[0], ends_[0]);
    ASSERT_TRUE(JoinEntitiesAtPoint(chain_[0], chain_[1], ends_[1], false));
    ASSERT_TRUE(JoinEntitiesAtPoint(chain_[1], chain_[2], ends_[2], false));
    EndAt(chain_[2], ends_[3]);
    // A selected mill contour process: the chain markers apply.
    SetProcessPaletteShownQuery([] { return true; });
    // A fresh process list: it starts only while no group is current.
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    QVTools::RegisterToolKinds();
    InstallToolTableServices();
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(0), "", nullptr), 0);
    ASSERT_EQ(GetToolStatus(1), 2);
    NewProcessSlot(1);
    SetProcessStatus(1, 1);
    SetProcessTool(1, 1);
    SetProcessMachineType(1, 0);
    SetProcessType(1, 1, false);
    SetProcessStatus(1, 2);
    SetProcessListClassCache(-1);
    loose_ = Line(0, 3, 2, 3);
    circle_ = Circle(6, 2, 1);
    free_ = PointAt(5, 5);
  }
  void TearDown() override {
    CloseSlotWindow(kStartOffsetWindow);
    CloseSlotWindow(kEndOffsetWindow);
    SetScriptMouseHooks({});
    DisposeProcessList();
    DisposeProcessGroups();
    SetProcessListClassCache(-1);
    SetProcessPaletteShownQuery(nullptr);
    ResetUtilMarkers();
    SetCurOpCS(savedOpCS_);
    SetGeoWindowPorts(nullptr, nullptr);
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    SmallDialogsTest::TearDown();
  }
  static GeoRef PointAt(double x, double y) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  }
  static void EndAt(const GeoRef& e, const GeoRef& p) {
    JoinEntityToPoint(p, e, false);
    SetPointRefs(p, e);
  }
  static Point Screen(double x, double y) { return MarkerScreenPoint(TPt3d{x, y, 0}); }
  static trShapeRec Shape() {
    trShapeRec r{};
    EXPECT_TRUE(GetMarkerShape(r));
    return r;
  }
  // The chain's markers, built from a selection of its middle line, with the chain reading from
  // (0,0) to (3,1).
  void MarkChain() {
    GetGeoSelectList().Clear(false);
    SetGeoSelected(chain_[1], true, false);
    GetGeoSelectList().Add(chain_[1], false);
    RebuildUtilMarkers();
    ASSERT_EQ(UtilMarkerShapeCount(), 1);
    trShapeRec r = Shape();
    if (r.firstGeo != chain_[0]) {
      // The builder may read it the other way: take it from (0,0).
      std::swap(r.firstGeo, r.lastGeo);
      std::swap(r.startParam, r.endParam);
      std::swap(r.markStartParam, r.markEndParam);
      for (int i = 0; i < 3; ++i) {
        std::swap(r.startPt[i], r.endPt[i]);
        std::swap(r.markStartPt[i], r.markEndPt[i]);
      }
    }
    // The start-entity marker three quarters along the first line, the start point a quarter
  // along it; the end-entity marker in the middle of the last line, the end point three quarters
  // along it.
    const struct {
      double* pt;
      double* t;
      GeoRef e;
      double at;
    } set[] = {{r.startPt, &r.startParam, chain_[0], 0.25}, {r.markStartPt, &r.markStartParam, chain_[0], 0.75},
               {r.endPt, &r.endParam, chain_[2], 0.75}, {r.markEndPt, &r.markEndParam, chain_[2], 0.5}};
    for (const auto& s : set) {
      TPt3d p;
      EvalGeoPointAt(s.e, s.at, int16_t(GetCurOpCS()), p);
      s.pt[0] = p.x;
      s.pt[1] = p.y;
      s.pt[2] = p.z;
      *s.t = s.at;
    }
    r.nextGeo = ends_[1];
    r.forward = 1;
    r.endsOnFirst = 0;
    ASSERT_TRUE(PutMarkerShape(r));
    ShowUtilMarkers(true);
    UpdateUtilMarkers(true, false);
  }
  // Press on a marker's screen point, then the script's points.
  bool Drag(int32_t slot, std::vector<Point> path) {
    gDrag = std::move(path);
    gDragAt = 0;
    const Point at = MarkerScreenPoint(UtilMarkerEntry0()->slot[slot].position);
    return HandleUtilMarkerMouseDown(at, false, false);
  }

  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
  uint16_t savedOpCS_ = 0;
  GeoRef chain_[3], ends_[4], loose_, circle_, free_;
};

TEST_F(MarkerInteraction, SnappingMovesTheScreenPointOntoTheEntity) {
  struct Case {
    const char* what;
    GeoRef e;
    Point at;
    double x, y;  // expected model point
  } cases[] = {
      {"line, off it", chain_[0], Screen(0.5, 0.25), 0.5, 0},
      {"line, beyond its end", chain_[0], Screen(-1.0, 0.25), -1.0, 0},
      {"line, on a point of it", chain_[1], Screen(2.02, 0.98), 2, 1},
      {"circle, outside", circle_, Screen(6, 4), 6, 3},
      {"circle, inside", circle_, Screen(6.25, 2), 7, 2},
  };
  for (const Case& c : cases) {
    Point p = c.at;
    TPt3d out;
    double t = -9;
    ASSERT_TRUE(SnapToGeo(&p, c.e, &out, &t)) << c.what;
    EXPECT_NEAR(out.x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(out.y, c.y, 1e-9) << c.what;
    TPt3d on;
    ASSERT_TRUE(EvalGeoPointAt(c.e, t, int16_t(GetCurOpCS()), on));
    EXPECT_NEAR(on.x, out.x, 1e-9) << c.what;
    EXPECT_NEAR(on.y, out.y, 1e-9) << c.what;
    const Point expect = Screen(c.x, c.y);
    EXPECT_EQ(p.h, expect.h) << c.what;
    EXPECT_EQ(p.v, expect.v) << c.what;
  }
  // A point entity has nothing to slide along without a point target.
  Point p = Screen(9, 9);
  TPt3d out;
  double t;
  EXPECT_FALSE(SnapToGeo(&p, free_, &out, &t));
}

int16_t gWrapCS = 0;

// The operation CS made a flat system wrapped round a rotary axis along part Z for the test's
// life: its third axis along part X (the depth), its first along part Y (across), its second
// along part Z. Everything is put back on every way out, a failed assertion too.
struct WrappedOpCS {
  WrappedOpCS() : services(GetStepperServices()), op(GetCurOpCS()) {
    trMatrix m;
    m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
    m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
    m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
    ClassifyMatrix(m);
    cs = gWrapCS = NewCSFromMatrix(m, 1, "flat");
    StepperServices wrapped = services;
    wrapped.UseMachineAxisOption = [] { return true; };
    wrapped.IsDisplayBarItem15On = [] { return true; };
    wrapped.IsWPAxisInCSPlane = [](int16_t c) { return c == gWrapCS; };
    wrapped.IsWGWrapped = [] { return true; };
    SetStepperServices(wrapped);
  }
  ~WrappedOpCS() {
    SetCurOpCS(op);
    SetStepperServices(services);
  }
  // A line across the flat system at depth 2 (the cylinder's radius) from x0 to x1, in it.
  GeoRef Line(double x0, double x1) const {
    trLine l{};
    l.start[0] = x0;
    l.end[0] = x1;
    l.start[2] = l.end[2] = 2;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    const GeoRef ref = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
    trLine stored;
    if (GetLineRecord(ref.slot, false, stored)) {
      stored.cs = cs;
      PutLineRecord(ref.slot, false, stored);
    }
    return ref;
  }
  StepperServices services;
  uint16_t op;
  int16_t cs = 0;
};

TEST_F(MarkerInteraction, OnAWrappedSystemMarkersAreHitAndSnappedOnTheWrapCylinder) {
  // The screen places of part points on the cylinder, from the plain top view before the
  // operation CS becomes the wrapped one.
  const double k = std::sqrt(2.0);
  const Point onCylinder[] = {Screen(2, 0), Screen(k, k), Screen(0, 2)};
  const Point flatMiddle = Screen(2, M_PI / 2);
  WrappedOpCS wrap;
  const int16_t flat = wrap.cs;
  ASSERT_GT(flat, 0);
  ASSERT_TRUE(IsWrapActive(flat));
  SetCurOpCS(uint16_t(flat));
  // Across 0 to pi at depth 2: a quarter turn of radius 2 on the cylinder, from part (2, 0) to
  // (0, 2).
  const GeoRef wrapped = wrap.Line(0, M_PI);
  trLine stored;
  ASSERT_TRUE(GetLineRecord(wrapped.slot, false, stored));
  ASSERT_EQ(int16_t{stored.cs}, flat);
  const double params[] = {0, 0.5, 1};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(params[i]);
    Point p = onCylinder[i];
    TPt3d at;
    double t = -1;
    ASSERT_TRUE(SnapToWrappedGeo(&p, wrapped, &at, &t));
    // A pixel is a 48th of the radius: about 0.013 of the quarter turn.
    EXPECT_NEAR(t, params[i], 0.02);
    EXPECT_NEAR(at.x, M_PI * params[i], 0.05) << "the result is the flat point";
    EXPECT_NEAR(at.z, 2, 1e-9);
    EXPECT_LE(std::abs(p.h - onCylinder[i].h) + std::abs(p.v - onCylinder[i].v), 2);
  }
  // A start-point marker on the flat middle of the line is hit where it is drawn, on the
  // cylinder, and not at the flat place.
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = r.lastGeo = wrapped;
  r.markCode = 2;
  r.startParam = r.markStartParam = 0.5;
  r.endParam = r.markEndParam = 1;
  const TPt3d middle{M_PI / 2, 0, 2};
  for (double* q : {r.startPt, r.markStartPt}) q[0] = middle.x, q[1] = middle.y, q[2] = middle.z;
  r.endPt[0] = r.markEndPt[0] = M_PI;
  r.endPt[2] = r.markEndPt[2] = 2;
  SetUtilMarkerShapes(NewShapeList({r}));
  ResizeUtilMarkerTable(1);
  UtilMarkerEntry* e = UtilMarkerEntry0();
  ASSERT_NE(e, nullptr);
  e->slot[kStartEntityMarker].entity = wrapped;
  e->slot[kStartPointMarker].shown = true;
  e->slot[kStartPointMarker].position = middle;
  const Point drawn = MarkerScreenPoint(middle);
  EXPECT_LE(std::abs(drawn.h - onCylinder[1].h) + std::abs(drawn.v - onCylinder[1].v), 1);
  EXPECT_TRUE(HitUtilMarker(kStartPointMarker, onCylinder[1]));
  EXPECT_FALSE(HitUtilMarker(kStartPointMarker, flatMiddle));
  // The start point dropped on the cylinder at the line's end (part (0, 2)) goes there; the flat
  // line's nearest point to that place would lie at 2/pi of it.
  ASSERT_TRUE(DropUtilMarkerAt(0, kStartPointMarker, onCylinder[2]));
  EXPECT_NEAR(Shape().startParam, 1, 0.02);
  EXPECT_NEAR(Shape().startPt[0], M_PI, 0.05);
}

// Where the chain runs as seen on the wrap cylinder: the arrow pointing that way on screen from the
// marker there chooses the entity's own direction (flag 1), the other one the reverse, and the
// drawing lights the arrow of the chosen way.
TEST_F(MarkerInteraction, OnAWrappedSystemTheArrowsFollowTheChainAsItRunsOnTheCylinder) {
  WrappedOpCS wrap;
  ASSERT_GT(wrap.cs, 0);
  ASSERT_TRUE(IsWrapActive(wrap.cs));
  SetCurOpCS(uint16_t(wrap.cs));
  SetCurPathCS(GetCurOpCS());
  InstallUtilMarkerDrawHooks();
  struct Case {
    const char* what;
    double x0, x1;  // across the flat system; a turn of 2 pi is 4 pi long at radius 2
  } cases[] = {
      {"a quarter turn from part (2, 0) to (0, 2)", 0, M_PI},
      {"a quarter turn round part (-2, 0), the far side of the axis", 1.5 * M_PI, 2.5 * M_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GeoRef line = wrap.Line(c.x0, c.x1);
    const TPt3d middle{(c.x0 + c.x1) / 2, 0, 2}, end{c.x1, 0, 2};
    trShapeRec r = EmptyShapeRec();
    r.firstGeo = r.lastGeo = line;
    r.markCode = 2;
    r.forward = 1;
    r.startParam = r.markStartParam = 0.5;
    r.endParam = r.markEndParam = 1;
    for (double* q : {r.startPt, r.markStartPt}) q[0] = middle.x, q[1] = middle.y, q[2] = middle.z;
    for (double* q : {r.endPt, r.markEndPt}) q[0] = end.x, q[1] = end.y, q[2] = end.z;
    SetUtilMarkerShapes(NewShapeList({r}));
    ResizeUtilMarkerTable(1);
    ShowUtilMarkers(true);
    UpdateUtilMarkers(true, false);
    // The way the chain runs on screen: from the marker towards the end, both on the cylinder.
    const Point at = MarkerScreenPoint(middle), toward = MarkerScreenPoint(end);
    Point centre[2];
    int travel = -1;
    for (int which = 0; which < 2; ++which) {
      RgnHandle arrow = DirectionArrowRegion(which);
      ASSERT_NE(arrow, nullptr);
      const Rect b = (*arrow)->rgnBBox;
      centre[which] = Point{int16_t((b.top + b.bottom) / 2), int16_t((b.left + b.right) / 2)};
      EXPECT_LT(std::hypot(centre[which].h - at.h, centre[which].v - at.v), 40) << "around the marker where it is drawn";
      const int dot = (centre[which].h - at.h) * (toward.h - at.h) + (centre[which].v - at.v) * (toward.v - at.v);
      if (dot > 0) travel = which;
    }
    ASSERT_NE(travel, -1);
    const Point along = centre[travel], against = centre[1 - travel];
    ASSERT_TRUE(HandleStartMarkerChoiceClick(along));
    EXPECT_EQ(Shape().forward, 1) << "already the chain's own way";
    EXPECT_EQ(GetUtilMarkerHooks().wrappedDirection(0), travel == 0) << "the lit arrow";
    ASSERT_TRUE(HandleStartMarkerChoiceClick(against));
    EXPECT_EQ(Shape().forward, 0);
    EXPECT_EQ(GetUtilMarkerHooks().wrappedDirection(0), travel != 0);
    ASSERT_TRUE(HandleStartMarkerChoiceClick(along));
    EXPECT_EQ(Shape().forward, 1);
  }
  SetUtilMarkerHooks(UtilMarkerHooks{});
}

// In a view tilted 60 degrees about x the circles show half as high as wide: a click on the
// outline as drawn chooses the circle, a click where a round outline of the circle's width
// would pass chooses nothing.
TEST_F(MarkerInteraction, ASideCircleIsPickedOnItsOutlineAsTheViewShowsIt) {
  MarkChain();
  const double b = 60 * M_PI / 180;
  const double R[3][3] = {{1, 0, 0}, {0, std::cos(b), std::sin(b)}, {0, -std::sin(b), std::cos(b)}};
  CurrentView().kind = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) CurrentView().orientation.m[i][j] = R[i][j];
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  UpdateUtilMarkers(true, false);
  UtilMarkerEntry* e = UtilMarkerEntry0();
  ASSERT_NE(e, nullptr);
  const TPt3d p = e->slot[kStartEntityMarker].position;
  const int16_t wg = GetCurWG();
  ASSERT_NE(GetWGRec(0), nullptr);
  const int32_t wg0Circles = WGArrayCount(*GetWGRec(0), kGeoCircle);
  const Handle wg0Table = WGArrayHandle(*GetWGRec(0), kGeoCircle);
  for (int32_t i : {2, 3}) {
    SCOPED_TRACE(i);
    const trCircle* c = SideChoiceCircle(i);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SideChoiceCircleShown(i));
    // Away from the marker, beyond the circle's centre: its outline, and a radius further on.
    const TPt3d centre{c->centre[0], c->centre[1], c->centre[2]};
    TPt3d d = centre - p;
    d = d * (1 / std::hypot(d.x, d.y));
    const TPt3d rim = centre + d * c->radius, roundRim = centre + d * (2 * c->radius);
    const Point at = Screen(centre.x, centre.y), wide = Screen(centre.x + c->radius, centre.y);
    ASSERT_NEAR(std::hypot(Screen(roundRim.x, roundRim.y).h - at.h, Screen(roundRim.x, roundRim.y).v - at.v),
                std::hypot(wide.h - at.h, wide.v - at.v), 1.5)
        << "as far from the centre on screen as the outline is across";
    const int32_t before = Shape().markCode;
    EXPECT_FALSE(HandleStartMarkerChoiceClick(Screen(roundRim.x, roundRim.y)));
    EXPECT_EQ(int32_t{Shape().markCode}, before);
    ASSERT_TRUE(HandleStartMarkerChoiceClick(Screen(rim.x, rim.y)));
    EXPECT_EQ(int32_t{Shape().markCode}, i);
    EXPECT_EQ(e->circleCentre.x, double{c->centre[0]});
    EXPECT_EQ(e->circleCentre.y, double{c->centre[1]});
    // The workgroups are as they were.
    EXPECT_EQ(GetCurWG(), wg);
    EXPECT_EQ(WGArrayCount(*GetWGRec(0), kGeoCircle), wg0Circles);
    EXPECT_EQ(WGArrayHandle(*GetWGRec(0), kGeoCircle), wg0Table);
  }
}

// While a marker is dragged the cursor carries it: the window shows what it would show without
// the marker, the markers it overlapped drawn again.
TEST_F(MarkerInteraction, ADraggedMarkerLeavesTheWindowAsItIsWithoutIt) {
  MarkChain();
  std::string images = KV_LANGUAGE_FILE;
  images.replace(images.rfind("english.LOC"), 11, "images.rsc");
  const int16_t imageFile = openresfile(images.c_str(), fsRdPerm);
  ASSERT_GT(imageFile, 0) << images;
  InitUtilMarkerResources();
  InstallUtilMarkerDrawHooks();
  UtilMarkerServiceHooks sh = GetUtilMarkerServiceHooks();
  sh.markerDisplayOn = [] { return true; };
  SetUtilMarkerServiceHooks(sh);
  const bool bufferWas = IsGeoBufferValid();
  auto white = [](GrafPtr port) {
    SetPort(port);
    const RGBColor w{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&w);
    PenNormal();
    PaintRect(&port->portRect);
  };
  // The window as its repaint from the image shows it, with the markers' overlay (and without
  // the CS marker, which that repaint draws over everything).
  const int32_t csMarkersWere = GetDisplayBarItem(9);
  SetDisplayBarItem(9, 0);
  white(reinterpret_cast<GrafPtr>(offscreen_));
  SetGeoBufferValid(true);
  auto drawn = [&] {
    EXPECT_TRUE(RepaintGeoFromImage(kGeoWindowSlot, nullptr));
    return kvimage::FromPort(window_);
  };
  auto differing = [](const DecodedPNG& a, const DecodedPNG& b) {
    int n = 0;
    for (int32_t y = 0; y < int32_t(a.height); ++y)
      for (int32_t x = 0; x < int32_t(a.width); ++x) n += kvimage::PixelAt(a, x, y) != kvimage::PixelAt(b, x, y);
    return n;
  };
  UtilMarkerEntry* e = UtilMarkerEntry0();
  ASSERT_NE(e, nullptr);
  // The end point overlaps the end-entity marker beside it; it is grabbed where only it is hit.
  const Point endPt = MarkerScreenPoint(e->slot[kEndPointMarker].position);
  const Point endEntity = MarkerScreenPoint(e->slot[kEndEntityMarker].position);
  ASSERT_LT(std::abs(endPt.h - endEntity.h), 16);
  Point press{0, 0};
  bool found = false;
  for (int16_t dv = -16; dv <= 16 && !found; ++dv)
    for (int16_t dh = -16; dh <= 16 && !found; ++dh) {
      press = Point{int16_t(endPt.v + dv), int16_t(endPt.h + dh)};
      found = HitUtilMarker(kEndPointMarker, press);
      for (int32_t k = 0; k < kEndPointMarker; ++k) found = found && !HitUtilMarker(k, press);
    }
  ASSERT_TRUE(found);
  e->slot[kEndPointMarker].shown = false;
  const DecodedPNG without = drawn();
  e->slot[kEndPointMarker].shown = true;
  ASSERT_GT(differing(drawn(), without), 0) << "the end point is drawn";
  static DecodedPNG during;
  static GrafPtr port;
  static int calls;
  static Point path[2];
  port = window_;
  calls = 0;
  // The mouse moves by what takes the end point to (2.6, 1.2), then to (2.6, 1).
  for (int i = 0; i < 2; ++i) {
    const Point to = Screen(2.6, i == 0 ? 1.2 : 1);
    path[i] = Point{int16_t(press.v + to.v - endPt.v), int16_t(press.h + to.h - endPt.h)};
  }
  ScriptMouseHooks mouse;
  mouse.playing = [] { return true; };
  mouse.stillDown = [](Point* m) {
    if (calls == 0) during = kvimage::FromPort(port);
    *m = path[calls == 0 ? 0 : 1];
    return ++calls < 2;
  };
  SetScriptMouseHooks(mouse);
  ASSERT_TRUE(HandleUtilMarkerMouseDown(press, false, false));
  ASSERT_GT(calls, 0);
  EXPECT_EQ(differing(during, without), 0);
  EXPECT_NEAR(Shape().endPt[0], 2.6, 0.05) << "and then it is dropped";
  SetGeoBufferValid(bufferWas);
  SetDisplayBarItem(9, csMarkersWere);
  SetUtilMarkerServiceHooks({});
  SetUtilMarkerHooks(UtilMarkerHooks{});
  for (int32_t slot = 20; slot < 34; slot += 2) FreeToolPictures(slot, slot + 1);
  CloseResFile(imageFile);
}

TEST_F(MarkerInteraction, AShortPressChangesNothing) {
  MarkChain();
  const trShapeRec before = Shape();
  const int32_t beeps = GetSysBeepCount();
  const Point at = MarkerScreenPoint(UtilMarkerEntry0()->slot[kStartEntityMarker].position);
  EXPECT_TRUE(Drag(kStartEntityMarker, {Point{int16_t(at.v + 2), int16_t(at.h - 2)}}));
  const trShapeRec after = Shape();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(GetSysBeepCount(), beeps);
  EXPECT_EQ(UtilMarkerEntry0()->slot[kStartEntityMarker].grabOffset.h, 0);
}

TEST_F(MarkerInteraction, TheStartPointSlidesAlongItsEntityAndBeyondItsFreeEnd) {
  MarkChain();
  EXPECT_TRUE(Drag(kStartPointMarker, {Screen(0.25, 0.5), Screen(-0.625, 0.375)}));
  const trShapeRec r = Shape();
  EXPECT_NEAR(r.startPt[0], -0.625, 1e-9);
  EXPECT_NEAR(r.startPt[1], 0, 1e-9);
  EXPECT_NEAR(r.startParam, -0.625, 1e-9);
  EXPECT_EQ(r.firstGeo, chain_[0]);
}

TEST_F(MarkerInteraction, AStartMarkerDroppedWhereNoChainIsMadeGoesBackWithABeep) {
  MarkChain();
  const trShapeRec before = Shape();
  const TPt3d pos = UtilMarkerEntry0()->slot[kStartEntityMarker].position;
  struct Case {
    const char* what;
    Point to;
  } cases[] = {{"on nothing", Screen(4, 6)}, {"on a loose line", Screen(1, 3)}, {"outside the window", Point{-50, -50}}};
  for (const Case& c : cases) {
    const int32_t beeps = GetSysBeepCount();
    EXPECT_TRUE(Drag(kStartEntityMarker, {c.to})) << c.what;
    EXPECT_EQ(GetSysBeepCount(), beeps + 1) << c.what;
    const trShapeRec after = Shape();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what;
    EXPECT_EQ(UtilMarkerEntry0()->slot[kStartEntityMarker].entity, chain_[0]) << c.what;
    EXPECT_EQ(UtilMarkerEntry0()->slot[kStartEntityMarker].position.x, pos.x) << c.what;
  }
}

TEST_F(MarkerInteraction, AStartMarkerDroppedOnTheEndEntityTakesTheEndPointsPlace) {
  MarkChain();
  const TPt3d endPt = P3(Shape().endPt);
  const int32_t beeps = GetSysBeepCount();
  EXPECT_TRUE(Drag(kStartEntityMarker, {Screen(2.25, 1.0)}));
  EXPECT_EQ(GetSysBeepCount(), beeps);
  const trShapeRec r = Shape();
  EXPECT_EQ(r.firstGeo, chain_[2]);
  EXPECT_EQ(r.lastGeo, chain_[2]);
  EXPECT_NEAR(r.startPt[0], endPt.x, 1e-9);
  EXPECT_NEAR(r.startPt[1], endPt.y, 1e-9);
  EXPECT_NEAR(r.markStartPt[0], 2.25, 1e-9);
}

TEST_F(MarkerInteraction, AStartMarkerDroppedOnTheMiddleLineMovesTheChainStart) {
  MarkChain();
  EXPECT_TRUE(Drag(kStartEntityMarker, {Screen(1.5, 0.25), Screen(1.375, 0.375)}));
  const trShapeRec r = Shape();
  EXPECT_EQ(r.firstGeo, chain_[1]);
  EXPECT_TRUE(IsShapeChainValid(r, true));
  // The start point moved with it to the drop, which lies on the new start entity.
  EXPECT_NEAR(r.markStartPt[0], 1.375, 1e-6);
  EXPECT_NEAR(r.markStartPt[1], 0.375, 1e-6);
  EXPECT_NEAR(r.startPt[0], 1.375, 1e-6);
}

TEST_F(MarkerInteraction, TheOtherArrowTurnsTheChainAndTheChosenOneDoesNothing) {
  MarkChain();
  const UtilMarkerSlot& s0 = UtilMarkerEntry0()->slot[kStartEntityMarker];
  const Point at = MarkerScreenPoint(s0.position);
  // Arrow 1 points along the first line (+x on screen), arrow 2 the other way.
  const Point arrow1{at.v, int16_t(at.h + 20)}, arrow2{at.v, int16_t(at.h - 20)};
  ASSERT_EQ(Shape().forward, 1);
  EXPECT_TRUE(HandleStartMarkerChoiceClick(arrow1));
  EXPECT_EQ(Shape().forward, 1);
  EXPECT_TRUE(HandleStartMarkerChoiceClick(arrow2));
  EXPECT_EQ(Shape().forward, 0);
  EXPECT_EQ(Shape().nextGeo, GetGeoConnect(chain_[0], 2));
  // A click on circle 3's rim (below the line) chooses it.
  const trCircle* c3 = SideChoiceCircle(3);
  ASSERT_NE(c3, nullptr);
  const Point rim = Screen(c3->centre[0], c3->centre[1] - c3->radius);
  EXPECT_TRUE(HandleStartMarkerChoiceClick(rim));
  EXPECT_EQ(int32_t{Shape().markCode}, 3);
  // Far from everything: not taken.
  EXPECT_FALSE(HandleStartMarkerChoiceClick(Screen(8, 6)));
}

TEST_F(MarkerInteraction, TypedOffsetsPutThePointFromTheFreeEnd) {
  MarkChain();
  struct Case {
    int32_t kind;
    double offset;
    double x, y;
  } cases[] = {
      {kStartPointMarker, 0, 0, 0},       // exactly on the free end
      {kStartPointMarker, 0.25, -0.25, 0},  // beyond it
      {kStartPointMarker, -0.75, 0.75, 0},  // back on the line
      {kEndPointMarker, 0, 3, 1},
      {kEndPointMarker, 0.5, 3.5, 1},
  };
  for (const Case& c : cases) {
    SetMarkerContextKind(c.kind);
    ASSERT_TRUE(ApplyMarkerOffset(c.offset));
    const trShapeRec r = Shape();
    const double* p = c.kind == kStartPointMarker ? r.startPt : r.endPt;
    EXPECT_NEAR(p[0], c.x, 1e-12) << c.kind << " " << c.offset;
    EXPECT_NEAR(p[1], c.y, 1e-12) << c.kind << " " << c.offset;
    const int32_t slot = c.kind;
    EXPECT_NEAR(MarkerPointOffset(slot, P3(p), slot == kStartPointMarker ? r.startParam : r.endParam),
                c.offset, 1e-12);
  }
}

TEST_F(MarkerInteraction, AZeroLengthEntityTakesNoOffset) {
  const GeoRef dot = Line(8, 8, 8, 8);
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = r.lastGeo = dot;
  r.startPt[0] = r.endPt[0] = 8;
  r.startPt[1] = r.endPt[1] = 8;
  SetUtilMarkerShapes(NewShapeList({r}));
  ResizeUtilMarkerTable(1);
  const trShapeRec before = Shape();
  SetMarkerContextKind(kStartPointMarker);
  EXPECT_FALSE(ApplyMarkerOffset(1.0));
  const trShapeRec after = Shape();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(std::isfinite(after.startParam));
}

TEST_F(MarkerInteraction, ThePortionOfACircleTogglesOnlyWithDistinctEnds) {
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = r.lastGeo = circle_;
  r.startPt[0] = r.endPt[0] = 7;
  r.startPt[1] = r.endPt[1] = 2;
  r.markCode = 2;
  SetUtilMarkerShapes(NewShapeList({r}));
  ResizeUtilMarkerTable(1);
  ShowUtilMarkers(true);
  EXPECT_FALSE(ToggleChainPortion());  // start and end on one screen point
  EXPECT_EQ(Shape().endsOnFirst, 0);
  r.endPt[0] = 6;
  r.endPt[1] = 3;
  PutMarkerShape(r);
  ShowUtilMarkers(true);
  EXPECT_TRUE(ToggleChainPortion());
  EXPECT_EQ(Shape().endsOnFirst, 1);
  // The context menu's item 1 shows it checked and toggles it back.
  SetMarkerContextKind(kStartEntityMarker);
  EXPECT_TRUE(MarkerMenuAnswer(1));
  EXPECT_EQ(Shape().endsOnFirst, 0);
}

TEST_F(MarkerInteraction, TheMarkerMenuOffersTheOffsetOnTheStartAndEndPoints) {
  MarkChain();
  MenuHandle menu = GetMenu(318);
  ASSERT_NE(menu, nullptr);
  struct Case {
    int32_t slot;
    int16_t items;
  } cases[] = {{kStartEntityMarker, 1}, {kStartPointMarker, 2}, {kEndPointMarker, 2}, {kEntryPointMarker, 1}};
  for (const Case& c : cases) {
    SetMarkerContextKind(c.slot);
    MarkerMenuFill(menu);
    EXPECT_EQ(CountMenuItems(menu), c.items) << c.slot;
    if (c.items == 2) {
      Str255 text;
      GetMenuItemText(menu, 2, text);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), LocalText(5, 49));
      // The start and end lines have a point at both ends.
      EXPECT_TRUE(IsMenuItemEnabled(menu, 2)) << c.slot;
    }
  }
  // The answer of the offset item opens the dialog of that point, filled from the shape.
  SetMarkerContextKind(kStartPointMarker);
  EXPECT_TRUE(MarkerMenuAnswer(2));
  ASSERT_NE(MarkerOffsetDialogOf(kStartOffsetWindow), nullptr);
  EXPECT_NEAR(GetItemReal(kStartOffsetWindow, 3), -0.25, 1e-9);  // a quarter in from (0,0)
  // A start entity without a point at its free end: the item is there, disabled.
  trShapeRec r = Shape();
  r.firstGeo = loose_;
  PutMarkerShape(r);
  MarkerMenuFill(menu);
  ASSERT_EQ(CountMenuItems(menu), 2);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
}

TEST_F(MarkerInteraction, TheOffsetDialogAppliesOnItsButtonAndNotOnTab) {
  MarkChain();
  OpenMarkerOffsetDialog(true, 1);
  MarkerOffsetDlog* d = MarkerOffsetDialogOf(kStartOffsetWindow);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->mode(), 1);
  SetItemReal(kStartOffsetWindow, 3, 0.0);
  EventRecord tab{};
  tab.what = keyDown;
  tab.message = '\t';
  d->ItemHit(1, tab);
  EXPECT_NEAR(Shape().startPt[0], 0.25, 1e-12);
  EventRecord click{};
  click.what = mouseDown;
  d->ItemHit(1, click);
  EXPECT_NEAR(Shape().startPt[0], 0.0, 1e-12);
  // The value shown is kept for the next dialog.
  SetItemReal(kStartOffsetWindow, 3, 0.125);
  CloseSlotWindow(kStartOffsetWindow);
  SetUtilMarkerShapes(nullptr);
  OpenMarkerOffsetDialog(true, 0);
  EXPECT_NEAR(GetItemReal(kStartOffsetWindow, 3), 0.125, 1e-9);
  EXPECT_EQ(MarkerOffsetDialogOf(kStartOffsetWindow)->mode(), 0);
  // The profiler's dialog is left open by a click without chain shapes; the chain's closes.
  EXPECT_FALSE(HandleStartMarkerChoiceClick(Screen(8, 6)));
  EXPECT_NE(MarkerOffsetDialogOf(kStartOffsetWindow), nullptr);
  OpenMarkerOffsetDialog(true, 1);
  ASSERT_NE(MarkerOffsetDialogOf(kStartOffsetWindow), nullptr);
  EXPECT_FALSE(HandleStartMarkerChoiceClick(Screen(8, 6)));
  EXPECT_EQ(MarkerOffsetDialogOf(kStartOffsetWindow), nullptr);
}

TEST_F(MarkerInteraction, AnOffsetDialogClosesWhenItsEntityHasNoChainNeighbour) {
  MarkChain();
  const trShapeRec r = Shape();
  auto open = [](bool start) {
    return MarkerOffsetDialogOf(start ? kStartOffsetWindow : kEndOffsetWindow) != nullptr;
  };
  auto update = [&](bool start) {
    const double* at = start ? r.startPt : r.endPt;
    UpdateOffsetDialog(start ? kStartPointMarker : kEndPointMarker, Screen(at[0], at[1]), true);
  };
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start ? "start, chain whole" : "end, chain whole");
    OpenMarkerOffsetDialog(start, 1);
    update(start);
    EXPECT_TRUE(open(start));
    GeoRef n;
    double length = 0;
    ASSERT_TRUE(GetChainNeighbour(r, start, &n, &length));
    EXPECT_EQ(n, chain_[1]);
    EXPECT_NEAR(length, 1, 1e-12);
  }
  // The middle line deleted under the markers: neither end line has a neighbour any more, and
  // each dialog closes when it is next brought up to date.
  DeleteGeo(chain_[1], false, false, false);
  update(true);
  EXPECT_FALSE(open(true));
  EXPECT_TRUE(open(false)) << "the other end's dialog waits for its own update";
  update(false);
  EXPECT_FALSE(open(false));
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start ? "start, neighbour deleted" : "end, neighbour deleted");
    OpenMarkerOffsetDialog(start, 1);
    EXPECT_FALSE(open(start)) << "filled from the shape, it closes at once";
    GeoRef n;
    double length = 0;
    EXPECT_FALSE(GetChainNeighbour(r, start, &n, &length));
  }
  // A one-entity chain needs no neighbour.
  trShapeRec one = r;
  one.lastGeo = one.firstGeo;
  GeoRef n;
  double length = 0;
  EXPECT_TRUE(GetChainNeighbour(one, true, &n, &length));
  EXPECT_EQ(n, kNoGeoRef);
}

TEST_F(MarkerInteraction, BalloonHelpNamesTheMarkerOrArrowUnderTheMouse) {
  MarkChain();
  UtilMarkerEntry* e = UtilMarkerEntry0();
  ASSERT_NE(e, nullptr);
  // The four chain markers a whole unit (24 pixels) apart, the entry point hidden.
  const TPt3d at[4] = {{0, 0, 0}, {3, 1, 0}, {1, 0, 0}, {2, 1, 0}};
  for (int slot = 0; slot < 4; ++slot) {
    e->slot[slot].shown = true;
    e->slot[slot].position = at[slot];
  }
  e->slot[kEntryPointMarker].shown = false;
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const Point p = Screen(at[slot].x, at[slot].y);
    EXPECT_EQ(UtilMarkerHelpItemAt(p), slot + 1);
    const Rect r = UtilMarkerHelpRect(int16_t(slot + 1));
    EXPECT_TRUE(PtInRect(p, &r));
  }
  EXPECT_EQ(UtilMarkerHelpItemAt(Screen(6, 6)), -1);
  // A point of each arrow that no marker covers names the arrow.
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    RgnHandle arrow = DirectionArrowRegion(which);
    ASSERT_NE(arrow, nullptr);
    const Rect box = (*arrow)->rgnBBox;
    bool found = false;
    for (int16_t v = box.top; v < box.bottom && !found; ++v)
      for (int16_t h = box.left; h < box.right && !found; ++h) {
        const Point p{v, h};
        bool onMarker = false;
        for (int slot = 0; slot < kUtilMarkerSlots; ++slot) onMarker = onMarker || HitUtilMarker(slot, p);
        if (!PtInRgn(p, arrow) || onMarker) continue;
        found = true;
        EXPECT_EQ(UtilMarkerHelpItemAt(p), 7 + which);
      }
    EXPECT_TRUE(found);
    const Rect r = UtilMarkerHelpRect(int16_t(7 + which));
    EXPECT_EQ(std::memcmp(&r, &box, sizeof r), 0);
  }
  // Two markers on one place: the one drawn last (the higher slot) answers.
  e->slot[kEndPointMarker].position = at[kStartPointMarker];
  EXPECT_EQ(UtilMarkerHelpItemAt(Screen(1, 0)), kEndPointMarker + 1);
  // Without one chain no marker answers.
  SetUtilMarkerShapes(nullptr);
  EXPECT_EQ(UtilMarkerHelpItemAt(Screen(1, 0)), -1);
}

TEST_F(MarkerInteraction, AContextClickOnAHiddenMarkerIsNotTaken) {
  MarkChain();
  const Point at = MarkerScreenPoint(UtilMarkerEntry0()->slot[kEndPointMarker].position);
  HideUtilMarkers(false);
  const trShapeRec before = Shape();
  EXPECT_FALSE(HandleUtilMarkerMouseDown(at, false, true));
  const trShapeRec after = Shape();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(MarkerInteraction, ASelectionClickPutsTheStartMarkerOnTheStartEntity) {
  MarkChain();
  const trShapeRec before = Shape();
  // Off the entity itself, or on another entity that is no point: nothing changes.
  PlaceStartMarkerAtClick(Screen(-1, 0), chain_[0]);
  PlaceStartMarkerAtClick(Screen(1.5, 0.5), chain_[1]);
  trShapeRec r = Shape();
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
  // On the open chain's start entity: the start marker and the start point go there.
  PlaceStartMarkerAtClick(Screen(0.5, 0.125), chain_[0]);
  r = Shape();
  EXPECT_NEAR(r.markStartPt[0], 0.5, 1e-9);
  EXPECT_NEAR(r.markStartPt[1], 0, 1e-9);
  EXPECT_NEAR(r.startPt[0], 0.5, 1e-9);
  EXPECT_NEAR(r.startParam, 0.5, 1e-9);
  EXPECT_EQ(r.lastGeo, before.lastGeo);
  EXPECT_NEAR(r.endPt[0], before.endPt[0], 1e-12);
  // A closed chain (the full circle): start, end-marker and end point all take the click.
  trShapeRec c = EmptyShapeRec();
  c.firstGeo = c.lastGeo = circle_;
  c.markCode = 2;
  SetUtilMarkerShapes(NewShapeList({c}));
  ResizeUtilMarkerTable(1);
  PlaceStartMarkerAtClick(Screen(6, 3.25), circle_);
  r = Shape();
  for (const double* p : {r.startPt, r.endPt, r.markStartPt, r.markEndPt}) {
    EXPECT_NEAR(p[0], 6, 1e-9);
    EXPECT_NEAR(p[1], 3, 1e-9);
  }
  EXPECT_EQ(r.lastGeo, circle_);
}

TEST_F(MarkerInteraction, ASelectionClickOnAnOpenChainEndsItAtTheNearerFreeEnd) {
  // Four lines along y = -1 from x 0 to 4, joined through points, free ends at x 0 and 4. The
  // clicks lie on whole pixels (24 to the unit).
  GeoRef line[4], join[5];
  for (int i = 0; i < 4; ++i) line[i] = Line(i, -1, i + 1, -1);
  for (int i = 0; i < 5; ++i) join[i] = PointAt(i, -1);
  EndAt(line[0], join[0]);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(JoinEntitiesAtPoint(line[i], line[i + 1], join[i + 1], false));
  EndAt(line[3], join[4]);
  const int16_t cs = int16_t(GetCurOpCS());
  struct Case {
    const char* what;
    int start, end;  // the shape's entities
    double startParam, click;
    bool reanchored;
    int newEnd;
    double endX, startX;  // the end point's and start point's x afterwards
    uint8_t forward;
  };
  const Case cases[] = {
      // From line 2 the free end at x 4 is one entity away, the one at x 0 two.
      {"the farther end becomes the nearer", 2, 0, 0.75, 2.375, true, 3, 4, 2.25, 0},
      {"the nearer end stays", 2, 3, 0.75, 2.375, false, 3, 4, 2.375, 1},
      {"from line 1 the nearer end is at x 0", 1, 3, 0.25, 1.5, true, 0, 0, 1.75, 0},
      // A click on the entity's end: the start point goes there, not to the mirrored place.
      {"a click on the entity's end", 2, 0, 0.75, 3, true, 3, 4, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trShapeRec r = EmptyShapeRec();
    r.firstGeo = line[c.start];
    r.lastGeo = line[c.end];
    r.nextGeo = c.end < c.start ? join[c.start] : join[c.start + 1];
    r.markCode = 2;
    r.forward = 1;
    r.endsOnFirst = 1;
    r.startParam = c.startParam;
    TPt3d p;
    ASSERT_TRUE(EvalGeoPointAt(r.firstGeo, c.startParam, cs, p));
    r.startPt[0] = p.x, r.startPt[1] = p.y;
    const double endT = c.end < c.start ? 0 : 1;
    r.endParam = r.markEndParam = endT;
    ASSERT_TRUE(EvalGeoPointAt(r.lastGeo, endT, cs, p));
    r.endPt[0] = r.markEndPt[0] = p.x;
    r.endPt[1] = r.markEndPt[1] = p.y;
    SetUtilMarkerShapes(NewShapeList({r}));
    ResizeUtilMarkerTable(1);
    PlaceStartMarkerAtClick(Screen(c.click, -1), line[c.start]);
    const trShapeRec a = Shape();
    EXPECT_NEAR(a.markStartPt[0], c.click, 1e-9);
    EXPECT_EQ(a.firstGeo, line[c.start]);
    EXPECT_EQ(a.lastGeo, line[c.newEnd]);
    EXPECT_NEAR(a.startPt[0], c.startX, 1e-9);
    EXPECT_NEAR(a.startPt[1], -1, 1e-9);
    EXPECT_NEAR(a.endPt[0], c.endX, 1e-9);
    EXPECT_NEAR(a.markEndPt[0], c.endX, 1e-9);
    EXPECT_EQ(a.forward, c.forward);
    EXPECT_EQ(a.endsOnFirst, c.reanchored ? 0 : 1);
    if (c.reanchored) {
      // The end parameter names the free end on the new end entity; the chain leaves the start
      // entity towards it.
      EXPECT_NEAR(a.endParam, c.endX > 2 ? 1 : 0, 1e-9);
      EXPECT_NEAR(a.markEndParam, a.endParam, 1e-12);
      EXPECT_EQ(a.nextGeo, c.endX > 2 ? join[c.start + 1] : join[c.start]);
    }
    // The end-entity marker follows the record.
    EXPECT_EQ(UtilMarkerEntry0()->slot[kEndEntityMarker].entity, line[c.newEnd]);
    EXPECT_NEAR(UtilMarkerEntry0()->slot[kEndEntityMarker].position.x, c.endX, 1e-9);
  }
}

TEST_F(MarkerInteraction, TheChainItemsMoveTheEndMarkerOntoAnotherEntityOfTheChain) {
  MarkChain();
  const int32_t beeps = GetSysBeepCount();
  MoveChainEndMarker(false, Screen(1.5, 0.5));
  trShapeRec r = Shape();
  EXPECT_EQ(r.lastGeo, chain_[1]);
  EXPECT_NEAR(r.markEndPt[0], 1.5, 1e-9);
  EXPECT_TRUE(IsShapeChainValid(r, true));
  EXPECT_EQ(GetSysBeepCount(), beeps);
  // Onto the loose line: refused with a beep, the record as it was.
  const trShapeRec before = Shape();
  MoveChainEndMarker(false, Screen(1, 3));
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  r = Shape();
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

TEST_F(MarkerInteraction, ACustomProcessDecidesWhetherMarkersApply) {
  MarkChain();
  ASSERT_TRUE(UtilMarkersApply());
  trOpInfo info = ProcessOpInfo(1);
  info.setCustomName("chain-marker-test");
  SetProcessOpInfo(1, info);
  ASSERT_EQ(ProcessOpInfo(1).customName(), "chain-marker-test");
  SetProcessStatus(1, 2);
  static int32_t answer = 0;
  ASSERT_TRUE(CustomOpEventCallbacks::Register("chain-marker-test", 31, [](int32_t, int64_t) { return answer; }));
  struct Case {
    int32_t answer;
    bool apply;
  } cases[] = {{0, true}, {2, false}, {1, true}};
  for (const Case& c : cases) {
    answer = c.answer;
    EXPECT_EQ(UtilMarkersApply(), c.apply) << c.answer;
    EXPECT_EQ(ChainMarkersApply(), c.apply) << c.answer;
  }
  // Answered 2, the start-entity marker cannot be dragged.
  answer = 2;
  EXPECT_FALSE(Drag(kStartEntityMarker, {Screen(1.5, 0.25)}));
  CustomOpEventCallbacks::Erase("chain-marker-test");
}

// ---- The geometry pick tool --------------------------------------------------------------------
TEST_F(MarkerInteraction, GeometryPickToolsBindToWhatTheyAreDroppedOn) {
  InstallGeoToolServices();
  CGeoToolSet set;
  auto* tool = new CGeoTool(0, 0, 0);
  set.AddTool(tool);
  struct Case {
    const char* what;
    Point at;
    GeoRef entity;
    double x, y;
  } cases[] = {
      {"a point where a line ends", Screen(1, 0), ends_[1], 1, 0},
      {"a line", Screen(1.5, 0.6), chain_[1], 1.55, 0.55},
      {"a circle", Screen(6, 3.1), circle_, 6, 3},
  };
  for (const Case& c : cases) {
    bool noTarget = true;
    ASSERT_TRUE(set.AcceptDrop(c.at, 0, &noTarget, false)) << c.what;
    EXPECT_FALSE(noTarget) << c.what;
    EXPECT_EQ(tool->entity().slot, int32_t{c.entity.slot}) << c.what;
    EXPECT_EQ(tool->entity().type, int32_t{c.entity.type}) << c.what;
    TPt3d p;
    tool->GetPosition(&p);
    EXPECT_NEAR(p.x, c.x, 0.03) << c.what;
    EXPECT_NEAR(p.y, c.y, 0.03) << c.what;
  }
  // On nothing: the old binding stays and no target is reported.
  bool noTarget = false;
  EXPECT_TRUE(set.AcceptDrop(Screen(4, 6), 0, &noTarget, false));
  EXPECT_TRUE(noTarget);
  EXPECT_EQ(tool->entity().slot, int32_t{circle_.slot});
  // Its entity deleted, it stays at its last position until the set purges it.
  TPt3d last;
  tool->GetPosition(&last);
  DeleteGeo(circle_, false, false, true);
  TPt3d p;
  tool->GetPosition(&p);
  EXPECT_EQ(p.x, last.x);
  EXPECT_EQ(p.y, last.y);
  EXPECT_EQ(set.CountTools(), 1);
  set.PurgeInvalidTools();
  EXPECT_EQ(set.CountTools(), 0);
}

// ---- The picture ---------------------------------------------------------------------------------
// The chain of three lines and an arc drawn with its markers, arrows and circles (circle 2
// chosen), then after a click on the other arrow.
TEST_F(MarkerInteraction, TheMarkersOfAChainAsTheWindowShowsThem) {
  // The arc from (3,1) round (3,2) to (4,2), joined to the last line.
  trCircle arc{};
  arc.centre[0] = 3;
  arc.centre[1] = 2;
  arc.radius = 1;
  arc.dir = 1;
  arc.start[0] = 3;
  arc.start[1] = 1;
  arc.end[0] = 4;
  arc.end[1] = 2;
  arc.join1 = arc.join2 = kNoGeoRef;
  for (GeoRef& g : arc.cref) g = kNoGeoRef;
  const GeoRef a = MakeGeoRef(CreateCircle(GetCurWG(), arc, false), kGeoCircle);
  const GeoRef tip = PointAt(4, 2);
  ASSERT_TRUE(JoinEntitiesAtPoint(chain_[2], a, ends_[3], false));
  EndAt(a, tip);
  MarkChain();
  trShapeRec r = Shape();
  r.lastGeo = a;
  TPt3d e;
  ASSERT_TRUE(EvalGeoPointAt(a, 0.5, int16_t(GetCurOpCS()), e));
  for (double* f : {r.endPt, r.markEndPt}) {
    f[0] = e.x;
    f[1] = e.y;
  }
  r.endParam = r.markEndParam = 0.5;
  r.markCode = 2;
  ASSERT_TRUE(PutMarkerShape(r));
  ShowUtilMarkers(true);
  UpdateUtilMarkers(true, false);
  ASSERT_EQ(int32_t{Shape().markCode}, 2);
  // The markers' pictures come from the program's image file.
  std::string images = KV_LANGUAGE_FILE;
  images.replace(images.rfind("english.LOC"), 11, "images.rsc");
  const int16_t imageFile = openresfile(images.c_str(), fsRdPerm);
  ASSERT_GT(imageFile, 0) << images;
  InitUtilMarkerResources();
  ASSERT_NE(ToolPicturePort(20), nullptr);
  ASSERT_NE(ToolPicturePort(21), nullptr);
  InstallUtilMarkerDrawHooks();
  UtilMarkerServiceHooks sh = GetUtilMarkerServiceHooks();
  sh.markerDisplayOn = [] { return true; };
  SetUtilMarkerServiceHooks(sh);
  auto picture = [&] {
    SetPort(window_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(&white);
    PenNormal();
    PaintRect(&window_->portRect);
    RGBForeColor(&black);
    DrawWGLines(GetCurWG(), 0);
    DrawWGCircles(GetCurWG(), 0);
    DrawUtilityMarkers();
    return kvimage::FromPort(window_);
  };
  EXPECT_EQ(kvimage::CompareWithGolden(picture(), "chain_markers.png", {}), "");
  const Point at = MarkerScreenPoint(UtilMarkerEntry0()->slot[kStartEntityMarker].position);
  ASSERT_TRUE(HandleStartMarkerChoiceClick(Point{at.v, int16_t(at.h - 20)}));
  EXPECT_EQ(Shape().forward, 0);
  EXPECT_EQ(kvimage::CompareWithGolden(picture(), "chain_markers_other_arrow.png", {}), "");
  SetUtilMarkerServiceHooks({});
  SetUtilMarkerHooks(UtilMarkerHooks{});
  for (int32_t slot = 20; slot < 34; slot += 2) FreeToolPictures(slot, slot + 1);
  CloseResFile(imageFile);
}

// ---- The tool-centre question of the dialog modules ----------------------------------------------
// Process geometry of one item of a chosen kind (2: a profile path of the profiler).
struct OneItemGeometry : CProcGeo {
  static int32_t kind;
  int32_t GetCount() const override { return 1; }
  CProcGeoID& GetID(CProcGeoID& id, int32_t) override {
    id.kind = kind;
    return id;
  }
};
int32_t OneItemGeometry::kind = 2;
bool gMarkerItemOn = true;

TEST_F(MarkerInteraction, TheToolCentreIsProgrammedWhereTheShownMarkersMeetAProfilePath) {
  const ProfilerQueryHooks savedProfiler = GetProfilerQueryHooks();
  const UtilMarkerServiceHooks savedService = GetUtilMarkerServiceHooks();
  InstallDlogQueryCallbacks();
  UtilMarkerServiceHooks sh = savedService;
  sh.markerDisplayOn = [] { return gMarkerItemOn; };
  SetUtilMarkerServiceHooks(sh);
  const ProcessGeometryBuilder savedBuilder = SetProcessGeometryBuilder([](int16_t, ProcGeoPtr& a, ProcGeoPtr& b) {
    a = std::make_shared<OneItemGeometry>();
    b = std::make_shared<CProcGeo>();
  });
  MarkChain();
  ASSERT_TRUE(UtilMarkersApply());
  ASSERT_TRUE(IsMarkerListEmpty());
  struct Case {
    bool itemOn;
    int32_t kind;
    bool shown;
    bool centre;
  } cases[] = {
      {true, 2, true, true},    // shown markers over a profile path
      {false, 2, true, false},  // the actions palette's marker item off
      {true, 1, true, false},   // a chain of the part's geometry, not a profile path
      {true, 0, true, false},
      {true, 2, false, false},  // the markers hidden
  };
  for (const Case& c : cases) {
    gMarkerItemOn = c.itemOn;
    OneItemGeometry::kind = c.kind;
    ShowUtilMarkers(c.shown);
    EXPECT_EQ(qv_IsToolCenter(), c.centre) << c.itemOn << " " << c.kind << " " << c.shown;
  }
  // Markers that no longer apply (a custom process answering 2) give no tool centre either.
  ShowUtilMarkers(true);
  gMarkerItemOn = true;
  OneItemGeometry::kind = 2;
  trOpInfo info = ProcessOpInfo(1);
  info.setCustomName("tool-centre-test");
  SetProcessOpInfo(1, info);
  SetProcessStatus(1, 2);
  ASSERT_TRUE(CustomOpEventCallbacks::Register("tool-centre-test", 31, [](int32_t, int64_t) { return 2; }));
  EXPECT_FALSE(qv_IsToolCenter());
  CustomOpEventCallbacks::Erase("tool-centre-test");
  SetProcessGeometryBuilder(savedBuilder);
  SetUtilMarkerServiceHooks(savedService);
  SetProfilerQueryHooks(savedProfiler);
}

// ---- The utility tools over the markers ------------------------------------------------------------
TEST_F(MarkerInteraction, AClickOnAUtilityToolRedrawsTheMarkersOfASingleChainThatApply) {
  // The tool stands at the world origin, shown at (h 100, v 100).
  CToolDrawServices draw;
  draw.worldToScreen = [](const TPt3d&, bool* clamped) {
    *clamped = false;
    return Point{100, 100};
  };
  SetCToolDrawServices(draw);
  InitUToolTable();
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  ASSERT_NE(set, nullptr);
  UToolInfo info{};
  set->AddTool(CreateUTool(1, kUDwell, 0, info, ""));
  set->At(0)->SetPlaced(true);
  static int32_t answer = 0;
  ASSERT_TRUE(CustomOpEventCallbacks::Register("utool-redraw-test", 31, [](int32_t, int64_t) { return answer; }));
  enum Selection { kOneChain, kNoShapes, kTwoChains, kRefused };
  struct Case {
    const char* what;
    Selection selection;
    bool redrawn;
  };
  const Case cases[] = {
      {"one chain of a contour", kOneChain, true},
      {"no marker shapes", kNoShapes, false},
      {"two chains: one multi-chain contour", kTwoChains, false},
      {"markers refused by the custom process", kRefused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.selection) {
      case kOneChain:
        MarkChain();
        break;
      case kNoShapes:
        ResetUtilMarkers();
        break;
      case kTwoChains:
        GetGeoSelectList().Clear(false);
        for (const GeoRef& g : {chain_[1], loose_}) {
          SetGeoSelected(g, true, false);
          GetGeoSelectList().Add(g, false);
        }
        RebuildUtilMarkers();
        ASSERT_EQ(UtilMarkerShapeCount(), 2);
        ASSERT_TRUE(UseMultiChainContour(nullptr));
        break;
      case kRefused: {
        MarkChain();
        trOpInfo op = ProcessOpInfo(1);
        op.setCustomName("utool-redraw-test");
        SetProcessOpInfo(1, op);
        SetProcessStatus(1, 2);
        answer = 2;
        ASSERT_FALSE(UtilMarkersApply());
        break;
      }
    }
    const int32_t before = GetUtilMarkerRedrawCount();
    ASSERT_TRUE(TrackUToolClick(101, 101));
    EXPECT_EQ(GetUtilMarkerRedrawCount() - before, c.redrawn ? 1 : 0);
    EXPECT_EQ(set->CountTools(), 1);
  }
  CustomOpEventCallbacks::Erase("utool-redraw-test");
  ClearCurUToolSet();
  DeleteAllUTools();
  SetCToolDrawServices(CToolDrawServices{});
}


// Refreshing hidden markers inside an OpenGL drawing section draws the window again first, since
// the section's picture may still hold the old ones; outside a section, or with the markers shown,
// the window is left as it is.
bool gInGLSection = false;
int32_t gSectionRedraws = 0;

TEST_F(MarkerInteraction, ARefreshInsideAGLDrawingSectionDrawsTheWindowAgainBeforeTheRebuild) {
  const UtilMarkerServiceHooks saved = GetUtilMarkerServiceHooks();
  UtilMarkerServiceHooks sh = saved;
  sh.markerDisplayOn = [] { return true; };
  sh.inGLDrawSection = [] { return gInGLSection; };
  sh.redrawWindow = [] { ++gSectionRedraws; };
  SetUtilMarkerServiceHooks(sh);
  MarkChain();
  ASSERT_TRUE(UtilMarkersApply());
  struct Case {
    const char* what;
    bool inSection, shownBefore;
    int32_t redraws;
  } cases[] = {
      {"hidden, inside a section", true, false, 1},
      {"hidden, outside a section", false, false, 0},
      {"shown, inside a section", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowUtilMarkers(c.shownBefore);
    ASSERT_EQ(UtilMarkersShown(), c.shownBefore);
    gInGLSection = c.inSection;
    gSectionRedraws = 0;
    RefreshUtilMarkers();
    EXPECT_EQ(gSectionRedraws, c.redraws);
    // Rebuilt from the selection either way: one chain, its markers shown.
    EXPECT_EQ(UtilMarkerShapeCount(), 1);
    EXPECT_TRUE(UtilMarkersShown());
  }
  gInGLSection = false;
  SetUtilMarkerServiceHooks(saved);
}


}  // namespace
