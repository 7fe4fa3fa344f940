// The program iterator's records: a fresh iterator, its queries and their neutral answers, and
// copies that share nothing mutable with their source.
#include "machine/progitr/prog_itr.h"

#include <gtest/gtest.h>

#include "machine/def/mach_def.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/build_tree.h"

using MachTree::NodeID;

namespace {

// Checks the iterator's records on a mill-turn machine with two flows, two turret groups and one
// work piece. The set-up installs that machine before each fixture test, because an iterator made
// without arguments takes its flows, groups and work pieces from it. The tests read a fresh
// iterator, ask it for numbers outside its ranges, then fill its inner records by hand to see what
// a copy takes along and what clearing removes. The sync bookkeeping at the end needs no machine
// and works on hand-made entries.
class ProgItrRecords : public wp_test::MachineTablesTest {
 protected:
  // The base set-up runs first, then the definition is read and put in use. A failed read ends the
  // set-up there, and the test body is not run.
  void SetUp() override {
    MachineTablesTest::SetUp();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    Use(d);
  }
};

}  // namespace

TEST_F(ProgItrRecords, FreshIteratorIsDone) {
  ProgItr itr;
  EXPECT_TRUE(itr.IsDone());
  EXPECT_EQ(itr.GetStepCount(), -1);
  EXPECT_EQ(itr.GetTime(), 0);
  EXPECT_EQ(itr.flow_count(), 2);
  EXPECT_EQ(itr.get_impl().TGStates.size(), 2u);
  EXPECT_EQ(itr.get_impl().WPStates.size(), 1u);
  EXPECT_EQ(itr.GetErrors().count(), 0);
  FlowPos pos;
  // A number no flow has, so that the 0 read afterwards shows that a refused query still
  // overwrites the caller's record.
  pos.FlowNum = 9;
  EXPECT_FALSE(itr.GetFlowInfo(0, pos));
  EXPECT_EQ(pos.FlowNum, 0);
  EXPECT_FALSE(itr.GetFlowInfo(3, pos));
  // An inactive flow still fills the record.
  ASSERT_TRUE(itr.GetFlowInfo(2, pos));
  EXPECT_EQ(pos.FlowNum, 2);
  EXPECT_EQ(pos.FeatState, 1);
  EXPECT_EQ(pos.CurOp.op, 0);
  EXPECT_EQ(pos.OpCounter, -1);
  EXPECT_EQ(pos.ElapsedTime, 0);
  EXPECT_TRUE(itr.FlowIsDone(1));
  CFeature f;
  EXPECT_FALSE(itr.GetFlowFeat(1, f));
  int32_t kind = 0;
  EXPECT_FALSE(itr.GetLastEventKind(1, kind));
  // The turret index block of group 1 follows its definition.
  const TGState* tg = itr.tg_state(1);
  ASSERT_TRUE(tg);
  EXPECT_EQ(tg->ID, (NodeID{NodeID::TurretGroup, 1, 0}));
  EXPECT_EQ(tg->CurWP, -1);
  EXPECT_EQ(tg->Index.first, GetTGDef(1)->get_min_tool_pos());
  // The conditional takes the whole "or" as its test: types 0 and 3 expect 1, other types 0.
  EXPECT_EQ(tg->Index.changer, GetTGDef(1)->get_type() == 0 || GetTGDef(1)->get_type() == 3 ? 1 : 0);
}

TEST_F(ProgItrRecords, NumbersOutOfRangeAnswerNeutrally) {
  ProgItr itr;
  for (int32_t n : {-1, 0, 3, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(itr.GetTGNode(n), nullptr);
    EXPECT_EQ(itr.GetWPNode(n), nullptr);
    EXPECT_EQ(itr.GetTGToolNum(n), 0);
    // The neutral work piece is 1, not 0 or -1. A real group that has none yet answers -1, as
    // group 1 does after the loop, so the two cases stay apart.
    EXPECT_EQ(itr.GetTGCurWP(n), 1);
    EXPECT_FALSE(itr.SetTGAngle(n, 2, 10));
    EXPECT_FALSE(itr.SetWPAngle(n, 2, 10));
    EXPECT_EQ(itr.GetFlowTG(n), 0);
    EXPECT_EQ(itr.GetCurOp(n), 0);
    EXPECT_EQ(itr.GetFlowInterpSet(n), nullptr);
    EXPECT_EQ(itr.CloneFlowItr(n), nullptr);
  }
  EXPECT_EQ(itr.GetTGCurWP(1), -1);
}

// A group's work piece is its state's only while the definition has the group's component;
// work piece 1 is answered without looking, and must agree with the look in every case.
TEST_F(ProgItrRecords, AGroupsWorkPieceNeedsItsComponentUnlessItIsOne) {
  ProgItr itr;
  ProgItr::impl& d = itr.get_impl();
  ASSERT_GE(d.TGStates.size(), 1u);
  // One state more than the definition has groups gives a number that passes the range check but
  // finds no component. The two asserts below make sure of both halves of that premise.
  const int32_t missing = int32_t(d.TGStates.size()) + 1;  // a state without a component
  d.TGStates.resize(size_t(missing));
  ASSERT_GE(FindCompNode(itr.GetMachDef(), CComponentDef::kTurretGroup, 1), 0);
  ASSERT_LT(FindCompNode(itr.GetMachDef(), CComponentDef::kTurretGroup, missing), 0);
  // Without a component the stored work piece is ignored and the answer is 1: stored 2, -1 and 0
  // all read 1. A stored 1 reads 1 for either group, which is why it can be answered without the
  // look.
  struct Case {
    int32_t tg, curWP, want;
  } cases[] = {
      {1, 1, 1}, {1, 2, 2}, {1, -1, -1}, {1, 0, 0},
      {missing, 1, 1}, {missing, 2, 1}, {missing, -1, 1}, {missing, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << c.tg << " at work piece " << c.curWP);
    d.TGStates[size_t(c.tg - 1)].CurWP = c.curWP;
    EXPECT_EQ(itr.GetTGCurWP(c.tg), c.want);
  }
}

TEST_F(ProgItrRecords, CopiesPoseTheirOwnTree) {
  ProgItr itr;
  ProgItr::impl& d = itr.get_impl();
  // The tree has to exist before the lines below, since the C axis is looked up in it and the
  // group and work piece states are linked to it.
  d.Tree = MakeMachTree(the_machine_def, true, false, false);
  d.StepCount = 4;
  d.ElapsedTime = 2.5;
  d.AxisNodes["C"] = MachTree::AsAxis(MachTree::FindNodeByName("C", d.Tree));
  for (size_t i = 0; i < d.TGStates.size(); ++i) d.TGStates[i].link(int32_t(i + 1), &itr, d.Tree);
  for (size_t i = 0; i < d.WPStates.size(); ++i) d.WPStates[i].link(int32_t(i + 1), &itr, d.Tree);
  d.Flows[0].Active = 1;
  // An iterator over the single operation 5, so one increment finishes it. Stepping the copy's
  // below shows whether the two share it.
  d.Flows[0].Itr = std::make_shared<OneOpItr>(int16_t(5));
  d.Flows[0].Itr->init(1, &itr);
  d.Errors.add(ProgItrErr_RPM(5));
  ASSERT_TRUE(itr.GetWPNode(1));
  ASSERT_TRUE(itr.SetWPAngle(1, 2, 30));

  // The clone comes back as a plain pointer that the caller must delete, hence the unique_ptr.
  std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
  EXPECT_EQ(copy->GetStepCount(), 4);
  EXPECT_EQ(copy->GetTime(), 2.5);
  EXPECT_EQ(copy->GetErrors().count(), 1);
  ASSERT_TRUE(copy->GetTree());
  EXPECT_NE(copy->GetTree(), itr.GetTree());
  // The nodes kept by the copy must lie in the copy's own tree. If they still pointed into the
  // source's tree, turning the copy's work piece to 75 would move the source's C axis away from
  // 30.
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(copy->GetTree().get(), copy->GetWPNode(1)));
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(copy->GetTree().get(), copy->get_impl().AxisNodes["C"]));
  EXPECT_EQ(copy->get_impl().AxisNodes["C"]->state(), 30);
  // Posing or stepping the copy leaves the source alone.
  ASSERT_TRUE(copy->SetWPAngle(1, 2, 75));
  EXPECT_EQ(d.AxisNodes["C"]->state(), 30);
  ++*copy->get_impl().Flows[0].Itr;
  EXPECT_TRUE(copy->get_impl().Flows[0].Itr->done());
  EXPECT_FALSE(d.Flows[0].Itr->done());
  // A flow refers back to its iterator, so copying must set this to the copy.
  EXPECT_EQ(copy->get_impl().Flows[0].owner, copy.get());
  // A mutable definition belongs to its iterator.
  itr.GetMutableMachDef().revision = 77;
  std::unique_ptr<ProgItr> copy2(CloneProgItr(itr));
  copy2->GetMutableMachDef().revision = 78;
  EXPECT_EQ(itr.GetMachDef().revision, 77);
  EXPECT_NE(the_machine_def.revision, 78);
  // Clearing returns to the fresh state.
  itr.Clear();
  EXPECT_EQ(itr.GetStepCount(), -1);
  EXPECT_FALSE(itr.GetTree());
  EXPECT_EQ(itr.GetErrors().count(), 0);
  EXPECT_TRUE(itr.IsDone());
}

TEST(SyncBookkeeping, ReadySyncsAreReleasedOnce) {
  SyncData data;
  SyncEntry two;
  // The first number is the flow, the second its operation and the fourth whether it has arrived:
  // flow 1 waits at sync 5 with operation 3, flow 2 is still to come with operation 8.
  two.participants = {{1, 3, 0, 1, 0}, {2, 8, 1, 0, 1}};
  data.entries[{5, 0}] = two;
  data.entries[{6, 0}] = SyncEntry{0, {{1, 4, 2, 1, 0}, {2, 9, 2, 1, 0}}};
  const SyncParticipant* p = nullptr;
  ASSERT_TRUE(data.FindParticipant({5, 0}, 2, &p));
  EXPECT_EQ(p->op, 8);
  // A miss also sets the pointer to null, so the participant found before cannot be taken for the
  // answer.
  EXPECT_FALSE(data.FindParticipant({5, 0}, 3, &p));
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(data.FindParticipant({7, 0}, 1, &p));
  std::vector<std::pair<SyncID, SyncEntry*>> ready;
  // Sync 9 has no entry and is passed over without being created.
  data.CollectReady({{5, 0}, {6, 0}, {9, 0}}, ready);
  ASSERT_EQ(ready.size(), 1u);  // flow 2 has not arrived at sync 5
  EXPECT_EQ(ready[0].first.number, 6);
  ready.clear();
  data.CollectReady({{6, 0}}, ready);
  EXPECT_TRUE(ready.empty());  // released already
  // Collecting only marks an entry as released; this call removes it. Sync 6 goes and sync 5,
  // still waiting, stays.
  data.EraseReleased();
  EXPECT_EQ(data.entries.size(), 1u);
  // Flow 1's arrival goes from 1 back to 0. The erased sync 6 has nothing to reset and answers
  // false.
  EXPECT_TRUE(data.ResetArrivals({5, 0}));
  EXPECT_EQ((data.entries[SyncID{5, 0}].participants[0].arrived), 0);
  EXPECT_FALSE(data.ResetArrivals({6, 0}));
}
