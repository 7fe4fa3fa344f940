/*
 * Turns tool profiles and a box cell into shape lists under a fixed top view and checks the
 * resulting points, facet indices, facing and bounding boxes by exact arithmetic. The fixture
 * fixes the mapping, so a model point (x, y) must land at (100 + 100x, 100 - 100y), and depth is
 * scaled separately by an argument of each build. One test carries the mesh on through the
 * rasteriser, and another transforms a finished mesh in place. The tests share one list pointer,
 * which has to be released before it is built again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/tool_images.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A top view at 100 pixels per unit with the origin at (100, 100) of a 200 x 200 render port.
class ShapeMeshTest : public ::testing::Test {
 protected:
  // The view fields are written before the matrix cache is cleared, so matrices computed
  // afterwards come from this view and not from one left by an earlier test.
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, 200, 200};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
    GetDefaultViewRecord(&CurrentView());
    GetIdentityMatrix(CurrentView().orientation);
    CurrentView().zoom = 100;
    CurrentView().panX = 100;
    CurrentView().panY = 100;
    ClearViewMatrixCache();
    cs_ = GetDisplayCS();
  }
  // The tool slot may still point at the list that shapes_ owns, so its pointer is cleared before
  // the list is released. The port is detached from the window before it is disposed, and the
  // global view goes back to its defaults because it outlives the test.
  void TearDown() override {
    DisposeToolImage(3);
    DisposeToolSpans(3);
    ToolSlot(3).shapes = nullptr;
    ReleaseShapeList(&shapes_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  static TPt3d Point(const ShapeRecord& s, int32_t i) {
    return reinterpret_cast<const TPt3d*>(*s.points)[i];
  }
  // Facets lie 35 bytes apart, so most start at odd addresses; the bytes are copied out instead of
  // being read through a cast pointer. The copy still holds the mesh's own index handle, which the
  // caller must not dispose.
  static ShapeFacet Facet(const ShapeRecord& s, int32_t f) {
    ShapeFacet out;
    std::memcpy(&out, *s.facets + f * 35, sizeof out);
    return out;
  }
  static std::vector<uint32_t> Indices(const ShapeFacet& f) {
    const auto* p = reinterpret_cast<const uint32_t*>(*f.indices);
    return std::vector<uint32_t>(p, p + f.vertexCount);
  }
  CGrafPtr port_ = nullptr;
  ShapeRecord* shapes_ = nullptr;
  int16_t cs_ = 0;
};

TEST_F(ShapeMeshTest, ACylinderRevolvesIntoSeventyTwoMeridiansWithTwoCaps) {
  CellList cells{MakeCylinderCell(0.25, 1, 0)};
  double offset = 0;
  // Two profile points on 72 meridians make 144 points, and 72 side quads with two caps make 74
  // facets. The 10 scales depth alone: height 1 becomes z 10, while radius 0.25 becomes 25 pixels.
  MakeRevolvedShapes(cells, cs_, 0, 72, nullptr, 10, &shapes_, false, &offset);
  ASSERT_EQ(ShapeListCount(shapes_), 1);
  const ShapeRecord& s = shapes_[0];
  EXPECT_EQ(int32_t(s.tip), 0);
  ASSERT_EQ(int32_t(s.pointCount), 144);
  ASSERT_EQ(int32_t(s.facetCount), 74);
  // Point 72 i + m: profile point i on meridian m, m x 5 degrees from +X; screen y runs down.
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t m : {0, 7, 18, 36, 54, 71}) {
      const TPt3d p = Point(s, 72 * i + m);
      EXPECT_NEAR(p.x, 100 + 25 * std::cos(m * 5 * kPi / 180), 1e-9) << i << "/" << m;
      EXPECT_NEAR(p.y, 100 - 25 * std::sin(m * 5 * kPi / 180), 1e-9) << i << "/" << m;
      EXPECT_NEAR(p.z, i == 0 ? 10 : 0, 1e-9);
    }
  // Face 0 the top cap in meridian order, facing the viewer; the last the bottom cap reversed.
  const ShapeFacet top = Facet(s, 0);
  ASSERT_EQ(int32_t(top.vertexCount), 72);
  EXPECT_EQ(Indices(top)[1], 1u);
  EXPECT_EQ(top.side, 1);
  const ShapeFacet bottom = Facet(s, 73);
  ASSERT_EQ(int32_t(bottom.vertexCount), 72);
  // Ring 1 holds points 72 to 143, so the reversed cap starts at the last of them, 143.
  EXPECT_EQ(Indices(bottom)[0], 72u + 71u);
  EXPECT_EQ(bottom.side, 0);
  // Sector m of the first row joins meridians m and m + 1 of rings 0 and 1.
  EXPECT_EQ(Indices(Facet(s, 1 + 71)), (std::vector<uint32_t>{71, 143, 72, 0}));
  // The box keeps its maxima in entries 0 to 2 and its minima in 3 to 5; here x runs from 100 - 25
  // to 100 + 25.
  double box[6];
  std::memcpy(box, s.box, sizeof box);
  EXPECT_NEAR(box[0], 125, 1e-9);
  EXPECT_NEAR(box[3], 75, 1e-9);
}

TEST_F(ShapeMeshTest, APointOnTheAxisWithinTenToleranceIsOneTipPoint) {
  auto cell = std::make_shared<ProfileCell>();
  cell->Push(0.25, 1);
  cell->AddNormal({0, 0, 1});
  cell->AddNormal({1, 0, 0});
  cell->Push(0.25, 0.2);
  cell->AddNormal({1, 0, 0});
  cell->AddNormal({0.6, 0, -0.8});
  cell->Push(4e-4, 0);  // within 10 x 5e-5 of the axis
  cell->AddNormal({0.6, 0, -0.8});
  MakeRevolvedShapes({cell}, cs_, 0, 72, nullptr, 1, &shapes_, false, nullptr);
  ASSERT_EQ(ShapeListCount(shapes_), 1);
  const ShapeRecord& s = shapes_[0];
  EXPECT_EQ(int32_t(s.tip), 1);
  // Two full rings and one shared tip give 145 points. The last row becomes 72 triangles and there
  // is no bottom cap, hence 1 + 72 + 72 facets.
  ASSERT_EQ(int32_t(s.pointCount), 2 * 72 + 1);
  ASSERT_EQ(int32_t(s.facetCount), 1 + 72 + 72);
  const TPt3d tip = Point(s, 144);
  EXPECT_NEAR(tip.x, 100, 1e-12);
  EXPECT_NEAR(tip.y, 100, 1e-12);
  // Skips the top cap and the 72 quads to sector 5 of the triangle row: points 77 and 78 of ring 1
  // joined to the tip, 144.
  const ShapeFacet tri = Facet(s, 1 + 72 + 5);
  EXPECT_EQ(Indices(tri), (std::vector<uint32_t>{72 + 5, 144, 72 + 6}));
  // Just beyond ten tolerances the profile keeps its point on every meridian and a bottom cap.
  ReleaseShapeList(&shapes_);
  // The cell is held by pointer, so this edits the profile that the next build reads. 6e-4 lies
  // past the 5e-4 limit, so the third ring stays.
  cell->points.back().x = 6e-4;
  MakeRevolvedShapes({cell}, cs_, 0, 72, nullptr, 1, &shapes_, false, nullptr);
  EXPECT_EQ(int32_t(shapes_[0].tip), 0);
  EXPECT_EQ(int32_t(shapes_[0].pointCount), 3 * 72);
  EXPECT_EQ(int32_t(shapes_[0].facetCount), 2 * 72 + 2);
}

TEST_F(ShapeMeshTest, CentringShiftsEveryDepthByMinusTheMiddleOfTheRange) {
  CellList cells{MakeCylinderCell(0.1, 3, 1), MakeCylinderCell(0.2, 0.5, -1)};
  double offset = 99;
  // The cells span depths -1 to 3, whose middle is 1, so the offset 99 passed in is replaced by
  // -1. The top 3 then lies at 2 and the bottom -1 at -2. With 8 meridians, point 8 is the first
  // of the lower ring.
  MakeRevolvedShapes(cells, cs_, 0, 8, nullptr, 1, &shapes_, true, &offset);
  ASSERT_EQ(ShapeListCount(shapes_), 2);
  EXPECT_DOUBLE_EQ(offset, -1);
  EXPECT_NEAR(Point(shapes_[0], 0).z, 2, 1e-12);
  EXPECT_NEAR(Point(shapes_[1], 8).z, -2, 1e-12);
  double box[6];
  std::memcpy(box, shapes_[1].box, sizeof box);
  EXPECT_NEAR(box[5], -2, 1e-12);
  // Without centring the given offset is applied as it stands.
  ReleaseShapeList(&shapes_);
  // The top at 3 moves by the caller's 5 to 8.
  offset = 5;
  MakeRevolvedShapes(cells, cs_, 0, 8, nullptr, 1, &shapes_, false, &offset);
  EXPECT_NEAR(Point(shapes_[0], 0).z, 8, 1e-12);
  ReleaseShapeList(&shapes_);
  // An empty cell list yields no shape list, even when centring is asked for.
  MakeRevolvedShapes({}, cs_, 0, 8, nullptr, 1, &shapes_, true, &offset);
  EXPECT_EQ(shapes_, nullptr);
}

// The revolved cylinder, rasterised into a tool image, covers the disc of its radius: pixel
// count against pi r^2 and depths against the cylinder's ends.
TEST_F(ShapeMeshTest, ARasterisedCylinderCoversItsDiscAndSpansItsHeight) {
  const double r = 0.3, depthScale = 1000;
  CellList cells{MakeCylinderCell(r, 0.5, -0.5)};
  double offset = 0;
  MakeRevolvedShapes(cells, cs_, 0, 72, nullptr, depthScale, &shapes_, true, &offset);
  ASSERT_NE(shapes_, nullptr);
  EXPECT_DOUBLE_EQ(offset, 0);
  // The slot borrows the list, and it must be set before the images are built from it.
  ToolSlot(3).shapes = reinterpret_cast<Ptr>(shapes_);
  BuildToolImages(3, 0);
  CPRImage* img = GetToolImage(3);
  ASSERT_NE(img, nullptr);
  const CPRTile* t = ImageTile(*img, 0);
  ASSERT_NE(t, nullptr);
  const int32_t w = img->bounds.right - img->bounds.left;
  const int32_t h = img->bounds.bottom - img->bounds.top;
  int32_t covered = 0;
  for (int32_t i = 0; i < w * h; ++i)
    if (LayerDepths(t->topDepths, 0)[i] != kEmptyDepth) ++covered;
  // Radius 0.3 is 30 pixels, so the disc is about 2827 pixels and the 2% tolerance allows about 57
  // for the stepped rim.
  const double disc = kPi * (r * 100) * (r * 100);
  EXPECT_NEAR(covered, disc, 0.02 * disc);
  // Layers are stored row by row from the image's top left corner, so the axis pixel (100, 100) is
  // first made relative to the bounds.
  const int32_t centre = (100 - img->bounds.top) * w + (100 - img->bounds.left);
  EXPECT_NEAR(LayerDepths(t->topDepths, 0)[centre], 500, 2);
  EXPECT_NEAR(LayerDepths(t->bottomDepths, 0)[centre], -500, 2);
}

TEST_F(ShapeMeshTest, ABoxCellExtrudesIntoAPrismDownToItsDepth) {
  CBox3d box;
  box.max = {1, 0.5, 0};
  box.min = {-1, -0.5, -1};
  PlacedCellList cells(1);
  cells[0].cell = MakeBoxCell(box.min, box, box.max.z);
  // The placement carries the extrusion, -1 - 0 = -1, which the depth scale of 10 turns into the
  // lower ring's z of -10.
  InitScaledTransformIdentity(cells[0].placement, box.min.z - box.max.z, 1, 1);
  MakeFlatShapes(cells, 1, 1, 10, &shapes_, false, nullptr);
  ASSERT_EQ(ShapeListCount(shapes_), 1);
  const ShapeRecord& s = shapes_[0];
  ASSERT_EQ(int32_t(s.pointCount), 8);
  ASSERT_EQ(int32_t(s.facetCount), 6);
  EXPECT_EQ(int32_t(s.colourSlot), 1);
  EXPECT_NEAR(Point(s, 0).x, 200, 1e-9);
  EXPECT_NEAR(Point(s, 0).y, 50, 1e-9);
  EXPECT_NEAR(Point(s, 0).z, 0, 1e-9);
  EXPECT_NEAR(Point(s, 4 + 2).x, 0, 1e-9);
  EXPECT_NEAR(Point(s, 4 + 2).z, -10, 1e-9);
  EXPECT_EQ(Facet(s, 0).side, 1);  // the top face looks at the viewer
  EXPECT_EQ(Facet(s, 5).side, 0);
  // Facets 1 to 4 are the sides, and the last one wraps from corner 3 back to corner 0, with 7 and
  // 4 below them.
  EXPECT_EQ(Indices(Facet(s, 4)), (std::vector<uint32_t>{3, 7, 4, 0}));
}

TEST_F(ShapeMeshTest, TurningAMeshAboutItsAxisMovesEveryMeridianOnByTheTurn) {
  CellList cells{MakeCylinderCell(0.25, 1, 0)};
  MakeRevolvedShapes(cells, cs_, 0, 72, nullptr, 10, &shapes_, false, nullptr);
  std::vector<TPt3d> before;
  // The transform overwrites the mesh, so the original points are saved first for comparison.
  for (int32_t i = 0; i < 144; ++i) before.push_back(Point(shapes_[0], i));
  trMatrix turn;
  RotationMatrix(turn, std::sin(kPi / 2), std::cos(kPi / 2));
  TransformShapeMesh(shapes_, 0, 10, turn, cs_);
  for (int32_t m = 0; m < 72; ++m) {
    const TPt3d p = Point(shapes_[0], m);
    // A quarter turn is 90 / 5 = 18 meridians, so point m lands where m + 18 was; the modulo wraps
    // meridian 54 to 0.
    const TPt3d& q = before[size_t((m + 18) % 72)];
    EXPECT_NEAR(p.x, q.x, 1e-9) << m;
    EXPECT_NEAR(p.y, q.y, 1e-9) << m;
    EXPECT_NEAR(p.z, q.z, 1e-9) << m;
  }
  // A half turn about X puts the top cap underneath: it faces away.
  RotationMatrix(turn, {1, 0, 0}, 0, -1);
  TransformShapeMesh(shapes_, 0, 10, turn, cs_);
  EXPECT_EQ(Facet(shapes_[0], 0).side, 0);
  EXPECT_EQ(Facet(shapes_[0], 73).side, 1);
  EXPECT_NEAR(Point(shapes_[0], 0).z, -10, 1e-9);
}

// For {0, 1, 2} the edges (10, 0) and (0, 10) have cross product +100, clockwise on a screen whose
// y runs down, and the side is 0. The reversed order gives -100 and side 1, the value a facet
// towards the viewer has.
TEST(CellFacing, TheScreenTurnOfTheFirstSecondAndMiddleVertexDecides) {
  const std::vector<TPt3d> pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  Handle points = NewHandle(Size(pts.size() * sizeof(TPt3d)));
  std::memcpy(*points, pts.data(), pts.size() * sizeof(TPt3d));
  struct Case {
    std::vector<uint32_t> idx;
    uint8_t side;
  } cases[] = {{{0, 1, 2, 3}, 0}, {{0, 3, 2, 1}, 1}, {{0, 1, 2}, 0}};
  for (const Case& c : cases) {
    ShapeFacet f{};
    f.vertexCount = int32_t(c.idx.size());
    f.indices = NewHandle(Size(c.idx.size() * 4));
    std::memcpy(*f.indices, c.idx.data(), c.idx.size() * 4);
    // 7 is neither answer, so a call that left the side unset would fail the check.
    f.side = 7;
    UpdateCellFacing(f, points);
    EXPECT_EQ(f.side, c.side) << c.idx.size() << c.idx[1];
    DisposeHandle(f.indices);
  }
  DisposeHandle(points);
}

}  // namespace
