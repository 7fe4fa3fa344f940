/*
 * Checks the workgroup table and its lists, both in memory and in the part file that the fixture
 * opens. Most tests load the table, change workgroups or points, and where storage matters save,
 * reopen and load again. A workgroup has a number, which is its slot in the table, and an index
 * from 1 in the list of open workgroups. Slot 0 belongs to the table but is open only after
 * OpenWorkgroupSlot(0). Saving writes one set of resources per workgroup, with the workgroup's
 * number as their id.
 */
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "geometry/le_codec.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

namespace {

using geotest::AddPoint;
using geotest::GeoTest;
using geotest::MakePoint;
using geotest::ResKey;

class Workgroups : public GeoTest {};

TEST_F(Workgroups, PartWithoutTableOpensWithWorkgroupOne) {
  ASSERT_TRUE(LoadWorkgroupTable());
  EXPECT_EQ(GetCurWG(), 1);
  // The table counts slot 0 as well, so one open workgroup gives 2 here and 1 in the list.
  EXPECT_EQ(GetWGTableCount(), 2);
  EXPECT_EQ(GetWGListCount(), 1);
  EXPECT_EQ(GetWGListEntry(1), 1);
  // The number is right-aligned in eight places, followed by a colon and a space.
  EXPECT_EQ(GetWGNameString(1, false, false), "       1: Workgroup");
  EXPECT_EQ(GetWGNameString(1, true, false), "Workgroup");
  EXPECT_EQ(GetPointCount(false), 0);
  EXPECT_FALSE(WGHasLiveGeometry(1));
  EXPECT_FALSE(IsValidWG(0));
  EXPECT_FALSE(IsValidWG(-1));
  EXPECT_FALSE(IsValidWG(2));
}

TEST_F(Workgroups, NewWorkgroupReusesTheLowestFreeNumber) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  EXPECT_EQ(NewWorkgroup(&index), 2);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(NewWorkgroup(&index), 3);
  DeleteWorkgroup(2);
  EXPECT_FALSE(IsValidWG(2));
  EXPECT_EQ(GetWGListCount(), 2);
  // With 1 and 3 in use, the gap at 2 is filled before 4 is taken.
  EXPECT_EQ(NewWorkgroup(&index), 2);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(GetWGListCount(), 3);
  EXPECT_EQ(GetWGListEntry(1), 1);
  // The reused number goes back between 1 and 3, so the list stays in number order.
  EXPECT_EQ(GetWGListEntry(2), 2);
  EXPECT_EQ(GetWGListEntry(3), 3);
  EXPECT_EQ(WGNumberToIndex(3), 3);
  // Indices start at 1, so 0 can stand for a number that is not in the list.
  EXPECT_EQ(WGNumberToIndex(9), 0);
  // A new workgroup starts with its lists and comment flagged as changed, even though they are
  // empty.
  const WGRec* r = GetWGRec(2);
  EXPECT_TRUE(r->pointsChanged && r->linesChanged && r->circlesChanged && r->curvesChanged &&
              r->commentChanged);
}

// The marked byte goes with its entry: it follows the list as entries come and go, a deleted
// workgroup's number comes back unmarked, and the list's undo state carries it.
TEST_F(Workgroups, TheMarkedByteFollowsItsEntry) {
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_EQ(NewWorkgroup(nullptr), 2);
  ASSERT_EQ(NewWorkgroup(nullptr), 3);
  SetWGListMarked(2, true);
  SetWGListMarked(3, true);
  EXPECT_FALSE(GetWGListMarked(1));
  EXPECT_FALSE(GetWGListMarked(9));
  SetWGListMarked(9, true);  // outside the list: nothing
  DeleteWorkgroup(2);
  // Deleting 2 moves 3 from index 3 to index 2, and its mark must move with it.
  EXPECT_TRUE(GetWGListMarked(WGNumberToIndex(3)));
  ASSERT_EQ(NewWorkgroup(nullptr), 2);
  EXPECT_FALSE(GetWGListMarked(WGNumberToIndex(2))) << "a number that comes back is unmarked";
  // The list's undo state carries the bytes.
  WGListState held = CaptureWGListState();
  SetWGListMarked(WGNumberToIndex(3), false);
  SetWGListMarked(1, true);
  // The swap exchanges the two states: held receives the current marks, so the same call a second
  // time brings them back.
  SwapWGListState(held, false);
  EXPECT_FALSE(GetWGListMarked(1));
  EXPECT_TRUE(GetWGListMarked(WGNumberToIndex(3)));
  SwapWGListState(held, false);
  EXPECT_TRUE(GetWGListMarked(1));
  EXPECT_FALSE(GetWGListMarked(WGNumberToIndex(3)));
}

TEST_F(Workgroups, SetCurWGRulesAndDisplayState) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  NewWorkgroup(&index);
  // Reset after NewWorkgroup so that the count covers only the SetCurWG call below.
  geotest::gPartChanged = 0;
  EXPECT_TRUE(SetCurWG(1));  // already current: nothing changes
  EXPECT_EQ(geotest::gPartChanged, 0);
  EXPECT_FALSE(SetCurWG(-1));
  EXPECT_FALSE(SetCurWG(5));
  EXPECT_EQ(GetCurWG(), 1);
  EXPECT_TRUE(SetCurWG(2));
  EXPECT_EQ(GetCurWG(), 2);
  // While a workgroup is current, its display state is held apart from its record. Entering 2
  // leaves 0 in its record, and leaving 1 writes 1 back into its own.
  EXPECT_EQ(int32_t(GetWGRec(2)->displayState), 0);
  EXPECT_EQ(GetCurWGState(), 1);                  // the new record's hidden state
  EXPECT_EQ(int32_t(GetWGRec(1)->displayState), 1);        // given back on leaving
  EXPECT_TRUE(GetCurWGSetFlag());
}

TEST_F(Workgroups, NamePrefixBlanksNumberZero) {
  ASSERT_TRUE(LoadWorkgroupTable());
  OpenWorkgroupSlot(0);
  SetWGName(0, "Clip", true);
  // Number 0 is shown as a blank, but the prefix keeps its width of eight.
  EXPECT_EQ(GetWGNameString(0, false, false), "        : Clip");
  SetWGName(1, "Outline", true);
  EXPECT_EQ(GetWGNameString(1, false, false), "       1: Outline");
  // The last flag narrows the number to two places.
  EXPECT_EQ(GetWGNameString(1, false, true), " 1: Outline");
  char buf[256];
  EXPECT_EQ(GetWGName(7, buf, true, false), nullptr);
}

TEST_F(Workgroups, TempSwitchReturnsToTheSavedWorkgroup) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  NewWorkgroup(&index);
  SetCurWG(1);
  TempWGRec rec{GetCurWG(), 1};
  SwitchTempWG(rec, 2);
  EXPECT_EQ(GetCurWG(), 2);
  // SetCurWG would have written 1 here on leaving. The temporary switch changes only which
  // workgroup is current.
  EXPECT_EQ(int32_t(GetWGRec(1)->displayState), 0);  // no display change
  RestoreTempWG(rec);
  EXPECT_EQ(GetCurWG(), 1);
}

TEST_F(Workgroups, TableIsStoredWithNameAndZeroedMemoryFields) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  NewWorkgroup(&index);
  ASSERT_TRUE(SaveWorkgroups());
  auto dump = DumpPart();
  const auto it = dump.find({"wkgp", 0});
  ASSERT_NE(it, dump.end());
  EXPECT_EQ(it->second.name, "Workgroup array");
  const std::string& bytes = it->second.bytes;
  // Three records: slot 0, workgroup 1 and the new workgroup 2.
  ASSERT_EQ(bytes.size(), size_t(3 * kWGRecSize));
  for (int wg = 0; wg < 3; ++wg) {
    // In each record, 48 bytes from offset 57 and 8 bytes from offset 130 must be stored as zero,
    // slot 0's record included.
    for (int i = 57; i < 105; ++i) EXPECT_EQ(bytes[size_t(wg * kWGRecSize + i)], 0) << wg << ":" << i;
    for (int i = 130; i < 138; ++i) EXPECT_EQ(bytes[size_t(wg * kWGRecSize + i)], 0) << wg << ":" << i;
  }
  EXPECT_EQ(dump[ResKey("plst", 1)].name, "Point List");
  EXPECT_EQ(dump[ResKey("cmnt", 2)].name, "WG Comment");
  EXPECT_EQ(dump[ResKey("alst", 1)].name, "Annotations Counts");
}

TEST_F(Workgroups, SecondSaveWithoutChangesWritesNothing) {
  ASSERT_TRUE(LoadWorkgroupTable());
  AddPoint(MakePoint(1, 2, 3));
  int16_t index = 0;
  NewWorkgroup(&index);
  bool ok = true;
  EXPECT_GT(SaveWGLists(true, &ok), 0);
  EXPECT_TRUE(ok);
  // A result of 0 with ok still true means there was nothing to write, not that the save failed.
  EXPECT_EQ(SaveWGLists(true, &ok), 0);
  EXPECT_TRUE(ok);
}

TEST_F(Workgroups, SaveAndReloadGiveTheSameBytes) {
  ASSERT_TRUE(LoadWorkgroupTable());
  AddPoint(MakePoint(1, 2, 3));
  AddPoint(MakePoint(4, 5, 6));
  int16_t index = 0;
  NewWorkgroup(&index);
  SetCurWG(2);
  SetWGName(2, "Stock", true);
  AddPoint(MakePoint(-1, 0, 0));
  ASSERT_TRUE(SaveWorkgroups());
  // The part is reopened before each dump, so the comparison is between what the file holds and
  // not what is in memory.
  Reopen();
  const auto first = DumpPart();
  ASSERT_TRUE(LoadWorkgroupTable());
  EXPECT_EQ(GetCurWG(), 2);
  EXPECT_EQ(GetWGNameString(2, true, false), "Stock");
  EXPECT_EQ(CountLivePoints(1), 2);
  EXPECT_EQ(CountLivePoints(2), 1);
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  // Loading and saving without an edit must not alter a single stored byte.
  EXPECT_EQ(DumpPart(), first);
}

TEST_F(Workgroups, StoredRecordsComeBackUnchanged) {
  ASSERT_TRUE(LoadWorkgroupTable());
  trPoint p = MakePoint(1.25, -2.5, 3.75);
  // A byte in the reserved field must survive too, so records have to be stored and read whole.
  p.reserved86[3] = 0x5A;
  p.colour = 9;
  const int32_t slot = AddPoint(p);
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  trPoint back{};
  ASSERT_TRUE(GetPointRecord(slot, false, back));
  EXPECT_EQ(back.x, 1.25);
  EXPECT_EQ(back.z, 3.75);
  EXPECT_EQ(back.colour, 9);
  EXPECT_EQ(back.reserved86[3], 0x5A);
}

TEST_F(Workgroups, DamagedTableIsRefusedAndNeverOverwritten) {
  PutPartRes("wkgp", 0, std::string(150, '\1'));
  EXPECT_FALSE(LoadWorkgroupTable());
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().back().find("damaged"), std::string::npos);
  // After a refused load the save must fail as well, or it would replace the stored table with
  // whatever is in memory.
  EXPECT_FALSE(SaveWorkgroups());
  EXPECT_EQ(PartResBytes("wkgp", 0), std::string(150, '\1'));
}

TEST_F(Workgroups, ShortPointListIsReadAsFarAsItGoes) {
  ASSERT_TRUE(LoadWorkgroupTable());
  AddPoint(MakePoint(1, 0, 0));
  AddPoint(MakePoint(2, 0, 0));
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  // Keep slot 0 and slot 1 only: the table still counts two points.
  const std::string plst = PartResBytes("plst", 1);
  // The list was saved as three records, slot 0 and two points, so this cuts off the second point.
  PutPartRes("plst", 1, plst.substr(0, 2 * kPointRecSize));
  OSKClearMessageBoxLog();
  ASSERT_TRUE(LoadWorkgroupTable());
  // The load still succeeds, and the count is lowered to the one point that was read.
  EXPECT_EQ(GetPointCount(false), 1);
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().back().find("point list"), std::string::npos);
  trPoint back{};
  EXPECT_TRUE(GetPointRecord(1, false, back));
  EXPECT_FALSE(GetPointRecord(2, false, back));
}

TEST_F(Workgroups, MissingCommentGetsTheDefaultName) {
  ASSERT_TRUE(LoadWorkgroupTable());
  SetWGName(1, "Mine", true);
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  // Get1Resource searches only the current resource file, so the part has to be made current
  // first.
  UseResFile(partRef_);
  Handle c = Get1Resource(FourCC("cmnt"), 1);
  ASSERT_NE(c, nullptr);
  RemoveResource(c);
  // RemoveResource takes the resource out of the file's map but leaves its memory allocated, so
  // the handle is disposed of separately.
  DisposeHandle(c);
  ASSERT_TRUE(LoadWorkgroupTable());
  EXPECT_EQ(GetWGNameString(1, true, false), "Workgroup");
}

TEST_F(Workgroups, CallbacksRunInOrderUntilOneAnswers) {
  // Static, because a lambda that converts to a plain function pointer cannot capture a local
  // variable.
  static std::vector<int> calls;
  calls.clear();
  WGCallback a = [](int16_t wg, int32_t arg) -> int32_t { calls.push_back(1); return 0; };
  WGCallback b = [](int16_t wg, int32_t arg) -> int32_t { calls.push_back(2); return wg + arg; };
  WGCallback c = [](int16_t wg, int32_t arg) -> int32_t { calls.push_back(3); return 0; };
  SetWGCallback(0, a);
  SetWGCallback(0, b);
  SetWGCallback(0, a);
  SetWGCallback(0, c);
  // a returns 0 and the round goes on. b returns 4 + 3 = 7, which ends it before c is reached.
  EXPECT_EQ(CallWGCallbacks(0, 4, 3), 7);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  ClearWGCallback(0, a);
  ClearWGCallback(0, b);
  // Only c is left and it returns 0, which is also the result when no callback answers.
  EXPECT_EQ(CallWGCallbacks(0, 4, 3), 0);
  ClearWGCallback(0, c);
}

TEST_F(Workgroups, DeletingAnAttachedWorkgroupRemovesItsResources) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  NewWorkgroup(&index);
  SetCurWG(2);
  AddPoint(MakePoint(1, 1, 1));
  SetCurWG(1);
  // Saved first, so that workgroup 2 has resources in the file for the deletion to remove.
  ASSERT_TRUE(SaveWorkgroups());
  // Slot 0 takes up a record of its own, so one point makes two records.
  ASSERT_EQ(PartResBytes("plst", 2).size(), size_t(2 * kPointRecSize));
  DeleteWorkgroup(2);
  for (const char* type : {"plst", "llst", "clst", "blst", "bdat", "cmnt", "alst"}) {
    UseResFile(partRef_);
    // FourCC takes a reference to a five-character array. Each entry points to such a literal,
    // four letters and a terminator, so the cast restores the type lost in the list.
    EXPECT_EQ(Get1Resource(FourCC(*reinterpret_cast<const char(*)[5]>(type)), 2), nullptr) << type;
  }
  EXPECT_FALSE(IsValidWG(2));
  EXPECT_EQ(GetWGListCount(), 1);
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  // The deletion must also reach the stored table, or workgroup 2 would return on this load.
  EXPECT_FALSE(IsValidWG(2));
  EXPECT_EQ(CountLivePoints(1), 0);
}

TEST_F(Workgroups, ClipboardWorkgroupIsReleasedAtSave) {
  ASSERT_TRUE(LoadWorkgroupTable());
  OpenWorkgroupSlot(0);
  GetWGRec(0)->displayState = 3;
  bool ok = true;
  const int32_t bytes = SaveWGLists(true, &ok);
  EXPECT_TRUE(ok);
  // Workgroup 1's four one-record arrays and curve data, and the same again for workgroup 0.
  EXPECT_EQ(bytes, 2 * (kPointRecSize + kLineRecSize + kCircleRecSize + kCurveRecSize + 1));
  // Slot 0 is written in the same save and then closed, so it is no longer valid afterwards.
  EXPECT_FALSE(IsValidWG(0));
}

TEST_F(Workgroups, ShortCommentIsReadWithinItsSize) {
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_TRUE(SaveWorkgroups());
  ClosePartFile();
  OpenPart();
  PutPartRes("cmnt", 1, "Abcde");  // no terminator, far below 256 bytes
  ASSERT_TRUE(LoadWorkgroupTable());
  EXPECT_EQ(GetWGNameString(1, false, false), "Abcde");
  // The name alone begins after the number prefix, and five characters do not reach that far, so
  // it is empty.
  EXPECT_EQ(GetWGNameString(1, true, false), "");
}

}  // namespace
