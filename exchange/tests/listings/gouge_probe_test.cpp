// The gouge probe with the OpenCASCADE module: a ball-mill path dipping below a block's top face
// is stopped at its first such move with two marks; the strict limit; what is not probed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "exchange/listings/gouge_probe.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/toolbox_util.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/keys/tool_info.h"

namespace {

using readtest::Line;

template <typename T>
T V(T v) {
  return v;
}

std::vector<trLine> LiveLines() {
  std::vector<trLine> out;
  for (int32_t s = 1; s <= GetLineCount(false); ++s) {
    trLine l;
    if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) out.push_back(l);
  }
  return out;
}

class GougeProbe : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QVTools::RegisterToolKinds();
    InstallToolInfoServices();  // the part's tool queries answer from the tool store
    rPart.info.units = 1;
    const double in = 0.0254;
    block_ = Add(BiPrimitiveBlock({0, 0, 0}, {3 * in, 2 * in, 0.5 * in}), "block");
    // In the body bag, every face listed with mark 0.
    GetSolidRecPtr(block_)->stashed = 1;
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i) GetSolidSelectList().Add(block_, b.face_n(i).entity(), kSolidListFace, false);
  }
  void TearDown() override {
    DeselectAllTiles();
    solidtest::OcctSolidsTest::TearDown();
  }
  static void MakeTool(int32_t n, int32_t type, double rad, double corner) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr), 0);
    QVTools::QV_MillTool* m = QVTools::GetMillTool(n);
    ASSERT_NE(m, nullptr);
    m->SetUnits(QVTools::kToolInch);
    m->SetRad(rad);
    m->SetCornerRad(corner);
    SetToolStatus(n, 2);  // a ready tool: the part's tool queries answer for it
  }
  static void MakeOp(int16_t op, int16_t tool, const std::vector<CFeature>& path) {
    ASSERT_TRUE(NewOp(op));
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(1);
    info.set(OpInfoCommon::kTolerance, 0.001);
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
    CPath p;
    ASSERT_TRUE(p.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    p.clear();
    for (const CFeature& f : path) p.append(f);
    ASSERT_TRUE(p.close());
    SetOpTileSelected(op, true);
  }
  int32_t block_ = 0;
};

TEST_F(GougeProbe, TheFirstMoveBelowTheTopFaceIsMarkedAndTheProbeStops) {
  std::vector<SolidFaceBox> faces;
  CollectSolidFaceBoxes(faces);
  ASSERT_EQ(faces.size(), 6u);
  MakeTool(1, 2, 0.25, 0.25);
  MakeOp(1, 1,
         {Line({1, 1, 0.6}, {1.2, 1, 0.51}),       // 0.01 above: clear
          Line({1.2, 1, 0.51}, {1.5, 1, 0.49}),    // 0.01 below: the gouge
          Line({1.5, 1, 0.49}, {1.8, 1, 0.40})});  // deeper, never reached
  const int32_t beeps = GetSysBeepCount();
  ProbeBallToolGouge();
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  const std::vector<trLine> lines = LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  // From the ball's centre above the tip (the move's end raised by R), then to the face.
  EXPECT_NEAR(V(lines[0].start[0]), 1.5, 1e-9);
  EXPECT_NEAR(V(lines[0].start[2]), 0.74, 1e-9);
  EXPECT_NEAR(V(lines[0].end[2]), 0.49, 1e-9);
  EXPECT_NEAR(V(lines[1].start[2]), 0.74, 1e-9);
  EXPECT_NEAR(V(lines[1].end[0]), 1.5, 1e-6);
  EXPECT_NEAR(V(lines[1].end[1]), 1.0, 1e-6);
  EXPECT_NEAR(V(lines[1].end[2]), 0.5, 1e-6);
}

TEST_F(GougeProbe, ThePointExactlyAtTheLimitIsNotNear) {
  std::vector<SolidFaceBox> faces;
  CollectSolidFaceBoxes(faces);
  const TPt3d c{1.5, 1, 0.7485};
  const CBox3d probe{{1.75, 1.25, 0.7485}, {1.25, 0.75, 0.4985}};
  TPt3d p;
  ASSERT_TRUE(NearFaceWithin(c, 1.0, probe, faces, &p));
  EXPECT_NEAR(p.z, 0.5, 1e-6);
  const TPt3d d = p - c;
  const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  EXPECT_FALSE(NearFaceWithin(c, d2, probe, faces, nullptr));
  EXPECT_TRUE(NearFaceWithin(c, std::nextafter(d2, 2.0), probe, faces, nullptr));
  // A probe box away from every face finds nothing, however large the limit.
  EXPECT_FALSE(NearFaceWithin({10, 10, 10}, 1e6, CBox3d{{11, 11, 11}, {9, 9, 9}}, faces, nullptr));
}

TEST_F(GougeProbe, BullToolsAndUnlistedFacesAreNotProbed) {
  MakeTool(2, 1, 0.25, 0.2);  // a bull nose: radii 0.05 apart
  MakeOp(2, 2, {Line({1, 1, 0.6}, {1.5, 1, 0.3})});
  const int32_t beeps = GetSysBeepCount();
  ProbeBallToolGouge();
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);  // the beep of the tool that is not probed
  EXPECT_TRUE(LiveLines().empty());
  // With the faces out of the list (or the solid out of the bag) there is nothing to probe.
  GetSolidRecPtr(block_)->stashed = 0;
  std::vector<SolidFaceBox> faces;
  CollectSolidFaceBoxes(faces);
  EXPECT_TRUE(faces.empty());
}

}  // namespace


