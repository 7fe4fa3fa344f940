// The reach a lathe operation's insert adds to the render box, on the shipped 2-axis lathe with
// the tools' real frames, against the insert drawn by hand: a sharp square of side 0.1 standing
// on its corner at the tip reaches 2h = 0.1414 along the spindle from the tip and h = 0.0707
// either side of it across.
#include <gtest/gtest.h>

#include <cmath>

#include "display/cutpart/lathe_stock_images.h"
#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

class LatheInsertReach : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    saved_ = GetToolPlacementHooks();
    UseMachine("lathe_2axis.mtk");
    ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(204), "", nullptr), 0);
    QVTools::GetTool(5)->SetTG(1);
    QVTools::GetTool(5)->SetTGPos(1);
    QVTools::GetLatheTool(5)->SetSize(0.1);
    QVTools::GetLatheTool(5)->SetTipRad(0);
    SetToolStatus(5, 2);
  }
  void TearDown() override {
    SetToolPlacementHooks(saved_);
    ClearToolCSCache();
    ReplayTest::TearDown();
  }
  static CBox3d ShapeBox() {
    CPath shape;
    CBox3d box;
    box.SetEmpty();
    if (!GetPositionedLatheToolPathInWP(shape, 5, 1, false, 2)) return box;
    for (int32_t i = 0; i < shape.count(); ++i) {
      CFeature f;
      CBox3d b;
      if (shape.get(i, f) && f.bbox_3d(b)) box.Extend(b);
    }
    shape.close();
    return box;
  }
  ToolPlacementHooks saved_;
};

// In the tools' real frames the shipped lathe's tool position stands 0.2 m out and 0.3 m along
// the spindle from the work piece; the insert is still drawn about its tip, where the toolpath
// carries it: the same reach as in bare frames, and the render box widened by it alone.
TEST_F(LatheInsertReach, TheInsertIsPlacedAboutItsTipWhereverItsPositionStands) {
  const double h = 0.1 / std::sqrt(2.0);
  for (bool real : {false, true}) {
    SCOPED_TRACE(real ? "real frames" : "bare frames");
    SetToolPlacementHooks(ToolPlacementHooks{});
    if (real) InstallToolPlacementFrames();
    ClearToolCSCache();
    trMatrix m;
    GetToolPosToWPMatrix(5, 1, m);
    if (real) EXPECT_GT(std::fabs(m.m[0][3]) + std::fabs(m.m[2][3]), 1.0) << "the position stands off the work piece";
    const CBox3d t = ShapeBox();
    ASSERT_FALSE(t.IsEmpty());
    EXPECT_NEAR(t.min.x, 0, 1e-9);
    EXPECT_NEAR(t.max.x, 2 * h, 1e-9);
    EXPECT_NEAR(t.min.y, -h, 1e-9);
    EXPECT_NEAR(t.max.y, h, 1e-9);
    // A turning pass from spindle -1.0 to 0.3 at radius 0.35 to 0.8: its reach in the lathe
    // plane widened by the insert along the spindle and across.
    OpWithPath(1, Blank(1, 0), 5,
               {Move(kFeatRapid, {0.8, 0, 0.3}, {0.35, 0, -0.4}), Move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0})});
    CBox3d b;
    ASSERT_TRUE(LatheOpRenderBox(1, WPStdCS(1, kStdZX), b));
    EXPECT_NEAR(b.min.x, -1.0, 1e-9);
    EXPECT_NEAR(b.max.x, 0.3 + 2 * h, 1e-9);
    EXPECT_NEAR(b.max.y, 0.8 + h, 1e-9);
    EXPECT_NEAR(b.min.z, -(0.8 + h), 1e-9);
  }
}

}  // namespace
