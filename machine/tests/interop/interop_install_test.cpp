// The inter-operation services answered by the machine and the iterator's flows.
#include "machine/interop/interop_install.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/interop/interop_services.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tests/workpieces/wp_test_support.h"

namespace {

// Checks what the installed machine services answer, first about a loaded two-flow definition and
// then about flows held by an iterator. SetUp saves the registered table, puts an empty one in its
// place and installs the machine's answers, so nothing an earlier test registered can reply. The
// tests then write fields straight into the iterator's flow records and read them back through the
// services. TearDown puts the saved table back before the base class cleans up.
class InterOpMachineServices : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    // The copy must be taken before the next line replaces the table, or TearDown would restore an
    // empty one.
    saved_ = GetInterOpServices();
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    Use(d);
  }
  void TearDown() override {
    SetInterOpServices(saved_);
    MachineTablesTest::TearDown();
  }
  InterOpServices saved_;
};

}  // namespace

TEST_F(InterOpMachineServices, TheMachineAnswers) {
  const InterOpServices& s = GetInterOpServices();
  EXPECT_EQ(s.GetMachFlowCount(), 2);
  EXPECT_TRUE(s.LathePart());
  EXPECT_FALSE(s.MachHasRotHead());
  EXPECT_EQ(s.GetWPAxisDirSign(7), 1);  // no such work piece: the plain sense
}

TEST_F(InterOpMachineServices, TheFlowsAnswerFromTheIterator) {
  ProgItr itr;
  FlowInfo* f = itr.flow_info(2);
  ASSERT_NE(f, nullptr);
  f->CurOp.id = {4, 2};
  f->NextOp.id = {9, 1};
  f->ZPassIndex = 3;
  f->OriginIndex = 1;
  f->RotationIndex = 2;
  const InterOpServices& s = GetInterOpServices();
  EXPECT_EQ(s.GetCurOpInst(&itr, 2).op, 4);
  EXPECT_EQ(s.GetCurOpInst(&itr, 2).inst, 2);
  EXPECT_EQ(s.GetNextOpInst(&itr, 2).op, 9);
  const FlowCounters c = s.GetFlowCounters(&itr, 2);
  EXPECT_EQ(c.ZPassIndex, 3);
  EXPECT_EQ(c.OriginIndex, 1);
  EXPECT_EQ(c.RotationIndex, 2);
  // Comparing addresses shows that the service hands out the iterator's own set, not a copy, so it
  // must not be used after the iterator is gone.
  EXPECT_EQ(s.GetFlowInterpSet(&itr, 2), &f->CurInterp);
  EXPECT_EQ(s.GetFlowInterpSet2(&itr, 2), &f->NextInterp);
  // A flow the machine does not have, or no iterator, gives the neutral answers.
  for (int32_t flow : {0, 3}) {
    EXPECT_EQ(s.GetCurOpInst(&itr, flow).op, 0);
    EXPECT_EQ(s.GetFlowCounters(&itr, flow).ZPassIndex, 0);
    EXPECT_EQ(s.GetFlowInterpSet(&itr, flow), nullptr);
  }
  EXPECT_EQ(s.GetNextOpInst(nullptr, 1).op, 0);
}

TEST_F(InterOpMachineServices, TheReplayStateOfAFlow) {
  ProgItr itr;
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  f->WrapDepth = 12.5;
  f->PosBranch = 1;
  f->WrapStartAngle = 33;
  const InterOpServices& s = GetInterOpServices();
  EXPECT_EQ(s.GetFlowValue(&itr, 1), 12.5);
  EXPECT_EQ(s.GetFlowStateFlag(&itr, 1), 1);
  EXPECT_EQ(s.GetFlowSavedAngle(&itr, 1), 33);
  // The operation markers of the links are written while the replay asks for them.
  EXPECT_FALSE(s.GetItrEventFlag(&itr));
  // The flag is read at each call: the same service that answered false above answers true once
  // this switch is set.
  itr.get_impl().Settings.Switch10 = 1;
  EXPECT_TRUE(s.GetItrEventFlag(&itr));
  EXPECT_FALSE(s.GetItrEventFlag(nullptr));
  EXPECT_EQ(s.GetFlowValue(&itr, 3), 0.0);
  EXPECT_EQ(s.GetFlowStateFlag(nullptr, 1), 0);
}
