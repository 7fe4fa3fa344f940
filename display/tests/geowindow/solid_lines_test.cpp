// Solids drawn as lines in the geometry window without OpenGL: a block of the body interface's
// test kit shows its twelve edges, a sphere (one face, no edges) its facet mesh, the shaded
// display draws no lines while item 11 is off, a stashed solid is neither drawn nor highlighted,
// and a polyline that leaves the 16-bit screen range is clipped, never drawn to the clamp border.
#include "display/cutpart/solid_lines.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/opengl/pre_select.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"

namespace geowin {
namespace {

class SolidLinesTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(GetOpenGLRender()->UseOpenGL());
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    source_.count = [this] { return int32_t(solids_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > solids_.size()) return false;
      *out = solids_[size_t(i - 1)];
      return true;
    };
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 0);
    CurrentView().zoom = 50;
    ClearViewMatrixCache();
    GetSolidLineStats() = SolidLineStats{};
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    FreeRasterBuffers();
    SetDisplaySolidSource(nullptr);
    BiDatabaseClose();
    GeoWindowTest::TearDown();
  }
  // Lines drawn outside the solid pass take the port's colour: white on the black background.
  void WhitePen() {
    SetPort(reinterpret_cast<GrafPtr>(offscreen_));
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
  }
  int32_t Add(CBiId body, bool stashed = false) {
    DisplaySolid s;
    s.body = body;
    s.stashed = stashed;
    solids_.push_back(s);
    return int32_t(solids_.size());
  }
  // Pixels of the offscreen port that are not the black background.
  int Lit() { return CountNot(reinterpret_cast<GrafPtr>(offscreen_), 0x000000); }
  uint32_t At(int h, int v) { return Px(reinterpret_cast<GrafPtr>(offscreen_), h, v); }

  DisplaySolidSource source_;
  std::vector<DisplaySolid> solids_;
};

// The block 2 x 1 about the origin, seen from the top at 50 pixels a unit: columns 50 to 150 and
// rows 50 to 100 of the 200 x 150 window.
TEST_F(SolidLinesTest, InLineModeABlockShowsItsEdgesOnlyAndASphereItsFacetMesh) {
  Add(BiPrimitiveBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}));
  ASSERT_TRUE(DrawSolids2D());
  EXPECT_EQ(GetSolidLineStats().edgesDrawn, 12);
  EXPECT_EQ(GetSolidLineStats().stripsDrawn, 0) << "a block's edges show its shape";
  EXPECT_NE(At(50, 75), 0x000000u) << "the left edge";
  EXPECT_NE(At(100, 50), 0x000000u) << "the top edge";
  EXPECT_EQ(At(100, 75), 0x000000u) << "no face is drawn inside";
  EXPECT_EQ(At(20, 20), 0x000000u);

  solids_.clear();
  Fill(reinterpret_cast<GrafPtr>(offscreen_), 0x000000);
  GetSolidLineStats() = SolidLineStats{};
  const CBiId ball = BiPrimitiveSphere({0, 0, 0}, 1);
  ASSERT_TRUE(BodyNeedsFaces(ball));
  Add(ball);
  DrawSolids2D();
  EXPECT_EQ(GetSolidLineStats().edgesDrawn, 0);
  EXPECT_GT(GetSolidLineStats().stripsDrawn, 0) << "the sphere's mesh";
  // The mesh lies within the sphere's outline (radius 50 pixels about the centre) and covers it.
  EXPECT_NE(At(100, 75), 0x000000u);
  EXPECT_EQ(At(10, 10), 0x000000u);
  EXPECT_EQ(At(100 + 60, 75), 0x000000u);
  EXPECT_FALSE(BodyNeedsFaces(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1})));
}

TEST_F(SolidLinesTest, TheShadedDisplayWithItem11OffDrawsNoLinesAndAStashedSolidNothing) {
  Add(BiPrimitiveBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}));
  SetDisplayBarItem(7, 2);
  SetDisplayBarItem(11, 0);
  ASSERT_TRUE(IsDisplayBarItem6And7On());
  DrawSolids2D();
  EXPECT_EQ(GetSolidLineStats().edgesDrawn, 0);
  EXPECT_EQ(GetSolidLineStats().segments, 0);

  solids_.clear();
  SetDisplayBarItem(7, 0);
  Fill(reinterpret_cast<GrafPtr>(offscreen_), 0x000000);
  const int32_t stashed = Add(BiPrimitiveBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}), true);
  DrawSolids2D();
  EXPECT_EQ(GetSolidLineStats().segments, 0) << "a stashed solid is not drawn";
  EXPECT_EQ(Lit(), 0);
  // Its listed edges are not highlighted either.
  const CBiBody body(solids_[0].body);
  GetSolidSelectList().Add(stashed, body.first_topology().first_edge().entity(), kSolidListEdge, false);
  DrawListedEdges(false);
  EXPECT_EQ(GetSolidLineStats().segments, 0);
  HiliteSolidEdge(stashed, body.first_topology().first_edge().entity(), 0);
  EXPECT_EQ(GetSolidLineStats().segments, 0);
  // Out of the bag, the same listed edge is drawn.
  solids_[0].stashed = false;
  WhitePen();
  DrawListedEdges(false);
  EXPECT_EQ(GetSolidLineStats().edgesDrawn, 1);
  EXPECT_GT(Lit(), 0);
}

// The attribute colour display's colours without OpenGL, as its hooks give them: the block's top
// face in red when shaded, its edges on the left side (x = -1) in green in line mode; the other
// faces and edges keep the normal colours, and with the display off nothing changes. The shading
// lightens a lit face towards white: a red face facing the light is a pale red.
std::set<int64_t> gColouredIds;
bool gAttrOn = false;
bool ColouredFace(int32_t, int64_t id, uint8_t rgb[3]) {
  if (!gColouredIds.count(id)) return false;
  rgb[0] = 255, rgb[1] = 0, rgb[2] = 0;
  return true;
}
bool ColouredEdge(int32_t, int64_t id, uint8_t rgb[3]) {
  if (!gColouredIds.count(id)) return false;
  rgb[0] = 0, rgb[1] = 255, rgb[2] = 0;
  return true;
}
bool RedDominant(uint32_t px) { return int(px >> 16 & 0xFF) >= int(px >> 8 & 0xFF) + 20 && int(px >> 16 & 0xFF) >= int(px & 0xFF) + 20; }
bool GreenDominant(uint32_t px) { return int(px >> 8 & 0xFF) >= int(px >> 16 & 0xFF) + 20 && int(px >> 8 & 0xFF) >= int(px & 0xFF) + 20; }

TEST_F(SolidLinesTest, AttributeColoursOfFacesAndEdgesReplaceTheNormalOnesWhileTheDisplayIsOn) {
  const CBiId block = BiPrimitiveBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25});
  Add(block);
  gColouredIds.clear();
  const CBiBody body(block);
  for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next())
    if (f.bbox().minpnt.z > 0) gColouredIds.insert(int64_t(uint64_t(f.id())));
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next())
    if (e.bbox().maxpnt.x < -0.9) gColouredIds.insert(int64_t(uint64_t(e.id())));
  ASSERT_EQ(gColouredIds.size(), 5u) << "the top face and the four edges of the left side";
  AttrSolidColourHooks hooks;
  hooks.active = [] { return gAttrOn; };
  hooks.faceColour = ColouredFace;
  hooks.edgeColour = ColouredEdge;
  SetAttrSolidColourHooks(hooks);
  struct Case {
    bool on;
    int32_t item7;
    bool leftGreen, topEdgeGreen, topFaceRed;
  } cases[] = {
      {false, 0, false, false, false},
      {true, 0, true, false, false},
      {false, 2, false, false, false},
      {true, 2, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on ? "on" : "off") + ", item 7 " + std::to_string(c.item7));
    gAttrOn = c.on;
    SetDisplayBarItem(7, c.item7);
    SetDisplayBarItem(11, 0);
    Fill(reinterpret_cast<GrafPtr>(offscreen_), 0x000000);
    ASSERT_TRUE(DrawSolids2D());
    if (c.item7 == 0) {
      EXPECT_EQ(GreenDominant(At(50, 75)), c.leftGreen) << "the left edge";
      EXPECT_EQ(GreenDominant(At(100, 50)), c.topEdgeGreen) << "the edge at y = 0.5";
      EXPECT_NE(At(100, 50), 0x000000u);
    } else {
      EXPECT_EQ(RedDominant(At(100, 75)), c.topFaceRed) << "the top face " << std::hex << At(100, 75);
      EXPECT_NE(At(100, 75), 0x000000u);
    }
  }
  SetAttrSolidColourHooks(AttrSolidColourHooks{});
}

// The pictures of the line drawing: a block and a sphere side by side in line mode (the block's
// twelve edges, the sphere's facet mesh), then with two of the block's edges listed and drawn
// in the highlight pen over them.
TEST_F(SolidLinesTest, ABlockAndASphereInLineModeAndTheBlocksListedEdgesMatchTheirPictures) {
  const CBiId block = BiPrimitiveBlock({-1.6, -0.5, -0.25}, {0, 0.5, 0.25});
  Add(block);
  Add(BiPrimitiveSphere({1, 0, 0}, 0.6));
  WhitePen();
  Fill(reinterpret_cast<GrafPtr>(offscreen_), 0x000000);
  ASSERT_TRUE(DrawSolids2D());
  EXPECT_EQ(GetSolidLineStats().edgesDrawn, 12);
  EXPECT_GT(GetSolidLineStats().stripsDrawn, 0);
  const kvimage::Tolerance tol{24, 0.002};
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_)),
                                       "solid_lines_block_sphere.png", tol),
            "");
  // The top face's edges along y = 0.5 and x = 0 listed: drawn over in the highlight pen.
  const CBiBody body(block);
  int listed = 0;
  for (CBiEdge e = body.first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.bbox();
    const bool back = b.minpnt.y > 0.4 && b.minpnt.z > 0.2, right = b.minpnt.x > -0.1 && b.minpnt.z > 0.2;
    if (back || right) GetSolidSelectList().Add(1, e.entity(), kSolidListEdge, false), ++listed;
  }
  ASSERT_EQ(listed, 2);
  const DecodedPNG before = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  DrawListedEdges(false);
  const DecodedPNG after = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  // The highlight pen (a two-pixel pattern drawn exclusive-or) changes pixels along the two
  // listed edges only: row 50 from column 20 to 100, and column 100 from row 50 to 100.
  int changed = 0, stray = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      if (kvimage::PixelAt(before, h, v) == kvimage::PixelAt(after, h, v)) continue;
      ++changed;
      const bool onBack = v >= 49 && v <= 52 && h >= 19 && h <= 102;
      const bool onRight = h >= 99 && h <= 102 && v >= 49 && v <= 102;
      stray += !onBack && !onRight;
    }
  EXPECT_GT(changed, 60);
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_)),
                                       "solid_lines_listed_edges.png", tol),
            "");
}

// The edge under the cursor while edges are pre-selected (item 11 on) is drawn by the listed
// edges' pass, twice (the pre-selection pen, then the plain pen), unless its solid is stashed or
// the pre-selection names no edge of it.
TEST_F(SolidLinesTest, ThePreSelectedEdgeIsDrawnWithTheListedEdges) {
  const CBiId block = BiPrimitiveBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25});
  const int32_t solid = Add(block);
  const CBiEdge edge = CBiBody(block).first_topology().first_edge();
  SetDisplayBarItem(11, 1);
  struct Case {
    bool stashed;
    int64_t id;
    int32_t drawn;
  } cases[] = {{false, int64_t(uint64_t(edge.id())), 2}, {true, int64_t(uint64_t(edge.id())), 0}, {false, 0x7ffffff0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stashed ? "stashed" : "shown") + ", id " + std::to_string(c.id));
    solids_[0].stashed = c.stashed;
    PreSelectRecord& pre = GetCurrentPreSelect();
    pre.workgroup = 1, pre.index = 0, pre.type = 13, pre.solid = solid, pre.id = c.id;
    GetSolidLineStats() = SolidLineStats{};
    WhitePen();
    DrawListedEdges(false);
    EXPECT_EQ(GetSolidLineStats().edgesDrawn, c.drawn);
  }
  ClearPreSelectRecord(&GetCurrentPreSelect());
  SetDisplayBarItem(11, 0);
}

// From A in the window to B far outside the 16-bit range and back to C: the true lines run at a
// slope of one half out of the window, the clamped point would pull a line at a slope of one.
TEST_F(SolidLinesTest, APolylineLeavingTheScreenRangeIsClippedNotDrawnToTheClampBorder) {
  SetDisplayCS(ViewWorldCS(), false);
  const TPt3d a{0, 0, 0}, b{2000, -1000, 0}, c{0, -0.5, 0};
  TPt3d bs = b;
  bool clamped = false;
  WorldToScreenPt(&bs, &clamped);
  ASSERT_TRUE(clamped) << "B lies beyond the screen range";
  TPt3d as = a;
  WorldToView(&as);
  WhitePen();
  DrawDisplayPolyline({a, b, c});
  // On the line from A at slope one half: drawn; on the slope-one line to the clamp: not.
  const int h = int(std::lround(as.x)) + 60;
  EXPECT_NE(At(h, int(std::lround(as.y)) + 30), 0x000000u);
  EXPECT_EQ(At(h, int(std::lround(as.y)) + 60), 0x000000u);
  // No line reaches the window's bottom-right corner region from the clamp.
  EXPECT_EQ(At(kWidth - 2, kHeight - 2), 0x000000u);
  // Fewer than two points draw nothing.
  GetSolidLineStats() = SolidLineStats{};
  DrawDisplayPolyline({a});
  EXPECT_EQ(GetSolidLineStats().segments, 0);
}

}  // namespace
}  // namespace geowin
