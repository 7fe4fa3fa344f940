// The cutting plane kept as a temporary CS, and the cutting plane between two nodes of a small
// machine tree written here: a work piece and a tool position with a tool below it.
#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::NearVec;
using frametest::Turn;
using MachTree::NodeID;

// The turning CS of work piece 1 to the part: its X along the part's Z, its Y along X, its Z
// along Y.
trMatrix TurningCS() {
  trMatrix c;
  c.m[0][0] = 0, c.m[1][0] = 0, c.m[2][0] = 1;
  c.m[0][1] = 1, c.m[1][1] = 0, c.m[2][1] = 0;
  c.m[0][2] = 0, c.m[1][2] = 1, c.m[2][2] = 0;
  return c;
}

class CuttingNodesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
    Frames().latheWPs = {1};
  }
  void TearDown() override {
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  // Root with work piece wp (identity) and tool position (1, 2) holding tool 1 turned by
  // `toolFrame` in the position.
  struct Tree {
    MachTree::NodePtr root, wp, pos, tool;
  };
  static Tree MakeTree(int32_t wp, const trMatrix& toolFrame) {
    Tree t;
    t.root = std::make_shared<MachTree::DatumNode>("ROOT", "", NodeID{NodeID::Root, 0, 0},
                                                   trMatrix{});
    t.wp = std::make_shared<MachTree::DatumNode>("WP", "", NodeID{NodeID::WorkPiece, wp, 0},
                                                 trMatrix{});
    t.pos = std::make_shared<MachTree::ToolPosNode>(1, 2, trMatrix{});
    t.tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 1, 0}, toolFrame);
    MachTree::AddChild(t.root, t.wp);
    MachTree::AddChild(t.root, t.pos);
    MachTree::AddChild(t.pos, t.tool);
    return t;
  }
};

}  // namespace

TEST_F(CuttingNodesTest, CuttingPlaneIsHeldAsATemporaryCSOfTheWorkPiece) {
  Frames().positions[{1, 2}] = {trMatrix{}, trMatrix{}};
  auto* t = Place<Diamond80>(1);
  t->SetTG(1);
  t->SetTGPos(2);
  // Default side +X: no cutting plane, the holder keeps nothing.
  TempCSRef none;
  EXPECT_FALSE(GetCuttingPlaneCS(1, 1, none));
  EXPECT_EQ(none.cs, 0);
  EXPECT_FALSE(GetCuttingPlaneCS(0, 1, none));
  // Default side -X: the half turn about Z, times the turning CS.
  Frames().defaultSide = {-1, 0, 0};
  ClearToolCSCache();
  int16_t cs = 0;
  {
    TempCSRef holder;
    ASSERT_TRUE(GetCuttingPlaneCS(1, 1, holder));
    cs = holder.cs;
    ASSERT_LT(cs, 0);
    EXPECT_TRUE(Near(*GetCSMatrix(cs), Mul(Turn(2, 180), TurningCS()), 1e-12));
    EXPECT_EQ(GetCSWorkpiece(cs), 1);
    TempCSRef copy = holder;
    holder = TempCSRef{};
    EXPECT_TRUE(IsTempCSRefLive(copy));
  }
  // The last holder gone, the slot is free again: the next one takes the same number.
  TempCSRef again;
  ASSERT_TRUE(GetCuttingPlaneCS(1, 1, again));
  EXPECT_EQ(again.cs, cs);
  // The definition-to-cutting-plane matrix (a half turn about Z) seen in the turning CS: the
  // half turn about the part's Z is a half turn about the turning CS's X.
  trMatrix m;
  GetToolDefToCuttingPlaneInTurningCS(t, 1, m);
  EXPECT_TRUE(Near(m, Turn(0, 180), 1e-12));
  // Without a cutting plane the identity stays the identity.
  Frames().defaultSide = {1, 0, 0};
  ClearToolCSCache();
  GetToolDefToCuttingPlaneInTurningCS(t, 1, m);
  EXPECT_TRUE(Near(m, trMatrix{}, 1e-12));
}

TEST_F(CuttingNodesTest, NodeSideVectorsAndPairPlanes) {
  struct Case {
    const char* what;
    int32_t wp;
    trMatrix toolFrame;
    TPt3d defaultSide;
    bool positionOverride;  // (1, 2) on work piece 1 overrides with -X
    TPt3d axisDir;          // of a rotary axis node in the pair (zero: none)
    bool negate;
    TPt3d side;
    bool plane;
    trMatrix matrix;
  };
  const Case cases[] = {
      // A turning work piece: square to the tool's Y about Z, signed by the default side.
      {"lathe, side +X", 1, trMatrix{}, {1, 0, 0}, false, {}, false, {1, 0, 0}, false, trMatrix{}},
      {"lathe, side -X", 1, trMatrix{}, {-1, 0, 0}, false, {}, false, {-1, 0, 0}, true, Turn(2, 180)},
      // The position above the tool node overrides the default.
      {"lathe, position override", 1, trMatrix{}, {1, 0, 0}, true, {}, false, {-1, 0, 0}, true,
       Turn(2, 180)},
      // Another work piece: the tool's X laid into the plane square to the axis.
      {"mill work piece", 2, Turn(2, 30), {1, 0, 0}, false, {}, false,
       {std::cos(M_PI / 6), 0.5, 0}, true, Turn(2, 30)},
      // An axis along -Z is taken along +Z.
      {"axis along -Z", 2, Turn(2, 30), {1, 0, 0}, false, {0, 0, -1}, false,
       {std::cos(M_PI / 6), 0.5, 0}, true, Turn(2, 30)},
      // An axis along +X asked negated is -X, taken along +X: Y x X = -Z, the plane a quarter
      // turn about Y.
      {"lathe, axis X negated", 1, trMatrix{}, {1, 0, 0}, false, {1, 0, 0}, true, {0, 0, -1}, true,
       Turn(1, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames().defaultSide = c.defaultSide;
    Frames().sideOverrides.clear();
    if (c.positionOverride) Frames().sideOverrides[{1, 2, 1, false}] = {-1, 0, 0};
    Tree tree = MakeTree(c.wp, c.toolFrame);
    CuttingNodePair pair{tree.tool, tree.wp, nullptr, c.negate};
    TPt3d a{0, 0, 1};
    if (c.axisDir.length() > 0) {
      auto axis = std::make_shared<MachTree::RotaryAxisNode>("B", "", NodeID{NodeID::Axis, 4, 0});
      axis->direction = c.axisDir;
      MachTree::AddChild(tree.root, axis);
      pair.axis = axis;
      a = c.negate ? -c.axisDir : c.axisDir;
      if (a.x < -0.5 || a.y < -0.5 || a.z < -0.5) a = -a;
    }
    EXPECT_TRUE(NearVec(GetNodeSideVector(tree.tool, tree.wp, a), c.side, 1e-12));
    trMatrix m;
    EXPECT_EQ(GetNodePairCuttingMatrix(pair, m), c.plane);
    EXPECT_TRUE(Near(m, c.matrix, 1e-12));
  }
  // No first node: no plane.
  trMatrix m;
  EXPECT_FALSE(GetNodePairCuttingMatrix(CuttingNodePair{}, m));
  EXPECT_TRUE(Near(m, trMatrix{}));
}
