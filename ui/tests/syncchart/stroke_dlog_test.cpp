// The stroke sync dialog: its rows per listed flow, its size, the threading rule of option 2 and
// the changes it writes straight into the operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "ui/syncchart/stroke_dlog.h"

namespace {

// Checks the stroke sync dialog against a dialog and part file built for each test. The fixture
// opens a scratch part, lays out the dialog's items by hand and registers them as a resource;
// MakeOp then fills in operations, and each test opens the dialog on a list of flow and operation
// pairs. Edits go through ItemHit and are read back from the operations, not from the dialog. Item
// numbers follow from the order in which SetUp pushes the items, so that order must match the
// numbers the tests use.
std::vector<std::string> gLog;
void CollectLog(bool, const std::string& line) { gLog.push_back(line); }

class StrokeDlogTest : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    createresfile((dir_ + "part.kvx").c_str());
    part_ = openresfile((dir_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(part_, 0);
    refnums.docRefNum = part_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    UseResFile(file_);
    DitlRecord d;
    const uint8_t check = uint8_t(ctrlItem + chkCtrl);
    d.items.push_back({0, {8, 12, 26, 280}, check, "Option 1"});
    d.items.push_back({0, {30, 12, 48, 280}, check, "Option 2"});
    d.items.push_back({0, {8, 284, 26, 290}, statText, ""});
    d.items.push_back({0, {30, 284, 48, 290}, statText, ""});
    // Row k takes three items after the first four: the value at 5 + 3k, its frame at 6 + 3k and
    // the flow label at 7 + 3k. The second row is therefore 8, 9 and 10.
    for (int16_t k = 0; k < 10; ++k) {
      const int16_t y = int16_t(58 + 24 * k);
      d.items.push_back({0, {y, 150, int16_t(y + 16), 230}, editText, "0"});
      d.items.push_back({0, {int16_t(y - 3), 147, int16_t(y + 19), 233}, uint8_t(userItem + itemDisable), ""});
      d.items.push_back({0, {y, 12, int16_t(y + 16), 140}, statText, "Flow"});
    }
    // A second loop keeps the operation numbers together after all the rows, at items 35 + k;
    // pushed in the loop above they would shift every later row.
    for (int16_t k = 0; k < 10; ++k) {
      const int16_t y = int16_t(58 + 24 * k);
      d.items.push_back({0, {y, 240, int16_t(y + 16), 290}, statText, ""});
    }
    AddDialog(kStrokeDialog, Rect{80, 80, 362, 380}, d);
    Add("STR#", 533, EncodeStrList({"Flow", "Flows"}));
    savedStrings_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = file_;
  }
  void TearDown() override {
    // The window goes first, while the operations it lists still exist.
    if (GetWindowOfNumber(kStrokeDialogWindow)) CloseSlotWindow(kStrokeDialogWindow);
    KvSetLogSink(nullptr);
    DisposeOpList();
    ResetPathTables();
    // TearDown also runs after a SetUp that failed early, when part_ may still be -1.
    if (part_ > 0) CloseResFile(part_);
    refnums.docRefNum = -1;
    refnums.lumStrRefNum = savedStrings_;
    WindowObjectTest::TearDown();
  }
  // A lathe operation of a kind (2 threading) with the stroke-sync flag and its stored options;
  // status 1 (no toolpath yet), which needs no tool in the part.
  static void MakeOp(int16_t op, int32_t kind, int32_t optA, int32_t optB, double value) {
    // A failed assertion here leaves only MakeOp; the calling test carries on.
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 1);
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(kind);
    SetOpInfo(op, info);
    SetLOpStrokeSync(op, true);
    ASSERT_TRUE(GetOpStrokeSync(op));
    SetOpStrokeSyncOptA(op, optA);
    SetOpStrokeSyncOptB(op, optB);
    SetOpStrokeSyncValue(op, value);
  }
  static std::string Text(int16_t item) {
    char buf[256] = {};
    TKGetItemText(kStrokeDialogWindow, item, buf);
    return buf;
  }
  int16_t part_ = -1, savedStrings_ = -1;
};

TEST_F(StrokeDlogTest, FlowsOneAndThreeShowTwoRowsLabelledWithTheirFlows) {
  MakeOp(4, 0, 1, 0, 2.5);
  MakeOp(9, 1, 0, 1, 0.125);
  // Each pair is a flow counted from 0 and its operation, so {2, 9} appears as flow 3.
  ASSERT_TRUE(OpenStrokeDialog(12, {{0, 4}, {2, 9}}));
  auto* d = dynamic_cast<CStrokeDlog*>(DialogObjectOf(kStrokeDialogWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(d->GetWindow()->portRect.bottom - d->GetWindow()->portRect.top, 24 * 2 + 82);
  EXPECT_EQ(d->GetWindow()->portRect.right - d->GetWindow()->portRect.left, 300) << "the width is kept";
  EXPECT_EQ(Text(7), "Flow 1 Flows");
  EXPECT_EQ(Text(10), "Flow 3 Flows");
  EXPECT_EQ(Text(35), "4");
  EXPECT_EQ(Text(36), "9");
  EXPECT_DOUBLE_EQ(GetItemReal(kStrokeDialogWindow, 5), 2.5);
  EXPECT_DOUBLE_EQ(GetItemReal(kStrokeDialogWindow, 8), 0.125);
  EXPECT_TRUE(TKIsItemVisible(kStrokeDialogWindow, 8));
  EXPECT_FALSE(TKIsItemVisible(kStrokeDialogWindow, 11)) << "the third row is not shown";
  EXPECT_FALSE(TKIsItemVisible(kStrokeDialogWindow, 37));
  // Both check boxes take the first operation's options.
  EXPECT_EQ(TKGetItemValue(kStrokeDialogWindow, CStrokeDlog::kOptionAItem), 1);
  // Operation 9 holds the opposite pair, 0 and 1, so 1 and 0 here can only match operation 4.
  EXPECT_EQ(TKGetItemValue(kStrokeDialogWindow, CStrokeDlog::kOptionBItem), 0);
  EXPECT_TRUE(TKIsItemEnabled(kStrokeDialogWindow, CStrokeDlog::kOptionBItem));
}

TEST_F(StrokeDlogTest, TheOptionsAndValuesGoStraightIntoTheOperations) {
  MakeOp(4, 0, 0, 0, 1);
  MakeOp(9, 1, 0, 0, 2);
  ASSERT_TRUE(OpenStrokeDialog(12, {{0, 4}, {1, 9}}));
  CDlog* d = DialogObjectOf(kStrokeDialogWindow);
  ASSERT_NE(d, nullptr);
  EventRecord e{};
  d->ItemHit(CStrokeDlog::kOptionAItem, e);
  EXPECT_EQ(GetOpStrokeSyncOptA(4), 1);
  EXPECT_EQ(GetOpStrokeSyncOptA(9), 1);
  d->ItemHit(CStrokeDlog::kOptionBItem, e);
  EXPECT_EQ(GetOpStrokeSyncOptB(4), 1);
  EXPECT_EQ(GetOpStrokeSyncOptB(9), 1);
  // A further hit toggles the option back, from 1 to 0, in the listed operations.
  d->ItemHit(CStrokeDlog::kOptionAItem, e);
  EXPECT_EQ(GetOpStrokeSyncOptA(9), 0);
  // Setting the item changes only the dialog; the ItemHit that follows carries 3.75 into operation
  // 9.
  SetItemReal(kStrokeDialogWindow, 8, 3.75);
  d->ItemHit(8, e);
  EXPECT_DOUBLE_EQ(GetOpStrokeSyncValue(9), 3.75);
  EXPECT_DOUBLE_EQ(GetOpStrokeSyncValue(4), 1) << "the other row is its own";
  // An operation that lost its stroke-sync flag takes no value.
  SetLOpStrokeSync(4, false);
  SetItemReal(kStrokeDialogWindow, 5, 9);
  d->ItemHit(5, e);
  SetLOpStrokeSync(4, true);
  EXPECT_DOUBLE_EQ(GetOpStrokeSyncValue(4), 1);
}

TEST_F(StrokeDlogTest, AThreadingOperationDisablesTheSecondOption) {
  MakeOp(4, 0, 0, 1, 1);
  // The threading operation is in the second row, so the rule cannot rest on the first operation
  // alone.
  MakeOp(9, 2, 0, 0, 2);
  ASSERT_TRUE(OpenStrokeDialog(12, {{0, 4}, {1, 9}}));
  CDlog* d = DialogObjectOf(kStrokeDialogWindow);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(TKIsItemEnabled(kStrokeDialogWindow, CStrokeDlog::kOptionBItem));
  EventRecord e{};
  // ItemHit is called directly, so the refusal must come from the dialog itself. The operations
  // start at 1 and 0; one value written to both would change one of them.
  d->ItemHit(CStrokeDlog::kOptionBItem, e);
  EXPECT_EQ(GetOpStrokeSyncOptB(4), 1) << "a disabled option cannot be changed";
  EXPECT_EQ(GetOpStrokeSyncOptB(9), 0);
}

TEST_F(StrokeDlogTest, AnEleventhFlowIsLoggedAndNotListed) {
  MakeOp(4, 0, 0, 0, 1);
  MakeOp(9, 1, 0, 0, 2);
  gLog.clear();
  KvSetLogSink(CollectLog);
  // Operation 9 exists, so both of its entries are turned down for their flow: 10 is past the ten
  // rows and -1 is below the first. Each leaves one log line.
  ASSERT_TRUE(OpenStrokeDialog(12, {{0, 4}, {10, 9}, {-1, 9}}));
  auto* d = dynamic_cast<CStrokeDlog*>(DialogObjectOf(kStrokeDialogWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Count(), 1);
  EXPECT_EQ(d->ListedOps(), (std::vector<int16_t>{4}));
  EXPECT_EQ(d->GetWindow()->portRect.bottom - d->GetWindow()->portRect.top, 24 + 82);
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_NE(gLog[0].find("flow 11"), std::string::npos) << gLog[0];
}

}  // namespace
