// A plug-in deciding the order of operations itself, flow by flow, through its flow callback: the
// record as an operation instance, and the program iterator replaying the shipped mill-turn's two
// flows in the order the callback gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/api_op_support.h"

using namespace replaytest;

namespace {

CallBackFlowRecord Record(int32_t op, int32_t instance, bool useMatrix, bool hasData, void* data) {
  CallBackFlowRecord r{};
  r.op = op;
  r.instance = instance;
  r.use_matrix = useMatrix ? 7 : 0;  // any value other than 0 counts
  r.has_data = hasData ? -1 : 0;
  r.data = data;
  const double shifted[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
  std::memcpy(r.matrix, shifted, sizeof shifted);
  return r;
}

TEST(ApiFlowRecords, TheRecordBecomesAnInstanceInTheOperationsOwnCoordinateSystem) {
  int token = 0;
  struct Case {
    const char* name;
    CallBackFlowRecord record;
    int16_t op;
    int32_t instance;
    bool placed, hasData;
  };
  CallBackFlowRecord identity = Record(4, 1, true, false, nullptr);
  const double unit[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::memcpy(identity.matrix, unit, sizeof unit);
  const Case cases[] = {
      {"placed, with data", Record(3, 2, true, true, &token), 3, 2, true, true},
      {"op 65,537: operation 1", Record(65537, 1, true, false, &token), 1, 1, true, false},
      {"use matrix 0: the matrix is not read", Record(3, 1, false, false, nullptr), 3, 1, false, false},
      {"a matrix that moves nothing places nothing", identity, 4, 1, false, false},
      {"an instance beyond 16 bits is kept whole", Record(5, 70000, false, true, &token), 5, 70000, false, true},
      {"a low half above 32,767 is no operation and takes no place", Record(0x18005, 1, true, false, nullptr),
       int16_t(-32763), 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpInst inst = OpInstOf(9);
    inst.cs = 99;
    ApplyApiOpInstance(c.record, inst);
    EXPECT_EQ(inst.id.op, c.op);
    EXPECT_EQ(inst.id.inst, c.instance);
    EXPECT_EQ(inst.has_placement != 0, c.placed);
    if (c.placed) {
      EXPECT_EQ(inst.placement.m[0][3], 10);
      EXPECT_EQ(inst.placement.m[2][3], 30);
      EXPECT_EQ(inst.placement.cls, kMatTranslate);  // classified, not taken as it came
    }
    EXPECT_EQ(inst.has_data != 0, c.hasData);
    EXPECT_EQ(inst.data, c.hasData ? static_cast<void*>(&token) : nullptr);
    // Coordinate system 0 hands the choice to the operation.
    EXPECT_EQ(inst.cs, OpInstDefaultCS(c.op));
  }
}

// ---- The callback of a plug-in ----

std::vector<std::pair<void*, int32_t>> gCalls;  // (handle, flow) per call

// Flow 1 runs operation 3 (written with a high half, which is not read), then operation 1 with a
// matrix that is not to be used; flow 2 runs operation 2 twice, as instances 1 and 2, and ends with
// a negative op. The answer depends on the record alone, so any number of first calls and copies
// give the same order.
void PlugInOrder(void* handle, int32_t flow, int32_t first, CallBackFlowRecord* r) {
  gCalls.emplace_back(handle, flow);
  const int32_t low = r->op & 0xFFFF;
  if (flow == 1) {
    if (first) {
      r->op = 65536 + 3;
      r->instance = 1;
    } else if (low == 3) {
      r->op = 1;
      const double far[12] = {1, 0, 0, 50, 0, 1, 0, 0, 0, 0, 1, 0};
      std::memcpy(r->matrix, far, sizeof far);
      r->use_matrix = 0;
    } else {
      r->op = 0;
    }
  } else if (flow == 2) {
    if (first) {
      r->op = 2;
      r->instance = 1;
    } else if (r->op == 2 && r->instance == 1) {
      r->instance = 2;
    } else {
      r->op = -5;
    }
  }
}

class ApiFlowOrder : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    InstallApiFlowItrHooks();
    gCalls.clear();
    OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
    OpWithPath(3, Blank(1, 0), 1, {Move(kFeatLine, {1.5, 0, 0.5}, {1.5, 0, -1})});
    OpWithPath(2, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  }
  void TearDown() override {
    SetCallBackFlowRecordApplier(nullptr);
    ReplayTest::TearDown();
  }
  static ProgItrSettings Settings() {
    ProgItrSettings s;
    s.Maker = std::make_shared<CCallBackFlowItrMaker>(&PlugInOrder);
    s.StartMode = 2;
    return s;
  }
  // The instances flows 1 and 2 run, in order, added to `seen` from where the iterator stands
  // to its end; every body step of a line poses the tool at the line's end in its work piece.
  using Seen = std::array<std::vector<OpInstID>, 2>;
  static Seen Run(ProgItr& itr, Seen seen = {}) {
    int n = 0;
    while (itr.Next() && ++n < 10000) {
      for (int32_t flow : {1, 2}) {
        const FlowInfo* f = itr.flow_info(flow);
        if (!f->Active || f->CurOp.id.op <= 0) continue;
        std::vector<OpInstID>& mine = seen[size_t(flow - 1)];
        if (mine.empty() || !(mine.back() == f->CurOp.id)) mine.push_back(f->CurOp.id);
        EXPECT_EQ(f->CurOp.has_placement, 0);
        const CFeature& feat = f->StepFeat;
        if (f->FeatState == 0 && feat.type == kFeatLine) {
          EXPECT_TRUE(Near(ToolInPart(itr, flow), feat.point_at(1.0))) << "flow " << flow << " step " << n;
        }
      }
    }
    EXPECT_LT(n, 10000);
    EXPECT_TRUE(itr.IsDone());
    return seen;
  }
  static bool Near(const TPt3d& a, const TPt3d& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 && std::fabs(a.z - b.z) < 1e-6;
  }
};

bool SameIds(const std::vector<OpInstID>& got, const std::vector<OpInstID>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (!(got[i] == want[i])) return false;
  return true;
}

const std::vector<OpInstID> kFlow1{{3, 1}, {1, 1}};
const std::vector<OpInstID> kFlow2{{2, 1}, {2, 2}};

TEST_F(ApiFlowOrder, EachFlowRunsTheOperationsTheCallBackGives) {
  ProgItr itr;
  itr.Reset(Settings());
  // The reset asked both flows with the iterator's handle.
  ASSERT_FALSE(gCalls.empty());
  for (const auto& [handle, flow] : gCalls) {
    EXPECT_EQ(handle, &itr);
    EXPECT_TRUE(flow == 1 || flow == 2);
  }
  EXPECT_EQ(itr.flow_info(1)->NextOp.id.op, 3);
  EXPECT_EQ(itr.flow_info(2)->NextOp.id.op, 2);
  const Seen seen = Run(itr);
  EXPECT_TRUE(SameIds(seen[0], kFlow1));
  EXPECT_TRUE(SameIds(seen[1], kFlow2));
}

TEST_F(ApiFlowOrder, ACopiedIteratorsFlowsCallWithTheCopysHandle) {
  ProgItr itr;
  itr.Reset(Settings());
  // Into flow 1's first operation.
  Seen before;
  for (int n = 0; n < 10000 && before[0].empty(); ++n) {
    ASSERT_TRUE(itr.Next());
    for (int32_t flow : {1, 2}) {
      const FlowInfo* f = itr.flow_info(flow);
      auto& mine = before[size_t(flow - 1)];
      if (f->Active && f->CurOp.id.op > 0 && (mine.empty() || !(mine.back() == f->CurOp.id))) mine.push_back(f->CurOp.id);
    }
  }
  ASSERT_TRUE(SameIds(before[0], {{3, 1}}));
  std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
  gCalls.clear();
  const Seen fromCopy = Run(*copy, before);
  EXPECT_TRUE(SameIds(fromCopy[0], kFlow1));
  EXPECT_TRUE(SameIds(fromCopy[1], kFlow2));
  ASSERT_FALSE(gCalls.empty());
  for (const auto& call : gCalls) EXPECT_EQ(call.first, copy.get());
  // The original goes on by itself, with its own handle.
  gCalls.clear();
  const Seen fromOriginal = Run(itr, before);
  EXPECT_TRUE(SameIds(fromOriginal[0], kFlow1));
  EXPECT_TRUE(SameIds(fromOriginal[1], kFlow2));
  ASSERT_FALSE(gCalls.empty());
  for (const auto& call : gCalls) EXPECT_EQ(call.first, &itr);
}

TEST_F(ApiFlowOrder, AFlowLeftOutOfTheListIsNeverAsked) {
  const std::vector<int32_t> only2{2};
  ProgItrSettings s = Settings();
  s.FlowFilter = &only2;
  ProgItr itr;
  itr.Reset(s);
  const Seen seen = Run(itr);
  EXPECT_TRUE(seen[0].empty());
  EXPECT_TRUE(SameIds(seen[1], kFlow2));
  ASSERT_FALSE(gCalls.empty());
  for (const auto& call : gCalls) EXPECT_EQ(call.second, 2);
}

}  // namespace
