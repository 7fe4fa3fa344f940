// Rotary solutions that involve coordinate systems or tool classes: the candidate that lines the
// tool X up with a CS's X, remembered angle pairs per CS, and the tilt of a lathe tool.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/tests/cs_fixture.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/tree/rot_head_fixture.h"
#include "machine/tree/rot_solutions.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

constexpr double kPi = 3.14159265358979323846;

using rottest::Head;

trRotHint Hint(int32_t preference = 0) {
  trRotHint h;
  h.preference = preference;
  h.direction = 2;
  return h;
}

TPt3d Deg(double a, double b, double c) { return {a, b, c}; }

bool IsIdentity(const trMatrix& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(m.m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-12) return false;
  return true;
}

class RotarySolutionsCS : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
    the_machine_def.remember_angles = 0;
  }
  void TearDown() override {
    the_machine_def.remember_angles = 0;
    CSTest::TearDown();
  }
  // A CS of work piece 1 whose X is turned by xTurn about Z and whose Z leans by tilt about X.
  static int16_t MakeCS(double xTurn, double tilt) {
    trMatrix m = cstest::Rot({0, 0, 1}, xTurn, {0, 0, 0});
    ConcatMatrices(m, cstest::Rot({1, 0, 0}, tilt, {0, 0, 0}));
    return NewCSFromMatrix(m, 1, "Lean");
  }
  static TPt3d Col(int16_t cs, int c) {
    const trMatrix* m = GetCSMatrix(cs);
    return {m->m[0][c], m->m[1][c], m->m[2][c]};
  }
};

}  // namespace

TEST_F(RotarySolutionsCS, AlongTheFirstAxisTheCSChoosesTheAlignedCandidate) {
  const int16_t cs = MakeCS(30, 0);
  ASSERT_GT(cs, 0);
  Head h;
  h.c->set_state(10);
  // Without a CS the first angle has nothing to follow and stays.
  ApplyRotarySolution(h.ctx, kSolvePositioning, Hint(), {0, 0, 1}, 0);
  EXPECT_NEAR(h.c->state(), 10, 1e-9);

  const auto list = ListRotaryCandidates(h.ctx, kSolvePositioning, Hint(), {0, 0, 1}, cs);
  int aligned = 0;
  for (const MachSoln& s : list) aligned += s.aligned;
  EXPECT_EQ(aligned, 1);
  SolveForCS(cs, h.ctx, Hint());
  EXPECT_NEAR(h.c->state(), 30, 1e-9);
  const TPt3d x = h.ToolAxis(0), csX = Col(cs, 0);
  EXPECT_NEAR(Dot(x, csX), 1, 1e-9);
  // Continuous stepping never takes it.
  h.c->set_state(10);
  ApplyRotarySolution(h.ctx, kSolveContinuous, Hint(), {0, 0, 1}, cs);
  EXPECT_NEAR(h.c->state(), 10, 1e-9);
}

TEST_F(RotarySolutionsCS, ToolOrientMatrixGivesTheToolXAboutTheFirstAxis) {
  Head h;
  trMatrix m;
  EXPECT_TRUE(IsIdentity(GetToolOrientMatrix(h.ctx, m)));  // the part's own axes
  h.c->set_state(90);
  GetToolOrientMatrix(h.ctx, m);
  EXPECT_NEAR(m.m[0][0], 0, 1e-12);
  EXPECT_NEAR(m.m[1][0], 1, 1e-12);
  // The tool X for a B angle is taken with the set's axes at zero (the C turn is not in it),
  // and they are put back.
  h.b->set_state(15);
  const TPt3d x = ToolXForR2(h.ctx, 40);
  EXPECT_NEAR(x.x, 1, 1e-12);
  EXPECT_NEAR(x.y, 0, 1e-12);
  EXPECT_EQ(h.c->state(), 90);
  EXPECT_EQ(h.b->state(), 15);
  InterpNodes none;
  EXPECT_TRUE(IsIdentity(GetToolOrientMatrix(none, m)));
}

TEST_F(RotarySolutionsCS, RememberedPairsAreReusedWhileTheyStillFit) {
  // CS Z = (0, 0.5, 0.866): reached by (C 90, B 30) or (C -90, B -30).
  const int16_t cs = MakeCS(0, -30);
  ASSERT_GT(cs, 0);
  const TPt3d z = Col(cs, 2);
  ASSERT_NEAR(z.y, 0.5, 1e-12);

  struct Case {
    const char* what;
    bool remember;
    std::vector<TPt3d> memory;
    size_t memoryAfter;
    double c, b;  // expected angles
  } cases[] = {
      // From C 60 a fresh solution takes (90, 30), the shorter C travel.
      {"a fitting pair is taken as it is", true, {Deg(-90, -30, 0)}, 1, -90, -30},
      {"a fitting pair is moved by whole turns near the start", true, {Deg(270, -30, 0)}, 1, -90, -30},
      {"a pair that no longer fits is skipped, the fresh one stored beside it", true, {Deg(0, 45, 0)}, 2, 90, 30},
      {"nothing remembered: the solution is stored", true, {}, 1, 90, 30},
      {"the machine does not remember", false, {Deg(-90, -30, 0)}, 1, 90, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    the_machine_def.remember_angles = k.remember ? 1 : 0;
    Head h;
    h.c->set_state(60);
    InterpAngleMap memory;
    for (const TPt3d& p : k.memory) memory.emplace(cs, p);
    memory.emplace(int16_t(cs + 1), Deg(-90, -30, 0));  // another CS's pair is never asked
    SolveForCSRemembered(cs, h.ctx, Hint(), memory);
    EXPECT_NEAR(Dot(h.ToolAxis(2), z), 1, 1e-9);
    EXPECT_NEAR(h.c->state(), k.c, 1e-9);
    EXPECT_NEAR(h.b->state(), k.b, 1e-9);
    EXPECT_EQ(memory.count(cs), k.memoryAfter);
    if (k.memoryAfter > k.memory.size()) {
      // The stored pair is the pose just taken.
      auto last = std::prev(memory.equal_range(cs).second);
      EXPECT_NEAR(last->second.x, h.c->state(), 1e-9);
      EXPECT_NEAR(last->second.y, h.b->state(), 1e-9);
    }
  }
}

TEST_F(RotarySolutionsCS, ATemporaryOrNoCSIsNeverRemembered) {
  the_machine_def.remember_angles = 1;
  TempCSRef temp;
  MakeTempCSRef(temp, 1, cstest::Rot({1, 0, 0}, 30, {0, 0, 0}));
  ASSERT_TRUE(IsTempMachineCS(temp.cs));
  for (int16_t cs : {int16_t(0), temp.cs}) {
    SCOPED_TRACE(cs);
    Head h;
    InterpAngleMap memory;
    SolveForCSRemembered(cs, h.ctx, Hint(), memory);
    EXPECT_TRUE(memory.empty());
    EXPECT_NEAR(Dot(h.ToolAxis(2), Col(cs, 2)), 1, 1e-9);
  }
}

TEST_F(RotarySolutionsCS, ALatheToolTiltsAboutTheSecondAxis) {
  // Target 40 degrees from Z about Y; the B axis's zero of 5 adds to the tilt.
  const double t = 40 * kPi / 180;
  const TPt3d T{std::sin(t), 0, std::cos(t)};
  struct Case {
    int32_t mode;
    double startB;
    bool limited;
    double expected;
  } cases[] = {
      {kSolvePositioning, 0, false, 45},
      {kSolvePositioning, 350, false, 405},  // near the current value
      {kSolveContinuous, 20, false, 45},
      {kSolvePositioning, 0, true, 45},  // outside [-10, 30] and no turn fits: left as solved
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.mode << " " << k.startB);
    Head h;
    h.b->zero = 5;
    if (k.limited) h.b->limits = MachTree::AxisNode::Limits(-10, 30);
    h.b->set_state(k.startB);
    SolveLatheToolRotation(h.ctx, k.mode, T);
    EXPECT_NEAR(h.b->state(), k.expected, 1e-9);
  }
  // Without a second rotary axis nothing moves.
  Head one;
  InterpNodes ctx;
  ctx.tool = one.tool;
  ctx.workpiece = one.part;
  ctx.set.rotary[0].node = one.c;
  ctx.set.rotary[0].side = 0;
  one.c->set_state(12);
  SolveLatheToolRotation(ctx, kSolvePositioning, T);
  EXPECT_EQ(one.c->state(), 12);
}

TEST_F(RotarySolutionsCS, RotaryFrameForCSLooksDownTheFirstAxis) {
  const int16_t cs = MakeCS(30, 0);
  Head h;
  trMatrix m;
  RotaryFrameForCS(cs, h.ctx, m);
  // The head C points up, so the frame looks down it: CS X comes out mirrored in Y, CS Z down.
  TPt3d x{1, 0, 0}, z{0, 0, 1};
  TransformNorm(x, m);
  TransformNorm(z, m);
  EXPECT_NEAR(x.x, std::cos(30 * kPi / 180), 1e-12);
  EXPECT_NEAR(x.y, -std::sin(30 * kPi / 180), 1e-12);
  EXPECT_NEAR(z.z, -1, 1e-12);
  InterpNodes none;
  RotaryFrameForCS(cs, none, m);
  EXPECT_TRUE(IsIdentity(m));
}
