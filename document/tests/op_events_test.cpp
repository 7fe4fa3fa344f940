// What the operation table tells plug-ins and custom operation types, and the small setters
// that end with a change report.
#include "document/operations.h"

#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

// Records what the operation table sends to the plug-in event callback and to the custom type
// hook, one log line per call, and compares that log with what a change, a creation, a veto
// question or a small setter should cause. SetUp installs the hooks and resets the log, the veto
// answer and the undo kind, which the hooks share with the tests as globals. Log checks that
// follow MakeOp clear the log first, so nothing from building the operation counts.
std::vector<std::string> gLog;
int32_t gVetoAnswer = 0;
int gUndo = 0;

class OpEvents : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gLog.clear();
    gVetoAnswer = 0;
    gUndo = 0;
    OpServiceHooks hooks;
    hooks.callEventCallbacks = [](int32_t e, int32_t a, int32_t b, int32_t* answer) {
      gLog.push_back("event " + std::to_string(e) + " " + std::to_string(a) + "," +
                     std::to_string(b));
      // The answer pointer can be null, and it is written for event 38 alone; for other events the
      // caller's value stays as it was.
      if (answer && e == 38) *answer = gVetoAnswer;
      return true;
    };
    hooks.customTypeEvent = [](const char* name, int32_t e, int32_t a, int32_t, int32_t*) {
      gLog.push_back("type '" + std::string(name) + "' " + std::to_string(e) + " " +
                     std::to_string(a));
      return true;
    };
    hooks.lastUndoKind = [] { return gUndo; };
    SetOpServiceHooks(hooks);
  }
};

TEST_F(OpEvents, ChangeAndCreationReachEventsThenTypes) {
  trOpInfo info = Info(0, 4);
  info.setCustomName("Five");
  MakeOp(1, info, 1);
  MakeOp(2, Info(1, 2), 1);
  gLog.clear();
  NotifyOpChanged(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"event 5 1,0", "type 'Five' 5 1"}));
  gLog.clear();
  // Operation 2 has no custom name, so the type hook gets the empty name first and then the
  // built-in name for machine type 1, kind 2.
  AnnounceNewOp(2);
  EXPECT_EQ(gLog, (std::vector<std::string>{"event 9 2,0", "type '' 9 2",
                                            "type 'std.lathethread' 9 2"}));
}

TEST_F(OpEvents, VetoOnlyWhenACallbackAnswersNonZero) {
  EXPECT_TRUE(AskOpEventVeto(103, 0));
  gVetoAnswer = 1;
  EXPECT_FALSE(AskOpEventVeto(103, 0));
  EXPECT_EQ(gLog.back(), "event 38 103,0");
}

TEST_F(OpEvents, SmallChangesMarkTheTableAndReport) {
  MakeOp(1, Info(0, 1), 1);
  OpListState& st = GetOpListState();
  struct Case {
    const char* what;
    void (*change)();
    bool reported;
  } cases[] = {
      {"path attribute cache with bits", [] { ClearOpPathAttrCache(1); }, true},
      {"path attribute cache already clear", [] { ClearOpPathAttrCache(1); }, false},
      {"touch before a new toolpath", [] { TouchOpPath(1); }, true},
      {"stock history", [] { ClearOpStockHistory(1); }, true},
      {"missing operation", [] { TouchOpPath(4); }, false},
  };
  // Give the first case something to clear.
  OpRecord rec;
  GetOpRecord(1, rec);
  // The mask goes straight into the table's bytes, at data index times record size plus field
  // offset, without a setter. The second case relies on the first having cleared it.
  WriteLE<int32_t>(reinterpret_cast<uint8_t*>(*st.data) + size_t(GetOpDataIndex(1)) * kOpRecordSize +
                       OpHead::kPathAttrMask.offset,
                   0x30);
  for (const Case& c : cases) {
    gLog.clear();
    c.change();
    const bool reported = !gLog.empty() && gLog.front() == "event 5 1,0";
    EXPECT_EQ(reported, c.reported) << c.what;
  }
  GetOpRecord(1, rec);
  EXPECT_EQ(rec.get(OpHead::kPathAttrMask), 0);
}

TEST_F(OpEvents, TouchingAPathUnderUndoGivesTheOperationAPrivateSlot) {
  MakeOp(1, Info(0, 1), 1);
  CommitOpSlots();
  // Cleared by hand, so the 1 expected below has to come from TouchOpPath.
  GetOpListState().listChanged = 0;
  gUndo = 27;
  TouchOpPath(1);
  EXPECT_NE(GetOpDataIndex(1), 0);
  EXPECT_EQ(GetOpListState().listChanged, 1);
  // Undo kind 27 keeps the moved-from list empty: the old slot keeps its paths.
  EXPECT_TRUE(GetOpListState().movedFrom.empty());
}

TEST_F(OpEvents, PlainCustomDataOfAnOperation) {
  MakeOp(1, Info(0, 1), 1);
  EXPECT_EQ(GetOpCustomDataSize(1), 0);
  EXPECT_FALSE(MarkOpCustomDataChanged(1));  // no block
  SetOpCustomData(1, 4, "abcd");
  EXPECT_EQ(GetOpCustomDataSize(1), 4);
  char buf[4];
  EXPECT_EQ(GetOpCustomData(1, buf), 4);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  // The block is filed under the operation's data index, not its number.
  EXPECT_EQ(PartResBytes("cust", GetOpDataIndex(1)), "abcd");
  gLog.clear();
  EXPECT_TRUE(MarkOpCustomDataChanged(1));
  EXPECT_EQ(gLog.front(), "event 5 1,0");
  // Size 0 with a null pointer removes the block, after which the size reads 0 as for a missing
  // operation.
  SetOpCustomData(1, 0, nullptr);
  EXPECT_EQ(GetOpCustomDataSize(1), 0);
  EXPECT_EQ(GetOpCustomDataSize(3), 0);  // no operation
}

}  // namespace
