// The modifier lists of real operations (made by the creation run from a process): what is
// stored on the operation and its process, the processing run, the compare codes and their
// notifications, and the type registry.
#include "document/custom_data.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/select_list.h"
#include "plugins/opmods/tpt_manager.h"
#include "plugins/tests/opmods/opmods_fixture.h"
#include "services/usage_stats.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace opmodtest;
using ByteVec = std::vector<uint8_t>;

ByteVec OpStream(int16_t op) {
  ByteVec b(size_t(std::max(0, GetOpCustomDataSizeEx(op, kOpModStreamName))));
  if (!b.empty()) GetOpCustomDataEx(op, kOpModStreamName, b.data());
  return b;
}
ByteVec ProcessStream(int16_t n) {
  ByteVec b(size_t(std::max(0, GetProcessCustomDataSizeEx(n, kOpModStreamName))));
  if (!b.empty()) GetProcessCustomDataEx(n, kOpModStreamName, b.data());
  return b;
}

class OpMods : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ResetTptManager();
    GetGeoSelectList().Reset();
    MakeProcess(1);
    CreateOpsForProcessGroup();
    ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));
    // The operation's process back in the list, as opening the operation puts it.
    OpenProcessGroup(GetOpProcessID(1));
    SetCurrentGroupId(GetOpProcessID(1));
    ASSERT_EQ(GetProcessItem(1), GetOpProcessItem(1));
    for (TypeState* t : {&a_, &b_}) t->log = &log_;
    a_.name = "ALPHA";
    b_.name = "BETA";
  }
  void TearDown() override {
    ResetTptManager();
    GetGeoSelectList().Reset();
    CreationTest::TearDown();
  }
  void Register() {
    qv_TPTAdd("ALPHA", RecordingType, &a_);
    qv_TPTAdd("BETA", RecordingType, &b_);
  }
  std::vector<OpModRecord> Stored() const { return GetTptManager().ReadOpMods(1); }

  TypeState a_, b_;
  std::vector<std::string> log_;
};

TEST_F(OpMods, AnOperationWithoutAStreamHasNoModifiers) {
  int32_t count = 9, size = 9;
  EXPECT_EQ(qv_TPTGetNumOpMods(1, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(qv_TPTGetOpModAttrSize(1, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(GetTptManager().OpHasModifiers(1));
  char buf[16];
  EXPECT_EQ(qv_TPTGetOpModAttrData(1, buf), -1);
  EXPECT_EQ(qv_TPTGetOpModName(1, 0, buf), -1);
  // A stream of the header alone reads as an empty list, though the operation has a stream.
  const ByteVec header = {'T', 'P', 'T', 'S', 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(qv_TPTSetOpModAttrData(1, 12, header.data()), 0);
  EXPECT_EQ(qv_TPTGetNumOpMods(1, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(GetTptManager().OpHasModifiers(1));
  EXPECT_EQ(qv_TPTSetOpModAttrData(1, 0, nullptr), 0);
  EXPECT_FALSE(GetTptManager().OpHasModifiers(1));
}

TEST_F(OpMods, OneRecordIsStoredOnTheOperationAndItsProcessAsTheKnownBytes) {
  EntryList list({{"SMOOTH", {1, 2, 3, 4}}});
  ASSERT_EQ(qv_TPTSetAttrList(1, list.get(), 0, 0), 0);
  const ByteVec golden = EncodeOpMods({[] {
    OpModRecord r;
    r.name = "SMOOTH";
    r.identifier = 1;  // assigned: its place + 1
    r.config = {1, 2, 3, 4};
    return r;
  }()});
  ASSERT_EQ(golden.size(), 83u);
  EXPECT_EQ(OpStream(1), golden);
  EXPECT_EQ(ProcessStream(1), golden);
  EXPECT_TRUE(GetTptManager().OpHasModifiers(1));
  // Read back through the functions.
  char name[64] = {};
  int32_t size = 0;
  uint8_t data[4] = {};
  EXPECT_EQ(qv_TPTGetOpModName(1, 0, name), 0);
  EXPECT_STREQ(name, "SMOOTH");
  EXPECT_EQ(qv_TPTGetOpModSize(1, 0, &size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(qv_TPTGetOpModData(1, 0, data), 0);
  EXPECT_EQ(ByteVec(data, data + 4), (ByteVec{1, 2, 3, 4}));
  EXPECT_EQ(qv_TPTGetOpModData(1, 0, nullptr), -2);
  EXPECT_EQ(qv_TPTGetOpModSize(1, 1, &size), -1);
  ByteVec raw(83);
  EXPECT_EQ(qv_TPTGetOpModAttrData(1, raw.data()), 0);
  EXPECT_EQ(raw, golden);
  OpModAttrList out{};
  ASSERT_EQ(qv_TPTGetAttrList(1, &out), 0);
  ASSERT_EQ(out.count, 1);
  EXPECT_STREQ(out.entries[0].name, "SMOOTH");
  EXPECT_EQ(out.entries[0].identifier, 1);
  EXPECT_EQ(out.entries[0].configSize, 4);
  EXPECT_EQ(qv_TPTDeleteAttrList(&out), 0);
  EXPECT_EQ(out.count, 0);
  EXPECT_EQ(out.entries, nullptr);
}

TEST_F(OpMods, AnEmptyListRemovesBothStreamsAndRemoveAllKeepsTheProcessCopy) {
  EntryList one({{"SMOOTH", {1}}});
  ASSERT_EQ(qv_TPTSetAttrList(1, one.get(), 0, 0), 0);
  EntryList none({});
  ASSERT_EQ(qv_TPTSetAttrList(1, none.get(), 0, 0), 0);
  EXPECT_TRUE(OpStream(1).empty());
  EXPECT_TRUE(ProcessStream(1).empty());

  ASSERT_EQ(qv_TPTSetAttrList(1, one.get(), 0, 0), 0);
  EXPECT_EQ(qv_TPTRemoveAllOpMods(1), 0);
  EXPECT_TRUE(OpStream(1).empty());
  EXPECT_FALSE(ProcessStream(1).empty());
  EXPECT_EQ(qv_TPTRemoveAllOpMods(0), -1);
  EXPECT_EQ(qv_TPTRemoveAllOpMods(2), -2) << "no operation 2";
}

TEST_F(OpMods, ARecordWithoutASelectionGetsTheCurrentOne) {
  GetGeoSelectList().Add(MakeGeoRef(5, kGeoLine), false);
  GetGeoSelectList().Add(MakeGeoRef(2, kGeoPoint), false);
  EntryList list({{"SMOOTH", {}}, {"KEEP", {}, 4, -1, 1, {'X', 'Y', 'Z', 'W'}}});
  ASSERT_EQ(qv_TPTSetAttrList(1, list.get(), 0, 0), 0);
  const std::vector<OpModRecord> r = Stored();
  ASSERT_EQ(r.size(), 2u);
  const std::vector<SelectionPart> parts = DecodeSelectionParts(r[0].selection.data(), r[0].selection.size());
  ASSERT_EQ(parts.size(), 2u) << "no faces or edges selected: GEOM and GEOC only";
  EXPECT_EQ(parts[0].tag, OpModTag("GEOM"));
  // Selection order: the line, then the point.
  EXPECT_EQ(parts[0].bytes, (ByteVec{5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(parts[1].tag, OpModTag("GEOC"));
  EXPECT_EQ(parts[1].bytes.size(), 24u);
  EXPECT_EQ(r[1].selection, (ByteVec{'X', 'Y', 'Z', 'W'})) << "a given selection is kept";
  EXPECT_EQ(r[1].identifier, 4);
}

TEST_F(OpMods, NumbersOutsideTheOperationTableReadAsEmptyAndWriteNothing) {
  for (int32_t op : {0, -3, 16001, 70000}) {
    SCOPED_TRACE(op);
    int32_t count = 5, size = 5;
    EXPECT_EQ(qv_TPTGetNumOpMods(op, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(qv_TPTGetOpModAttrSize(op, &size), 0);
    EXPECT_EQ(size, 0);
    char buf[8];
    EXPECT_EQ(qv_TPTGetOpModName(op, 0, buf), -1);
    EXPECT_EQ(qv_TPTGetOpModAttrData(op, buf), -1);
    EntryList list({{"SMOOTH", {1}}});
    EXPECT_EQ(qv_TPTSetAttrList(op, list.get(), 0, 0), 0);
    EXPECT_EQ(qv_TPTSetOpModAttrData(op, 4, "abcd"), 0);
    EXPECT_EQ(qv_TPTAddOpMod(op, "SMOOTH", 1, nullptr, 0), -1);
  }
  EXPECT_TRUE(OpStream(1).empty()) << "a number that wraps to 1 as 16 bits must not reach operation 1";
  EXPECT_TRUE(ProcessStream(1).empty());
}

TEST_F(OpMods, PlugInListsWithBadCountsChangeNothing) {
  EntryList one({{"SMOOTH", {1}}});
  ASSERT_EQ(qv_TPTSetAttrList(1, one.get(), 0, 0), 0);
  const ByteVec before = OpStream(1);
  OpModAttrList negative{-1, nullptr}, noEntries{2, nullptr};
  EXPECT_EQ(qv_TPTSetAttrList(1, &negative, 0, 0), -1);
  EXPECT_EQ(qv_TPTSetAttrList(1, &noEntries, 0, 0), -1);
  EXPECT_EQ(qv_TPTSetAttrList(1, nullptr, 0, 0), -1);
  int32_t capacity = 4, codes[4] = {};
  EXPECT_EQ(qv_TPTCompareAttrList(1, &noEntries, one.get(), &capacity, codes, 0), -1);
  EXPECT_EQ(qv_TPTCompareAttrList(1, one.get(), &negative, &capacity, codes, 0), -1);
  EXPECT_EQ(OpStream(1), before);
  // A size without a block is an empty block.
  EntryList sized({EntrySpec{"SMOOTH", {}}});
  sized[0].configSize = 16;
  ASSERT_EQ(qv_TPTSetAttrList(1, sized.get(), 0, 0), 0);
  int32_t size = -1;
  EXPECT_EQ(qv_TPTGetOpModSize(1, 0, &size), 0);
  EXPECT_EQ(size, 0);
}

TEST_F(OpMods, AddAndRemoveOneRecordAtATime) {
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x05", 1), 0);
  ASSERT_EQ(qv_TPTAddOpMod(1, "BETA", 0, nullptr, 0), 0);
  std::vector<OpModRecord> r = Stored();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].identifier, 0) << "the number of records the operation had";
  EXPECT_EQ(r[1].identifier, 1);
  EXPECT_EQ(r[1].enabled, 0);
  EXPECT_EQ(qv_TPTRemoveOpMod(1, 2), -1);
  EXPECT_EQ(qv_TPTRemoveOpMod(1, -1), -1);
  EXPECT_EQ(qv_TPTRemoveOpMod(0, 0), -1);
  ASSERT_EQ(qv_TPTRemoveOpMod(1, 0), 0);
  r = Stored();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "BETA");
  // The last record: index 1 is outside, index 0 removes the stream.
  EXPECT_EQ(qv_TPTRemoveOpMod(1, 1), -1);
  EXPECT_EQ(qv_TPTRemoveOpMod(1, 0), 0);
  EXPECT_TRUE(OpStream(1).empty());
}

TEST_F(OpMods, TheRunAsksEachTypeThenProcessesAndKeepsFailures) {
  Register();
  b_.allowProcess = 0;  // BETA declines: no message 4, not listed
  a_.processResult = 0;
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x01\x02", 2), 0);
  ASSERT_EQ(qv_TPTAddOpMod(1, "BETA", 1, nullptr, 0), 0);
  ASSERT_EQ(qv_TPTAddOpMod(1, "UNKNOWN", 1, nullptr, 0), 0);
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 0, nullptr, 0), 0);  // disabled
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x09", 1), 0);
  int32_t count = 0;
  EXPECT_EQ(qv_TPTGetNumProcessed(&count), -1) << "outside a run";
  log_.clear();
  qv_TPTSetErrorCode(0);
  a_.processResult = 0;
  ASSERT_EQ(qv_TPTProcessOp(1, 0), 0);
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 3 1", "ALPHA 4 1 [1 2] done 0", "BETA 3 1", "ALPHA 3 1",
                                            "ALPHA 4 1 [9] done 1"}));
  EXPECT_EQ(qv_TPTGetErrorCode(), 0);
  int32_t index = 5;
  EXPECT_EQ(qv_TPTGetProcessingPtr(&index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(qv_TPTGetNumProcessed(&count), -1);

  // A failing message 4 leaves its code, and the next record still runs.
  log_.clear();
  a_.processResult = 42;
  ASSERT_EQ(qv_TPTProcessOp(1, 1), 0);
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"BETA 3 1", "ALPHA 3 1", "ALPHA 4 1 [9] done 0"}));
  EXPECT_EQ(qv_TPTGetErrorCode(), 42);
  // A negative first index processes nothing.
  log_.clear();
  EXPECT_EQ(qv_TPTProcessOp(1, -1), 0);
  EXPECT_TRUE(Work(log_).empty());
  EXPECT_EQ(qv_TPTProcessOp(2, 0), -1) << "not in use";
}

TEST_F(OpMods, ARunNamesTheRecordsProcessedSoFar) {
  static std::vector<std::string> seen;
  seen.clear();
  a_.onProcess = [](int16_t, const OpModData*) {
    int32_t n = 0;
    qv_TPTGetNumProcessed(&n);
    char name[64];
    for (int32_t i = 0; i < n; ++i)
      if (qv_TPTGetProcessedName(i, name) == 0) seen.push_back(name);
    seen.push_back(qv_TPTGetProcessedName(n, name) == -2 ? "end" : "?");
  };
  b_.onProcess = a_.onProcess;
  Register();
  qv_TPTAddOpMod(1, "ALPHA", 1, nullptr, 0);
  qv_TPTAddOpMod(1, "BETA", 1, nullptr, 0);
  ASSERT_EQ(qv_TPTProcessOp(1, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"end", "ALPHA", "end"}));
  char name[64];
  EXPECT_EQ(qv_TPTGetProcessedName(0, name), -1);
}

TEST_F(OpMods, ARunOverAnOperationWhoseProcessIsGoneDoesNothing) {
  Register();
  qv_TPTAddOpMod(1, "ALPHA", 1, nullptr, 0);
  DeleteProcessGroupRes(GetOpProcessID(1));
  log_.clear();
  EXPECT_EQ(GetTptManager().ProcessOp(1, 0), 0);
  EXPECT_EQ(qv_TPTProcessOp(1, 0), 0);
  EXPECT_TRUE(log_.empty());
  uint8_t can = 1;
  EXPECT_EQ(qv_TPTCanProcessOp("ALPHA", 1, &can), 0);
  EXPECT_EQ(can, 0);
}

TEST_F(OpMods, TheGroupQueueRunsTheModifiersOfAFinishedGroup) {
  Register();
  qv_TPTAddOpMod(1, "ALPHA", 1, "\x07", 1);
  ProcGroupQueueHooks h;
  h.modifierCallbacksEnabled = [] { return !GetTptManager().Types().empty(); };
  h.applyOpModifiers = [](int16_t op, int32_t first) { return GetTptManager().ProcessOp(op, first); };
  SetProcGroupQueueHooks(h);
  SelectOnly({1});
  log_.clear();
  const int16_t group = GetCurrentGroupId();
  CreateOpsForProcessGroup();  // the regeneration: its end runs the group's modifiers
  EXPECT_EQ(GetProcGroupCount(), 0);
  EXPECT_FALSE(IsTPTProcGroupStarted(group));
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 3 1", "ALPHA 4 1 [7] done 0"}));
}

TEST_F(OpMods, TheRegistryKeepsOneTypePerNameInNameOrder) {
  TypeState late;
  late.name = "LATE";
  late.log = &log_;
  EXPECT_EQ(qv_TPTGetList(nullptr), -1);
  OpModTypeList list{77, nullptr};
  EXPECT_EQ(qv_TPTGetList(&list), -1);
  EXPECT_EQ(list.count, 77) << "untouched without types";
  qv_TPTAdd("BETA", RecordingType, &b_);
  qv_TPTAdd("ALPHA", RecordingType, &a_);
  qv_TPTAdd("ALPHA", RecordingType, &late);  // replaces
  qv_TPTAdd("NOCALL", nullptr, nullptr);
  EXPECT_EQ(qv_TPTAdd(nullptr, RecordingType, &a_), -1);
  log_.clear();
  ASSERT_EQ(qv_TPTGetList(&list), 0);
  ASSERT_EQ(list.count, 3);
  EXPECT_STREQ(list.entries[0].name, "ALPHA");
  EXPECT_STREQ(list.entries[0].text1, "LATE text 0");
  EXPECT_STREQ(list.entries[0].text2, "LATE text 1");
  EXPECT_STREQ(list.entries[1].name, "BETA");
  EXPECT_STREQ(list.entries[2].name, "NOCALL");
  EXPECT_EQ(list.entries[2].text1, nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"LATE 0 size 1023", "LATE 1 size 1023", "LATE 2 LATE text 0",
                                            "BETA 0 size 1023", "BETA 1 size 1023", "BETA 2 BETA text 0"}));
  EXPECT_EQ(qv_TPTDeleteList(&list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(qv_TPTDeleteList(nullptr), -1);
  EXPECT_EQ(qv_TPTDelete("ALPHA"), 0);
  EXPECT_EQ(qv_TPTDelete("ALPHA"), 0);
  EXPECT_EQ(qv_TPTDelete(nullptr), -1);
  EXPECT_EQ(GetTptManager().FindType("ALPHA"), nullptr);
}

TEST_F(OpMods, TheTypesAnswerTheirQuestions) {
  Register();
  qv_TPTAddOpMod(1, "ALPHA", 1, nullptr, 0);
  uint8_t flag = 9;
  EXPECT_EQ(qv_TPTAssignedToOp("ALPHA", 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(qv_TPTAssignedToOp("BETA", 1, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(qv_TPTAssignedToOp("ALPHA", 1, nullptr), -1);
  EXPECT_EQ(qv_TPTCanEditModifier(nullptr, 1, &flag), 0);
  EXPECT_EQ(flag, 1) << "an unnamed type may be edited";
  EXPECT_EQ(qv_TPTCanEditModifier("ALPHA", 1, nullptr), -1);
  EXPECT_EQ(qv_TPTDoMultipleInstances("ALPHA", 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(qv_TPTCanProcessOp("ALPHA", 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  b_.allowProcess = 0;
  EXPECT_EQ(qv_TPTCanProcessOp("BETA", 1, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(qv_TPTAllowDoit(), 1);
  b_.allowDoit = 0;
  EXPECT_EQ(qv_TPTAllowDoit(), 0);
}

TEST_F(OpMods, CompareCodesAndTheirNotifications) {
  Register();
  // Stored: A1, B2, A3, B4. New: B2 (earlier), A1' (same id and name, changed), A3 in place,
  // and B4 gone.
  EntryList stored({{"ALPHA", {1}, 1}, {"BETA", {2}, 2}, {"ALPHA", {3}, 3}, {"BETA", {4}, 4}});
  EntryList next({{"BETA", {2}, 2}, {"ALPHA", {8}, 1}, {"ALPHA", {3}, 3}});
  // Selections the same on both sides, so that only the contents named differ.
  ASSERT_EQ(qv_TPTSetAttrList(1, stored.get(), 0, 0), 0);
  OpModAttrList storedOut{};
  ASSERT_EQ(qv_TPTGetAttrList(1, &storedOut), 0);
  std::vector<OpModEntry> nextEntries;
  for (int i : {1, 0, 2}) nextEntries.push_back(storedOut.entries[i]);
  uint8_t changed = 8;
  nextEntries[1].config = &changed;
  OpModAttrList nextList{3, nextEntries.data()};

  int32_t capacity = 2, codes[4] = {-9, -9, -9, -9};
  log_.clear();
  ASSERT_EQ(qv_TPTCompareAttrList(1, &storedOut, &nextList, &capacity, codes, 0), 0);
  EXPECT_EQ(capacity, 4) << "the full count";
  EXPECT_EQ(codes[0], kOpModChanged);
  EXPECT_EQ(codes[1], kOpModEarlier);
  EXPECT_EQ(codes[2], -9) << "past the capacity";
  EXPECT_TRUE(log_.empty());
  capacity = 4;
  ASSERT_EQ(qv_TPTCompareAttrList(1, &storedOut, &nextList, &capacity, codes, 1), 0);
  EXPECT_EQ(std::vector<int32_t>(codes, codes + 4), (std::vector<int32_t>{2, 4, 0, 1}));
  EXPECT_EQ(log_, (std::vector<std::string>{"ALPHA 13 1 - [1]", "BETA 10 1 - [2]", "BETA 9 1 - [4]"}));
  // The other way round: B2 now later.
  ASSERT_EQ(qv_TPTCompareAttrList(1, &nextList, &storedOut, &capacity, codes, 0), 0);
  EXPECT_EQ(capacity, 3);
  EXPECT_EQ(std::vector<int32_t>(codes, codes + 3), (std::vector<int32_t>{3, 2, 0}));

  // Setting the new list with notify: the change messages before the store, 14 after it.
  log_.clear();
  ASSERT_EQ(qv_TPTSetAttrList(1, &nextList, 0, 1), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"ALPHA 13 1 - [1]", "BETA 10 1 - [2]", "BETA 9 1 - [4]",
                                            "BETA 14 1 - [4]"}));
  ASSERT_EQ(Stored().size(), 3u);
  EXPECT_EQ(Stored()[1].config, (ByteVec{8}));
  qv_TPTDeleteAttrList(&storedOut);
}

}  // namespace
