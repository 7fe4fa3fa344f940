// Utility tools, their per-operation sets and the table of sets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_queries.h"
#include "tools/tests/utility/utool_test_support.h"

using namespace utooltest;

namespace {

// Exercises the tools in memory: making them by kind, keeping them in one set per operation, and
// finding sets through a table indexed by operation number. Adding, sorting, deleting and stepping
// work on one set, while copying, moving and killing an operation work on the table and must keep
// the operation number stored in the tools in step with it. Other code hears of changes through
// callbacks and dialog hooks, which the tests record in variables outside the test bodies, as the
// lambdas capture nothing. The last tests cover the plugin calls and the choice of icons.
std::vector<int32_t>& CountsSeen() {
  static std::vector<int32_t> counts;
  return counts;
}

class UToolSets : public UToolPartTest {};

TEST_F(UToolSets, MakeUToolFillsTheKindsValueFields) {
  struct Case {
    int32_t kind;
    int16_t id, picture;
  };
  // Both numbers follow from the kind: the id is 17 + kind and the picture 89 + 3 * kind, so kind
  // 4 gives 21 and 101. Three slots belong to a kind: plain icon, mask and selected icon.
  const Case cases[] = {{0, 17, 89}, {1, 18, 92}, {2, 19, 95}, {3, 20, 98}, {4, 21, 101},
                        {5, 22, 104}, {6, 23, 107}, {7, 24, 110}, {8, 25, 113}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // MakeUTool hands over ownership, so the result is put straight into a unique_ptr.
    std::unique_ptr<UTool> t(MakeUTool(c.kind, 0, 7, 4, 0.25, 2.5, 3, "x"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind(), c.kind);
    EXPECT_EQ(t->toolKind(), c.id);
    EXPECT_EQ(t->imageSlot(), c.picture);
    EXPECT_EQ(t->maskSlot(), c.picture + 1);
    EXPECT_EQ(t->featureIndex(), 4);
    EXPECT_EQ(t->origin(), 4);
    EXPECT_EQ(t->parameter(), 0.25);
    EXPECT_EQ(t->op(), 7);
  }
  std::unique_ptr<UTool> s(MakeUTool(1, 0, 7, 0, 0, 1200, 5, nullptr));
  EXPECT_EQ(static_cast<USpindleSpeed&>(*s).speed, 1200);
  // The integer 5 is reduced to a flag, 1.
  EXPECT_EQ(static_cast<USpindleSpeed&>(*s).reverse, 1);
  std::unique_ptr<UTool> f(MakeUTool(0, 2, 7, 0, 0, 55, 0, nullptr));
  EXPECT_EQ(static_cast<UFeedRate&>(*f).mode, 2);
  EXPECT_EQ(static_cast<UFeedRate&>(*f).value, 0) << "modes 1 and 2 take their value later";
  std::unique_ptr<UTool> f3(MakeUTool(0, 3, 7, 0, 0, 55, 0, nullptr));
  EXPECT_EQ(static_cast<UFeedRate&>(*f3).value, 55);
  std::unique_ptr<UTool> d(MakeUTool(5, 0, 7, 0, 0, 1.5, 0, nullptr));
  EXPECT_EQ(static_cast<UDwell&>(*d).value, 1.5);
  EXPECT_EQ(static_cast<UDwell&>(*d).flag, 0);
  std::unique_ptr<UTool> a(MakeUTool(8, 0, 7, 0, 0, 0, -30, nullptr));
  EXPECT_EQ(static_cast<UAngleMin&>(*a).value, -30);
  // Clone is called through the base class and must still carry the kind's own field, here -30.
  std::unique_ptr<UTool> clone(static_cast<UTool*>(a->Clone()));
  EXPECT_EQ(static_cast<UAngleMin&>(*clone).value, -30);
  // The kinds run from 0 to 8. Outside them MakeUTool gives null, and AddOpUTool gives -1.
  EXPECT_EQ(MakeUTool(9, 0, 7, 0, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(AddOpUTool(7, 9, 0, 0, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(AddOpUTool(7, -1, 0, 0, 0, 0, 0, nullptr), -1);
}

TEST_F(UToolSets, AddOpUToolMakesASetAndNotifiesBeforeAppending) {
  CountsSeen().clear();
  AddUToolChangeCallBack(0, [](int32_t slot, int16_t op) {
    // The set must already be in the table when the callback runs, because it is looked up here
    // without a null check.
    CountsSeen().push_back(slot * 1000 + GetToolSetByIndex(op)->CountTools());
  });
  // Registered once only.
  AddUToolChangeCallBack(0, [](int32_t, int16_t) {});
  EXPECT_FALSE(HasOpUTools(4));
  // The result is the number of tools the set then holds, or -1 on failure.
  EXPECT_EQ(AddOpUTool(4, kUText, 0, 1, 0.5, 0, 0, "G04"), 1);
  EXPECT_EQ(AddOpUTool(4, kUCRC, 0, 2, 0.0, 0, 1, nullptr), 2);
  ASSERT_TRUE(HasOpUTools(4));
  EXPECT_EQ(GetToolSetByIndex(4)->window(), kUToolNoWindow);
  // The callback saw 0 and then 1 tools, the counts before each append. Had the second
  // registration replaced the first, nothing would have been recorded.
  EXPECT_EQ(CountsSeen(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(CountAllUTools(), 2);
  // 16000 is the last operation number that can have tools.
  EXPECT_EQ(AddOpUTool(16001, kUText, 0, 0, 0, 0, 0, "x"), -1);
}

TEST_F(UToolSets, DeleteToolRefusesIndicesOutsideTheSet) {
  for (int i = 0; i < 3; ++i) AddOpUTool(2, kUDwell, 0, i, 0, i, 0, nullptr);
  UtilToolSet* set = GetToolSetByIndex(2);
  set->SetCurrent(2);
  for (int32_t bad : {-1, 3, 100}) {
    SCOPED_TRACE(bad);
    // The log is emptied for each index, so that an alert from the round before cannot satisfy the
    // check.
    OSKClearMessageBoxLog();
    set->DeleteTool(bad);
    EXPECT_TRUE(Alerted("Index out of range!"));
    EXPECT_EQ(set->CountTools(), 3);
    EXPECT_EQ(set->GetCurrent(), 2);
  }
  set->DeleteTool(0);  // before the current one: the current index follows its tool
  EXPECT_EQ(set->CountTools(), 2);
  EXPECT_EQ(set->GetCurrent(), 1);
  // The tool made with feature 2 has moved from index 2 to 1, and the current index went with it.
  EXPECT_EQ(set->At(1)->featureIndex(), 2);
  set->DeleteTool(1);
  set->SetCurrent(0);
  set->DeleteTool(0);  // the only tool: the current index stays as it was
  EXPECT_EQ(set->CountTools(), 0);
  EXPECT_EQ(set->GetCurrent(), 0);
}

TEST_F(UToolSets, SortKeepsEqualPositionsInInsertionOrderAndFindsByParameter) {
  AddOpUTool(3, kUText, 0, 5, 0.5, 0, 0, "c");
  AddOpUTool(3, kUText, 0, 3, 0.2, 0, 0, "a");
  AddOpUTool(3, kUText, 0, 3, 0.2, 0, 0, "b");
  AddOpUTool(3, kUText, 0, 1, 0.9, 0, 0, "first");
  UtilToolSet* set = GetToolSetByIndex(3);
  // Dialog tools keep origin -1 and stay in the order they were added.
  set->At(2)->SetOrigin(-1);
  set->At(1)->SetOrigin(-1);
  set->SetCurrent(0);  // "c"
  set->SortUTools();
  // Order goes by feature, then by parameter: "first" is on feature 1 although its parameter, 0.9,
  // is the highest. "a" and "b" tie on (3, 0.2) and keep the order they were added in.
  std::vector<std::string> order;
  for (int32_t i = 0; i < set->CountTools(); ++i) order.push_back(static_cast<UText*>(set->At(i))->text);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "a", "b", "c"}));
  EXPECT_EQ(set->GetCurrent(), 3) << "the current tool is found again after sorting";
  // Parameters match within a small tolerance: 0.00004 off is still found, 0.0002 off is not.
  EXPECT_EQ(set->FindUToolAt(5, 0.50004, 5), 3);
  EXPECT_EQ(set->FindUToolAt(5, 0.5002, 5), -1);
  EXPECT_EQ(set->FirstUToolAtFeature(3), 1);
  EXPECT_EQ(set->FirstUToolAtFeature(4), -1);
  EXPECT_EQ(set->CountUToolsOfKind(kUText), 4);
  // Origins both set: the lower origin first.
  std::unique_ptr<UTool> x(MakeUTool(3, 0, 3, 2, 0.0, 0, 0, "")), y(MakeUTool(3, 0, 3, 2, 0.0, 0, 0, ""));
  y->SetOrigin(1);
  EXPECT_FALSE(UToolLess(*x, *y));
  EXPECT_TRUE(UToolLess(*y, *x));
  // With one origin unset the two compare as equal both ways, which leaves their order to the
  // sort's stability.
  x->SetOrigin(-1);
  EXPECT_FALSE(UToolLess(*x, *y));
  EXPECT_FALSE(UToolLess(*y, *x));
}

TEST_F(UToolSets, CopyMoveAndDeleteFollowTheOperationNumber) {
  CopyOpUTools(5, 6);
  EXPECT_FALSE(HasOpUTools(6)) << "no source set: none for the destination";
  AddOpUTool(5, kUTlSubPos, 0, 1, 0.0, 2.5, 0, nullptr);
  AddOpUTool(6, kUDwell, 0, 0, 0.0, 1.0, 0, nullptr);
  // Copying a set onto itself must leave it as it is, neither emptied nor doubled.
  CopyOpUTools(5, 5);
  EXPECT_EQ(GetToolSetByIndex(5)->CountTools(), 1);
  // The copy replaces what the destination had: the dwell of operation 6 is gone. The new set is a
  // separate object, and its tools carry operation 6.
  CopyOpUTools(5, 6);
  ASSERT_TRUE(HasOpUTools(6));
  EXPECT_NE(GetToolSetByIndex(6), GetToolSetByIndex(5));
  EXPECT_EQ(GetToolSetByIndex(6)->At(0)->kind(), kUTlSubPos);
  EXPECT_EQ(GetToolSetByIndex(6)->At(0)->op(), 6);
  EXPECT_EQ(GetToolSetByIndex(6)->op(), 6);
  UtilToolSet* moved = GetToolSetByIndex(5);
  // A move, unlike a copy, keeps the same set object and only renumbers it and its tools, so
  // pointers to the set stay valid.
  MoveOpUTools(5, 9);
  EXPECT_FALSE(HasOpUTools(5));
  EXPECT_EQ(GetToolSetByIndex(9), moved);
  EXPECT_EQ(moved->At(0)->op(), 9);
  DeleteOpUTools(9);
  EXPECT_FALSE(HasOpUTools(9));
  // What remains is the copy under operation 6.
  EXPECT_EQ(CountAllUTools(), 1);
}

// Moving onto an operation that still has tools replaces its set: the set left there is deleted
// (the dialog hears of it first) instead of being lost with its tools.
const UtilToolSet* gDeletedSet = nullptr;

TEST_F(UToolSets, AMoveOntoAnOperationWithToolsDeletesTheSetItHad) {
  UToolDialogHooks hooks;
  hooks.setDeleted = [](const UtilToolSet* set) { gDeletedSet = set; };
  SetUToolDialogHooks(hooks);
  gDeletedSet = nullptr;
  AddOpUTool(5, kUTlSubPos, 0, 1, 0.0, 2.5, 0, nullptr);
  AddOpUTool(9, kUDwell, 0, 0, 0.0, 1.0, 0, nullptr);
  AddOpUTool(9, kUDwell, 0, 0, 0.5, 2.0, 0, nullptr);
  const UtilToolSet* moved = GetToolSetByIndex(5);
  // After the move this pointer serves only for comparing addresses, since the set it points to
  // has been deleted.
  const UtilToolSet* replaced = GetToolSetByIndex(9);
  ASSERT_NE(replaced, nullptr);
  MoveOpUTools(5, 9);
  EXPECT_EQ(gDeletedSet, replaced);
  EXPECT_EQ(GetToolSetByIndex(9), moved);
  EXPECT_FALSE(HasOpUTools(5));
  EXPECT_EQ(CountAllUTools(), 1) << "the replaced set's two tools are gone";
  // The hook is taken out again, so that sets deleted later do not call it.
  SetUToolDialogHooks(UToolDialogHooks{});
}

TEST_F(UToolSets, KillOpTakesTheSetOnlyWhileDeletionIsOn) {
  MakeOp(3, Info(0, 1), 3);
  MakeOp(4, Info(0, 1), 3);
  AddOpUTool(3, kUDwell, 0, 0, 0, 1, 0, nullptr);
  AddOpUTool(4, kUDwell, 0, 0, 0, 1, 0, nullptr);
  KillOp(3);
  EXPECT_FALSE(HasOpUTools(3));
  // With deletion switched off, the set outlives its operation and stays in the table under the
  // same number.
  SetDeleteUToolsWithOp(false);
  KillOp(4);
  EXPECT_TRUE(HasOpUTools(4));
}

TEST_F(UToolSets, ResetKeepsAMarkedSetAndCheckDropsToolsBeyondThePath) {
  // The path has elements 0 and 1, so of the tools on 1, 2 and 5 only the first still has an
  // element. Index 2 is the first one beyond the path.
  MakePathOp(2, {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})});
  AddOpUTool(2, kUDwell, 0, 1, 1.0, 1, 0, nullptr);
  AddOpUTool(2, kUDwell, 0, 2, 0.0, 1, 0, nullptr);
  AddOpUTool(2, kUDwell, 0, 5, 0.0, 1, 0, nullptr);
  AddOpUTool(7, kUDwell, 0, 0, 0.0, 1, 0, nullptr);
  ResetOpUTools(7, false);
  EXPECT_FALSE(HasOpUTools(7));
  CheckOpUTools(2);
  EXPECT_EQ(GetToolSetByIndex(2)->CountTools(), 3) << "not marked: nothing is checked";
  // The second argument decides: false deletes the set at once, as for operation 7, and true keeps
  // it but marks it for the next check. That check drops the tools beyond the path and clears the
  // mark.
  ResetOpUTools(2, true);
  EXPECT_TRUE(OpUToolsNeedCheck(2));
  CheckOpUTools(2);
  EXPECT_EQ(GetToolSetByIndex(2)->CountTools(), 1);
  EXPECT_FALSE(OpUToolsNeedCheck(2));
}

TEST_F(UToolSets, FeedToolsOfModesOneAndTwoTakeTheOperationsFeeds) {
  trOpInfo info = Info(0, 1);
  MakeOp(2, info, 3);
  AddOpUTool(2, kUFeedRate, 1, 0, 0, 0, 0, nullptr);
  AddOpUTool(2, kUFeedRate, 2, 0, 0, 0, 0, nullptr);
  AddOpUTool(2, kUFeedRate, 0, 0, 0, 12.5, 0, nullptr);
  UtilToolSet* set = GetToolSetByIndex(2);
  // If the two feeds were equal, a mix-up of modes 1 and 2 would go unnoticed.
  ASSERT_NE(GetOpFeedRate(2), GetOpEntryFeedRate(2)) << "the record must tell the two apart";
  // Mode 1 takes the entry feed and mode 2 the operation's feed. Mode 0 keeps its own value, 12.5.
  set->RefreshFeedValues();
  EXPECT_EQ(static_cast<UFeedRate*>(set->At(0))->value, GetOpEntryFeedRate(2));
  EXPECT_EQ(static_cast<UFeedRate*>(set->At(1))->value, GetOpFeedRate(2));
  EXPECT_EQ(static_cast<UFeedRate*>(set->At(2))->value, 12.5);
}

TEST_F(UToolSets, AngleMinimumInForceIsTheLastPlacedToolBefore) {
  MakeOp(2, Info(0, 1), 3);
  uint8_t hint[42] = {};
  const int32_t start = 15;
  // The first four bytes of the rotation hint hold the angle in force before any tool applies, 15
  // here.
  std::memcpy(hint, &start, 4);
  SetOpRotHint(2, hint);
  AddOpUTool(2, kUAngleMin, 0, 2, 0.5, 0, 40, nullptr);
  AddOpUTool(2, kUAngleMin, 0, 4, 0.0, 0, 60, nullptr);
  // Feature -1 would come before every position on the path, so if it were not skipped, the first
  // query would give 99.
  AddOpUTool(2, kUAngleMin, 0, -1, -1.0, 0, 99, nullptr);  // not placed
  EXPECT_EQ(GetUAngleMinAt(2, 0, 0.0), 15);
  EXPECT_EQ(GetUAngleMinAt(2, 2, 0.5), 15) << "a tool at the position itself is not before it";
  // The tool at (2, 0.5) lies before (3, 0.0) and the one at (4, 0.0) does not, so 40 holds. From
  // beyond element 4 on it is 60.
  EXPECT_EQ(GetUAngleMinAt(2, 3, 0.0), 40);
  EXPECT_EQ(GetUAngleMinAt(2, 9, 0.0), 60);
}

TEST_F(UToolSets, WhichOperationsTakeUtilityTools) {
  struct Case {
    const char* name;
    int32_t machine, kind, status;
    bool allowed;
  };
  const Case cases[] = {
      {"mill contour", 0, 1, 2, true},
      {"mill contour without a toolpath", 0, 1, 1, false},
      {"standard mill drill", 0, 0, 2, false},
      {"lathe contour", 1, 0, 2, true},
      {"lathe rough", 1, 1, 2, true},
      {"lathe thread", 1, 2, 2, false},
      {"lathe drill", 1, 3, 2, false},
      {"lathe utility", 1, 4, 2, false},
      {"lathe, another kind", 1, 6, 2, true},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    // These two fields are zero for every row, so the rows differ only in machine, kind and
    // status.
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoField<int32_t>{3109}, int32_t(0));
    MakeOp(op, info, 3, -1, 0, c.status);
    EXPECT_EQ(OpAllowsUTools(op), c.allowed);
    ++op;
  }
  // No operation was made under 0 or 99, and the answer is a plain no.
  EXPECT_FALSE(OpAllowsUTools(0));
  EXPECT_FALSE(OpAllowsUTools(99));
}

TEST_F(UToolSets, PicturesByKind) {
  EXPECT_EQ(GetUToolPicture(0, true), 91);
  // A kind out of range falls back to the pictures of kind 0. Within range the selected icon is 91
  // + 3 * kind, so kind 8 gives 115.
  EXPECT_EQ(GetUToolPicture(12, true), 91);
  EXPECT_EQ(GetUToolPicture(1, false), 92);
  EXPECT_EQ(GetUToolPicture(8, true), 115);
}

TEST_F(UToolSets, PluginInfoReadsAndWritesTheSet) {
  int32_t kind, mode, feature, integer;
  double parameter, value;
  char text[256];
  // The index comes first, then the operation. On this failure kind and mode are still filled in,
  // with kUBare and 4.
  EXPECT_EQ(GetUtilToolInfo(0, 3, &kind, &mode, &feature, &parameter, &value, &integer, text), -1);
  EXPECT_EQ(kind, kUBare);
  EXPECT_EQ(mode, 4);
  const int32_t kinds[] = {kUSpindleSpeed, kUText, kUTlOffsetNum};
  const int32_t features[] = {1, 2, 3};
  const double parameters[] = {0.0, 0.5, 1.0};
  const double values[] = {800, 0, 0};
  const int32_t integers[] = {1, 0, -15000};
  // A text tool without a texts array gets an empty text.
  EXPECT_EQ(SetUtilToolListInfo(3, 3, kinds, nullptr, features, parameters, values, integers,
                                nullptr),
            0);
  ASSERT_EQ(GetToolSetByIndex(3)->CountTools(), 3);
  EXPECT_EQ(static_cast<UText*>(GetToolSetByIndex(3)->At(1))->text, "");
  EXPECT_EQ(GetUtilToolInfo(0, 3, &kind, &mode, &feature, &parameter, &value, &integer, text), 0);
  EXPECT_EQ(kind, kUSpindleSpeed);
  EXPECT_EQ(value, 800);
  EXPECT_EQ(integer, 1);
  EXPECT_EQ(feature, 1);
  // The two errors differ: -2 for an index past the end of an existing set, -1 for a negative
  // index or an operation without a set.
  EXPECT_EQ(GetUtilToolInfo(5, 3, &kind, &mode, &feature, &parameter, &value, &integer, text), -2);
  EXPECT_EQ(GetUtilToolInfo(-1, 3, &kind, &mode, &feature, &parameter, &value, &integer, text), -1);

  // A set of one spindle tool leaves the integer array untouched.
  const int32_t one[] = {kUSpindleSpeed};
  SetUtilToolListInfo(3, 1, one, nullptr, features, parameters, values, integers, nullptr);
  // The sevens show whether the call writes here. The list call skips the integer of a spindle
  // tool, although GetUtilToolInfo returned it above.
  int32_t outKinds[4], outModes[4], outFeatures[4], outIntegers[4] = {7, 7, 7, 7};
  double outParams[4], outValues[4];
  EXPECT_EQ(GetUtilToolListInfo(3, outKinds, outModes, outFeatures, outParams, outValues,
                                outIntegers, nullptr),
            0);
  EXPECT_EQ(outIntegers[0], 7);
  EXPECT_EQ(outValues[0], 800);
  EXPECT_EQ(outModes[0], 4);
  EXPECT_EQ(GetUtilToolListInfo(8, outKinds, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            -1);

  // A long text comes back cut to 255 characters.
  char texts[256] = {};
  std::string longText(300, 'q');
  const int32_t textKind[] = {kUText};
  // The buffer is zeroed and takes 255 characters, so its last byte stays as the terminator.
  std::vector<char> in(256, 0);
  std::memcpy(in.data(), longText.data(), 255);
  SetUtilToolListInfo(3, 1, textKind, nullptr, features, parameters, nullptr, nullptr, in.data());
  // Arrays passed as null are skipped, so a caller can ask for the texts alone.
  GetUtilToolListInfo(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, texts);
  EXPECT_EQ(std::strlen(texts), 255u);
}

TEST_F(UToolSets, SteppingPassesToolsNotPlacedAndSelectionSwapsTheIcons) {
  for (int32_t kind : {kUDwell, kUFeedRate, kUDwell, kUText}) AddOpUTool(6, kind, 0, 1, 0, 0, 0, "t");
  UtilToolSet* set = GetToolSetByIndex(6);
  ASSERT_EQ(set->CountTools(), 4);
  // Being placed is set by hand here, so the test does not depend on what AddOpUTool decides from
  // the position.
  for (int32_t i : {0, 2, 3}) set->At(i)->SetPlaced(true);
  set->At(1)->SetPlaced(false);
  set->Select(0);
  // For a dwell, kind 5, the selected icon is 106 and the plain one 104.
  EXPECT_EQ(set->At(0)->imageSlot(), 91 + 3 * kUDwell) << "the selected icon";
  set->SelectNext(true);
  EXPECT_EQ(set->GetCurrent(), 2) << "tool 1 is not placed";
  EXPECT_EQ(set->At(0)->imageSlot(), 89 + 3 * kUDwell) << "the old current tool's own icon again";
  EXPECT_EQ(set->At(2)->imageSlot(), 91 + 3 * kUDwell);
  // Two steps from tool 2: first to 3, then round to 0.
  set->SelectNext(true);
  set->SelectNext(true);
  EXPECT_EQ(set->GetCurrent(), 0) << "from the last tool to the first";
  set->SelectNext(false);
  EXPECT_EQ(set->GetCurrent(), 3) << "and back";
  for (int32_t i = 0; i < 4; ++i) set->At(i)->SetPlaced(false);
  // The search for a placed tool has to end after one round even when there is none, and it leaves
  // the current index alone.
  set->SelectNext(true);
  EXPECT_EQ(set->GetCurrent(), 3) << "nothing placed: nothing moves";
}

}  // namespace
