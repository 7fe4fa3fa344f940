// Operations from the pass records of a level: one per group key (with and without merging the
// records of a key) or one for all; stale stored paths under a reused slot are cleared.
#include "toolpaths/pocket/pass_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/opcreate/creation_state.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

CFeature PassLine(double x0, double y0, double x1, double y1) {
  return pockettest::LineSegment({x0, y0, -1}, {x1, y1, -1});
}

class PassOps : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    MakeProcess(1, MillInfo(2));
    saved_ = GetOneOpPerShapeSwitch();
    ASSERT_TRUE(set_.open_path());
    for (int k = 0; k < 3; ++k) AppendDefaultRegion(set_.shapes);
  }
  void TearDown() override {
    SetOneOpPerShapeSwitch(saved_);
    set_.clear();
    HolePartTest::TearDown();
  }
  // A record of group g whose pass is one line starting at (x, 0).
  static trEntryHole Record(int32_t g, double x) {
    trEntryHole r;
    r.group = g;
    r.start = {x, 0, -1};
    EXPECT_TRUE(r.path.open(2, -1));
    r.path.append(PassLine(x, 0, x, 1));
    return r;
  }
  static std::vector<int32_t> Codes(const std::vector<CFeature>& path) {
    std::vector<int32_t> out;
    for (const CFeature& f : path) out.push_back(f.type == kFeatCTool ? 100 + f.u.ctool.code : f.type);
    return out;
  }
  trPockShapes set_;
  bool saved_ = false;
};

// Two records of one group key: two operations under the per-shape policy, or with merge one
// whose toolpath holds the first pass, a shape jump and the second pass.
TEST_F(PassOps, PerShapePolicyWithAndWithoutMerge) {
  SetOneOpPerShapeSwitch(true);
  for (const bool merge : {false, true}) {
    trPassList list;
    list.push_back(Record(1, 0));
    list.push_back(Record(1, 2));
    std::vector<int16_t> slots;
    CreatePocketPassOps(set_, nullptr, 1, 0, list, merge, slots);
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    ASSERT_EQ(ops.size(), merge ? 1u : 2u) << merge;
    const std::vector<CFeature> path = OpPath(ops[0], 0);
    if (merge) {
      const std::vector<int32_t> codes = Codes(path);
      ASSERT_GE(path.size(), 3u);
      EXPECT_EQ(path.front().start().x, 0);
      EXPECT_EQ(path.back().start().x, 2);
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 100 + NextShapeJmpStart), 1);
      EXPECT_EQ(list[0].op_slot, list[1].op_slot);
    } else {
      EXPECT_EQ(path.size(), 1u);
      EXPECT_NE(list[0].op_slot, list[1].op_slot);
    }
    for (const trEntryHole& r : list) {
      EXPECT_EQ(r.op_flag, 0);
      EXPECT_EQ(r.path.kind(), 0);  // each record now shares its operation's toolpath
    }
    for (int16_t op : ops) KillOp(op);
  }
}

// No records from first on: the per-shape policy makes nothing, the single-operation policy one
// operation with an empty toolpath. Records before first are not touched.
TEST_F(PassOps, AnEmptyPassListByPolicy) {
  for (const bool per_shape : {true, false}) {
    SetOneOpPerShapeSwitch(per_shape);
    trPassList list;
    list.push_back(Record(0, 5));
    std::vector<int16_t> slots;
    CreatePocketPassOps(set_, nullptr, 1, 1, list, false, slots);
    EXPECT_EQ(slots.size(), per_shape ? 0u : 1u) << per_shape;
    EXPECT_EQ(list[0].op_slot, 0xFFFF);
    EXPECT_EQ(list[0].path.kind(), 2);
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    for (int16_t op : ops) {
      EXPECT_TRUE(OpPath(op, 0).empty());
      KillOp(op);
    }
  }
}

// Stored paths of kinds 0, 4 and 6 already under the slots a new operation may take are gone
// from its slot; the single operation holds all passes in list order after nearest ordering.
TEST_F(PassOps, StalePathsUnderAReusedSlotAreCleared) {
  SetOneOpPerShapeSwitch(false);
  for (int16_t slot = 0; slot < 8; ++slot)
    for (int16_t kind : {int16_t(0), int16_t(4), int16_t(6)}) {
      CPath p;
      ASSERT_TRUE(p.open_ex(kind, slot, false, 1, 0));
      p.append(PassLine(9, 9, 9, 8));
      p.close();
    }
  trPassList list;
  list.push_back(Record(0, 4));
  list.push_back(Record(2, 0));
  std::vector<int16_t> slots;
  CreatePocketPassOps(set_, nullptr, 1, 0, list, false, slots);
  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  const int16_t slot = GetOpDataIndex(ops[0]);
  EXPECT_FALSE(StoredPathExists(4, slot));
  EXPECT_FALSE(StoredPathExists(6, slot));
  const std::vector<CFeature> path = OpPath(ops[0], 0);
  std::vector<double> xs;
  for (const CFeature& f : path)
    if (f.type == kFeatLine && f.end().y == 1) xs.push_back(f.start().x);
  EXPECT_EQ(xs, (std::vector<double>{0, 4}));  // the old line at (9, 9) is gone
}

}  // namespace
