// Flow iterators over the operations of a part: which operations each yields, in which order,
// and how clones continue or start again.
#include "machine/progitr/flow_itr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"

namespace {

class FlowItrs : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    OpServiceHooks h;
    h.getToolTG = [](int32_t tool) { return tool; };  // tool n sits in turret group n
    h.getTGFlow = [](int32_t tg) { return tg == 2 ? 2 : 1; };
    SetOpServiceHooks(h);
  }
  void TearDown() override {
    SetOpInstanceScheme(nullptr, "");
    SetOpAccessHooks(OpAccessHooks{});
    KillExpOps();
    OpsTest::TearDown();
  }
  // A mill operation of tool `tool` with a stored toolpath (or without one).
  static void Op(int16_t op, int16_t tool, bool withPath = true) {
    MakeOp(op, Info(0, 0), tool);
    if (!withPath) return;
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_end(TPt3d{1, 0, 0});
    p.append(f);
    ASSERT_TRUE(p.close());
  }
  static std::vector<int16_t> Walk(FlowItr& it) {
    std::vector<int16_t> ops;
    OpInst cur;
    for (; !it.done(); ++it) {
      it.get_op(cur);
      ops.push_back(cur.id.op);
    }
    it.get_op(cur);
    EXPECT_EQ(cur.id.op, 0);
    return ops;
  }
};

}  // namespace

TEST_F(FlowItrs, AllOpsOfTheFlowInNumberOrder) {
  Op(7, 1);
  Op(3, 1);
  Op(4, 2);         // another flow
  Op(5, 1, false);  // no toolpath
  Op(16000, 1);
  std::unique_ptr<FlowItr> it(AllOpItrMaker().make(nullptr, 1));
  EXPECT_EQ(Walk(*it), (std::vector<int16_t>{3, 7, 16000}));
  std::unique_ptr<FlowItr> two(AllOpItrMaker().make(nullptr, 2));
  EXPECT_EQ(Walk(*two), (std::vector<int16_t>{4}));
  // A clone continues where its source stands.
  it->init(1, nullptr);
  ++*it;
  std::unique_ptr<FlowItr> clone(it->clone());
  EXPECT_EQ(Walk(*clone), (std::vector<int16_t>{7, 16000}));
  std::unique_ptr<FlowItr> none(AllOpItrMaker().make(nullptr, 3));
  EXPECT_TRUE(none->done());
}

TEST_F(FlowItrs, SelectedOnlyStartsAtTheFirstSelected) {
  Op(3, 1);
  Op(7, 1);
  Op(9, 1);
  auto base = std::make_shared<AllOpItrMaker>();
  std::unique_ptr<FlowItr> sel(SelOpItrMaker(base).make(nullptr, 1));
  EXPECT_TRUE(sel->done());
  SetOpTileSelected(7, true);
  SetOpTileSelected(9, true);
  sel.reset(SelOpItrMaker(base).make(nullptr, 1));
  OpInst cur;
  sel->get_op(cur);
  EXPECT_EQ(cur.id.op, 7);
  ++*sel;
  std::unique_ptr<FlowItr> clone(sel->clone());  // starts again
  EXPECT_EQ(Walk(*clone), (std::vector<int16_t>{7, 9}));
  // Posting leaves out its skipped operations.
  CreateExpOps();
  PostSkippedOps().insert(3);
  std::unique_ptr<FlowItr> post(PostOpItrMaker().make(nullptr, 1));
  EXPECT_EQ(Walk(*post), (std::vector<int16_t>{7, 9}));
  PostSkippedOps().clear();
}

TEST_F(FlowItrs, OneOpAndInstanceLists) {
  Op(3, 1);
  std::unique_ptr<FlowItr> one(OneOpItrMaker(3).make(nullptr, 1));
  EXPECT_EQ(Walk(*one), (std::vector<int16_t>{3}));
  std::unique_ptr<FlowItr> other(OneOpItrMaker(3).make(nullptr, 2));
  EXPECT_TRUE(other->done());
  EXPECT_EQ(OpInstanceItrMaker().make(nullptr, 1), nullptr);  // no scheme installed
  SetOpInstanceScheme(
      [](int32_t, bool first, OpInst& out) {
        static int n = 0;
        if (first) n = 0;
        if (++n > 2) return false;
        out = OpInstOf(3);
        out.id.inst = n;
        return true;
      },
      "twice");
  std::unique_ptr<FlowItr> inst(OpInstanceItrMaker().make(nullptr, 1));
  OpInst cur;
  inst->get_op(cur);
  EXPECT_EQ(cur.id.inst, 1);
  ++*inst;
  inst->get_op(cur);
  EXPECT_EQ(cur.id.inst, 2);
  ++*inst;
  EXPECT_TRUE(inst->done());
  inst->get_op(cur);
  EXPECT_EQ(cur.id.op, 0);
  EXPECT_EQ(cur.id.inst, 1);
}

TEST_F(FlowItrs, ExpandedOperationsOfAPostingRun) {
  Op(2, 1);
  Op(5, 2);
  Op(6, 1);
  std::unique_ptr<FlowItr> empty(CDrillExpItrMaker().make(nullptr, 1));
  EXPECT_TRUE(empty->done());
  CreateExpOps();
  std::unique_ptr<FlowItr> it(CDrillExpItrMaker().make(nullptr, 1));
  EXPECT_EQ(Walk(*it), (std::vector<int16_t>{2, 6}));
}

namespace {
bool g_postSelected = false;
bool PostSelectedSetting() { return g_postSelected; }
}  // namespace

class PostOpItrs : public FlowItrs {
 protected:
  void SetUp() override {
    FlowItrs::SetUp();
    g_postSelected = false;
    SetPostSelectedOpsSource(&PostSelectedSetting);
  }
  void TearDown() override {
    SetPostSelectedOpsSource(nullptr);
    PostSkippedOps().clear();
    FlowItrs::TearDown();
  }
};

TEST_F(PostOpItrs, WalksTheExpandedOperationsLeavingOutTheExcludedSet) {
  Op(2, 1);
  Op(4, 1);
  Op(5, 2);
  Op(6, 1);
  CreateExpOps();
  PostOpItr it(1);
  it.init(1, nullptr);
  EXPECT_EQ(Walk(it), (std::vector<int16_t>{2, 4, 6}));
  // A set installed after the iterator was made is read at its later steps.
  it.init(1, nullptr);
  PostSkippedOps() = {4, 6};
  OpInst cur;
  it.get_op(cur);
  EXPECT_EQ(cur.id.op, 2);
  ++it;
  EXPECT_TRUE(it.done());
  // Every operation of the flow excluded: done at init.
  PostSkippedOps() = {2, 4, 6};
  it.init(1, nullptr);
  EXPECT_TRUE(it.done());
  PostOpItr two(2);
  two.init(2, nullptr);
  EXPECT_EQ(Walk(two), (std::vector<int16_t>{5}));
}

TEST_F(PostOpItrs, SelectedOnlyIsReadWhenMadeAndWhenCloned) {
  Op(2, 1);
  Op(4, 1);
  Op(6, 1);
  CreateExpOps();
  SetOpTileSelected(4, true);
  PostOpItr all(1);  // made while the setting is off
  g_postSelected = true;
  PostOpItr sel(1);
  EXPECT_FALSE(all.selected_only());
  EXPECT_TRUE(sel.selected_only());
  sel.init(1, nullptr);
  EXPECT_EQ(Walk(sel), (std::vector<int16_t>{4}));
  // A clone continues from the same operation and takes the setting at cloning time.
  g_postSelected = false;
  all.init(1, nullptr);
  ++all;  // at 4
  std::unique_ptr<FlowItr> clone(all.clone());
  EXPECT_FALSE(static_cast<PostOpItr&>(*clone).selected_only());
  PostSkippedOps() = {6};
  EXPECT_EQ(Walk(*clone), (std::vector<int16_t>{4}));
  // With nothing selected every flow is empty.
  SetOpTileSelected(4, false);
  g_postSelected = true;
  PostOpItr none(1);
  PostSkippedOps().clear();
  none.init(1, nullptr);
  EXPECT_TRUE(none.done());
}

TEST_F(PostOpItrs, AnInstalledInstanceSchemeGivesTheInstances) {
  Op(3, 1);
  Op(8, 1);
  CreateExpOps();
  SetOpInstanceScheme(
      [](int32_t flow, bool first, OpInst& out) {
        static int n = 0;
        if (first) n = 0;
        if (flow != 1 || ++n > 3) return false;
        out = OpInstOf(n == 3 ? 8 : 3);
        out.id.inst = n;
        return true;
      },
      "three");
  PostSkippedOps() = {8};
  PostOpItr it(1);
  it.init(1, nullptr);
  std::vector<int32_t> inst;
  OpInst cur;
  for (; !it.done(); ++it) {
    it.get_op(cur);
    EXPECT_EQ(cur.id.op, 3);
    inst.push_back(cur.id.inst);
  }
  EXPECT_EQ(inst, (std::vector<int32_t>{1, 2}));
}

TEST(ForRealsRotAxisFilter, LeavesOutToolChangeAxes) {
  MachTree::RotaryAxisNode c("C", "", MachTree::NodeID{});
  MachTree::LinearAxisNode x("X", "", MachTree::NodeID{});
  EXPECT_TRUE(ForRealsRotAxis().match(c));
  EXPECT_FALSE(ForRealsRotAxis().match(x));
  c.turret = true;
  EXPECT_FALSE(ForRealsRotAxis().clone()->match(c));
}

TEST_F(FlowItrs, TheSchemeStoreRefusesASecondSchemeUntilCleared) {
  Op(3, 1);
  EXPECT_FALSE(IsOpInstanceSchemeInstalled());
  EXPECT_FALSE(InstallOpInstanceScheme("empty", nullptr));
  // The same working instance comes back on every call: the scheme counts in it.
  int calls = 0;
  ASSERT_TRUE(InstallOpInstanceScheme("counting", [&calls](int32_t flow, bool first, OpInst& inst) {
    ++calls;
    if (first) {
      inst = OpInstOf(3);
      inst.id.inst = 0;
    }
    if (flow != 1 || inst.id.inst >= 3) return false;
    ++inst.id.inst;
    return true;
  }));
  EXPECT_FALSE(InstallOpInstanceScheme("second", [](int32_t, bool, OpInst&) { return false; }));
  EXPECT_EQ(GetOpInstanceSchemeIdentity(), "counting");
  EXPECT_EQ(OpInstanceSchemeName(), "counting");
  std::unique_ptr<FlowItr> it(OpInstanceItrMaker().make(nullptr, 1));
  ASSERT_NE(it, nullptr);
  std::vector<int32_t> insts;
  for (OpInst cur; !it->done(); ++*it) {
    it->get_op(cur);
    insts.push_back(cur.id.inst);
  }
  EXPECT_EQ(insts, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(calls, 4);
  // A flow the scheme lists nothing for is done at once.
  std::unique_ptr<FlowItr> none(OpInstanceItrMaker().make(nullptr, 2));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->done());

  ClearOpInstanceScheme();
  EXPECT_FALSE(IsOpInstanceSchemeInstalled());
  EXPECT_EQ(GetOpInstanceSchemeIdentity(), "");
  ClearOpInstanceScheme();  // nothing installed: stays empty
  EXPECT_FALSE(IsOpInstanceSchemeInstalled());
  EXPECT_TRUE(InstallOpInstanceScheme("second", [](int32_t, bool, OpInst&) { return false; }));
  EXPECT_EQ(GetOpInstanceSchemeIdentity(), "second");
  ClearOpInstanceScheme();
}

TEST_F(FlowItrs, TheFlowOpTestAndOneOpMakerAgree) {
  Op(3, 1);
  Op(4, 2);
  Op(5, 1, false);
  struct Case {
    int16_t op;
    int32_t flow;
    bool expect;
  };
  for (const Case& c : {Case{3, 1, true}, Case{3, 2, false}, Case{4, 2, true}, Case{5, 1, false}, Case{0, 1, false},
                        Case{-3, 1, false}, Case{9, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.op << " in flow " << c.flow);
    EXPECT_EQ(IsFlowOp(c.op, c.flow), c.expect);
    std::unique_ptr<FlowItr> one(OneOpItrMaker(c.op).make(nullptr, c.flow));
    EXPECT_EQ(one->done(), !c.expect);
  }
  // One step ends a single operation; init makes it current again.
  OneOpItr direct(3);
  direct.init(1, nullptr);
  ++direct;
  EXPECT_TRUE(direct.done());
  direct.init(1, nullptr);
  EXPECT_FALSE(direct.done());
}

// An instance of an operation that names no CS stands in its operation's work fixture offset
// when the operation's CS has one, else in the CS itself; a named CS is kept as given.
TEST_F(FlowItrs, AnInstanceTakesItsCoordinateSystemFromTheOperation) {
  InstallOpAccessHooks();  // the iterators read an operation's CS through them
  LoadCSList();
  trMatrix shifted;
  GetIdentityMatrix(shifted);
  shifted.m[0][3] = 10;
  shifted.cls = kMatTranslate;
  const int16_t fixture = NewCSFromMatrix(shifted, 1, "Fixture");
  shifted.m[1][3] = 10;
  const int16_t plain = NewCSFromMatrix(shifted, 1, "Plain");
  ASSERT_GT(fixture, 1);
  ASSERT_GT(plain, fixture);
  SetCSWFO(fixture, 54);
  SetCSWFO(plain, -3);  // a damaged offset counts as none
  Op(1, 1);
  SetOpCS(1, fixture);
  Op(2, 1);
  SetOpCS(2, plain);
  struct Case {
    int16_t op;
    int32_t cs;
    int32_t expected;
  };
  const Case cases[] = {
      {1, 0, 54}, {2, 0, plain}, {1, 7, 7}, {0, 0, 0}, {0, 5, 5},
  };
  trMatrix none{};
  for (const Case& c : cases) {
    OpInst inst;
    OpInst::set(inst, OpInstID{c.op, 1}, false, none, c.cs, false, nullptr);
    EXPECT_EQ(inst.cs, c.expected) << "operation " << c.op << " cs " << c.cs;
  }
  EXPECT_EQ(OpInstOf(1).cs, 54);
  EXPECT_EQ(OpInstDefaultCS(2), plain);
}

TEST_F(FlowItrs, APlacementNeedsAnOperationAndAMatrixThatMoves) {
  Op(1, 1);
  trMatrix moved;
  GetIdentityMatrix(moved);
  moved.m[0][3] = 5;
  moved.cls = kMatTranslate;
  trMatrix identity;
  GetIdentityMatrix(identity);
  int payload = 0;
  struct Case {
    int16_t op;
    bool asked;
    const trMatrix* matrix;
    bool withData;
    uint8_t placed;
  };
  const Case cases[] = {
      {1, true, &moved, false, 1},    {1, false, &moved, false, 0}, {1, true, &identity, true, 0},
      {0, true, &moved, true, 0},     {-2, true, &moved, false, 0},
  };
  for (const Case& c : cases) {
    OpInst inst;
    inst.data = &payload;  // left over from an earlier fill
    const bool answer = OpInst::set(inst, OpInstID{c.op, 3}, c.asked, *c.matrix, 1, c.withData, &payload);
    EXPECT_EQ(inst.has_placement, c.placed) << c.op << " " << c.asked;
    EXPECT_EQ(answer, c.withData);
    EXPECT_EQ(inst.has_data, c.withData ? 1 : 0);
    EXPECT_EQ(inst.data, c.withData ? &payload : nullptr);
    EXPECT_EQ(inst.id, (OpInstID{c.op, 3}));
    if (c.placed) EXPECT_EQ(inst.placement.m[0][3], 5);
  }
}

// ---- A plug-in's own order ----

namespace {

// What a plug-in's callback was called with, and what it saw in the record at the call.
struct FlowCall {
  void* handle;
  int32_t flow;
  int32_t first;
  CallBackFlowRecord seen;
};
std::vector<FlowCall> gFlowCalls;
// The answers of the order callback, one per call from the first on; past the end, op 0.
std::vector<int32_t> gFlowAnswers;

void RecordingCallBack(void* handle, int32_t flow, int32_t first, CallBackFlowRecord* record) {
  gFlowCalls.push_back(FlowCall{handle, flow, first, *record});
}

// Yields the answers in turn, counting in the record's instance field: the record is the
// callback's only memory, as it is for a plug-in that keeps no state of its own.
void CountingCallBack(void* handle, int32_t flow, int32_t first, CallBackFlowRecord* record) {
  gFlowCalls.push_back(FlowCall{handle, flow, first, *record});
  const int32_t step = first ? 0 : record->instance;
  record->op = size_t(step) < gFlowAnswers.size() ? gFlowAnswers[size_t(step)] : 0;
  record->instance = step + 1;
}

void ThrowingCallBack(void*, int32_t, int32_t, CallBackFlowRecord*) { throw std::runtime_error("plug-in failed"); }

CallBackFlowRecord gApplied{};
void RecordingApplier(const CallBackFlowRecord& record, OpInst& out) {
  gApplied = record;
  out = OpInstOf(int16_t(record.op));
}

class CallBackFlowItrs : public ::testing::Test {
 protected:
  void SetUp() override {
    gFlowCalls.clear();
    gFlowAnswers.clear();
    SetCallBackFlowRecordApplier(nullptr);
  }
  void TearDown() override { SetCallBackFlowRecordApplier(nullptr); }
  ProgItr* const handle_ = reinterpret_cast<ProgItr*>(uintptr_t(0x1000));
};

}  // namespace

TEST_F(CallBackFlowItrs, ACallBackThatYieldsNothingGivesAFlowWithoutOperations) {
  std::unique_ptr<FlowItr> it(CCallBackFlowItrMaker(&RecordingCallBack).make(handle_, 2));
  ASSERT_NE(it, nullptr);
  EXPECT_TRUE(it->done());
  ASSERT_EQ(gFlowCalls.size(), 1u);
  const FlowCall& c = gFlowCalls[0];
  EXPECT_EQ(c.handle, handle_);
  EXPECT_EQ(c.flow, 2);
  EXPECT_EQ(c.first, 1);
  // The preset record: op 0, instance 1, no matrix, no data.
  EXPECT_EQ(c.seen.op, 0);
  EXPECT_EQ(c.seen.instance, 1);
  EXPECT_EQ(c.seen.use_matrix, 0);
  EXPECT_EQ(c.seen.has_data, 0);
  // A finished flow is not asked again.
  ++*it;
  EXPECT_EQ(gFlowCalls.size(), 1u);
}

TEST_F(CallBackFlowItrs, OnlyAnOpAboveZeroKeepsTheFlowGoing) {
  struct Case {
    int32_t op;
    bool done;
  };
  for (const Case& c : {Case{1, false}, Case{65537, false}, Case{16000, false}, Case{0, true}, Case{-5, true},
                        Case{INT32_MIN, true}}) {
    gFlowAnswers = {c.op};
    std::unique_ptr<FlowItr> it(CCallBackFlowItrMaker(&CountingCallBack).make(handle_, 1));
    EXPECT_EQ(it->done(), c.done) << c.op;
  }
}

TEST_F(CallBackFlowItrs, LaterCallsSeeTheRecordAsTheCallBackLeftIt) {
  gFlowAnswers = {3, 5, -1};
  CCallBackFlowItr it(&CountingCallBack, handle_, 1);
  std::vector<int32_t> ops;
  for (; !it.done(); ++it) ops.push_back(it.record().op);
  EXPECT_EQ(ops, (std::vector<int32_t>{3, 5}));
  ASSERT_EQ(gFlowCalls.size(), 3u);
  EXPECT_EQ(gFlowCalls[0].first, 1);
  EXPECT_EQ(gFlowCalls[1].first, 0);
  EXPECT_EQ(gFlowCalls[1].seen.op, 3);
  EXPECT_EQ(gFlowCalls[2].seen.op, 5);
  EXPECT_EQ(gFlowCalls[2].seen.instance, 2);
  ++it;
  EXPECT_EQ(gFlowCalls.size(), 3u);
  // A new first call starts from the record as it stands: it is not preset again.
  it.init(1, nullptr);
  ASSERT_EQ(gFlowCalls.size(), 4u);
  EXPECT_EQ(gFlowCalls[3].first, 1);
  EXPECT_EQ(gFlowCalls[3].seen.op, -1);
  EXPECT_EQ(it.record().op, 3);
}

TEST_F(CallBackFlowItrs, ACloneGoesOnFromTheSameRecordWithoutACall) {
  gFlowAnswers = {4, 6, 8};
  CCallBackFlowItr it(&CountingCallBack, handle_, 3);
  ++it;  // at 6
  const size_t before = gFlowCalls.size();
  std::unique_ptr<FlowItr> clone(it.clone());
  EXPECT_EQ(gFlowCalls.size(), before);
  const auto& copy = static_cast<const CCallBackFlowItr&>(*clone);
  EXPECT_EQ(std::memcmp(&copy.record(), &it.record(), sizeof(CallBackFlowRecord)), 0);
  // Each advanced once: the same callback, the same record contents, the same answer.
  ++it;
  ++*clone;
  ASSERT_EQ(gFlowCalls.size(), before + 2);
  EXPECT_EQ(std::memcmp(&gFlowCalls[before].seen, &gFlowCalls[before + 1].seen, sizeof(CallBackFlowRecord)), 0);
  EXPECT_EQ(gFlowCalls[before + 1].handle, handle_);
  EXPECT_EQ(gFlowCalls[before + 1].flow, 3);
  EXPECT_EQ(it.record().op, 8);
  EXPECT_EQ(copy.record().op, 8);
}

TEST_F(CallBackFlowItrs, AReseatedIteratorHandsTheNewHandle) {
  gFlowAnswers = {4, 6, 8};
  CCallBackFlowItr it(&CountingCallBack, handle_, 1);
  std::unique_ptr<FlowItr> kept(it.clone());
  auto* other = reinterpret_cast<ProgItr*>(uintptr_t(0x2000));
  it.reseat(other);
  ++it;
  ++*kept;
  ASSERT_EQ(gFlowCalls.size(), 3u);
  EXPECT_EQ(gFlowCalls[1].handle, other);
  EXPECT_EQ(gFlowCalls[2].handle, handle_);
}

TEST_F(CallBackFlowItrs, AThrowingFirstCallPassesOnThroughTheMaker) {
  CCallBackFlowItrMaker maker(&ThrowingCallBack);
  // The half-built iterator is freed on the way (the leak check of the sanitised run sees it).
  EXPECT_THROW(std::unique_ptr<FlowItr>(maker.make(handle_, 1)), std::runtime_error);
}

TEST_F(CallBackFlowItrs, TheInstanceComesFromTheInstalledConversionOfTheCurrentRecord) {
  gFlowAnswers = {7, 9};
  CCallBackFlowItr it(&CountingCallBack, handle_, 1);
  OpInst out = OpInstOf(5);
  it.get_op(out);
  EXPECT_EQ(out.id.op, 0);  // no conversion installed: an instance of no operation
  SetCallBackFlowRecordApplier(&RecordingApplier);
  ++it;
  it.get_op(out);
  EXPECT_EQ(out.id.op, 9);
  EXPECT_EQ(gApplied.op, 9);
  EXPECT_EQ(gApplied.instance, 2);
}

TEST_F(FlowItrs, OneOperationSelectedReplacesTheMakerAndMakesThePartialRun) {
  Op(3, 1);
  Op(7, 1);
  ProgItrSettings s;
  auto previous = std::make_shared<AllOpItrMaker>();
  std::weak_ptr<FlowItrMaker> watch = previous;
  s.Maker = std::move(previous);
  SelectOneOpMaker(s, 7);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(s.StartMode, 2);
  ASSERT_NE(dynamic_cast<OneOpItrMaker*>(s.Maker.get()), nullptr);
  std::unique_ptr<FlowItr> it(s.Maker->make(nullptr, 1));
  EXPECT_EQ(Walk(*it), (std::vector<int16_t>{7}));
}
