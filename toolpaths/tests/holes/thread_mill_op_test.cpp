// Thread-milling operations: positions, cycle template and the cases that make no toolpath.
#include "toolpaths/holes/thread_mill.h"

#include "platform/os.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

// The radius hook captures nothing and reads this variable on each call, so a test changes the
// tool by assigning it before calling Thread. SetUp puts 0.1 back, so one test's radius does not
// reach the next.
double gToolRadius = 0.1;

class ThreadMillOp : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    gToolRadius = 0.1;
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t) { return gToolRadius; };
    SetOpServiceHooks(hooks);
    OSKClearMessageBoxLog();
  }
  // The thread runs from z 0 down to -0.5, so a pitch of 0.125 gives 0.5 / 0.125 = 4 full turns
  // and no partial one. An entry diameter of 0 leaves out the entry and exit moves.
  static trOpInfo ThreadInfo(double pitch, double entry = 0) {
    trOpInfo info = MillInfo(3);
    info.set(OpInfoThread::kInternal, int32_t(1));
    info.set(OpInfoThread::kStartZ, 0.0);
    info.set(OpInfoThread::kEndZ, -0.5);
    info.set(OpInfoThread::kDiameter, 0.75);
    info.set(OpInfoThread::kEntryDiameter, entry);
    info.set(OpInfoThread::kPitch, pitch);
    return info;
  }
  int16_t Thread(const trOpInfo& info) {
    MakeProcess(2, info);
    return CreateThreadMillOp(2);
  }
};

TEST_F(ThreadMillOp, EveryPositionGetsAPointAndTheCycleIsWrittenOnce) {
  const GeoRef p = Point({1, 2, -0.4});
  // Expecting x 4.0 below shows that a circle counts by its centre, not by a point on its rim.
  const GeoRef c = Circle({4, 2, 0}, 0.375, 1);
  Select(p);
  Select(c);
  Select(Line(Point({0, 5, 0}), Point({1, 5, 0})));  // not a position
  const int16_t op = Thread(ThreadInfo(0.125));
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  ASSERT_EQ(pattern.size(), 2u);
  EXPECT_EQ(pattern[0].start().x, 1.0);
  EXPECT_EQ(pattern[0].start().z, 0.0);  // positions lie at z 0; the cycle carries the levels
  EXPECT_EQ(pattern[1].start().x, 4.0);
  EXPECT_EQ(*const_cast<CFeature&>(pattern[1]).ref(), c);
  const auto cycle = OpPath(op, kOpPathSecond);
  ASSERT_FALSE(cycle.empty());
  EXPECT_EQ(int32_t(cycle[0].type), kFeatCTool);
  EXPECT_EQ(int32_t(cycle[0].u.ctool.code), EndEntryCT);
  int turns = 0;
  for (const CFeature& f : cycle) turns += f.type == kFeatCircle ? 1 : 0;
  // Two positions still give four circles, because the cycle is a template and is not repeated per
  // position.
  EXPECT_EQ(turns, 4);
  EXPECT_EQ(OpPath(op, kOpPathToolpath).size(), 2u);  // rebuilt from the pattern
}

TEST_F(ThreadMillOp, NoPositionLeavesStatusOne) {
  const int16_t op = Thread(ThreadInfo(0.125));
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 1);
  EXPECT_TRUE(OpPath(op, kOpPathPatternSource).empty());
  EXPECT_TRUE(OpPath(op, kOpPathSecond).empty());
}

TEST_F(ThreadMillOp, APitchOfNothingWritesNoCycle) {
  Select(Point({1, 1, 0}));
  // A tiny pitch of either sign has to count as zero, or 0.5 / 0.00004 would ask for 12,500 turns.
  for (double pitch : {0.0, 0.00004, -0.00004}) {
    const int16_t op = Thread(ThreadInfo(pitch));
    ASSERT_GT(op, 0) << pitch;
    EXPECT_EQ(GetOpStatus(op), 1);
    EXPECT_TRUE(OpPath(op, kOpPathSecond).empty());
    EXPECT_TRUE(OpPath(op, kOpPathToolpath).empty());
    KillOp(op);
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(ThreadMillOp, AToolTooLargeForTheThreadDeletesTheOperation) {
  Select(Point({1, 1, 0}));
  // The centre's circle would have radius 0.75 / 2 - 0.5 = -0.125. The entry diameter of 0.25
  // matters too, since the size is tested only when there is an entry.
  gToolRadius = 0.5;  // the tool centre's circle would be negative
  EXPECT_EQ(Thread(ThreadInfo(0.125, 0.25)), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  for (int16_t op = 1; op <= 5; ++op) EXPECT_EQ(GetOpStatus(op), 0) << op;
}

}  // namespace
