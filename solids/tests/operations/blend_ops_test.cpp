// The blend operations' frame on the test kit, whose modeller has no blends: every solid fails.
// Oracles: the undo history's own counts and the selection list as set up by hand.
#include <gtest/gtest.h>

#include "document/undo/undo_manager.h"
#include "platform/memory.h"
#include "solids/build/solid_history.h"
#include "solids/operations/blend_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

// Checks what the blend operations do around the modeller call when no solid can be blended:
// whether an undo step is pushed, whether the table and bodies stay as they were, and whether the
// selection survives. SetUp starts from an empty undo history and adds two blocks, so CanUndo()
// answers for the operation under test alone. TearDown empties the selection and the history
// before the table fixture goes.
class BlendFrameTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
    a_ = AddBlock("a");
    b_ = AddBlock("b");
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    SolidTableTest::TearDown();
  }
  int32_t a_ = 0, b_ = 0;
};

TEST_F(BlendFrameTest, WithNoEdgeSelectedNothingHappensNotEvenAnUndoStep) {
  // A selected face makes the list non-empty, so the refusal comes from the lack of edges and not
  // from an empty selection.
  GetSolidSelectList().Add(a_, CBiBody(GetSolidBiId(a_)).face_n(0).entity(), kSolidListFace, false);
  // One zeroed marker, so that the handle itself is not empty when the variable round is called.
  Handle marks = NewHandleClear(sizeof(VRMark));
  const int32_t count = LiveSolidCount();
  EXPECT_FALSE(ChamferEdges(0.1, true));
  EXPECT_FALSE(RoundEdges(false, 0.1, true));
  RoundEdgesVariable(marks, false, true);
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(LiveSolidCount(), count);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  DisposeHandle(marks);
}

TEST_F(BlendFrameTest, WhenEverySolidFailsTheSelectionStaysAndTheResultIsFalse) {
  CSolidList& list = GetSolidSelectList();
  list.Add(a_, CBiBody(GetSolidBiId(a_)).edge_n(0).entity(), kSolidListEdge, false);
  list.Add(b_, CBiBody(GetSolidBiId(b_)).edge_n(3).entity(), kSolidListEdge, false);
  const CBiId aBody = GetSolidBiId(a_), bBody = GetSolidBiId(b_);
  const int32_t count = LiveSolidCount();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*run)();
  };
  const Case cases[] = {
      {"chamfer", [] { return ChamferEdges(0.1, true); }},
      {"round", [] { return RoundEdges(true, 0.1, true); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_TRUE(CanUndo()) << c.what << ": the undo step is pushed before any solid is touched";
    EXPECT_EQ(LiveSolidCount(), count) << c.what;
    EXPECT_EQ(GetSolidBiId(a_), aBody);
    EXPECT_EQ(GetSolidBiId(b_), bBody);
    EXPECT_EQ(GetSolidStatus(a_), 0);
    EXPECT_EQ(list.Count(kSolidListEdge), 2) << c.what << ": the selection stays";
  }
  // The variable round fails the same way (the test kit has none).
  const CBiEdge e = CBiBody(aBody).edge_n(0);
  double t0 = 0, t1 = 0;
  e.param_bounds(&t0, &t1);
  VRMark m;
  m.solid = a_;
  m.id = uint64_t(e.id());
  // The marker names a selected edge and a parameter within its bounds, so it is not dropped as
  // unknown or deselected.
  m.parameter = t0;
  m.radius = 0.1;
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(&m, &h, sizeof m), 0);
  // This call returns nothing, so failure shows only in the unchanged solid count and the
  // selection that stays.
  RoundEdgesVariable(h, false, true);
  EXPECT_EQ(LiveSolidCount(), count);
  EXPECT_EQ(list.Count(kSolidListEdge), 2);
  DisposeHandle(h);
}

}  // namespace
}  // namespace solidtest
