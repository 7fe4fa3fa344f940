// Solid edges and faces under the aperture, over the body interface's test kit and over the
// OpenCASCADE modeller: a block and a sphere as the display's solids. Which edges and faces are
// expected is read from the bodies' own vertices and face boxes, not from the picking.
#include "display/tests/picking/picking_fixture.h"

#include "display/opengl/solid_drawing.h"
#include "display/cutpart/poly_render.h"
#include "display/picking/solid_picks.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/tests/support/test_skip.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace picktest {
namespace {

struct Modeller {
  const char* name;
  bool occt;
};

class SolidPickTest : public PickingTest, public testing::WithParamInterface<Modeller> {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam().occt) {
#ifdef KV_BI_MODULE
      bi::Kernel* k = bi::CurrentKernel();
      if (!k || std::string(k->name()) != "OpenCASCADE") {
        BiFreeLibrary();
        ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
      }
#else
      KV_SKIP_MISSING("the OpenCASCADE module is not built");
#endif
    } else {
      bi::InstallTestKit();
    }
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    source_.count = [this] { return int32_t(solids_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > solids_.size()) return false;
      *out = solids_[size_t(i - 1)];
      if (const trMatrix* m = GetMatrixCSToCS(out->cs, GetDisplayCS(), true))
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 3; ++r) out->toDisplay[c * 4 + r] = m->m[r][c];
      return true;
    };
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    SetDisplayBarItem(11, 1);
  }
  void TearDown() override {
    SetDisplaySolidSource(nullptr);
    SetAllSolidEdgesPickable(true);
    BiDatabaseClose();
    if (GetParam().occt) {
      BiFreeLibrary();
      bi::InstallTestKit();
    }
    PickingTest::TearDown();
  }
  int32_t Add(CBiId body) {
    DisplaySolid s;
    s.body = body;
    s.cs = Cs();
    solids_.push_back(s);
    return int32_t(solids_.size());
  }
  int32_t Block(double lo, double hi) { return Add(BiPrimitiveBlock({lo, lo, lo}, {hi, hi, hi})); }

  // The edges of a solid that run along y at x = 1 (both ends there, at one z).
  std::set<int32_t> EdgesAlongYAtX1(int32_t solid) {
    std::set<int32_t> out;
    const CBiBody body(solids_[size_t(solid - 1)].body);
    for (int i = 0; i < body.n_edges(); ++i) {
      const CBiEdge e = body.edge_n(i);
      if (e.n_vertices() != 2) continue;
      const CBiPoint a = e.vertex_n(0).point(), b = e.vertex_n(1).point();
      if (std::fabs(a.x - 1) < 1e-9 && std::fabs(b.x - 1) < 1e-9 && std::fabs(a.z - b.z) < 1e-9)
        out.insert(int32_t(uint64_t(e.id())));
    }
    return out;
  }
  // The face of a solid whose box is flat in one axis at a value.
  int32_t FaceAt(int32_t solid, int axis, double value) {
    const CBiBody body(solids_[size_t(solid - 1)].body);
    for (int i = 0; i < body.n_faces(); ++i) {
      const CBiFace f = body.face_n(i);
      const CBiBBox b = f.precise_bbox();
      const double lo = axis == 0 ? b.minpnt.x : axis == 1 ? b.minpnt.y : b.minpnt.z;
      const double hi = axis == 0 ? b.maxpnt.x : axis == 1 ? b.maxpnt.y : b.maxpnt.z;
      if (std::fabs(lo - value) < 1e-6 && std::fabs(hi - value) < 1e-6) return int32_t(uint64_t(f.id()));
    }
    return 0;
  }

  DisplaySolidSource source_;
  std::vector<DisplaySolid> solids_;
};

std::set<int32_t> SubIds(const PickList& l, int32_t kind) {
  std::set<int32_t> out;
  for (const PickRec& p : l.picks)
    if (p.kind == kind) out.insert(p.subId);
  return out;
}

TEST_P(SolidPickTest, EdgesAreHitAlongTheirFacetsAndOnlyOnVisibleSolids) {
  const int32_t block = Block(-1, 1);
  const std::set<int32_t> right = EdgesAlongYAtX1(block);
  ASSERT_EQ(right.size(), 2u) << "the top and bottom edges on the x = 1 side";
  // Seen from above, both project onto column 120.
  PickList all;
  EXPECT_TRUE(ScanSolidEdges(Point{75, 120}, all));
  EXPECT_EQ(SubIds(all, kPickKindEdge), right);
  for (const PickRec& p : all.picks) EXPECT_EQ(p.geo, (GeoRef{block, kGeoSolid}));
  PickList one(1, 0);
  ScanSolidEdges(Point{75, 120}, one);
  ASSERT_EQ(one.Count(), 1);
  EXPECT_TRUE(right.count(one.picks[0].subId));
  PickList middle;
  EXPECT_FALSE(ScanSolidEdges(Point{75, 100}, middle)) << "no edge crosses the middle of the top";
  PickList wires;
  EXPECT_FALSE(ScanType3BodyEdges(Point{75, 120}, wires)) << "a block is no wire body";
  // Only boundary edges while not every edge is pickable: a closed block has none.
  SetAllSolidEdgesPickable(false);
  PickList boundary;
  EXPECT_FALSE(ScanSolidEdges(Point{75, 120}, boundary));
  SetAllSolidEdgesPickable(true);
  // Through the dispatcher, while display toolbar item 11 is on.
  PickList dispatched;
  PickDispatch(dispatched, Point{75, 120}, 0, 0, 0x40);
  EXPECT_EQ(SubIds(dispatched, kPickKindEdge), right);
  SetDisplayBarItem(11, 0);
  PickList off;
  EXPECT_FALSE(PickDispatch(off, Point{75, 120}, 0, 0, 0x40));
  // Deleted, hidden and stashed solids, and a solid whose body is gone, are not hit.
  for (int flag = 0; flag < 4; ++flag) {
    SCOPED_TRACE(flag);
    DisplaySolid& s = solids_[size_t(block - 1)];
    const CBiId body = s.body;
    s.deleted = flag == 0;
    s.hidden = flag == 1;
    s.stashed = flag == 2;
    if (flag == 3) s.body = CBiId(0x7777777);
    PickList none;
    EXPECT_FALSE(ScanSolidEdges(Point{75, 120}, none));
    PickList noFace;
    EXPECT_FALSE(PickFaces(Point{75, 100}, noFace));
    s = DisplaySolid{};
    s.body = body;
    s.cs = Cs();
  }
}

TEST_P(SolidPickTest, FacesOfOneSolidBecomeOneSolidHitUnlessFaceSelectionIsOn) {
  const int32_t block = Block(-1, 1);
  const int32_t top = FaceAt(block, 2, 1);
  ASSERT_NE(top, 0);
  // From above the single pick finds the top face.
  SetDisplayBarItem(4, 1);
  int32_t solid = 0, face = 0;
  EXPECT_TRUE(PickFaceAt(Point{75, 100}, &solid, &face));
  EXPECT_EQ(solid, block);
  EXPECT_EQ(face, top);
  PickList outside(1, 0);
  EXPECT_FALSE(PickFaces(Point{75, 140}, outside)) << "beside the block";
  // Tilted, the top and the side face turned towards the viewer meet on the screen along
  // their common edge.
  Tilt();
  SetDisplayCS(Cs(), false);
  TPt3d minus{0, -1, 0}, plus{0, 1, 0};
  WorldToView3d(&minus);
  WorldToView3d(&plus);
  const double side = minus.z > plus.z ? -1 : 1;
  const int32_t front = FaceAt(block, 1, side);
  ASSERT_NE(front, 0);
  TPt3d edge{0, side, 1};
  WorldToView(&edge);
  const Point at{int16_t(std::lround(edge.y)), int16_t(std::lround(edge.x))};
  PickList faces;
  EXPECT_TRUE(PickDispatch(faces, at, 0, 0, 0x20));
  EXPECT_EQ(SubIds(faces, kPickKindFace), (std::set<int32_t>{top, front}));
  SetDisplayBarItem(4, 0);
  PickList merged;
  EXPECT_TRUE(PickDispatch(merged, at, 0, 0, 0x10));
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_EQ(merged.picks[0].kind, kPickKindSolid);
  EXPECT_EQ(merged.picks[0].geo, (GeoRef{block, kGeoSolid}));
  // Solids not shown: nothing.
  SetDisplayBarItem(6, 0);
  PickList hidden;
  EXPECT_FALSE(PickDispatch(hidden, at, 0, 0, 0x30));
}

TEST_P(SolidPickTest, ASphereIsPickedByItsFaceWithinItsOutline) {
  const int32_t sphere = Add(BiPrimitiveSphere({0, 0, 0}, 1));
  const CBiBody body(solids_[size_t(sphere - 1)].body);
  ASSERT_TRUE(body.is());
  // Facets of about a pixel are enough for the outline; finer ones only cost time.
  ASSERT_EQ(BiFacetTolerance(solids_[size_t(sphere - 1)].body, 0.01), 0);
  SetDisplayBarItem(4, 1);
  struct Case {
    Point at;
    bool hit;
  } cases[] = {
      {Point{75, 100}, true}, {Point{75, 115}, true},  // inside the outline of radius 20
      {Point{75, 128}, false}, {Point{50, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.h << "," << c.at.v);
    int32_t solid = 0, face = 0;
    EXPECT_EQ(PickFaceAt(c.at, &solid, &face), c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(solid, sphere);
    bool known = false;
    for (int i = 0; i < body.n_faces(); ++i) known = known || int32_t(uint64_t(body.face_n(i).id())) == face;
    EXPECT_TRUE(known) << "a face of the sphere";
  }
}

// The face picks lay the renderer's raster over the geometry window themselves: a raster left
// by no draw, or by one of another window that misses the point, hides nothing. In an inch part
// whose modeller works in metres the block of 1 inch half size (0.0254 modeller units) is hit
// inside its outline (20 pixels about the centre) and not 7 pixels beyond it, in the pixel pick and the
// area pick alike.
TEST_P(SolidPickTest, TheFacePicksNeedNoEarlierDrawAndScaleTheModellersUnitsOnce) {
  SetModellerFixedScale(false);
  ASSERT_NEAR(ModellerFromFactor(), 1 / 0.0254, 1e-9);
  const double m = ModellerToFactor();
  const int32_t block = Add(BiPrimitiveBlock({-m, -m, -m}, {m, m, m}));
  SetDisplayBarItem(4, 1);
  struct Case {
    const char* raster;
    Point at;
    bool hit;
  } cases[] = {
      {"none", Point{75, 100}, true},      {"none", Point{75, 118}, true},
      {"none", Point{75, 127}, false},     {"none", Point{45, 100}, false},
      {"off the point", Point{75, 100}, true}, {"off the point", Point{60, 85}, true},
      {"off the point", Point{75, 127}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raster << " " << c.at.h << "," << c.at.v);
    if (std::string(c.raster) == "none")
      FreeRasterBuffers();
    else
      ASSERT_NE(AllocRasterBuffers(Rect{0, 0, 10, 10}), nullptr);
    int32_t solid = 0, face = 0;
    EXPECT_EQ(PickFaceAt(c.at, &solid, &face), c.hit);
    if (c.hit) {
      EXPECT_EQ(solid, block);
      EXPECT_EQ(face, FaceAt(block, 2, m)) << "the top face, seen from above";
    }
    if (std::string(c.raster) == "none")
      FreeRasterBuffers();
    else
      ASSERT_NE(AllocRasterBuffers(Rect{0, 0, 10, 10}), nullptr);
    PickList area;
    EXPECT_EQ(PickFaces(c.at, area), c.hit) << "the area pick";
    if (c.hit) EXPECT_EQ(SubIds(area, kPickKindFace), (std::set<int32_t>{FaceAt(block, 2, m)}));
  }
  FreeRasterBuffers();
  ResetModellerScale();
}

// A solid in a system of its own is hit where it is shown, also while the display system is
// another one: a block of half size 0.5 about the origin of a system shifted by (2, 0, 0) lies
// on pixels 130 to 150 across, not about the window's centre or farther right.
TEST_P(SolidPickTest, ASolidInItsOwnSystemIsHitWhereItIsShown) {
  trMatrix shifted;
  TranslationMatrix(shifted, TPt3d{2, 0, 0});
  const int16_t cs = NewCSFromMatrix(shifted, 1, "shifted");
  ASSERT_GT(cs, 0);
  const int32_t block = Add(BiPrimitiveBlock({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
  solids_[size_t(block - 1)].cs = cs;
  SetDisplayBarItem(4, 1);
  struct Case {
    Point at;
    bool hit;
  } cases[] = {{Point{75, 140}, true}, {Point{75, 133}, true}, {Point{75, 100}, false}, {Point{75, 180}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.h << "," << c.at.v);
    SetDisplayCS(Cs(), false);
    int32_t solid = 0, face = 0;
    EXPECT_EQ(PickFaceAt(c.at, &solid, &face), c.hit);
    if (c.hit) EXPECT_EQ(solid, block);
    SetDisplayCS(Cs(), false);
    PickList area;
    EXPECT_EQ(PickFaces(c.at, area), c.hit) << "the area pick";
  }
  FreeRasterBuffers();
  FreeCSRecord(cs);
}

TEST_P(SolidPickTest, TheEdgeToolsFindAnEdgePointOrAVertexOfASelectedSolid) {
  const int32_t block = Block(-1, 1);
  const std::set<int32_t> right = EdgesAlongYAtX1(block);
  int32_t solid = 0, id = 0;
  bool vertex = true;
  TPt3d at;
  EXPECT_FALSE(PickSolidEdgeOrVertex(Point{75, 124}, &solid, &id, false, &vertex, &at)) << "no edge selected";
  EXPECT_EQ(solid, -1);
  CSolidList& selection = GetSolidSelectList();
  selection.ClearHighlightFlag();
  const CBiBody body(solids_[size_t(block - 1)].body);
  selection.Add(block, body.edge_n(0).entity(), kSolidListEdge, false);
  // 4 pixels right of the two edges along y at x = 1: the nearer point lies on one of them.
  EXPECT_TRUE(PickSolidEdgeOrVertex(Point{75, 124}, &solid, &id, false, &vertex, &at));
  EXPECT_EQ(solid, block);
  EXPECT_TRUE(right.count(id));
  EXPECT_FALSE(vertex);
  EXPECT_NEAR(at.x, 1, 1e-9);
  EXPECT_NEAR(at.y, 0, 1e-9);
  EXPECT_NEAR(std::fabs(at.z), 1, 1e-9);
  EXPECT_FALSE(PickSolidEdgeOrVertex(Point{75, 127}, &solid, &id, false, &vertex, &at)) << "7 pixels away";
  // A corner, with vertices wanted: the corner at (1, 1) lies on pixel (120, 55).
  EXPECT_TRUE(PickSolidEdgeOrVertex(Point{57, 118}, &solid, &id, true, &vertex, &at));
  EXPECT_TRUE(vertex);
  EXPECT_NEAR(at.x, 1, 1e-9);
  EXPECT_NEAR(at.y, 1, 1e-9);
  EXPECT_FALSE(PickSolidEdgeOrVertex(Point{75, 124}, &solid, &id, true, &vertex, &at)) << "no corner there";
  selection.ClearQuiet();
  selection.SetHighlightFlag();
}

INSTANTIATE_TEST_SUITE_P(Modellers, SolidPickTest,
                         testing::Values(Modeller{"TestKit", false}, Modeller{"OpenCascade", true}),
                         [](const testing::TestParamInfo<Modeller>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace picktest
