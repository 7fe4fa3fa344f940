// Shape meshes: the counts and layouts of their edge cases, flat shading, painting on the render
// port, and a revolved silhouette painted against the tool's own section outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/mesh_draw.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "display/tests/support/render_port_fixture.h"
#include "display/view/view_matrices.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/table/modeller_startup.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class MeshCases : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    InitGraf();
    ResetCutPartSlots();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(200, 300);
    window_ = rp.window;
    port_ = rp.port;
    ASSERT_NE(port_, nullptr);
    cs_ = GetDisplayCS();
  }
  void TearDown() override {
    SetSmoothShade(true);
    ReleaseShapeList(&mesh_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ToolPartTest::TearDown();
  }
  // The tool seen from the side: its axis up the screen, x to the right.
  void SideView() {
    trMatrix m;
    RotationMatrix(m, TPt3d{1, 0, 0}, -1, 0);
    CurrentView().orientation = m;
    ClearViewMatrixCache();
  }
  void Revolve(const CellList& cells, int32_t divisions) {
    ReleaseShapeList(&mesh_);
    double offset = 0;
    MakeRevolvedShapes(cells, cs_, 0, divisions, nullptr, 1000, &mesh_, false, &offset);
  }
  static std::vector<uint32_t> Indices(const ShapeFacet& f) {
    const auto* p = reinterpret_cast<const uint32_t*>(*f.indices);
    return std::vector<uint32_t>(p, p + f.vertexCount);
  }
  void Clear() {
    GrafPtr saved = GetQDPort();
    SetPort(reinterpret_cast<GrafPtr>(port_));
    Rect all{0, 0, 400, 400};
    PmForeColor(0);
    PaintRect(&all);
    SetPort(saved);
  }
  uint32_t Pixel(int h, int v) {
    GrafPtr saved = GetQDPort();
    SetPort(reinterpret_cast<GrafPtr>(port_));
    RGBColor c;
    GetCPixel(int16_t(h), int16_t(v), &c);
    SetPort(saved);
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  }
  // The pixels that differ from the cleared background.
  std::set<std::pair<int, int>> Painted() {
    std::set<std::pair<int, int>> out;
    const uint32_t bg = Pixel(0, 0);
    for (int v = 0; v < 400; ++v)
      for (int h = 0; h < 400; ++h)
        if (Pixel(h, v) != bg) out.insert({h, v});
    return out;
  }
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
  ShapeRecord* mesh_ = nullptr;
};

TEST_F(MeshCases, RevolvedCountsTipsAndCapsByProfile) {
  struct Case {
    const char* name;
    std::function<CellRef()> make;
    int32_t points, polygons, tip;
  };
  const int32_t n = 32;
  const std::vector<Case> cases = {
      {"cylinder", [] { return MakeCylinderCell(0.25, 1, 0); }, 64, 34, 0},
      {"last vertex within ten tolerances of the axis",
       [] {
         auto c = MakeCylinderCell(0.25, 1, 0.2);
         c->Push(4e-4, 0);
         c->AddNormal({0.6, 0, -0.8});
         return c;
       },
       2 * n + 1, 1 + n + n, 1},
      {"closed outline",
       [] {
         auto c = MakeCylinderCell(0.25, 1, 0);
         c->Push(0.1, 0.5);
         c->AddNormal({-1, 0, 0});
         c->closed = 1;
         return c;
       },
       3 * n, 3 * n, 0},
      {"one vertex on the axis",
       [] {
         auto c = std::make_shared<ProfileCell>();
         c->Push(1e-5, 0);
         c->AddNormal({0, 0, -1});
         return c;
       },
       0, 0, 0},
      {"no vertices", [] { return std::make_shared<ProfileCell>(); }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellRef cell = c.make();
    Revolve({cell}, n);
    ASSERT_NE(mesh_, nullptr);
    const ShapeRecord& r = mesh_[0];
    EXPECT_EQ(r.pointCount, c.points);
    EXPECT_EQ(r.facetCount, c.polygons);
    EXPECT_EQ(r.tip, c.tip);
    double box[6];
    std::memcpy(box, r.box, sizeof box);
    if (c.points == 0) {
      // The empty box: it widens no extent it is joined to.
      EXPECT_EQ(box[0], -3.4e38);
      EXPECT_EQ(box[2], -3.4e38);
      EXPECT_EQ(box[3], 3.4e38);
      EXPECT_EQ(box[5], 3.4e38);
      const Handle pts = r.points;
      EXPECT_EQ(pts, nullptr);
      continue;
    }
    EXPECT_EQ(GetHandleSize(r.points), c.points * int32_t(sizeof(TPt3d)));
    if (c.tip) {
      // The tip is one point on the axis: x 0 puts it at the view origin's column.
      const TPt3d tip = reinterpret_cast<const TPt3d*>(*r.points)[c.points - 1];
      EXPECT_DOUBLE_EQ(tip.x, 200);
    } else if (!cell->closed) {
      // The bottom cap: the last vertex's ring in reverse step order.
      const std::vector<uint32_t> idx = Indices(ReadFacet(r, c.polygons - 1));
      ASSERT_EQ(idx.size(), size_t(n));
      for (int32_t j = 0; j < n; ++j) EXPECT_EQ(idx[size_t(j)], uint32_t(n + n - 1 - j)) << j;
      const std::vector<uint32_t> top = Indices(ReadFacet(r, 0));
      for (int32_t j = 0; j < n; ++j) EXPECT_EQ(top[size_t(j)], uint32_t(j)) << j;
    }
  }
  // A box cell is a prism of eight points and six polygons.
  CBox3d box;
  box.max = {1, 1, 0};
  box.min = {0, 0, 0};
  PlacedCellList placed(1);
  placed[0].cell = MakeBoxCell({0, 0, 0}, box, 0);
  InitScaledTransformIdentity(placed[0].placement, -0.5, 1, 1);
  ReleaseShapeList(&mesh_);
  double offset = 0;
  MakeFlatShapes(placed, 1, 0, 1000, &mesh_, false, &offset);
  ASSERT_NE(mesh_, nullptr);
  EXPECT_EQ(mesh_[0].pointCount, 8);
  EXPECT_EQ(mesh_[0].facetCount, 6);
  // Freeing twice through the same holder is harmless.
  ReleaseShapeList(&mesh_);
  EXPECT_EQ(mesh_, nullptr);
  ReleaseShapeList(&mesh_);
}

// A ball end on a cylinder, seen from the side: its quads and tip triangles change shade from
// vertex to vertex when smooth, and hold one shade each when not.
TEST_F(MeshCases, WithoutSmoothShadingEachPolygonHasOneShade) {
  SideView();
  auto ball = MakeCylinderCell(0.5, 2, 0.5);
  for (int i = 1; i <= 6; ++i) {
    const double a = -kPi / 2 * i / 6;
    ball->Push(0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
    ball->AddNormal({std::cos(a), 0, std::sin(a)});
  }
  ball->points.back().x = 0;
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    SetSmoothShade(smooth);
    Revolve({ball}, 32);
    ASSERT_NE(mesh_, nullptr);
    int varied = 0;
    for (int32_t f = 1; f < mesh_[0].facetCount; ++f) {
      const std::vector<uint16_t> s = Shades(ReadFacet(mesh_[0], f));
      ASSERT_FALSE(s.empty());
      bool same = true;
      for (uint16_t v : s) same = same && v == s[0];
      varied += !same;
    }
    if (smooth) {
      EXPECT_GT(varied, 0);
    } else {
      EXPECT_EQ(varied, 0);
    }
  }
}

// A tool whose shank (above vertex 1) does not cut: shown apart, its top cap and shank quads take
// colour band 2 and the cutting part keeps the tool's band; not shown, all keep the tool's band.
TEST_F(MeshCases, NonCuttingPartsTakeBandTwoWhileShown) {
  SideView();
  auto tool = MakeCylinderCell(0.25, 3, 1);
  tool->Push(0.25, 0);
  tool->AddNormal({1, 0, 0});
  tool->AddNormal({0, 0, -1});
  tool->shankEnd = 1;
  auto inBand = [](uint16_t s, int32_t band) {
    const RampDescriptor& r = RenderRamp(band);
    return s >= r.first && s < r.first + r.count;
  };
  ASSERT_FALSE(inBand(RenderRamp(2).first, 0));  // the bands do not overlap
  const int32_t n = 32;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    SetNonCuttingBandShown(shown);
    Revolve({tool}, n);
    SetNonCuttingBandShown(false);
    ASSERT_NE(mesh_, nullptr);
    ASSERT_EQ(mesh_[0].facetCount, 2 + 2 * n);
    for (int32_t f = 0; f < mesh_[0].facetCount; ++f) {
      // Facet 0 the top cap, 1..n the shank's quads, n+1..2n the flutes', last the bottom cap.
      const bool shank = f <= n;
      const int32_t band = shown && shank ? 2 : 0;
      for (uint16_t s : Shades(ReadFacet(mesh_[0], f))) EXPECT_TRUE(inBand(s, band)) << f << " " << s;
    }
    EXPECT_EQ(mesh_[0].colourSlot, 0);
  }
}

TEST_F(MeshCases, DrawMeshesPaintsTheFacetsOfTheAskedFacingInTheirMeanShade) {
  cutparttest::ShapeBuilder b;
  b.points = {{100, 100, 0}, {150, 100, 0}, {150, 150, 0}, {100, 150, 0}};
  b.polys = {{{0, 1, 2, 3}, true, true, 0}};
  ShapeRecord* list = b.Build();
  ASSERT_NE(list, nullptr);
  ShapeFacet f = ReadFacet(list[0], 0);
  const std::vector<uint16_t> shades = {10, 11, 12, 14};  // mean 11.75: index 11
  std::memcpy(*f.colours, shades.data(), shades.size() * 2);
  Clear();
  DrawMeshes(list, 0);  // only facets facing away: none here
  EXPECT_TRUE(Painted().empty());
  Clear();
  DrawMeshes(list, 1);
  const auto painted = Painted();
  EXPECT_NEAR(double(painted.size()), 50.0 * 50.0, 2 * 50 + 1);
  const uint32_t inside = Pixel(125, 125);
  // The reference: the same palette index painted by hand.
  GrafPtr saved = GetQDPort();
  SetPort(reinterpret_cast<GrafPtr>(port_));
  PmForeColor(11);
  Rect ref{300, 300, 310, 310};
  PaintRect(&ref);
  SetPort(saved);
  EXPECT_EQ(inside, Pixel(305, 305));
  EXPECT_EQ(Pixel(160, 125), Pixel(0, 0));
  ReleaseShapeList(&list);

  // Joining copies both lists whole.
  ShapeRecord* a = b.Build();
  ShapeRecord* c = b.Build();
  ShapeRecord* joined = JoinMeshArrays(a, c);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(ShapeListCount(joined), 2);
  const Handle jp = joined[1].points, cp = c[0].points;
  EXPECT_NE(jp, cp);
  EXPECT_EQ(JoinMeshArrays(a, nullptr), nullptr);
  ReleaseShapeList(&a);
  ReleaseShapeList(&c);
  ReleaseShapeList(&joined);

  // Facet vertex handles are made for n vertices; a holder is nulled when disposed.
  ShapeFacet facet{};
  ASSERT_TRUE(AllocPolygonVertices(facet, 500));
  const int32_t made = facet.vertexCount;
  EXPECT_EQ(made, 500);
  EXPECT_EQ(GetHandleSize(facet.indices), 2000);
  EXPECT_EQ(GetHandleSize(facet.colours), 1000);
  Handle h = facet.normals;
  Handle copy = DuplicateHandle(h);
  EXPECT_EQ(GetHandleSize(copy), GetHandleSize(h));
  DisposeAndClear(&copy);
  EXPECT_EQ(copy, nullptr);
  DisposeAndClear(&copy);
  EXPECT_FALSE(AllocPolygonVertices(facet, -1));
  const Handle gone = facet.indices;
  EXPECT_EQ(gone, nullptr);
  const int32_t count = facet.vertexCount;
  EXPECT_EQ(count, 0);
}

// The tool's section outline as the tool outline code stores it, drawn flat in the view: its
// elements lie with the tool axis along X (height x, radius -y on either side of the axis).
void PaintSection(int32_t tool) {
  CPath path;
  ASSERT_TRUE(GetToolCellPath(path, tool, true, false));
  std::vector<TPt3d> pts;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    if (!path.get(i, f)) continue;
    const int steps = f.type == kFeatCircle ? 64 : 1;
    if (pts.empty()) pts.push_back(f.start());
    for (int k = 1; k <= steps; ++k) pts.push_back(f.point_at(double(k) / steps));
  }
  path.close();
  ASSERT_GE(pts.size(), 3u);
  PolyHandle poly = OpenPoly();
  for (size_t i = 0; i < pts.size(); ++i) {
    TPt3d p{-pts[i].y, 0, pts[i].x};
    WorldToView3d(&p);
    if (i == 0) MoveTo(int16_t(p.x), int16_t(p.y));
    else LineTo(int16_t(p.x), int16_t(p.y));
  }
  ClosePoly();
  PmForeColor(5);
  PaintPoly(poly);
  KillPoly(poly);
}

// Every pixel of one set lies within one pixel of the other set.
size_t Unmatched(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  size_t out = 0;
  for (auto [h, v] : a) {
    bool near = false;
    for (int dv = -1; dv <= 1 && !near; ++dv)
      for (int dh = -1; dh <= 1 && !near; ++dh) near = b.count({h + dh, v + dv}) > 0;
    out += !near;
  }
  return out;
}

TEST_F(MeshCases, ARevolvedSilhouetteCoversTheToolsSectionWithinAPixel) {
  struct Case {
    const char* name;
    std::function<QVTools::QV_MillTool*(int32_t)> make;
  };
  const std::vector<Case> cases = {
      // The stored section of an end mill holds its flutes: the tools here are all flutes.
      {"flat end mill",
       [](int32_t n) -> QVTools::QV_MillTool* {
         auto* t = tooltest::Place<QVTools::QV_FinishEndMill>(n);
         t->SetLen(t->GetFluteLen(false));
         return t;
       }},
      {"ball end mill",
       [](int32_t n) -> QVTools::QV_MillTool* {
         auto* t = tooltest::Place<QVTools::QV_BallEndMill>(n);
         t->SetLen(t->GetFluteLen(false));
         return t;
       }},
      {"drill", [](int32_t n) -> QVTools::QV_MillTool* { return tooltest::Place<QVTools::QV_Drill>(n); }},
      {"lollipop", [](int32_t n) -> QVTools::QV_MillTool* { return tooltest::Place<QVTools::QV_Lollipop>(n); }},
      {"dove-tail mill", [](int32_t n) -> QVTools::QV_MillTool* { return tooltest::Place<QVTools::QV_DoveTailMill>(n); }},
  };
  SideView();
  int32_t n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(n);
    Clear();
    GrafPtr saved = GetQDPort();
    SetPort(reinterpret_cast<GrafPtr>(port_));
    PaintSection(n);
    SetPort(saved);
    const auto section = Painted();
    ASSERT_GT(section.size(), 1000u);
    CellRef cell;
    MakeToolProfileCell(cell, n, 0.003, 0);
    Revolve({cell}, 72);
    ASSERT_NE(mesh_, nullptr);
    Clear();
    DrawMeshes(mesh_, 0);
    DrawMeshes(mesh_, 1);
    const auto solid = Painted();
    EXPECT_EQ(Unmatched(section, solid), 0u);
    EXPECT_EQ(Unmatched(solid, section), 0u);
    ++n;
  }
}

}  // namespace
