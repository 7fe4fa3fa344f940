// What lies under a point of the geometry window, as a plug-in asks for it through the shell's
// own click: a block solid of the body interface's test kit shown from above and seven lines
// beside it. The window is the picking fixture's (global (0, 20) to (200, 170), the world origin
// at local (100, 75), 20 pixels a unit), so a world point (x, y) lies at local
// (100 + 20x, 75 - 20y). Which face or edge is expected is read from the block's own face boxes
// and vertices, not from the picking.
#include "app/api_geom_wiring.h"
#include "app/geo_click.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/picking/picking_fixture.h"
#include "document/part_io.h"
#include "plugins/api/cs/cs_api.h"
#include "plugins/api/geom/geo_window_pick.h"
#include "plugins/api/geom/geom_api.h"
#include "plugins/api/qv_plugin.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

class ApiGeoPick : public picktest::PickingTest {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    if (HasFatalFailure()) return;
    savedGeom_ = GetApiGeomHooks();
    savedCS_ = GetApiCSHooks();
    savedWindow_ = GetApiGeoWindowHooks();
    savedClick_ = GetGeoClickHooks();
    SetGeoClickHooks(GeoClickHooks{});
    WireApiGeom();
    savedDoc_ = refnums.docRefNum;
    savedOpen_ = rPart.open;
    refnums.docRefNum = 1;  // a part is open
    rPart.open = 1;
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    source_.count = [this] { return int32_t(bodies_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > bodies_.size()) return false;
      *out = DisplaySolid{};
      out->body = bodies_[size_t(i - 1)];
      out->cs = Cs();
      if (const trMatrix* m = GetMatrixCSToCS(out->cs, GetDisplayCS(), true))
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 3; ++r) out->toDisplay[c * 4 + r] = m->m[r][c];
      return true;
    };
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(4, 0);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    SetDisplayBarItem(11, 0);
    bodies_.push_back(BiPrimitiveBlock({-1, -1, -1}, {1, 1, 1}));
    block_ = 1;
    // Seven lines 1.5 units long at x -4.5 to -3, from y = 3 down to y = 0 half a unit apart.
    for (int i = 0; i < 7; ++i) lines_.push_back(Line(-4.5, 3 - 0.5 * i, -3, 3 - 0.5 * i));
  }
  void TearDown() override {
    SetDisplaySolidSource(nullptr);
    for (int16_t item : {4, 6, 7, 11}) SetDisplayBarItem(item, 0);
    BiDatabaseClose();
    refnums.docRefNum = savedDoc_;
    rPart.open = savedOpen_;
    SetGeoClickHooks(savedClick_);
    SetApiGeoWindowHooks(savedWindow_);
    SetApiGeomHooks(savedGeom_);
    SetApiCSHooks(savedCS_);
    PickingTest::TearDown();
  }
  // The id of the block's face whose box is flat in one axis at a value.
  uint64_t FaceAt(int axis, double value) const {
    const CBiBody body(bodies_[0]);
    for (int i = 0; i < body.n_faces(); ++i) {
      const CBiBBox b = body.face_n(i).precise_bbox();
      const double lo = axis == 0 ? b.minpnt.x : axis == 1 ? b.minpnt.y : b.minpnt.z;
      const double hi = axis == 0 ? b.maxpnt.x : axis == 1 ? b.maxpnt.y : b.maxpnt.z;
      if (std::fabs(lo - value) < 1e-6 && std::fabs(hi - value) < 1e-6) return uint64_t(body.face_n(i).id());
    }
    return 0;
  }
  // The ids of the block's edges along y at x = 1 (both ends there, at one z).
  std::set<uint64_t> EdgesAlongYAtX1() const {
    std::set<uint64_t> out;
    const CBiBody body(bodies_[0]);
    for (int i = 0; i < body.n_edges(); ++i) {
      const CBiEdge e = body.edge_n(i);
      if (e.n_vertices() != 2) continue;
      const CBiPoint a = e.vertex_n(0).point(), b = e.vertex_n(1).point();
      if (std::fabs(a.x - 1) < 1e-9 && std::fabs(b.x - 1) < 1e-9 && std::fabs(a.z - b.z) < 1e-9)
        out.insert(uint64_t(e.id()));
    }
    return out;
  }

  struct Answer {
    int32_t result = -99, entity = -99, kind = -99;
    uint64_t topology = 77;
  };
  static Answer Pick(int32_t flags, int32_t x, int32_t y, int32_t option1 = 0, int32_t option2 = 0) {
    Answer a;
    a.result = qv_PickGeoSol(flags, x, y, &a.entity, &a.kind, &a.topology, option1, option2);
    return a;
  }

  DisplaySolidSource source_;
  std::vector<CBiId> bodies_;
  std::vector<GeoRef> lines_;
  int32_t block_ = 0;
  int16_t savedDoc_ = 0;
  decltype(rPart.open) savedOpen_{};
  ApiGeomHooks savedGeom_;
  ApiCSHooks savedCS_;
  ApiGeoWindowHooks savedWindow_;
  GeoClickHooks savedClick_;
};

TEST_F(ApiGeoPick, ALineIsNamedByItsIdAndKind0) {
  ASSERT_EQ(lines_[6].slot, 7);
  ASSERT_EQ(lines_[6].type, kGeoLine);
  // Line 7 lies at y = 0: local (25, 75), global (25, 95).
  for (int32_t flags : {0, 2}) {
    SCOPED_TRACE(flags);
    const Answer a = Pick(flags, 25, 75);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.entity, 141);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.topology, 77u) << "no topology for a line";
  }
  const Answer screen = Pick(1, 25, 95);
  EXPECT_EQ(screen.result, 0);
  EXPECT_EQ(screen.entity, 141);
  // Line 1, at y = 3 (local v 15): 1 x 20 + type 1.
  EXPECT_EQ(Pick(0, 25, 15).entity, 21);
}

TEST_F(ApiGeoPick, AFaceOrAnEdgeOfTheBlockIsNamedByItsSolidKindAndWholeId) {
  const uint64_t top = FaceAt(2, 1);
  const std::set<uint64_t> right = EdgesAlongYAtX1();
  ASSERT_NE(top, 0u);
  ASSERT_EQ(right.size(), 2u) << "the top and bottom edges on the x = 1 side, both on column 120";

  // Faces and edges count only with flags bit 1 or face selection or solid edges on.
  EXPECT_EQ(Pick(0, 100, 75).result, -1) << "the block's middle, solids not asked for";

  // Face selection on: the face under the point, from above the top.
  SetDisplayBarItem(4, 1);
  Answer a = Pick(0, 100, 75);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.entity, block_);
  EXPECT_EQ(a.kind, 2);
  EXPECT_EQ(a.topology, top);
  SetDisplayBarItem(4, 0);

  // Flags bit 1 with solid edges on: the edge on column 120.
  SetDisplayBarItem(11, 1);
  a = Pick(2, 120, 75);
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(a.entity, block_);
  EXPECT_EQ(a.kind, 1);
  EXPECT_TRUE(right.count(a.topology)) << a.topology;
  // The same through the screen point (global v = local v + 20).
  const Answer screen = Pick(3, 120, 95);
  ASSERT_EQ(screen.result, 0);
  EXPECT_EQ(screen.kind, 1);
  EXPECT_EQ(screen.topology, a.topology);
  SetDisplayBarItem(11, 0);

  // Solids not shown: nothing, whatever the flags.
  SetDisplayBarItem(6, 0);
  EXPECT_EQ(Pick(2, 100, 75).result, -1);
}

TEST_F(ApiGeoPick, NothingUnderThePointOrAPointOffTheWindowGivesMinus1AndWritesNothing) {
  SetDisplayBarItem(4, 1);
  // A window over the block's middle (global 90..110 across, 85..105 down).
  Rect r{85, 90, 105, 110};
  WindowPtr over = NewCWindow(nullptr, &r, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(over, nullptr);
  struct Case {
    const char* what;
    int32_t flags, x, y;
  } cases[] = {
      {"empty window", 0, 160, 20},
      {"beside the block", 2, 140, 75},
      {"screen point under another window", 3, 100, 95},
      {"screen point above the window", 3, 25, 10},
      {"screen point right of it", 3, 250, 95},
      {"screen point past 16 bits", 3, 100 + 65536, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = Pick(c.flags, c.x, c.y);
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.entity, -99);
    EXPECT_EQ(a.kind, -99);
    EXPECT_EQ(a.topology, 77u);
  }
  // The window point itself is not covered: the window of the screen is not looked at.
  EXPECT_EQ(Pick(2, 100, 75).result, 0);
  DisposeWindow(over);
  EXPECT_EQ(Pick(3, 100, 95).result, 0) << "uncovered";
  // No part open: nothing is picked.
  refnums.docRefNum = 0;
  EXPECT_EQ(Pick(2, 100, 75).result, -1);
}

}  // namespace
