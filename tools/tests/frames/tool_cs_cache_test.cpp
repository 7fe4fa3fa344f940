/*
 * Checks that tool frame matrices are correct and that the cache holding them forgets at the right
 * moments. The tests set what the machine answers through the shared Frames() record, ask for a
 * matrix through a placed tool, then read the cache counters. Several change the machine's answer
 * after the first request, so a kept matrix can be told from a recomputed one. The cache outlives
 * a single test, so the fixture empties it both before and after.
 */
#include <gtest/gtest.h>

#include "document/undo/undo_manager.h"
#include "services/callback_lists.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::Turn;

class ToolCSCacheTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    // Must follow InstallTestMachine: it copies the hooks in force and adds its own, so hooks
    // installed later could replace them.
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
  }
  void TearDown() override {
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  // Tool n, an end mill, at position pos of group 1.
  QV_MarskTool* Mill(int32_t n, int32_t pos) {
    QV_MarskTool* t = Place<FlatEndMill>(n);
    t->SetTG(1);
    t->SetTGPos(pos);
    return t;
  }
  // Changes only what the machine will answer. Matrices already cached keep the old values until
  // something drops them.
  static void SetPosition(int32_t pos, const trMatrix& frame, const trMatrix& dlog) {
    Frames().positions[{1, pos}] = {frame, dlog};
  }
  // The matrix applies on the left, so going from A to B and then to C is Mul(B to C, A to B).
  static trMatrix Frame(const QV_MarskTool* t, int32_t from, int32_t to) {
    trMatrix m;
    GetToolFrameTransform(t, from, to, 0, m);
    return m;
  }
};

TEST_F(ToolCSCacheTest, PositionFrameIsTheMachineMatrixInPartUnits) {
  struct Case {
    bool inches;
    double scale;
  };
  for (const Case c : {Case{true, 39.37007874}, Case{false, 1000.0}}) {
    SetPart(true, c.inches);
    // Cached matrices are in part units, so one kept from the inch pass would be wrong in the
    // millimetre pass.
    ClearToolCSCache();
    SetPosition(2, Turn(2, 30, {0.1, -0.2, 0.3}), trMatrix{});
    QV_MarskTool* t = Mill(4, 2);
    // Only the translation is scaled: 0.1 m becomes 3.937007874 inches or 100 mm, while the 30
    // degree turn stays as it is.
    const trMatrix expect = Turn(2, 30, {0.1 * c.scale, -0.2 * c.scale, 0.3 * c.scale});
    const trMatrix posToTG = Frame(t, kFrameToolPos, kFrameTurretGroup);
    EXPECT_TRUE(Near(posToTG, expect, 1e-9)) << c.inches;
    // Near compares the terms alone, so the class bit that marks a translation needs its own
    // check.
    EXPECT_TRUE(posToTG.cls & kMatTranslate);
    // The way back undoes it.
    EXPECT_TRUE(Near(Mul(Frame(t, kFrameTurretGroup, kFrameToolPos), posToTG), trMatrix{}));
    // The next pass places tool 4 again, so the table and the part's tools are emptied first.
    ResetToolTable();
    ClearPartTools();
  }
}

TEST_F(ToolCSCacheTest, IdenticalFramesGiveTheIdentityAndCacheNothing) {
  SetPosition(1, Turn(2, 90, {0.5, 0, 0}), Turn(0, 90));
  QV_MarskTool* t = Mill(1, 1);
  // Position and mounting both turn here, so the identity comes from asking for the same frame on
  // both sides, not from a plain machine.
  for (int32_t kind : {kFrameTurretGroup, kFrameToolPos, kFrameToolDef, kFrameStdOrient}) {
    trMatrix m;
    GetToolFrameMatrix(t, kind, 1, 0, kind, 1, 0, m);
    EXPECT_TRUE(Near(m, trMatrix{})) << kind;
  }
  EXPECT_EQ(ToolCSCacheMatrixCount(), 0u);
  EXPECT_FALSE(ToolCSCacheHasCell(t->GetCellIndex()));
}

TEST_F(ToolCSCacheTest, AMatrixIsComputedOnceAndTheReverseIsASecondEntry) {
  SetPosition(1, Turn(2, 90, {0.5, 0, 0}), trMatrix{});
  QV_MarskTool* t = Mill(1, 1);
  const trMatrix first = Frame(t, kFrameToolPos, kFrameTurretGroup);
  // One request stores one direction; the reverse is added only when it is asked for.
  EXPECT_EQ(ToolCSCacheMatrixCount(), 1u);
  // The machine now answers otherwise: the stored matrix is what comes back.
  SetPosition(1, Turn(2, 45), trMatrix{});
  EXPECT_TRUE(Near(Frame(t, kFrameToolPos, kFrameTurretGroup), first));
  EXPECT_EQ(ToolCSCacheMatrixCount(), 1u);
  // The machine says 45 degrees by now, yet the reverse must undo the stored 90. One built from
  // the new answer would leave a turn of 45 degrees.
  const trMatrix back = Frame(t, kFrameTurretGroup, kFrameToolPos);
  EXPECT_EQ(ToolCSCacheMatrixCount(), 2u);
  EXPECT_TRUE(Near(Mul(back, first), trMatrix{}));
}

TEST_F(ToolCSCacheTest, ForgettingAToolDropsItsDefinitionFramesOnEitherSide) {
  SetPosition(1, Turn(2, 90, {0.5, 0, 0}), Turn(2, 30));
  SetPosition(2, Turn(2, 0), Turn(2, 60));
  QV_MarskTool* t = Mill(1, 1);
  QV_MarskTool* other = Mill(2, 2);
  const trMatrix otherBefore = Frame(other, kFrameToolDef, kFrameTurretGroup);
  Frame(t, kFrameToolDef, kFrameTurretGroup);
  Frame(t, kFrameTurretGroup, kFrameToolDef);
  EXPECT_TRUE(ToolCSCacheHasCell(t->GetCellIndex()));
  // Another mounting: only a recomputation shows it.
  SetPosition(1, Turn(2, 90, {0.5, 0, 0}), Turn(2, 10));
  // The other tool's mounting changes as well, so getting its old matrix back below proves that
  // its entry was kept.
  SetPosition(2, Turn(2, 0), Turn(2, 20));
  qv_InvalidateToolCSCache(1);
  EXPECT_FALSE(ToolCSCacheHasCell(t->GetCellIndex()));
  // Mounting first, then position: turns of 10 and 90 degrees make 100, and 0.5 m is 19.68503937
  // inches. The position frame is the same before and after, so this does not show whether a
  // position entry was dropped.
  const trMatrix defToTG = Mul(Turn(2, 90, {0.5 * 39.37007874, 0, 0}), Turn(2, 10));
  EXPECT_TRUE(Near(Frame(t, kFrameToolDef, kFrameTurretGroup), defToTG, 1e-9));
  EXPECT_TRUE(Near(Mul(Frame(t, kFrameTurretGroup, kFrameToolDef), defToTG), trMatrix{}));
  // The other tool's entries stay.
  EXPECT_TRUE(Near(Frame(other, kFrameToolDef, kFrameTurretGroup), otherBefore));
}

TEST_F(ToolCSCacheTest, NumbersWithoutAToolForgetNothing) {
  SetPosition(1, Turn(2, 90), Turn(2, 30));
  QV_MarskTool* t = Mill(1, 1);
  Frame(t, kFrameToolDef, kFrameTurretGroup);
  const size_t count = ToolCSCacheMatrixCount();
  // Only tool 1 is placed, so none of these numbers has a tool; each must be harmless and give
  // flag 0.
  for (int32_t n : {-1, 0, 2, 999, 1000}) {
    qv_InvalidateToolCSCache(n);
    EXPECT_EQ(ToolCSCacheMatrixCount(), count) << n;
    EXPECT_EQ(GetToolTurningPlaneFlag(n), 0) << n;
  }
  EXPECT_TRUE(ToolCSCacheHasCell(t->GetCellIndex()));
}

TEST_F(ToolCSCacheTest, RenumberingForgetsBothNumbers) {
  SetPosition(1, Turn(2, 90), Turn(2, 30));
  SetPosition(2, Turn(2, 0), Turn(2, 60));
  QV_MarskTool* a = Mill(3, 1);
  QV_MarskTool* b = Mill(5, 2);
  // Noted before the move, so the checks look at the cells the two tools had when their matrices
  // were stored.
  const int32_t cellA = a->GetCellIndex(), cellB = b->GetCellIndex();
  Frame(a, kFrameToolDef, kFrameTurretGroup);
  Frame(b, kFrameToolDef, kFrameTurretGroup);
  MoveTool(3, 5);
  EXPECT_FALSE(ToolCSCacheHasCell(cellA));
  EXPECT_FALSE(ToolCSCacheHasCell(cellB));
}

TEST_F(ToolCSCacheTest, PartMachineToolAndUndoEventsEmptyTheCache) {
  RegisterToolCSCacheListeners();
  SetPosition(1, Turn(2, 90), Turn(2, 30));
  QV_MarskTool* t = Mill(1, 1);
  // Stores both a matrix and a flag for tool 1, so that a later zero means something. A failed
  // ASSERT leaves only this lambda, not the test.
  auto fill = [&] {
    Frame(t, kFrameToolDef, kFrameTurretGroup);
    GetToolTurningPlaneFlag(1);
    ASSERT_GT(ToolCSCacheMatrixCount(), 0u);
    ASSERT_EQ(ToolCSCacheFlagCount(), 1u);
  };
  for (int32_t event : {0, 1, 2, 5, 10}) {
    fill();
    CallFileIOCallbacks(event, "");
    EXPECT_EQ(ToolCSCacheMatrixCount(), 0u) << event;
    EXPECT_EQ(ToolCSCacheFlagCount(), 0u) << event;
  }
  // Saving the part changes no frame.
  fill();
  CallFileIOCallbacks(3, "");
  EXPECT_GT(ToolCSCacheMatrixCount(), 0u);
  // A tool changed or deleted forgets that tool.
  for (int32_t row : {5, 7}) {
    fill();
    CallToolCallBacks(row, 1, nullptr);
    EXPECT_FALSE(ToolCSCacheHasCell(t->GetCellIndex())) << row;
    EXPECT_EQ(ToolCSCacheFlagCount(), 0u) << row;
  }
  // Undoing a tool step (plug-in undo type 3) clears everything; a step of type 6 does not.
  fill();
  NotifyUndoCallbacks(0, 4, 0);
  EXPECT_GT(ToolCSCacheMatrixCount(), 0u);
  // The cache is still filled from before the previous call, so this call alone accounts for the
  // drop to zero.
  NotifyUndoCallbacks(0, 3, 0);
  EXPECT_EQ(ToolCSCacheMatrixCount(), 0u);
}

}  // namespace

namespace {

// Frames composed on a machine whose position, mounting and holder axis all turn and move:
// every matrix undoes its way back, and M(A -> C) = M(B -> C) * M(A -> B), for a mill and a
// lathe tool across kinds, spaces and holder states.
TEST_F(ToolCSCacheTest, FramesComposeAcrossKindsSpacesAndStates) {
  // Turns about different axes do not commute, so a product taken in the wrong order shows up as a
  // difference.
  SetPosition(1, Turn(2, 30, {0.1, 0.2, 0.3}), Mul(Turn(0, 20), Turn(2, 45)));
  SetPosition(2, Turn(1, 90, {0, -0.05, 0.2}), Turn(2, 60));
  TGRotaryAxisRec rec;
  rec.axisId = 1;
  rec.valid = true;
  rec.direction = {0, 0, 1};
  rec.point = {1, 2, 0};
  rec.angle = 10;
  Frames().rotary[1] = rec;
  Machine().linAxes = 3;  // the group carries B and setup angles
  QV_MarskTool* mill = Mill(1, 2);
  auto* lathe = Place<Diamond80>(2);
  lathe->SetTG(1);
  lathe->SetTGPos(1);
  lathe->SetBAngle(25);
  lathe->SetSetupAngle(-40);
  struct F {
    int32_t kind, space, state;
  };
  // 4 kinds, 2 spaces and 2 states give 16 frames, hence 256 pairs and 4096 triples for each tool.
  std::vector<F> frames;
  for (int32_t kind = 0; kind < 4; ++kind)
    for (int32_t space = 0; space < 2; ++space)
      for (int32_t state : {0, 3}) frames.push_back({kind, space, state});
  for (const QV_MarskTool* t : {mill, static_cast<QV_MarskTool*>(lathe)}) {
    auto m = [&](const F& a, const F& b) {
      trMatrix out;
      GetToolFrameMatrix(t, a.kind, a.space, a.state, b.kind, b.space, b.state, out);
      return out;
    };
    for (const F& a : frames) {
      for (const F& b : frames) {
        const trMatrix ab = m(a, b);
        // ASSERT ends the test at the first bad pair, where EXPECT could print thousands of
        // messages.
        ASSERT_TRUE(Near(Mul(m(b, a), ab), trMatrix{}, 1e-9))
            << t->GetCellIndex() << ": " << a.kind << a.space << a.state << " -> " << b.kind
            << b.space << b.state;
        for (const F& c : frames) {
          ASSERT_TRUE(Near(m(a, c), Mul(m(b, c), ab), 1e-9))
              << a.kind << a.space << a.state << " " << b.kind << b.space << b.state << " "
              << c.kind << c.space << c.state;
        }
      }
    }
  }
  // The lathe holder really turns between states, the mill tool has none.
  trMatrix s;
  // State 3 adds the 25 degree B angle and state 0 does not. The looser 1e-6 keeps rounding error
  // from passing as a turn.
  GetToolStateTransform(lathe, 0, 3, kFrameToolDef, 0, s);
  EXPECT_FALSE(Near(s, trMatrix{}, 1e-6));
  GetToolStateTransform(mill, 0, 3, kFrameToolDef, 0, s);
  EXPECT_TRUE(Near(s, trMatrix{}));
}

}  // namespace
