// Rotary solutions: candidates for a tool direction, the square-root margin, limits and the
// application to the axes.
#include "machine/tests/tree/rot_head_fixture.h"
#include "machine/tree/rot_solutions.h"

#include <gtest/gtest.h>

#include <cmath>

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

constexpr double kPi = 3.14159265358979323846;

using rottest::Head;

trRotHint Hint(int32_t preference = 0, uint32_t direction = 2) {
  trRotHint h;
  h.preference = preference;
  h.direction = direction;
  return h;
}

}  // namespace

TEST(RotarySolutions, SignedAnglesAndFits) {
  EXPECT_NEAR(SignedAngleAbout({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-12);
  // Flipping the axis flips the sign, and the 5 along the axis drops out because only the parts
  // square to it count.
  EXPECT_NEAR(SignedAngleAbout({0, 0, -1}, {1, 0, 0}, {0, 1, 5}), -90, 1e-12);
  // The first vector lies along the axis, so it has no direction about it and the angle is exactly
  // 0.
  EXPECT_EQ(SignedAngleAbout({0, 0, 1}, {0, 0, 2}, {1, 0, 0}), 0);
}

// C hangs from the root and carries B, so in the tests below a1 is C's angle and a2 is B's.
TEST(RotarySolutions, ChainOrderPutsTheRootSideHeadFirst) {
  Head h;
  EXPECT_EQ(h.ctx.set.rotary[0].node, h.c);
  EXPECT_EQ(h.ctx.set.rotary[1].node, h.b);
  EXPECT_EQ(h.ctx.set.rotary[0].side, 0);
}

TEST(RotarySolutions, TheToolEndsAlongTheTarget) {
  // All three are unit vectors; the first, for example, is reached at C 0, B 30.
  for (const TPt3d& T : {TPt3d{0.5, 0, std::sqrt(0.75)}, TPt3d{0, -0.6, 0.8}, TPt3d{0.48, 0.36, 0.8}}) {
    Head h;
    ApplyRotarySolution(h.ctx, kSolvePositioning, Hint(), T, 0);
    EXPECT_TRUE(ToolAxisMatches(h.ctx, *h.part, T)) << T.x << " " << T.y << " " << T.z;
  }
}

TEST(RotarySolutions, LimitsChooseTheReachableCandidate) {
  Head h;
  h.b->limits = MachTree::AxisNode::Limits(0, 90);
  const TPt3d T{0, -0.6, 0.8};
  const auto all = ListRotaryCandidates(h.ctx, kSolvePositioning, Hint(), T, 0);
  // B's limits do not shorten the list: it holds both (C -90, B 36.87) and (C 90, B -36.87), and
  // only the first has B within 0 to 90.
  ASSERT_EQ(all.size(), 2u);
  const RotSolution r = SolveRotaryAngles(h.ctx, kSolvePositioning, Hint(), T, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_GE(r.a2, -kRotAngleTol);
  EXPECT_LE(r.a2, 90 + kRotAngleTol);
  EXPECT_NEAR(std::fabs(r.a2), std::acos(0.8) * 180 / kPi, 1e-9);
}

TEST(RotarySolutions, SquareRootMarginDecidesWhetherACandidateExists) {
  struct Case {
    double s;
    // A slightly negative s still counts as zero, where the two roots merge into one candidate;
    // past the margin, which lies between 5e-11 and 2e-10, there is none.
    size_t candidates;
  } cases[] = {{-5e-11, 1}, {-2e-10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    Head h;
    // Nonzero starts show that a failed solve hands back the current angles, not zeros.
    h.c->set_state(10);
    h.b->set_state(20);
    // 1 - |F|^2 = s for a target off the C axis with that height.
    const TPt3d T{1e-3, 0, std::sqrt(1 - c.s)};
    EXPECT_EQ(ListRotaryCandidates(h.ctx, kSolvePositioning, Hint(), T, 0).size(), c.candidates);
    const RotSolution r = SolveRotaryAngles(h.ctx, kSolvePositioning, Hint(), T, 0);
    if (c.candidates == 0) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.a1, 10);
      EXPECT_EQ(r.a2, 20);
    } else {
      EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(h.c->state(), 10);  // solving alone moves nothing
    EXPECT_EQ(h.b->state(), 20);
  }
}

TEST(RotarySolutions, NoRotaryAxisIsNothingToSolve) {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  InterpNodes ctx;
  ctx.tool = Head::Datum({NodeID::Tool, 1, 0}, root);
  ctx.workpiece = Head::Datum({NodeID::Part, 1, 0}, root);
  const RotSolution r = SolveRotaryAngles(ctx, kSolvePositioning, Hint(), {1, 0, 0}, 0);
  // The empty set gives its own status, distinct from the 0 of an unreachable target.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.a1, 0);
}
