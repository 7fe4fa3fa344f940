// Sync point numbers of the working operation, of the sync marker at the end of the current
// move and of the run's default sync point, and the booleans that test them, asked through the
// post interpreter.
#include <string>

#include "document/op_setters.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/post_itr_data.h"
#include "post/builtins/sync_numbers.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace op_program_test;

class SyncNumbers : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ClearPostItrData();
    savedRun_ = PostRun();
    // Sync points are numbered 10, 15, 20, ...
    PostRun().syncStart = 10;
    PostRun().syncIncrement = 5;
    PostRun().syncEnd = 0;
  }
  void TearDown() override {
    ClearPostItrData();
    PostRun() = savedRun_;
    OpProgram::TearDown();
  }
  // The current move of a feature loop ends on the element.
  static void MoveEndsOn(const CFeature& f) {
    PostOpActive = true;
    PostLoopKind = 6;
    AxisStateRecord rec;
    rec.feat.feature = f;
    rec.axisValues.push_back({"X", 0.0});
    SetStepState(GetCurStepStateID(false, true), rec);
  }
  PostRunValues savedRun_;
};

// The working operation's sync ids of kinds 0 to 5 map through the run's order numbers.
TEST_F(SyncNumbers, TheWorkingOperationsSyncPointsByKind) {
  MakeOp(1, Info(0, 1), 3);
  MakeOp(2, Info(0, 1), 3);
  struct Kind {
    int32_t kind, number;
    int32_t syncId, order;
  };
  // Ids: kind 0 -> 494, 1 -> 496, 2 -> 476, 3 -> 477, 4 -> 495, 5 -> 493.
  const Kind kinds[] = {{0, 494, 31, 1}, {1, 496, 32, 2}, {2, 476, 33, 3}, {3, 477, 34, 4}, {4, 495, 35, 5}, {5, 493, 36, 6}};
  for (const Kind& k : kinds) {
    SetOpSync(1, k.kind, k.syncId);
    SetPostSyncOrder(k.syncId, 0, k.order);
  }
  Posting(1, 0, 1);
  for (const Kind& k : kinds) EXPECT_DOUBLE_EQ(NumberValue(k.number), 10 + 5 * (k.order - 1)) << k.number;
  EXPECT_EQ(Answer(521), "true");
  EXPECT_EQ(Answer(522), "true");
  // Operation 2 has no sync ids; an id the run never numbered gives no number either.
  Posting(2, 0, 2);
  for (const Kind& k : kinds) EXPECT_DOUBLE_EQ(NumberValue(k.number), 0) << k.number;
  EXPECT_EQ(Answer(521), "false");
  SetOpSync(2, 3, 99);
  EXPECT_EQ(Answer(522), "false");
}

// 295 falls back from kind 4 to kind 7, 296 from kind 1 to kind 8.
// Kind 7 is the sync id at position 5 (else 4), kind 8 the one at position 0 (else 1).
TEST_F(SyncNumbers, FallBackKinds) {
  MakeOp(1, Info(0, 1), 3);
  SetOpSync(1, 5, 41);
  SetOpSync(1, 0, 42);
  SetPostSyncOrder(41, 0, 2);
  SetPostSyncOrder(42, 0, 3);
  SetPostSyncOrder(43, 0, 4);
  Posting(1, 0, 1);
  EXPECT_DOUBLE_EQ(NumberValue(295), 15);  // kind 4 is the sync id at 4, else the one at 5
  EXPECT_DOUBLE_EQ(NumberValue(296), 20);
  SetOpSync(1, 4, 43);
  SetOpSync(1, 1, 43);
  EXPECT_DOUBLE_EQ(NumberValue(295), 25);
  EXPECT_DOUBLE_EQ(NumberValue(296), 25);
}

// 297 reads the sync marker (a tool-control element of code 9) the current move ends on; 277
// tests it. Another code, another element or an id the run never numbered give 0.
TEST_F(SyncNumbers, TheSyncMarkerAtTheEndOfTheCurrentMove) {
  SetPostSyncOrder(7, 0, 3);
  struct Case {
    int32_t code, syncId;
    double number;
    const char* positive;
  };
  const Case cases[] = {{9, 7, 20, "true"}, {9, 8, 0, "false"}, {8, 7, 0, "false"}};
  for (const Case& c : cases) {
    CFeature f;
    MoveEndsOn(ctool::Make(c.code, c.syncId, 0, 0, f));
    EXPECT_DOUBLE_EQ(NumberValue(297), c.number) << c.code << " " << c.syncId;
    EXPECT_EQ(Answer(277), c.positive) << c.code << " " << c.syncId;
  }
  CFeature line;
  line.set_type(kFeatLine);
  MoveEndsOn(line);
  EXPECT_DOUBLE_EQ(NumberValue(297), 0);
}

// 365 is the run's default sync point (sync id -1); 403 tests it.
TEST_F(SyncNumbers, TheDefaultSyncPoint) {
  EXPECT_DOUBLE_EQ(NumberValue(365), 0);
  EXPECT_EQ(Answer(403), "false");
  SetPostSyncOrder(-1, 0, 2);
  EXPECT_DOUBLE_EQ(NumberValue(365), 15);
  EXPECT_EQ(Answer(403), "true");
}

}  // namespace
