// The solids reach the geometry window through the view the shell wires: a changed solid
// invalidates the window's rectangle under its box. Oracle: the block's corners taken to pixels
// by the default view's own formula (zoom, y flip, pan), in a part whose CS 1 is the world.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cut_part_buffers.h"
#include "app/geo_window_wiring.h"
#include "app/part_document_wiring.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "toolpaths/holes/hole_tables.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_thumbnails.h"
#include "platform/toolbox_util.h"

namespace parttest {
namespace {

Rect UpdateBox(WindowPtr w) {
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  const Rect r = EmptyRgn(rgn) ? Rect{0, 0, 0, 0} : (**rgn).rgnBBox;
  DisposeRgn(rgn);
  return r;
}

class GeoWindowSolids : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    WirePartDocument();
    WireSolidView();
    ASSERT_TRUE(NewPart("solids.ekvx"));
    InitGraf();
    InitWindows();
    Rect b{20, 0, 170, 200};
    window_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    Rect r = window_->portRect;
    offscreen_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(offscreen_, nullptr);
    SetGeoWindowPorts(window_, offscreen_);
    GetDefaultViewRecord(&CurrentView());
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    ClearViewMatrixCache();
    RefreshGeoWindow(true, nullptr);
    ValidWindowRect(kGeoWindowSlot, nullptr);
  }
  void TearDown() override {
    SetSolidViewHooks(SolidViewHooks{});
    ResetDisplayOptions();
    ResetGeoRepaint();
    SetGeoWindowPorts(nullptr, nullptr);
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    InitWindows();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    PartFlowTest::TearDown();
    BiFreeLibrary();
  }
  // A block of part units (x0, y0) to (x1, y1), 0.1 high, in CS 1.
  static int32_t Block(double x0, double y0, double x1, double y1) {
    const double m = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x0 * m, y0 * m, 0}, {x1 * m, y1 * m, 0.1 * m}));
    r.cs = 1;
    return AddSolidToList(r, "block");
  }
  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
};

int gProcessRefreshes = 0;

// The hole tables' change of every hole feature's selection reaches the process refresh that a
// plug-in's selection change reaches.
TEST_F(GeoWindowSolids, SelectingEveryHoleFeatureRefreshesTheProcesses) {
  const OpListShellHooks saved = GetOpListShellHooks();
  OpListShellHooks shell = saved;
  shell.updateProcessesFromSelection = [] { ++gProcessRefreshes; };
  SetOpListShellHooks(shell);
  gProcessRefreshes = 0;
  ASSERT_NE(GetHoleDisplayHooks().updateProcessesFromSelection, nullptr);
  GetHoleDisplayHooks().updateProcessesFromSelection();
  EXPECT_EQ(gProcessRefreshes, 1);
  SetOpListShellHooks(saved);
}

TEST_F(GeoWindowSolids, AChangedSolidInvalidatesTheWindowUnderItsBox) {
  const trMatrix* toWorld = GetMatrixCSToCS(1, ViewWorldCS(), true);
  ASSERT_NE(toWorld, nullptr);
  ASSERT_TRUE(EqualMatrix(*toWorld, trMatrix{}));
  const int32_t s = Block(1, 2, 3.5, 4);
  // Pixels: x 100 + 8 x, y 75 - 8 y: 108 to 128 across, 43 to 59 down, grown by one pixel.
  SetDisplayBarItem(6, 1);
  ValidWindowRect(kGeoWindowSlot, nullptr);
  EXPECT_EQ(InvalSolidBox(s), 0);
  const Rect r = UpdateBox(window_);
  EXPECT_EQ(r.left, 107);
  EXPECT_EQ(r.right, 129);
  EXPECT_EQ(r.top, 42);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_FALSE(IsGeoBufferValid()) << "the image is rebuilt at the next repaint";
}

TEST_F(GeoWindowSolids, TheToolbarAndAPendingFullRedrawStopTheInvalidation) {
  const int32_t s = Block(1, 2, 3.5, 4);
  // The toolbar's start state has item 6 off: the 2-D solid display is off.
  ValidWindowRect(kGeoWindowSlot, nullptr);
  EXPECT_EQ(InvalSolidBox(s), 0);
  EXPECT_EQ(UpdateBox(window_).right, 0);
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 0);
  EXPECT_EQ(InvalSolidBox(s), 0);
  EXPECT_EQ(UpdateBox(window_).right, 0);
  // A full redraw already pending: nothing more, and 1.
  SetDisplayBarItem(7, 1);
  RefreshGeoWindow(false, nullptr);
  ValidWindowRect(kGeoWindowSlot, nullptr);
  EXPECT_EQ(InvalSolidBox(s), 1);
  EXPECT_EQ(UpdateBox(window_).right, 0);
}

TEST_F(GeoWindowSolids, WithoutAGeometryWindowNothingProjects) {
  const int32_t s = Block(1, 2, 3.5, 4);
  SetDisplayBarItem(6, 1);
  SetGeoWindowPorts(nullptr, nullptr);
  Rect r{1, 1, 1, 1};
  SolidRec rec;
  ASSERT_TRUE(GetSolidRec(rec, s));
  EXPECT_FALSE(ScreenRectOfBox(BiBBoxToBox3d(CBiEntity(CBiId(rec.bodyId)).bbox()), 1, 1, &r));
  EXPECT_EQ(InvalSolidBox(s), 0);
}

// The renderer's solids are the table's: each solid's body, type and states, and the matrix of
// its CS into the display CS (a CS moved by (5, -2, 1) carries the solid along).
TEST_F(GeoWindowSolids, TheRendererDrawsTheSolidsOfTheTable) {
  const int32_t a = Block(1, 2, 3.5, 4), b = Block(-4, -4, -1, -1);
  trMatrix moved;
  moved.m[0][3] = 5, moved.m[1][3] = -2, moved.m[2][3] = 1;
  ClassifyMatrix(moved);
  const int16_t cs = NewCSFromMatrix(moved, 0, "moved");
  ASSERT_GT(cs, 1);
  SetSolidCS(b, cs);
  SetSolidType(b, 2);
  SetDisplayCS(ViewWorldCS(), false);
  ASSERT_EQ(DisplaySolidCount(), SolidCount());  // the group's slots, free ones too
  ASSERT_GT(DisplaySolidCount(), 2);
  DisplaySolid s;
  ASSERT_TRUE(GetDisplaySolid(a, &s));
  EXPECT_EQ(uint64_t(s.body), uint64_t(GetSolidBiId(a)));
  EXPECT_EQ(s.type, 0);
  EXPECT_FALSE(s.deleted || s.hidden || s.stashed);
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(s.toDisplay[i], i % 5 == 0 ? 1 : 0) << i;
  ASSERT_TRUE(GetDisplaySolid(b, &s));
  EXPECT_EQ(s.type, 2);
  // A point of the solid's CS through the matrix lands where the CS puts it in the world.
  const double p[3] = {1, 1, 0};
  double w[3];
  for (int r = 0; r < 3; ++r) w[r] = s.toDisplay[r] * p[0] + s.toDisplay[4 + r] * p[1] + s.toDisplay[8 + r] * p[2] + s.toDisplay[12 + r];
  EXPECT_NEAR(w[0], 6, 1e-12);
  EXPECT_NEAR(w[1], -1, 1e-12);
  SetSolidStatus(a, 2);
  GetSolidRecPtr(b)->stashed = 1;
  ASSERT_TRUE(GetDisplaySolid(a, &s));
  EXPECT_TRUE(s.deleted);
  ASSERT_TRUE(GetDisplaySolid(b, &s));
  EXPECT_TRUE(s.stashed);
  ASSERT_TRUE(GetDisplaySolid(3, &s));
  EXPECT_TRUE(s.deleted) << "a free slot is never drawn";
  EXPECT_FALSE(GetDisplaySolid(DisplaySolidCount() + 1, &s));
  EXPECT_FALSE(GetDisplaySolid(0, &s));
}

// The selection box takes the selected parts of the solids: the edges when any are selected,
// else the faces, else the whole bodies; bodies only when asked, whatever is selected. Oracle:
// the blocks' corners as made, each face and edge picked by its own box in modeller units.
TEST_F(GeoWindowSolids, TheSelectionBoxTakesTheSelectedEdgesFacesOrBodies) {
  const double m = ModellerToFactor();
  auto block = [m](TPt3d lo, TPt3d hi) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * m, lo.y * m, lo.z * m}, {hi.x * m, hi.y * m, hi.z * m}));
    r.cs = 1;
    return AddSolidToList(r, "block");
  };
  const int32_t a = block({1, 2, 0}, {3.5, 4, 1}), b = block({5, -1, -2}, {6, 1, 0});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  auto near = [m](double u, double part) { return std::fabs(u - part * m) < 1e-9 * m; };
  // A's top face (z = 1) and B's edge along x at y = 1, z = 0.
  UBiEntity top = 0, edge = 0;
  for (CBiFace f = CBiBody(GetSolidBiId(a)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox x = f.precise_bbox();
    if (near(x.minpnt.z, 1) && near(x.maxpnt.z, 1)) top = f.entity();
  }
  for (CBiEdge e = CBiBody(GetSolidBiId(b)).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox x = e.precise_bbox();
    if (near(x.minpnt.y, 1) && near(x.maxpnt.y, 1) && near(x.minpnt.z, 0) && near(x.maxpnt.z, 0)) edge = e.entity();
  }
  ASSERT_NE(top, 0u);
  ASSERT_NE(edge, 0u);
  const double t = UnitTolerance();  // a flat side is widened by it on each side
  struct Case {
    const char* what;
    bool face, edge, bodyB, bodiesOnly;
    TPt3d mn, mx;
  } cases[] = {
      {"a face", true, false, false, false, {1, 2, 1 - t}, {3.5, 4, 1 + t}},
      {"a face, bodies only", true, false, false, true, {1, 2, 0}, {3.5, 4, 1}},
      {"a face and an edge: the edge", true, true, false, false, {5, 1 - t, -t}, {6, 1 + t, t}},
      {"face and edge, bodies only", true, true, false, true, {1, -1, -2}, {6, 4, 1}},
      {"a whole body and a face: all faces", true, false, true, false, {1, -1, -2}, {6, 4, 1}},
  };
  CSolidList& list = GetSolidSelectList();
  list.ClearHighlightFlag();
  for (const Case& k : cases) {
    list.ClearQuiet();
    list.ClearHighlightFlag();
    if (k.face) list.Add(a, top, kSolidListFace, false);
    if (k.edge) list.Add(b, edge, kSolidListEdge, false);
    if (k.bodyB) list.AddBody(b, false);
    CBox3d box;
    ASSERT_EQ(GetSelectionBox(&box, -1, k.bodiesOnly), &box);
    const double got[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    const double want[6] = {k.mn.x, k.mn.y, k.mn.z, k.mx.x, k.mx.y, k.mx.z};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << k.what << " " << i;
  }
  // A tag the modeller does not know counts for nothing: the box of an empty selection stands in.
  list.ClearQuiet();
  CBox3d none;
  GetSelectionBox(&none, -1, false);
  list.ClearHighlightFlag();
  list.Add(a, UBiEntity(0x7ffffff0), kSolidListFace, false);
  ASSERT_EQ(list.Count(kSolidListFace), 1);
  CBox3d bogus;
  GetSelectionBox(&bogus, -1, false);
  const double n[6] = {none.min.x, none.min.y, none.min.z, none.max.x, none.max.y, none.max.z};
  const double g[6] = {bogus.min.x, bogus.min.y, bogus.min.z, bogus.max.x, bogus.max.y, bogus.max.z};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g[i], n[i]) << i;
  list.ClearQuiet();
  list.SetHighlightFlag();
}

// A solid's thumbnail through the wired renderer: the block rendered shaded into the picture
// port and kept as its picture, which the windows draw back tinted. The picture holds the
// block's base-ramp pixels about the port's centre and black beyond it.
TEST_F(GeoWindowSolids, AThumbnailIsRenderedFromThePartsSolidAndDrawnBackTinted) {
  WireCutPartBuffers();
  InstallSolidTableSource();
  OpenSolidPicturePort();
  ASSERT_NE(SolidPicturePort(), nullptr);
  const int32_t s = Block(1, 2, 3, 4);
  ASSERT_TRUE(RenderSolidThumbnail(s));
  const Rect r{0, 0, 200, 200};
  CGrafPtr back = NewOffscreenPort(&r, 8);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(DrawSolidPictureTinted(s, back, 2));
  PixMap* pm = *back->portPixMap;
  auto at = [&](int h, int v) {
    return reinterpret_cast<const uint8_t*>(pm->baseAddr)[size_t(v) * size_t(pm->rowBytes & 0x3FFF) + size_t(h)];
  };
  const int first = TintRampFirst(2), last = first + TintRampEntries(2) - 1;
  EXPECT_GE(at(100, 100), first) << "the square block seen from the top fills the middle in tint 2";
  EXPECT_LE(at(100, 100), last);
  const RGBColor black{0, 0, 0};
  EXPECT_EQ(at(2, 2), Color2Index(&black));
  DisposeOffscreenPort(back);
  CloseSolidPicturePort();
}

}  // namespace
}  // namespace parttest
