// The face model of a surfacing run end to end on OpenCASCADE: a part block with a cylindrical
// pocket, a fixture block beside it and a stock block, the part's top and the pocket floor
// picked. Oracles: the blocks' corners and the pocket's placement (inches), the offsets written
// out from the parameter record, and OpenCASCADE's own faces found by their boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "document/opcreate/process_geometry.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/kernel.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/solidsupport/boundary_chains.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double in = 0.0254;
constexpr double kPi = 3.14159265358979323846;

using namespace heldtest;

std::vector<CFeature> Rect(double x0, double y0, double x1, double y1) {
  return {Line({x0, y0, 0}, {x1, y0, 0}), Line({x1, y0, 0}, {x1, y1, 0}), Line({x1, y1, 0}, {x0, y1, 0}),
          Line({x0, y1, 0}, {x0, y0, 0})};
}
std::vector<CFeature> Circle(double cx, double cy, double r) {
  return {MakeArcFeature({cx + r, cy, 0}, {cx + r, cy, 0}, {cx, cy, 0}, r, 1)};
}

class OcctFaceModel : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("occt.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    GetSolidSelectList().Clear(false);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    savedRun_ = SurfaceRun();
    savedBuilder_ = SetProcessGeometryBuilder(Holders);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SetProcessGeometryBuilder(savedBuilder_);
    gShapes.clear();
    SurfaceRun() = savedRun_;
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    // The other tests of this program run on the test kit.
    bi::InstallTestKit();
  }
  static CBiId Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BiPrimitiveBlock({x0 * in, y0 * in, z0 * in}, {x1 * in, y1 * in, z1 * in});
  }
  // The part: 4 x 3 x 1 with a pocket of radius 0.5 about (1.5, 1.5) down to z 0.5.
  static CBiId PocketedPart() {
    const CBiId block = Block(0, 0, 0, 4, 3, 1);
    if (BiShapeListBegin() || BiShapeBegin() ||
        BiShapeEdgeEllipse({1.5 * in, 1.5 * in, 0.5 * in}, CBiUnitVector(0, 0, 1), CBiVector(0.5 * in, 0, 0), 1, 0,
                           2 * kPi) ||
        BiShapeEnd() || BiShapeListEnd())
      return CBiId();
    const CBiId cyl = BiShapeExtrude(1, CBiVector(0, 0, in), 0, 1);
    return BiBoolean(block, cyl, kBiSubtraction);
  }
  // The face flat at z (inches) of the solid.
  static CBiFace FlatAt(int32_t s, double z) {
    const CBiBody b(GetSolidBiId(s));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox fb = f.precise_bbox();
      if (std::fabs(fb.minpnt.z - z * in) < 1e-9 && std::fabs(fb.maxpnt.z - z * in) < 1e-9) return f;
    }
    return CBiFace();
  }
  bool started_ = false;
  uint16_t savedCS_ = 0;
  SurfaceRunState savedRun_;
  ProcessGeometryBuilder savedBuilder_ = nullptr;
};

TEST_F(OcctFaceModel, ModesThreeAndFourGiveTheirListsBoxesAndLevels) {
  const CBiId partBody = PocketedPart();
  ASSERT_NE(partBody, 0u) << BiError();
  const int32_t part = AddBody(partBody, 0), fixture = AddBody(Block(5, 0, 0, 6, 1, 1), 2),
                stock = AddBody(Block(-1, -1, 0, 7, 4, 1.2), 1);
  const CBiFace top = FlatAt(part, 1), floor = FlatAt(part, 0.5);
  ASSERT_TRUE(top.is());
  ASSERT_TRUE(floor.is());
  GetSolidSelectList().AddWithValue(part, top.entity(), kSolidListFace, 0, false);
  GetSolidSelectList().AddWithValue(part, floor.entity(), kSolidListFace, 0, false);
  struct Case {
    int32_t mode;
    int32_t partCount, fixtureCount, boxes;
  } cases[] = {{3, 2 + 5, 0, 2}, {4, 2, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    SurfaceModel m;
    BuildSurfaceModel(m, false, Params(c.mode), nullptr);
    ASSERT_EQ(m.partList.count, c.partCount);
    EXPECT_EQ(m.fixtureList.count, c.fixtureCount);
    EXPECT_EQ(m.stockList.count, 5) << "the stock's top and walls";
    std::multiset<std::pair<int32_t, int32_t>> got, want{{part, 1}, {part, 1}};
    for (int32_t i = 0; i < m.partList.count; ++i) got.insert({m.partList[i].solid, m.partList[i].faceClass});
    if (c.fixtureCount == 0)
      for (int i = 0; i < 5; ++i) want.insert({fixture, 5});
    EXPECT_EQ(got, want);
    for (int32_t i = 0; i < m.stockList.count; ++i) {
      EXPECT_EQ(m.stockList[i].solid, stock);
      EXPECT_EQ(m.stockList[i].faceClass, 3);
    }
    // The drive faces' boxes: the top's grown by 0.261 holds the floor's; the fixture's grown by
    // 0.284 starts at 4.716, beyond the top's 4.261.
    ASSERT_EQ(m.boxList.count(), c.boxes);
    const CBox3d& b = m.boxList.boxes[0];
    EXPECT_NEAR(b.min.x, -0.261, 1e-6);
    EXPECT_NEAR(b.max.x, 4.261, 1e-6);
    EXPECT_NEAR(b.max.y, 3.261, 1e-6);
    if (c.boxes == 2) {
      EXPECT_NEAR(m.boxList.boxes[1].min.x, 5 - 0.284, 1e-6);
      EXPECT_NEAR(m.boxList.boxes[1].max.x, 6 + 0.284, 1e-6);
    }
  }
  std::vector<double> levels;
  GetFlatFaceLevels({SolidBodyRef::OfSolid(part)}, levels);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], 1, 1e-9);
  EXPECT_NEAR(levels[1], 0.5, 1e-9);

  // The boundary: a rectangle and a circle inside it pass; a second circle across the
  // rectangle's side is refused, the chains made so far go with the model.
  {
    gShapes = {Rect(0, 0, 4, 3), Circle(1.5, 1.5, 0.75)};
    SurfaceModel m;
    ASSERT_EQ(MakeBoundaryChains(m, 0.5, 1), 0);
    ASSERT_EQ(m.chainCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
      const BoundaryChain& ch = m.chains[i];
      EXPECT_NEAR(ch.points[0].x, ch.points[ch.count - 1].x, 1e-9) << "closed";
      EXPECT_NEAR(ch.points[0].y, ch.points[ch.count - 1].y, 1e-9);
    }
    EXPECT_EQ(CheckChainsCross(m), 0);
  }
  {
    gShapes = {Rect(0, 0, 4, 3), Circle(1.5, 1.5, 0.75), Circle(4, 1.5, 0.5)};
    SurfaceModel m;
    EXPECT_EQ(MakeBoundaryChains(m, 0.5, 1), -5279);
    EXPECT_EQ(m.chainCount, 3);
  }
}

}  // namespace
