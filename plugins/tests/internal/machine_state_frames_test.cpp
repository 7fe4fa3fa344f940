// The drawing matrices of the part at a machine state, on machines of our own: the reference
// point of a table, a spindle and a spindle in a guide bushing, checked by the move each matrix
// makes of a point, worked by hand.
#include <gtest/gtest.h>

#include <memory>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/internal/machine_state_frames.h"

namespace {

using namespace wp_test;
using MachTree::NodeID;

// The part node of work piece 1 turned a quarter about Z and 2 along x; its work-piece node at
// (5, 1, 0).
MachTree::NodePtr Tree(bool withWorkPieceNode) {
  auto root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID());
  trMatrix frame;
  RotationMatrix(frame, 1.0, 0.0);
  frame.m[0][3] = 2;
  ClassifyMatrix(frame);
  MachTree::AddChild(root, std::make_shared<MachTree::DatumNode>(MachTree::PartNodeName(1), "", NodeID(NodeID::Part, 1), frame));
  trMatrix at;
  TranslationMatrix(at, {5, 1, 0});
  if (withWorkPieceNode)
    MachTree::AddChild(root, std::make_shared<MachTree::DatumNode>("WP1", "", NodeID(NodeID::WorkPiece, 1), at));
  return root;
}

CMachDef Machine(bool spins, bool bush) {
  CMachDef d;
  SetMachText(d.machine_name, "own");
  CWPDef w = WP(1, "", spins);
  w.set_has_guide_bush(bush);
  d.add_component(w);
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  return d;
}

using MachineStateFramesTest = MachineTablesTest;

// M p = F^-1 (F p - r): with F p = Rz(90) p + (2, 0, 0), M p = p - Rz(-90) (r - (2, 0, 0)) -
// Rz(-90) (2, 0, 0) = p - Rz(-90) r, Rz(-90) (x, y, z) = (y, -x, z). The probe p = (1, 2, 3).
TEST_F(MachineStateFramesTest, TheReferencePointByTheKindOfWorkPiece) {
  OpenPart();
  const struct {
    const char* what;
    bool spins, bush, wpNode;
    TPt3d expected;
  } cases[] = {
      // r = the work-piece node (5, 1, 0): p - (1, -5, 0).
      {"table", false, false, true, {0, 7, 3}},
      {"spindle", true, false, true, {0, 7, 3}},
      // r = the part node's origin (2, 0, 0) with the stock's lowest Z, -0.75: p - (0, -2, -0.75).
      {"guide bushing", true, true, true, {1, 4, 3.75}},
      {"guide bushing, no work-piece node", true, true, false, {1, 4, 3.75}},
      // r = the origin: M is the identity's conjugate, the identity.
      {"table, no work-piece node", false, false, false, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    Use(Machine(c.spins, c.bush));
    ASSERT_EQ(WPSpinsPart(1), c.spins) << c.what;
    ASSERT_EQ(WPHasGuideBush(1), c.bush) << c.what;
    if (c.spins) ASSERT_TRUE(SetWPStockMin(1, 2, -0.75)) << c.what;
    const std::vector<trMatrix> m = MachineStateFrames(Tree(c.wpNode), 1);
    ASSERT_EQ(m.size(), 2u) << c.what;
    TPt3d p{1, 2, 3};
    TransformPos(p, m[1]);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-12) << c.what;
  }
}

// Work pieces without a part node, and every one of a null tree, get the identity; a count below
// 1 gives only the unused entry.
TEST_F(MachineStateFramesTest, IdentitiesWithoutPartNodes) {
  Use(Machine(false, false));
  const trMatrix identity;
  const std::vector<trMatrix> three = MachineStateFrames(Tree(true), 3);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_FALSE(EqualMatrix(three[1], identity));
  EXPECT_TRUE(EqualMatrix(three[2], identity));
  EXPECT_TRUE(EqualMatrix(three[3], identity));
  for (const trMatrix& n : MachineStateFrames(nullptr, 2)) EXPECT_TRUE(EqualMatrix(n, identity));
  EXPECT_EQ(MachineStateFrames(Tree(true), 0).size(), 1u);
  EXPECT_EQ(MachineStateFrames(Tree(true), -4).size(), 1u);
}

}  // namespace
