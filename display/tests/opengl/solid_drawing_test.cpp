// Solids through OpenGL on the geometry window (real EGL context, Mesa's software renderer): the
// draw order, the colour of a solid's faces by its type, the picture of a box checked against
// its projection worked by hand, transparency, and the fall-back to immediate drawing.
#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/egl_drawable.h"
#include "display/opengl/facet_vertex_data.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"
#include "display/tests/support/solid_gl_fixture.h"
#include "geometry/machine_def_seam.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "display/view/view_matrices.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/toolbox_util.h"
#include "solids/bi/testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace geowin {
namespace {

using namespace gltest;

TEST(SolidDrawOrder, OpaqueFirstThenTransparentFarthestFirst) {
  // Window depth grows away from the viewer.
  std::vector<SolidDrawItem> items(4);
  const struct {
    int32_t solid;
    uint8_t transparent;
    double depth;
  } in[] = {{1, 1, 0.2}, {2, 0, 0.1}, {3, 1, 0.7}, {4, 0, 0.9}};
  for (size_t i = 0; i < 4; ++i) {
    items[i].solid = in[i].solid;
    items[i].transparent = in[i].transparent;
    items[i].window[2] = in[i].depth;
  }
  SortSolidDrawItems(&items);
  const int32_t order[] = {4, 2, 3, 1};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i].solid, order[i]) << i;
}

TEST(SolidColours, TypesSelectTheirClasses) {
  const struct {
    int32_t type, cls;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(SolidTypeClass(c.type), c.cls) << c.type;
}

TEST(SolidHits, TheWalkStopsAtARecordOfThreeNames) {
  const uint32_t m = 2147483647u;
  const std::vector<uint32_t> buffer = {
      1, m, m, 3,           // one name: the solid only
      2, 0, m / 2, 4, 77,   // solid and face
      0, 5, 6,              // no names: skipped
      3, 0, 0, 1, 2, 3,     // three names: the end
      2, 0, 0, 8, 9,        // never read
  };
  std::vector<uint32_t> padded(0x28000, 0);
  std::copy(buffer.begin(), buffer.end(), padded.begin());
  const struct {
    bool faces;
    int32_t first, second;
  } cases[] = {{true, -1, 77}, {false, 0, 0}};
  for (const auto& c : cases) {
    std::vector<SolidHit> hits;
    ReadSolidHits(padded.data(), 5, c.faces, &hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].solid, 3);
    EXPECT_EQ(hits[0].face, c.first);
    EXPECT_EQ(hits[1].solid, 4);
    EXPECT_EQ(hits[1].face, c.second);
    EXPECT_DOUBLE_EQ(hits[0].nearDepth, 1.0);
    EXPECT_DOUBLE_EQ(hits[1].nearDepth, 0.0);
    EXPECT_NEAR(hits[1].farDepth, 0.5, 1e-9);
  }
  std::vector<SolidHit> none;
  ReadSolidHits(padded.data(), -1, true, &none);  // an overflowed buffer
  EXPECT_TRUE(none.empty());
}

int FailAlways(UBiEntity, int, int, int, double, const CBiUnitVector&, SBiTesselNode** out) {
  *out = nullptr;
  return -1;
}

class SolidDrawing : public SolidGLTest {};

// A box seen from above covers exactly its projected rectangle (within a pixel at the rim), in
// its class's colour, drawn from vertex arrays or face by face; the background is untouched
// elsewhere.
TEST_F(SolidDrawing, ABoxCoversItsProjectedRectangleInItsClassColour) {
  const double x0 = -10, y0 = -5, x1 = 8, y1 = 6;
  Add(BiPrimitiveBlock({x0, y0, -2}, {x1, y1, 2}), 1);
  for (int32_t arrays : {1, 0}) {
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexArraySwitch, arrays);
    GetSolidDrawCounts() = {};
    Render();
    const int h0 = H(x0), h1 = H(x1), v0 = V(y1), v1 = V(y0);
    ASSERT_GT(h0, 2);
    ASSERT_LT(h1, kWidth - 2);
    ASSERT_GT(v0, 2);
    ASSERT_LT(v1, kHeight - 2);
    int wrong = 0, inside = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        const bool in = h >= h0 + 1 && h < h1 - 1 && v >= v0 + 1 && v < v1 - 1;
        const bool out = h < h0 - 1 || h > h1 + 1 || v < v0 - 1 || v > v1 + 1;
        const uint32_t px = Px(window_, h, v);
        if (out) wrong += px != 0x00FF00u;
        if (in) {
          ++inside;
          wrong += px != 0xFF0000u;  // lit straight on: red
        }
      }
    EXPECT_GT(inside, (h1 - h0 - 2) * (v1 - v0 - 2) - 1) << arrays;
    EXPECT_EQ(wrong, 0) << arrays;
    if (arrays) EXPECT_GT(GetSolidDrawCounts().elementDraws, 0);
    else EXPECT_EQ(GetSolidDrawCounts().immediateFaces, 6);
    // The edges: compiled into the body's list on the first picture, called from it after.
    EXPECT_EQ(GetSolidDrawCounts().edgeStrips, arrays ? 12 : 0) << arrays;
    EXPECT_EQ(GetSolidDrawCounts().edgeListCompiles, arrays ? 1 : 0) << arrays;
    EXPECT_EQ(GetSolidDrawCounts().edgeListCalls, arrays ? 0 : 1) << arrays;
  }
}

// A solid of type 0 (not a region of type 4) takes class 4, slot 10; hidden, deleted and stashed
// solids are not drawn.
TEST_F(SolidDrawing, TypeZeroIsSlotTenAndHiddenSolidsAreLeftOut) {
  Add(BiPrimitiveBlock({-12, -8, -1}, {-6, 8, 1}), 0);
  Add(BiPrimitiveBlock({6, -8, -1}, {12, 8, 1}), 1);
  solids_.back().hidden = true;
  Add(BiPrimitiveBlock({-3, -9, -1}, {3, -6, 1}), 1);
  solids_.back().deleted = true;
  Add(BiPrimitiveBlock({-3, 6, -1}, {3, 9, 1}), 1);
  solids_.back().stashed = true;
  Render();
  EXPECT_EQ(Px(window_, H(-9), V(0)), 0x0000FFu);
  EXPECT_EQ(Px(window_, H(9), V(0)), 0x00FF00u);
  EXPECT_EQ(Px(window_, H(0), V(-7.5)), 0x00FF00u);
  EXPECT_EQ(Px(window_, H(0), V(7.5)), 0x00FF00u);
}

// A transparent box over an opaque one: the overlap mixes both colours, the transparent box alone
// mixes its colour with the background, and the opaque box alone is its own colour.
TEST_F(SolidDrawing, ATransparentSolidShowsWhatLiesBehindIt) {
  Add(BiPrimitiveBlock({-4, -9, 1}, {4, 9, 3}), 0, 0.5);  // in front, blue, half transparent
  Add(BiPrimitiveBlock({-12, -3, -3}, {12, 3, -1}), 1);   // behind, red
  Render();
  // Alpha 0.5 over what lies behind, back face first: the back face of a box seen from above gets
  // only GL's global ambient light (0.2 of its blue, 51), the front face its full blue (255).
  // Blue: 0.5 x 255 + 0.5 x (0.5 x 51) = 140; what lay behind keeps a quarter (red 64, green 64).
  const uint32_t overlap = Px(window_, H(0), V(0));
  const uint32_t glass = Px(window_, H(0), V(7));
  EXPECT_NEAR(R(overlap), 64, 2);
  EXPECT_NEAR(B(overlap), 140, 2);
  EXPECT_EQ(G(overlap), 0);
  EXPECT_NEAR(G(glass), 64, 2);  // the background shows through
  EXPECT_NEAR(B(glass), 140, 2);
  EXPECT_EQ(R(glass), 0);
  EXPECT_EQ(Px(window_, H(9), V(0)), 0xFF0000u);
  // The list draws the opaque box first.
  SolidDrawList list;
  list.Build(GetOpenGLRender()->Private());
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].solid, 2);
  EXPECT_EQ(list.items[1].solid, 1);
}

// A failed tessellation switches to display-listed immediate drawing for good, and the box is
// still drawn.
TEST_F(SolidDrawing, AFailedTessellationDrawsTheFacesOneByOne) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsVertexArraySwitch, 1);
  r->SetPrefsInt(kPrefsDisplayListSwitch, 0);
  SetTessellateFaceProc(&FailAlways);
  Add(BiPrimitiveBlock({-10, -5, -2}, {10, 5, 2}), 1);
  GetSolidDrawCounts() = {};
  Render();
  EXPECT_EQ(r->GetPrefsInt(kPrefsVertexArraySwitch), 0);
  EXPECT_EQ(r->GetPrefsInt(kPrefsDisplayListSwitch), 1);
  EXPECT_EQ(GetSolidDrawCounts().elementDraws, 0);
  EXPECT_EQ(GetSolidDrawCounts().immediateFaces, 6);
  EXPECT_GT(R(Px(window_, H(0), V(0))), 100);
  // The next frame calls the compiled lists of the six faces.
  GetSolidDrawCounts() = {};
  Render();
  EXPECT_EQ(GetSolidDrawCounts().immediateFaces, 0);
  EXPECT_GT(R(Px(window_, H(0), V(0))), 100);
}

// Hidden line (rendering mode 3): the faces fill only the depth buffer, so the window keeps its
// background inside the solids; the outline of each solid shows in black, and a box under
// another one shows nothing.
TEST_F(SolidDrawing, HiddenLineDrawsOnlyTheVisibleOutlines) {
  SetDisplayBarItem(7, 3);
  Add(BiPrimitiveBlock({-10, -6, -1}, {4, 6, 1}), 1);   // on top
  Add(BiPrimitiveBlock({-6, -3, -6}, {0, 3, -4}), 1);   // below it, hidden
  Add(BiPrimitiveBlock({7, -2, -1}, {11, 2, 1}), 2);    // beside, in view
  for (int32_t arrays : {1, 0}) {
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexArraySwitch, arrays);
    Render();
    const uint32_t green = 0x00FF00u;
    // The outlines: each side of the top box and of the box beside is black where it runs.
    struct Side {
      double x0, y0, x1, y1;
    };
    const Side sides[] = {{-10, -6, 4, -6}, {-10, 6, 4, 6}, {-10, -6, -10, 6}, {4, -6, 4, 6},
                          {7, -2, 11, -2},  {7, 2, 11, 2},  {7, -2, 7, 2},    {11, -2, 11, 2}};
    for (const Side& e : sides) {
      int black = 0, n = 0;
      for (double t = 0.2; t <= 0.8; t += 0.1, ++n) {
        const double x = e.x0 + t * (e.x1 - e.x0), y = e.y0 + t * (e.y1 - e.y0);
        bool found = false;
        for (int dh = -1; dh <= 1 && !found; ++dh)
          for (int dv = -1; dv <= 1 && !found; ++dv) found = Px(window_, H(x) + dh, V(y) + dv) == 0x000000u;
        black += found;
      }
      EXPECT_EQ(black, n) << arrays << " side " << e.x0 << "," << e.y0;
    }
    // Inside the top box the background shows, also where the box below has its edges.
    for (double x : {-8.0, -6.0, -3.0, 0.0, 2.0})
      for (double y : {-4.0, -3.0, 0.0, 3.0, 4.0}) EXPECT_EQ(Px(window_, H(x), V(y)), green) << arrays << " " << x << "," << y;
    EXPECT_EQ(Px(window_, H(9), V(0)), green);
    EXPECT_EQ(Px(window_, H(-11.5), V(0)), green);
  }
}

// Colour picking: under OpenGL the box's pixels are read back; a near colour counts only with the
// same index; a point is one pixel under OpenGL and four on the port.
TEST_F(SolidDrawing, ColourPickingFindsTheColourOnlyWhereItIs) {
  Add(BiPrimitiveBlock({-10, -6, -1}, {4, 6, 1}), 1);
  Render();
  COpenGLRender* r = GetOpenGLRender();
  const RGBColor red{0xFFFF, 0, 0};
  const int32_t redIndex = Color2Index(&red);
  struct Target {
    Rect rect;
    RGBColor colour;
  };
  const Rect overBox{int16_t(V(0) - 2), int16_t(H(-3) - 2), int16_t(V(0) + 2), int16_t(H(-3) + 2)};
  const Rect overGround{int16_t(V(0) - 2), int16_t(H(9) - 2), int16_t(V(0) + 2), int16_t(H(9) + 2)};
  const RGBColor near{uint16_t(251 << 8), uint16_t(4 << 8), uint16_t(4 << 8)};
  const struct {
    Rect rect;
    RGBColor colour;
    int32_t index;
    bool found;
  } cases[] = {
      {overBox, red, 0, true},
      {overGround, red, 0, false},
      {overBox, near, redIndex, true},
      {overBox, near, redIndex == 0 ? 1 : 0, false},  // close, but another index
  };
  for (const auto& c : cases) {
    Target t{c.rect, c.colour};
    int16_t h = -1, v = -1;
    EXPECT_EQ(r->FindColourInRect(2, &t, c.index, &h, &v), c.found) << c.index;
    if (c.found) {
      EXPECT_GE(h, c.rect.left);
      EXPECT_LT(h, c.rect.right);
      EXPECT_GE(v, c.rect.top);
      EXPECT_LT(v, c.rect.bottom);
    }
  }
  // Kind 1: under OpenGL the point alone. The red box's corner pixel lies right of and below
  // the point left of and above it.
  const Point outside{int16_t(V(6) - 2), int16_t(H(-10) - 2)};
  EXPECT_FALSE(r->FindColourInRect(1, &outside, redIndex, nullptr, nullptr));
  const Point inside{int16_t(V(0)), int16_t(H(-3))};
  EXPECT_TRUE(r->FindColourInRect(1, &inside, redIndex, nullptr, nullptr));
  // On the port: the point and its right, lower and lower-right neighbours.
  r->SetPrefsInt(kPrefsOpenGLSwitch, 0);
  ASSERT_FALSE(r->UseOpenGL());
  Fill(window_, 0x00FF00);
  SetPort(window_);
  SetCPixel(21, 31, &red);
  for (const auto& [h, v, found] : {std::tuple{20, 30, true}, std::tuple{21, 31, true}, std::tuple{19, 30, false},
                                     std::tuple{20, 29, false}}) {
    const Point p{int16_t(v), int16_t(h)};
    int16_t fh = -1, fv = -1;
    EXPECT_EQ(r->FindColourInRect(1, &p, redIndex, &fh, &fv), found) << h << "," << v;
    if (found) {
      EXPECT_EQ(fh, 21);
      EXPECT_EQ(fv, 31);
    }
  }
  SetPort(offscreen_);
}

// Colours made stale: the level-less records of the solid's region (or of every solid's), not
// other levels, not a deleted solid's.
TEST_F(SolidDrawing, InvalidatedColoursMarkOnlyTheLevelLessRecords) {
  Add(BiPrimitiveBlock({-10, -6, -1}, {4, 6, 1}), 1);
  Add(BiPrimitiveBlock({6, -6, -1}, {10, 6, 1}), 1);
  Add(BiPrimitiveBlock({6, -8, -1}, {10, -7, 1}), 1);
  solids_.back().deleted = true;
  CPrivateOpenGLRenderData* p = GetOpenGLRender()->Private();
  std::vector<FacetVertexData*> plain, level2;
  for (const DisplaySolid& s : solids_) {
    const int32_t tag = int32_t(CBiBody(s.body).first_topology().entity());
    uint8_t compile = 0;
    int32_t name = 0;
    for (int32_t level : {-1, 2}) {
      p->AcquireVertexData(tag, 1, nullptr, &compile, &name, level, false);
      auto* d = new FacetVertexData;
      d->colorsDirty = 0;
      p->StoreVertexData(tag, level, d);
      (level == -1 ? plain : level2).push_back(d);
    }
  }
  const struct {
    int32_t solid;
    std::vector<uint8_t> dirty;
  } cases[] = {{2, {0, 1, 0}}, {-1, {1, 1, 0}}};
  for (const auto& c : cases) {
    for (FacetVertexData* d : plain) d->colorsDirty = 0;
    GetOpenGLRender()->InvalidateSolidColors(c.solid);
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(plain[i]->colorsDirty, c.dirty[i]) << c.solid << " " << i;
      EXPECT_EQ(level2[i]->colorsDirty, 0) << c.solid << " " << i;
    }
  }
}

// The geometry window's own repaint draws the solids through OpenGL, and its image port keeps
// the picture.
TEST_F(SolidDrawing, TheWindowsRepaintDrawsTheSolids) {
  Add(BiPrimitiveBlock({-10, -6, -1}, {4, 6, 1}), 1);
  RefreshGeoWindow(false, nullptr);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(Px(window_, H(-3), V(0)), 0xFF0000u);
  EXPECT_EQ(Px(offscreen_, H(-3), V(0)), 0xFF0000u);
  EXPECT_EQ(Px(window_, H(9), V(0)), 0x00FF00u);
}

// The face of a block whose box is flat in z at height z.
UBiEntity FaceAtZ(const CBiBody& body, double z) {
  for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (std::fabs(b.minpnt.z - z) < 1e-9 && std::fabs(b.maxpnt.z - z) < 1e-9) return f.entity();
  }
  return 0;
}

// Picking the box from above at its centre: GL finds the top face, the bottom face behind it and
// the faces of a block under it, drawn after it; only the box's top face shows. A wide rectangle
// over the box keeps the top face alone too.
TEST_F(SolidDrawing, PickingKeepsOnlyTheFaceThatShows) {
  Add(BiPrimitiveBlock({-12, -8, -1}, {-6, 8, 1}), 1);  // beside, never under the cursor
  const CBiId id = BiPrimitiveBlock({-4, -3, -2}, {5, 3, 2});
  Add(id, 1);
  const CBiId under = BiPrimitiveBlock({-3, -2, -6}, {4, 2, -4});
  Add(under, 1);
  const CBiBody box(id), low(under);
  const UBiEntity top = FaceAtZ(box, 2), bottom = FaceAtZ(box, -2);
  const UBiEntity lowTop = FaceAtZ(low, -4), lowBottom = FaceAtZ(low, -6);
  ASSERT_NE(top, 0u);
  ASSERT_NE(bottom, 0u);
  ASSERT_NE(lowTop, 0u);
  for (int32_t arrays : {1, 0}) {
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexArraySwitch, arrays);
    Render();
    COpenGLRender* r = GetOpenGLRender();
    std::vector<SolidHit> hits;
    r->PickSolids(&hits, H(0.5), V(0), 3, 3, true, false);
    std::set<std::pair<int32_t, int32_t>> all;
    for (const SolidHit& h : hits) all.insert({h.solid, h.face});
    EXPECT_EQ(all, (std::set<std::pair<int32_t, int32_t>>{
                       {2, int32_t(top)}, {2, int32_t(bottom)}, {3, int32_t(lowTop)}, {3, int32_t(lowBottom)}}))
        << arrays;
    for (int32_t size : {3, 40}) {
      r->PickSolids(&hits, H(0.5), V(0), size, size, true, true);
      ASSERT_EQ(hits.size(), 1u) << arrays << " " << size;
      EXPECT_EQ(hits[0].solid, 2);
      EXPECT_EQ(hits[0].face, int32_t(top));
    }
    // Without faces each solid is one hit; a single hit is answered without the visibility test
    // (which could never find face 0).
    r->PickSolids(&hits, H(4.5), V(2.5), 3, 3, false, true);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].solid, 2);
    EXPECT_EQ(hits[0].face, 0);
    // Empty space and a pick with the solids display off find nothing.
    r->PickSolids(&hits, H(9), V(0), 3, 3, true, true);
    EXPECT_TRUE(hits.empty());
    SetDisplayBarItem(7, 0);
    r->PickSolids(&hits, H(0.5), V(0), 3, 3, true, true);
    EXPECT_TRUE(hits.empty());
    SetDisplayBarItem(7, 1);
  }
  // The picture is the frame's again after a pick.
  Render();
  EXPECT_EQ(Px(window_, H(0.5), V(0)), 0xFF0000u);
}


// The ground shadow alone, seen from above and cast along z (shadow setting 3 with the screen's
// up along y): grey 64 (texture grey 128 times colour 0.5) over the box's footprint, the
// background beyond it. Hard-edged without soft shadows; with them the picture fills 120 of the
// texture's 128 texels, so the footprint shrinks by 120/128 about its centre, and the alpha fades
// over the blur's 4 texels on either side of the edge.
TEST_F(SolidDrawing, TheGroundShadowDarkensOnlyUnderTheSolid) {
  const double x0 = -6, y0 = -3, x1 = 4, y1 = 3;
  Add(BiPrimitiveBlock({x0, y0, -1}, {x1, y1, 1}), 1);
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsGroundShadow, 3);
  const struct {
    bool soft;
    int size, border;
  } cases[] = {{false, 256, 0}, {true, 128, 4}};
  for (const auto& c : cases) {
    CPrivateOpenGLRenderData* p = r->Private();
    p->softShadows = c.soft;
    GetSolidDrawCounts() = {};
    r->BeginWindowDraw(nullptr);
    r->SetMarkChanges(true);
    ASSERT_EQ(r->ClearFrame(), 0);
    MarkGLDrawn(true);
    SolidDrawList list;
    list.Build(p);
    p->DrawGroundShadow(&list, true);
    r->SetMarkChanges(false);
    r->EndWindowDraw();
    ASSERT_EQ(GetSolidDrawCounts().shadowBuilds, 1) << c.soft;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    const double share = double(c.size - 2 * c.border) / c.size;
    const double texel = 3 * std::max(hx, hy) / c.size;  // world units of a texel on the ground
    const double fade = c.border * texel;
    const double zoom = CurrentView().zoom, pixel = 1 / zoom;
    const double margin = fade + texel + 1.5 * pixel;
    int inside = 0, outside = 0, wrong = 0, between = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        const double x = (h + 0.5 - CurrentView().panX) / zoom, y = (CurrentView().panY - v - 0.5) / zoom;
        const double beyond = std::max(std::fabs(x - cx) - share * hx, std::fabs(y - cy) - share * hy);
        const uint32_t px = Px(window_, h, v);
        if (beyond < -margin) {
          ++inside;
          wrong += std::abs(R(px) - 64) > 2 || std::abs(G(px) - 64) > 2 || std::abs(B(px) - 64) > 2;

        } else if (beyond > margin) {
          ++outside;
          wrong += px != 0x00FF00u;
        } else {
          between += G(px) > 70 && G(px) < 250;
        }
      }
    EXPECT_GT(inside, 200) << c.soft;
    EXPECT_GT(outside, 2000) << c.soft;
    EXPECT_EQ(wrong, 0) << c.soft;
    // Along the centre row outwards the shadow only lightens; the soft one takes the blur's
    // width, twice the fade, from the first lighter pixel to the bare background.
    const int v = V(cy);
    int firstLight = -1, firstBare = -1, darker = 0;
    for (int h = H(cx); h < kWidth; ++h) {
      const int g = G(Px(window_, h, v));
      if (h > H(cx)) darker += g + 1 < G(Px(window_, h - 1, v));
      if (firstLight < 0 && g > 70) firstLight = h;
      if (firstBare < 0 && g == 255) firstBare = h;
    }
    EXPECT_EQ(darker, 0) << c.soft;
    ASSERT_GT(firstLight, 0);
    ASSERT_GT(firstBare, 0);
    if (c.soft) {
      EXPECT_GT(between, 20);
      EXPECT_NEAR(firstBare - firstLight, 2 * fade * zoom, 3.0);
    } else {
      EXPECT_LE(firstBare - firstLight, 2 + int(std::ceil(texel * zoom)));
    }
  }
}

// The shadow's texture is remade when the list's solids or their transparency, the softness or
// the shadow setting change, or the remembered solids are cleared; a solid's colour or place
// alone keeps it. The repaint lays the shadow only in rendering modes 1 and 2 with the shadow
// setting and the gradient background both on.
TEST_F(SolidDrawing, TheGroundShadowIsRemadeOnlyWhenItsInputsChange) {
  COpenGLRender* r = GetOpenGLRender();
  CPrivateOpenGLRenderData* p = r->Private();
  auto reset = [&] {
    solids_.clear();
    Add(BiPrimitiveBlock({-6, -3, -1}, {0, 3, 1}), 1);
    Add(BiPrimitiveBlock({1, -3, -1}, {4, 3, 1}), 1);
    p->softShadows = true;
    r->SetPrefsInt(kPrefsGroundShadow, 1);
    r->SetPrefsInt(kPrefsGradient, 1);
    SetDisplayBarItem(7, 1);
  };
  const struct {
    const char* change;
    std::function<void()> apply;
    int builds;
  } changes[] = {
      {"nothing", [] {}, 0},
      {"colour", [&] { solids_[0].type = 4; }, 0},
      {"place", [&] { solids_[1].toDisplay[12] = 3; }, 0},
      {"hidden", [&] { solids_[1].hidden = true; }, 1},
      {"transparent", [&] { solids_[0].transparency = 0.5; }, 1},
      {"hard", [&] { p->softShadows = false; }, 1},
      {"setting", [&] { r->SetPrefsInt(kPrefsGroundShadow, 2); }, 1},
      {"cleared", [&] { r->ClearShadowSolids(); }, 1},
  };
  for (const auto& c : changes) {
    reset();
    Render();
    GetSolidDrawCounts() = {};
    c.apply();
    Render();
    EXPECT_EQ(GetSolidDrawCounts().shadowBuilds, c.builds) << c.change;
  }
  const struct {
    int32_t mode, setting, gradient, builds;
  } gates[] = {{1, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}};
  for (const auto& g : gates) {
    reset();
    r->ClearShadowSolids();
    SetDisplayBarItem(7, g.mode);
    r->SetPrefsInt(kPrefsGroundShadow, g.setting);
    r->SetPrefsInt(kPrefsGradient, g.gradient);
    GetSolidDrawCounts() = {};
    Render();
    EXPECT_EQ(GetSolidDrawCounts().shadowBuilds, g.builds) << g.mode << g.setting << g.gradient;
  }
  r->SetPrefsInt(kPrefsGradient, 0);
  r->SetPrefsInt(kPrefsGroundShadow, 0);
}

}  // namespace
}  // namespace geowin

namespace geowin {
namespace {

// The wireframe: without shading every edge and facet line of a box in its type's pen colour,
// the face itself not filled.
TEST_F(SolidDrawing, TheWireframeDrawsTheEdgesInThePenColourOfTheType) {
  Add(BiPrimitiveBlock({-10, -6, -1}, {4, 6, 1}), 1);  // red pen
  SetDisplayBarItem(7, 0);
  Render();
  const struct {
    double x0, y0, x1, y1;
  } sides[] = {{-10, -6, 4, -6}, {-10, 6, 4, 6}, {-10, -6, -10, 6}, {4, -6, 4, 6}};
  for (const auto& e : sides) {
    int red = 0, n = 0;
    for (double t = 0.2; t <= 0.8; t += 0.1, ++n) {
      const double x = e.x0 + t * (e.x1 - e.x0), y = e.y0 + t * (e.y1 - e.y0);
      bool found = false;
      for (int dh = -1; dh <= 1 && !found; ++dh)
        for (int dv = -1; dv <= 1 && !found; ++dv) found = Px(window_, H(x) + dh, V(y) + dv) == 0xFF0000u;
      red += found;
    }
    EXPECT_EQ(red, n) << e.x0 << "," << e.y0;
  }
  int inside = 0, filled = 0;
  for (int v = V(6) + 2; v < V(-6) - 2; ++v)
    for (int h = H(-10) + 2; h < H(4) - 2; ++h, ++inside) filled += Px(window_, h, v) != 0x00FF00u;
  EXPECT_LT(filled, inside / 5) << "only the facet lines cross the face";
  EXPECT_GT(filled, 0) << "the facets are drawn as lines";

  // Shaded with item 11 only boundary edges (a sheet's rim) are added: a closed box shows its
  // faces and black edges alone. With item 6 off nothing of the solid is drawn.
  SetDisplayBarItem(7, 1);
  SetDisplayBarItem(11, 1);
  Render();
  EXPECT_EQ(Count(window_, 0xFF0000u), (H(4) - H(-10) - 1) * (V(-6) - V(6) - 1) - 0) << "the faces, lit red";
  SetDisplayBarItem(6, 0);
  Render();
  EXPECT_EQ(CountNot(window_, 0x00FF00u), 0);
}

// Deferred transparent polygons are drawn farthest first at a quarter alpha (the transparency
// setting 128 / 512), whatever order they were added in, and the list is emptied by the drawing.
TEST_F(SolidDrawing, TransparentPolygonsAreDrawnFarthestFirst) {
  COpenGLRender* r = GetOpenGLRender();
  auto square = [](double x0, double y0, double x1, double y1, double z) {
    return std::vector<double>{x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
  };
  const double red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  r->BeginWindowDraw(nullptr);
  r->SetMarkChanges(true);
  ASSERT_EQ(r->ClearFrame(), 0);
  MarkGLDrawn(true);
  const std::vector<double> nearSquare = square(-4, -4, 8, 4, 1), farSquare = square(-8, -2, 4, 6, -1);
  r->AddTransparentPolygon(4, nearSquare.data(), blue);
  r->AddTransparentPolygon(4, farSquare.data(), red);
  r->DrawTransparentPolygons();
  EXPECT_TRUE(r->Private()->transparentPolygons.empty());
  r->SetMarkChanges(false);
  r->EndWindowDraw();
  const double a = 128 / 512.0;
  const struct {
    double x, y;
    double rgb[3];
  } cases[] = {
      {-6, 5, {a * 255, (1 - a) * 255, 0}},                          // red alone
      {6, -3, {0, (1 - a) * 255, a * 255}},                          // blue alone
      {0, 0, {(1 - a) * a * 255, (1 - a) * (1 - a) * 255, a * 255}},  // red, then blue over it
      {-9, -5, {0, 255, 0}},
  };
  for (const auto& c : cases) {
    const uint32_t px = Px(window_, H(c.x), V(c.y));
    EXPECT_NEAR(R(px), c.rgb[0], 1.5) << c.x << "," << c.y;
    EXPECT_NEAR(G(px), c.rgb[1], 1.5) << c.x << "," << c.y;
    EXPECT_NEAR(B(px), c.rgb[2], 1.5) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace geowin

namespace geowin {
namespace {

// The shadow lies under each solid, not under its mirror image: two boxes in opposite quarters
// of their joint box, the small one's shadow at its own place and none at its place mirrored in
// x or in y about the joint centre.
TEST_F(SolidDrawing, TheGroundShadowLiesUnderEachSolidNotItsMirrorImage) {
  Add(BiPrimitiveBlock({-8, -4, -1}, {-4, 0, 1}), 1);
  Add(BiPrimitiveBlock({2, 2, -1}, {6, 4, 1}), 1);
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsGroundShadow, 3);
  CPrivateOpenGLRenderData* p = r->Private();
  p->softShadows = false;
  r->BeginWindowDraw(nullptr);
  r->SetMarkChanges(true);
  ASSERT_EQ(r->ClearFrame(), 0);
  MarkGLDrawn(true);
  SolidDrawList list;
  list.Build(p);
  p->DrawGroundShadow(&list, true);
  r->SetMarkChanges(false);
  r->EndWindowDraw();
  const struct {
    double x, y;
    bool dark;
  } cases[] = {{4, 3, true}, {-6, -2, true}, {-6, 3, false}, {4, -3, false}};
  for (const auto& c : cases) {
    const uint32_t px = Px(window_, H(c.x), V(c.y));
    if (c.dark) EXPECT_NEAR(G(px), 64, 2) << c.x << "," << c.y;
    else EXPECT_EQ(px, 0x00FF00u) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace geowin

namespace geowin {
namespace {

// The side the shadow's plane takes, seen tilted (the screen's up is no display axis): setting 3
// casts along x onto the box's minimum side for a lathe part and its maximum side otherwise;
// setting 2 takes the maximum side also for a lathe part, since the machine's style flag is clear.
TEST_F(SolidDrawing, ALathePartsShadowLiesOnTheMinimumSide) {
  Add(BiPrimitiveBlock({-6, -3, -1}, {4, 3, 1}), 1);
  const double a = 30 * M_PI / 180, b = -50 * M_PI / 180;
  trMatrix& m = CurrentView().orientation;
  const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m.m[i][j] = 0;
      for (int k = 0; k < 3; ++k) m.m[i][j] += rx[i][k] * rz[k][j];
    }
  ClassifyMatrix(m);
  CurrentView().kind = 0;
  ClearViewMatrixCache();
  static bool lathe = false;
  MachineDefHooks hooks;
  hooks.isLathePart = [] { return lathe; };
  SetMachineDefHooks(hooks);
  const struct {
    int32_t setting;
    bool lathe;
    int along;
    double plane;
  } cases[] = {
      {3, false, 0, 4 + 5 / 20.0}, {3, true, 0, -6 - 5 / 20.0}, {2, true, 1, 3 + 3 / 20.0}, {2, false, 1, 3 + 3 / 20.0}};
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsGradient, 1);
  for (const auto& c : cases) {
    lathe = c.lathe;
    r->SetPrefsInt(kPrefsGroundShadow, c.setting);
    r->ClearShadowSolids();  // the part's kind changes only with the part, which drops the shadow
    Render();
    const CPrivateOpenGLRenderData* p = r->Private();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p->shadowGon[i][c.along], c.plane, 1e-9) << c.setting << c.lathe << i;
  }
  SetMachineDefHooks(MachineDefHooks{});
}

}  // namespace
}  // namespace geowin

namespace geowin {
namespace {

bool gCamOpen = false;
uint32_t Lit(const RGBColor& c) {
  auto ch = [](uint16_t v) { return uint32_t(std::min(255.0, std::floor(1.2 * (v >> 8) + 0.5))); };
  return ch(c.red) << 16 | ch(c.green) << 8 | ch(c.blue);
}

// Marked faces: a face of the face-and-edge selection is yellow while the CAM palette is closed;
// with it open its mark value chooses the colour (1 slot 2, 2 slot 0, 7 user colour 7, 0
// yellow); a whole-body mark colours every face; a face of the solid not in the list keeps the
// type's colour. Oracle: the colour table and the user colours lit straight on, GL's global
// ambient 0.2 and the light's 1.0: each channel 1.2 times its colour, at most 255.
TEST_F(SolidDrawing, MarkedFacesTakeTheColourOfTheirMark) {
  const CBiId id = BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2});
  Add(id, 0);  // blue (slot 10); slot 0 is red
  SetTableEntry(2, 0, 1, 1);  // slot 2: cyan
  SetCamPaletteOpenHook([] { return gCamOpen; });
  UBiEntity top = 0, bottom = 0;
  for (CBiFace f = CBiBody(id).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (std::fabs(b.minpnt.z - 2) < 1e-9 && std::fabs(b.maxpnt.z - 2) < 1e-9) top = f.entity();
    if (std::fabs(b.minpnt.z + 2) < 1e-9 && std::fabs(b.maxpnt.z + 2) < 1e-9) bottom = f.entity();
  }
  ASSERT_NE(top, 0u);
  const struct {
    bool open;
    UBiEntity face;
    int32_t value;
    bool wholeBody;
    uint32_t want;
  } cases[] = {
      {false, top, 1, false, 0xFFFF00u}, {true, top, 0, false, 0xFFFF00u}, {true, top, 1, false, 0x00FFFFu},
      {true, top, 2, false, 0xFF0000u},  {true, top, 7, false, Lit(CustomColorRGB(7))}, {false, bottom, 1, false, 0x0000FFu},
      {false, bottom, 1, true, 0xFFFF00u},
  };
  CSolidList& list = GetSolidSelectList();
  list.ClearHighlightFlag();
  for (int32_t arrays : {1, 0}) {
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexArraySwitch, arrays);
    for (const auto& c : cases) {
      list.ClearQuiet();
      gCamOpen = c.open;
      list.AddWithValue(1, c.face, kSolidListFace, c.value, false);
      ASSERT_TRUE(list.FindBody(1));
      list.LocateBody(1)->SetAllFaces(c.wholeBody);
      GetOpenGLRender()->InvalidateSolidColors(-1);
      Render();
      EXPECT_EQ(Px(window_, H(-3), V(0)), c.want) << arrays << " " << c.open << " " << c.value << " " << c.wholeBody;
    }
  }
  list.ClearQuiet();
  list.SetHighlightFlag();
  SetCamPaletteOpenHook(nullptr);
}

// The attribute colour display's colours as its hooks give them: the top face in its own yellow
// and the edges of the left side (x = -10) in magenta while the display is on; off, the face is
// the type's blue and the edges black. With the face list and with the edges' display list.
std::set<int64_t> gAttrIds;
bool gAttrDisplayOn = false;
TEST_F(SolidDrawing, AttributeColoursOfFacesAndEdgesReplaceTheNormalOnes) {
  const CBiId id = BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2});
  Add(id, 0);  // blue (slot 10)
  gAttrIds.clear();
  for (CBiFace f = CBiBody(id).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (std::fabs(b.minpnt.z - 2) < 1e-9 && std::fabs(b.maxpnt.z - 2) < 1e-9) gAttrIds.insert(int64_t(uint64_t(f.id())));
  }
  for (CBiEdge e = CBiBody(id).first_topology().first_edge(); e.is(); e = e.next())
    if (e.precise_bbox().maxpnt.x < -9.9) gAttrIds.insert(int64_t(uint64_t(e.id())));
  ASSERT_EQ(gAttrIds.size(), 5u);
  AttrSolidColourHooks hooks;
  hooks.active = [] { return gAttrDisplayOn; };
  hooks.faceColour = [](int32_t, int64_t face, uint8_t rgb[3]) {
    if (!gAttrIds.count(face)) return false;
    rgb[0] = 255, rgb[1] = 255, rgb[2] = 0;
    return true;
  };
  hooks.edgeColour = [](int32_t, int64_t edge, uint8_t rgb[3]) {
    if (!gAttrIds.count(edge)) return false;
    rgb[0] = 255, rgb[1] = 0, rgb[2] = 255;
    return true;
  };
  SetAttrSolidColourHooks(hooks);
  // The left side's edge along y, one pixel wide: somewhere in the columns about x = -10.
  auto leftEdge = [&] {
    std::set<uint32_t> seen;
    for (int h = H(-10) - 1; h <= H(-10) + 1; ++h) seen.insert(Px(window_, h, V(0)));
    return seen;
  };
  for (int32_t lists : {1, 0}) {
    GetOpenGLRender()->SetPrefsInt(kPrefsDisplayListSwitch, lists);
    for (bool on : {false, true, false}) {
      SCOPED_TRACE(std::string(on ? "on" : "off") + ", lists " + std::to_string(lists));
      gAttrDisplayOn = on;
      GetOpenGLRender()->InvalidateSolidColors(-1);
      Render();
      EXPECT_EQ(Px(window_, H(-3), V(0)), on ? 0xFFFF00u : 0x0000FFu) << "the top face";
      EXPECT_EQ(Px(window_, H(2), V(3)) == 0xFFFF00u, on) << "elsewhere on the top face";
      EXPECT_EQ(leftEdge().count(0xFF00FFu), on ? 1u : 0u) << "the left edge";
      EXPECT_EQ(leftEdge().count(0x000000u), on ? 0u : 1u);
    }
  }
  SetAttrSolidColourHooks(AttrSolidColourHooks{});
}

}  // namespace
}  // namespace geowin

namespace geowin {
namespace {

// Culling by the solids' view of the window (as the shell wires it): a box wholly in the window
// is drawn in one go, one wholly beyond it not at all, and one across its right edge face by
// face, only the faces whose boxes cover pixels: seen from above that is the top and the bottom
// face (the four sides are edge-on, rectangles of no area). Oracle: the boxes' projection by
// hand, the window 200 pixels wide.
TEST_F(SolidDrawing, SolidsAndFacesBeyondTheWindowAreNotDrawn) {
  SolidViewHooks v;
  v.setDisplayCS = [](int16_t cs, int modeller) { SetDisplayCS(cs, modeller != 0); };
  v.worldToView = [](const TPt3d& p, double* x, double* y) {
    TPt3d q = p;
    WorldToView(&q);
    *x = q.x, *y = q.y;
    return true;
  };
  v.portRect = [](Rect* out) {
    *out = GetGeoPortRect();
    return true;
  };
  SetSolidViewHooks(v);
  const double far = (kWidth - CurrentView().panX) / CurrentView().zoom;  // the window's right edge
  const struct {
    double x0, x1;
    int32_t arrays, elementDraws, immediateFaces;
  } cases[] = {{-10, 0, 1, 1, 0},          {far + 2, far + 6, 1, 0, 0}, {far - 3, far + 5, 1, 2, 0},
               {far + 2, far + 6, 0, 0, 0}, {far - 3, far + 5, 0, 0, 2}};
  for (const auto& c : cases) {
    solids_.clear();
    Add(BiPrimitiveBlock({c.x0, -4, -1}, {c.x1, 4, 1}), 1);
    solids_.back().cs = ViewWorldCS();
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexArraySwitch, c.arrays);
    GetSolidDrawCounts() = {};
    Render();
    EXPECT_EQ(GetSolidDrawCounts().elementDraws, c.elementDraws) << c.x0 << " " << c.arrays;
    EXPECT_EQ(GetSolidDrawCounts().immediateFaces, c.immediateFaces) << c.x0 << " " << c.arrays;
    if (c.x0 < far) EXPECT_EQ(Px(window_, H((c.x0 + std::min(c.x1, far)) / 2), V(0)), 0xFF0000u) << c.x0;
  }
  SetSolidViewHooks(SolidViewHooks{});
}

// A body's edges go into one display list, compiled while drawn and called after, with the same
// picture; new facet points (another tolerance gives the cylinder's circles other points) or
// invalidated lists compile it again; with lists off the edges are drawn each time.
TEST_F(SolidDrawing, ABodysEdgesAreDrawnThroughItsDisplayList) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, -1}, CBiUnitVector(0, 0, 1), CBiVector(6, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, 2), 0, 0);
  ASSERT_NE(uint64_t(cylinder), 0u) << BiError();
  Add(cylinder, 1);
  const std::string key = MakeGLKey(int32_t(CBiEntity(cylinder).entity()), 0, -1);
  auto& lists = GetOpenGLRender()->Private()->displayLists;
  auto render = [&] {
    GetSolidDrawCounts() = {};
    Render();
    std::vector<uint32_t> pixels;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) pixels.push_back(Px(window_, h, v));
    return pixels;
  };
  const auto first = render();
  EXPECT_EQ(GetSolidDrawCounts().edgeListCompiles, 1);
  EXPECT_EQ(GetSolidDrawCounts().edgeStrips, 2);  // the two circles
  ASSERT_EQ(lists.count(key), 1u);
  EXPECT_GT(lists[key].count, 0x1000000 + 2 * 8) << "all edges, and every point of both circles";
  EXPECT_GT(Count(window_, 0x000000u), 50) << "the circles are drawn black";
  const auto again = render();
  EXPECT_EQ(GetSolidDrawCounts().edgeListCalls, 1);
  EXPECT_EQ(GetSolidDrawCounts().edgeStrips, 0);
  EXPECT_TRUE(first == again) << "the list draws the same picture";
  // A chord error of 0.1 on the radius 6: ceil(pi / acos(1 - 0.1 / 6)) = 18 segments, so 19
  // points a circle, the first repeated at the end.
  ASSERT_EQ(BiFacetTolerance(cylinder, 0.1), 0);
  render();
  EXPECT_EQ(GetSolidDrawCounts().edgeListCompiles, 1);
  EXPECT_EQ(GetSolidDrawCounts().edgeStrips, 2);
  ASSERT_EQ(lists.count(key), 1u);
  EXPECT_EQ(lists[key].count, 0x1000000 + 2 * 19);
  render();
  EXPECT_EQ(GetSolidDrawCounts().edgeListCalls, 1);
  GetOpenGLRender()->InvalidateDisplayLists(-1);
  render();
  EXPECT_EQ(GetSolidDrawCounts().edgeListCompiles, 1);
  GetOpenGLRender()->SetPrefsInt(kPrefsDisplayListSwitch, 0);
  GetOpenGLRender()->SetPrefsInt(kPrefsVertexBufferSwitch, 0);
  for (int i = 0; i < 2; ++i) {
    render();
    EXPECT_EQ(GetSolidDrawCounts().edgeStrips, 2) << i;
    EXPECT_EQ(GetSolidDrawCounts().edgeListCalls + GetSolidDrawCounts().edgeListCompiles, 0) << i;
  }
}

// Without display lists the edges are culled as the faces are: a box wholly in the window draws
// its 12 edges, one beyond it none, and one across its right edge only the edges whose own
// boxes reach into the window: seen from above the four along x, the two along y and the two
// along z at its left end (8); the edges along the window's pixel rows keep their black line.
// With lists the body's list is compiled whole. Oracle: the boxes' projection by hand.
TEST_F(SolidDrawing, EdgesBeyondTheWindowAreNotDrawn) {
  SolidViewHooks v;
  v.setDisplayCS = [](int16_t cs, int modeller) { SetDisplayCS(cs, modeller != 0); };
  v.worldToView = [](const TPt3d& p, double* x, double* y) {
    TPt3d q = p;
    WorldToView(&q);
    *x = q.x, *y = q.y;
    return true;
  };
  v.portRect = [](Rect* out) {
    *out = GetGeoPortRect();
    return true;
  };
  SetSolidViewHooks(v);
  const double far = (kWidth - CurrentView().panX) / CurrentView().zoom;  // the window's right edge
  const struct {
    double x0, x1;
    int32_t lists, strips;
  } cases[] = {{-10, 0, 0, 12}, {far + 2, far + 6, 0, 0}, {far - 3, far + 5, 0, 8}, {far - 3, far + 5, 1, 12}};
  for (const auto& c : cases) {
    solids_.clear();
    GetOpenGLRender()->InvalidateDisplayLists(-1);
    Add(BiPrimitiveBlock({c.x0, -4, -1}, {c.x1, 4, 1}), 1);
    solids_.back().cs = ViewWorldCS();
    GetOpenGLRender()->SetPrefsInt(kPrefsDisplayListSwitch, c.lists);
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexBufferSwitch, 0);
    GetSolidDrawCounts() = {};
    Render();
    EXPECT_EQ(GetSolidDrawCounts().edgeStrips, c.strips) << c.x0 << " " << c.lists;
    if (c.x0 > -10 && c.x0 < far) {
      const int h = H(far - 1);
      int dark = 0;
      for (int dv = -1; dv <= 1; ++dv) dark += Px(window_, h, V(4) + dv) == 0;
      EXPECT_GT(dark, 0) << "the edge along y = 4 inside the window, " << c.lists;
    }
  }
  SetSolidViewHooks(SolidViewHooks{});
}

}  // namespace
}  // namespace geowin
