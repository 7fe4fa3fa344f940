// The facet polygon overlay: classification and transforms of facets, the overlay's lists, its
// drawing through the software renderer, its picks, and its callbacks under toolbar item 12.
#include "display/geowindow/facet_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/cutpart/render_colors.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "display/tests/support/render_port_fixture.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The points are assigned straight into the polygon, so the box is made here by hand; an empty
// list is allowed and gives a polygon with no points.
CPoly3DPtr Poly(const std::vector<TPt3d>& pts) {
  auto p = std::make_shared<CPoly3D>();
  p->points = pts;
  p->update_box();
  return p;
}

// A regular polygon of n corners round (cx, cy) at height z, counter-clockwise.
CPoly3DPtr Ring(int n, double cx, double cy, double r, double z) {
  std::vector<TPt3d> pts;
  // Corner 0 lies at (cx + r, cy), so a ring of 4 is a diamond with its corners on the axes, and a
  // ring of 3 reaches left only to cx - r/2.
  for (int i = 0; i < n; ++i)
    pts.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n), z});
  return Poly(pts);
}

TEST(FacetPolygons, APolygonIsClassifiedAgainstAPlaneByItsPoints) {
  // The expected codes hold only for z = 1; read as a normal followed by an offset, these numbers
  // would mean x = 1.
  const double plane[4] = {1, 0, 0, 1};  // z = 1
  struct Case {
    const char* name;
    std::vector<TPt3d> pts;
    int32_t want;
  };
  // The codes combine like bits: 1 for a point above, 2 for one below, 3 for both. Points within
  // the tolerance add nothing, so an offset of 5e-7 against 1e-6 still gives 0, as does an empty
  // polygon.
  const std::vector<Case> cases = {
      {"in the plane", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 0},
      {"raised by 0.5", {{0, 0, 1.5}, {1, 0, 1.5}, {0, 1, 1.5}}, 1},
      {"lowered by 0.5", {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}}, 2},
      {"one corner above, one below", {{0, 0, 1}, {1, 0, 2}, {0, 1, 0}}, 3},
      {"within the tolerance", {{0, 0, 1 + 5e-7}, {1, 0, 1 - 5e-7}, {0, 1, 1}}, 0},
      {"no points", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifyPolyToPlane(*Poly(c.pts), plane, 1e-6), c.want);
  }
}

TEST(FacetPolygons, ATransformMovesPointsTurnsTheNormalAndRemakesTheBox) {
  CPoly3DPtr p = Poly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  trMatrix m;
  RotationMatrix(m, TPt3d{1, 0, 0}, 1, 0);  // a quarter turn about x: z becomes -y
  // The shift is written into the fourth column after the rotation is built, and the matrix is
  // classified only once it is complete.
  m.m[0][3] = 5;
  ClassifyMatrix(m);
  TransformPoly3D(*p, m);
  // The triangle faces +z and the turn takes that to -y. Corner (0, 1, 0) goes to (0, 0, 1), hence
  // the box top of 1, while the shift moves x from 0..1 to 5..6.
  EXPECT_NEAR(p->normal.y, -1, 1e-12);
  EXPECT_NEAR(p->normal.z, 0, 1e-12);
  EXPECT_NEAR(p->box.min.x, 5, 1e-12);
  EXPECT_NEAR(p->box.max.x, 6, 1e-12);
  EXPECT_NEAR(p->box.max.z, 1, 1e-12);
  CPoly3D empty;
  TransformPoly3D(empty, m);
  EXPECT_TRUE(empty.box.IsEmpty());
}

// The overlay, toolbar item, ports and view outlive a single test, so they are set up before each
// one and put back after it.
class FacetOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    // Ten pixels to the unit with the origin at pixel (100, 100): part x = 5 falls on pixel column
    // 150. The pixel sums in the tests rest on this.
    rendertest::SetIdentityView(10, 100, 100);
    cs_ = GetDisplayCS();
    Rect r{0, 0, 200, 200};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
    ASSERT_NE(AllocRasterBuffers(r), nullptr);
    InitRenderRamps();
    SetBackFaceCulling(false);
    CBox3d box;
    box.min = {-10, -10, -1};
    box.max = {10, 10, 1};
    BeginRenderFrame(box, nullptr);
    SetDisplayBarItem(12, 0);
    ClearFacetOverlay(GetFacetOverlay());
  }
  void TearDown() override {
    ShowFacetOverlay(GetFacetOverlay(), false);
    EnableFacetPicking(GetFacetOverlay(), false);
    ClearFacetOverlay(GetFacetOverlay());
    SetDisplayBarItem(12, 0);
    FreeRasterBuffers();
    // The window lets go of the port before the port is disposed, so it is not left holding a dead
    // pointer.
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  // Counts the pixels that differ from the top left one, which stands for the background, so a
  // drawing must leave that corner bare. If asked, it also hands back the colour of the last
  // differing pixel in scan order, and leaves the argument alone when there is none.
  int Painted(uint32_t* colour = nullptr) {
    RenderPixels px;
    EXPECT_TRUE(ReadRenderPixels(port_, &px));
    const uint32_t bg = reinterpret_cast<const uint32_t*>(px.base)[0];
    int n = 0;
    for (int v = 0; v < 200; ++v)
      for (int h = 0; h < 200; ++h) {
        // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
        const uint32_t c = reinterpret_cast<const uint32_t*>(px.base + v * px.stride)[h];
        if (c != bg) {
          ++n;
          if (colour) *colour = c;
        }
      }
    return n;
  }
  void ClearPort() {
    GrafPtr saved = GetQDPort();
    SetPort(reinterpret_cast<GrafPtr>(port_));
    Rect all{0, 0, 200, 200};
    PmForeColor(0);
    PaintRect(&all);
    SetPort(saved);
    CBox3d box;
    box.min = {-10, -10, -1};
    box.max = {10, 10, 1};
    // A new frame is begun after the fill, so the next drawing does not carry on the frame of the
    // one before.
    BeginRenderFrame(box, nullptr);
  }
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
};

TEST_F(FacetOverlayTest, ListsAppendAndKeepTheFirstListsCS) {
  FacetOverlay& o = GetFacetOverlay();
  CBox3d box;
  EXPECT_FALSE(FacetOverlayBox(o, box));
  AddToFacetOverlay(o, 7, {});
  EXPECT_TRUE(o.polygons.empty());
  const CPoly3DPtr a = Ring(3, 0, 0, 1, 0), b = Ring(4, 5, 0, 1, 2);
  AddToFacetOverlay(o, 7, {a});
  // Polygon a goes in a second time and is kept: three entries, not two. The CS 9 of this later
  // list does not replace 7.
  AddToFacetOverlay(o, 9, {b, a});
  EXPECT_EQ(FacetOverlayCS(o), 7);
  ASSERT_EQ(o.polygons.size(), 3u);
  EXPECT_EQ(o.polygons[0], a);
  EXPECT_EQ(o.polygons[1], b);
  ASSERT_TRUE(FacetOverlayBox(o, box));
  // The triangle's left corners are at cos 120° = -0.5; the right edge is the diamond's 5 + 1 = 6,
  // and the top is its height 2.
  EXPECT_NEAR(box.min.x, -0.5, 1e-12);
  EXPECT_NEAR(box.max.x, 6, 1e-12);
  EXPECT_NEAR(box.max.z, 2, 1e-12);
  // The extent callback reports it as minimum then maximum; an empty overlay answers -2.
  double ext[6] = {};
  EXPECT_EQ(FacetOverlayExtentProc(ext), 0);
  EXPECT_NEAR(ext[0], -0.5, 1e-12);
  EXPECT_NEAR(ext[5], 2, 1e-12);
  ClearFacetOverlay(o);
  EXPECT_EQ(FacetOverlayExtentProc(ext), -2);
}

TEST_F(FacetOverlayTest, AFacetOfFiveHundredPointsDrawsWhole) {
  FacetOverlay& o = GetFacetOverlay();
  AddToFacetOverlay(o, cs_, {Ring(500, 0, 0, 6, 0)});  // 60 pixels round
  ClearPort();
  EXPECT_TRUE(DrawFacetOverlay(o, false, nullptr));
  const double disc = kPi * 60 * 60;
  uint32_t plain = 0;
  // About 11310 pixels are expected, give or take 339. A 500-sided polygon falls short of the true
  // circle by less than one pixel of area, so the margin is there for the pixels along the edge.
  EXPECT_NEAR(Painted(&plain), disc, 0.03 * disc);
  // A selected polygon is drawn in another colour.
  SetPolySelected(*o.polygons[0], true);
  ClearPort();
  DrawFacetOverlay(o, false, nullptr);
  uint32_t selected = 0;
  EXPECT_NEAR(Painted(&selected), disc, 0.03 * disc);
  EXPECT_NE(selected, plain);
}

TEST_F(FacetOverlayTest, APickPassFindsThePolygonAndTwoPicksLeaveItUnselected) {
  FacetOverlay& o = GetFacetOverlay();
  AddToFacetOverlay(o, cs_, {Ring(4, -5, 0, 2, 0), Ring(400, 5, 0, 3, 0)});
  CBox3d box;
  box.min = {-10, -10, -1};
  box.max = {10, 10, 1};
  // Pixel (150, 100) lies in the second polygon (x 5 in the part).
  BeginPointPick(Point{100, 150}, box, 1);
  // A first field of 1 runs the pick pass, which must follow the start of the pick; 0 toggles the
  // polygon named by the second field. The index from the hit goes straight into the toggle
  // record.
  FacetPickRecord pass{1, -1};
  EXPECT_EQ(FacetOverlayPickProc(&pass), 0);
  void* cb = nullptr;
  int32_t index = -1;
  ASSERT_TRUE(GetPickHitCallback(0, &cb, &index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(cb, reinterpret_cast<void*>(&FacetOverlayPickProc));
  FacetPickRecord toggle{0, index};
  FacetOverlayPickProc(&toggle);
  EXPECT_TRUE(o.polygons[1]->selected);
  EXPECT_FALSE(o.polygons[0]->selected);
  FacetOverlayPickProc(&toggle);
  EXPECT_FALSE(o.polygons[1]->selected);
  // With two polygons, index 9 is out of range; the callback still answers 0.
  FacetPickRecord outside{0, 9};
  EXPECT_EQ(FacetOverlayPickProc(&outside), 0);
}

TEST_F(FacetOverlayTest, TheCallbacksGoIntoTheirListsAndToolbarItem12HidesEverything) {
  FacetOverlay& o = GetFacetOverlay();
  AddToFacetOverlay(o, cs_, {Ring(4, 0, 0, 3, 0)});
  ShowFacetOverlay(o, true);
  ShowFacetOverlay(o, true);  // once only
  EnableFacetPicking(o, true);
  EXPECT_TRUE(IsFacetOverlayShown());
  EXPECT_TRUE(IsFacetPickingEnabled());
  // One entry in each list, although the overlay was shown twice.
  EXPECT_EQ(DrawCallbackCount(2), 1);
  EXPECT_EQ(DrawCallbackCount(3), 1);
  EXPECT_EQ(DrawCallbackCount(4), 1);
  ClearPort();
  RunDrawCallbacks(3, nullptr);
  EXPECT_GT(Painted(), 0);

  SetDisplayBarItem(12, 1);
  ASSERT_TRUE(IsDisplayBarItem12On());
  ClearPort();
  RunDrawCallbacks(3, nullptr);
  EXPECT_EQ(Painted(), 0);
  double ext[6] = {};
  // Hidden answers -1, distinct from the -2 of an empty overlay, and the polygon is still in the
  // list here. The pick callback also answers -1 and leaves the selection as it was.
  EXPECT_EQ(FacetOverlayExtentProc(ext), -1);
  FacetPickRecord toggle{0, 0};
  EXPECT_EQ(FacetOverlayPickProc(&toggle), -1);
  EXPECT_FALSE(o.polygons[0]->selected);

  SetDisplayBarItem(12, 0);
  ShowFacetOverlay(o, false);
  EnableFacetPicking(o, false);
  EXPECT_FALSE(IsFacetOverlayShown());
  EXPECT_FALSE(IsFacetPickingEnabled());
  EXPECT_EQ(DrawCallbackCount(3), 0);
}

}  // namespace
