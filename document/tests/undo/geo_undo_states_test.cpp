// Undo of geometry edits, workgroups, coordinate systems, the selection and the origin shift,
// driven headless through the undo manager over a real part file.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo/geo_undo_states.h"
#include "document/undo/solid_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/resources.h"

namespace {

// Each test starts with an empty history and freshly registered state factories, so a step it
// undoes is one it pushed itself. The tests push a state before making the change, because the
// step has to capture what undo goes back to.
class GeoUndo : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the undo manager would be prepared for a part that may not be there.
    if (HasFatalFailure()) return;
    ResetUndoManager();
    RegisterUndoStateFactories();
  }
  // The history is emptied before the base fixture tears down, so no held state outlives the part
  // it was taken from. The applier and the selection are global and would otherwise reach into the
  // next test.
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    SetOriginShiftApplier(nullptr);
    GetGeoSelectList().Clear(false);
    shapetest::ShapeGeoTest::TearDown();
  }
  // The live lines of the workgroup, which must be current.
  static int32_t Lines(int16_t wg) {
    // Slots are looked up without naming a workgroup, so the count only makes sense for the
    // current one. Any other gives -1, which no expected count equals. Slots run from 1, and only
    // valid ones are counted: a line taken away by undo does not count even if its slot stays in
    // the array.
    WGRec* r = GetWGRec(wg);
    if (!r || GetCurWG() != wg) return -1;
    int32_t n = 0;
    for (int32_t s = 1; s <= WGArrayCount(*r, kGeoLine); ++s) n += IsValidGeo({s, kGeoLine}) ? 1 : 0;
    return n;
  }
  // Get1Resource searches only the current resource file, so the part's file is made current for
  // the lookup and the caller's is put back. With loading switched off the handle is found without
  // reading its data. Loading must be switched on again, or later resource reads would come back
  // empty.
  bool HasPartRes(ResType type, int16_t id) {
    const int16_t saved = CurResFile();
    UseResFile(refnums.docRefNum);
    SetResLoad(false);
    Handle h = Get1Resource(type, id);
    SetResLoad(true);
    UseResFile(saved);
    return h != nullptr;
  }
};

std::vector<TPt3d> gShifts;

TEST_F(GeoUndo, AnOriginShiftUndoesAsItsOppositeAndRedoesAsRecorded) {
  gShifts.clear();
  SetOriginShiftApplier([](const TPt3d& v, int32_t) { gShifts.push_back(v); });
  // The test never applies the shift itself, so the two recorded entries come from undo and redo
  // alone: first {-10, 0, 5}, then {10, 0, -5}.
  SetPendingOriginShift({10, 0, -5}, 2);
  PushUndoState(13);
  UndoLastStep();
  RedoNextStep();
  ASSERT_EQ(gShifts.size(), 2u);
  EXPECT_EQ(gShifts[0].x, -10);
  EXPECT_EQ(gShifts[0].z, 5);
  EXPECT_EQ(gShifts[1].x, 10);
  EXPECT_EQ(gShifts[1].z, -5);
}

TEST_F(GeoUndo, ALineDrawnIsUndoneRedoneAndSavedAsRedone) {
  const int16_t wg = GetCurWG();
  const int32_t before = Lines(wg);
  PushUndoState(10);
  const GeoRef a = Point({0, 0, 0}), b = Point({3, 4, 0});
  const GeoRef l = Line(a, b);
  ASSERT_EQ(Lines(wg), before + 1);
  UndoLastStep();
  EXPECT_EQ(Lines(wg), before);
  RedoNextStep();
  ASSERT_EQ(Lines(wg), before + 1);

  // Saved and read again: the redone line is there.
  ASSERT_TRUE(SaveWorkgroups());
  // The table in memory is dropped before reopening, so the count below can only come from what
  // was saved.
  ReleaseWGTable();
  Reopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_TRUE(SetCurWG(wg));
  EXPECT_EQ(Lines(wg), before + 1);
  trLine rec;
  // The slot number from before the undo is used again here: the line has to keep its slot through
  // undo, redo and the reload.
  ASSERT_TRUE(GetLineRecord(l.slot, false, rec));
  EXPECT_DOUBLE_EQ(rec.end[0], 3);
  EXPECT_DOUBLE_EQ(rec.end[1], 4);
}

TEST_F(GeoUndo, AnEditUndoneFromAnotherWorkgroupMakesItsOwnCurrentFirst) {
  const int16_t first = GetCurWG();
  int16_t index = 0;
  const int16_t other = NewWorkgroup(&index);
  ASSERT_GT(other, first);
  ASSERT_TRUE(SetCurWG(other));
  wg_ = other;
  PushUndoState(10);
  Line(Point({0, 0, 0}), Point({1, 0, 0}));
  ASSERT_EQ(Lines(other), 1);
  // Leaving the edited workgroup is the point of the test. Lines(other) would give -1 instead of 0
  // if the undo had not switched back.
  ASSERT_TRUE(SetCurWG(first));
  UndoLastStep();
  EXPECT_EQ(GetCurWG(), other);
  EXPECT_EQ(Lines(other), 0);
}

TEST_F(GeoUndo, AWorkgroupDeletionUndoneBringsBackItsRecordsAndAnnotationResources) {
  const int16_t first = GetCurWG();
  int16_t index = 0;
  const int16_t w = NewWorkgroup(&index);
  ASSERT_TRUE(SetCurWG(w));
  wg_ = w;
  Line(Point({0, 0, 0}), Point({2, 0, 0}));
  AnnotationList* list = GetWGAnnotations(w);
  ASSERT_NE(list, nullptr);
  std::vector<uint8_t> text(kTextRecSize, 0);
  list->AddText(text.data(), "note");
  ASSERT_TRUE(SaveWorkgroups());
  ASSERT_TRUE(SetCurWG(first));

  // The state of kind 9 is told its workgroup through the pending number, which must be set before
  // the push. It goes back to -1 once the edit is done, so that a later step does not pick it up.
  SetPendingWGNumber(w);
  PushUndoState(9);
  DeleteWorkgroup(w);
  SetPendingWGNumber(-1);
  ASSERT_EQ(WGNumberToIndex(w), 0);

  UndoLastStep();
  ASSERT_GT(WGNumberToIndex(w), 0);
  ASSERT_TRUE(IsValidWG(w));
  // The three annotation lists carry the workgroup's number as their resource id, while the
  // characters of a text are a separate resource with an id made from the workgroup and the text's
  // index, here 0.
  for (ResType type : {FourCC("alst"), FourCC("dlst"), FourCC("tlst")})
    EXPECT_TRUE(HasPartRes(type, w)) << type;
  EXPECT_TRUE(HasPartRes(FourCC("tchr"), TextCharsResId(w, 0)));
  ASSERT_TRUE(SetCurWG(w));
  EXPECT_EQ(Lines(w), 1);
  ASSERT_NE(GetWGAnnotations(w), nullptr);
  // List 3 is the one AddText fills, so the single "note" gives a count of 1.
  EXPECT_EQ(GetWGAnnotations(w)->Count(3), 1);

  RedoNextStep();
  EXPECT_EQ(WGNumberToIndex(w), 0);
  EXPECT_FALSE(IsValidWG(w));
}

// A workgroup made in a slot past the end of the table: its undo releases it while the table
// still holds it, and its redo brings it back with what it held.
TEST_F(GeoUndo, ANewWorkgroupPastTheTableIsUndoneAndRedoneWithItsLines) {
  const int16_t first = GetCurWG();
  // The push comes before the workgroup exists, so its number has to be predicted. The assertion
  // on NewWorkgroup below confirms that it really took this slot.
  const int16_t w = FindFreeWGSlot();
  ASSERT_EQ(w, GetWGTableCount()) << "the new workgroup takes the slot past the table's end";
  SetPendingWGNumber(w);
  PushUndoState(9);
  int16_t index = 0;
  ASSERT_EQ(NewWorkgroup(&index), w);
  SetPendingWGNumber(-1);
  ASSERT_TRUE(SetCurWG(w));
  wg_ = w;
  // No push precedes this line, so it belongs to the step that made the workgroup. Redo must
  // therefore bring back one line and not an empty workgroup.
  Line(Point({0, 0, 0}), Point({2, 0, 0}));
  ASSERT_TRUE(SetCurWG(first));

  UndoLastStep();
  EXPECT_EQ(WGNumberToIndex(w), 0);
  EXPECT_FALSE(IsValidWG(w));
  RedoNextStep();
  ASSERT_GT(WGNumberToIndex(w), 0);
  ASSERT_TRUE(IsValidWG(w));
  ASSERT_TRUE(SetCurWG(w));
  EXPECT_EQ(Lines(w), 1);
}

TEST_F(GeoUndo, TextAnnotationsOfAWorkgroupAreUndoneAndRedone) {
  const int16_t first = GetCurWG();
  int16_t index = 0;
  const int16_t w = NewWorkgroup(&index);
  ASSERT_TRUE(SetCurWG(w));
  wg_ = w;
  AnnotationList* list = GetWGAnnotations(w);
  ASSERT_NE(list, nullptr);
  std::vector<uint8_t> text(kTextRecSize, 0);
  text[0] = 7;
  list->AddText(text.data(), "before");

  // The step holds one text, "before", whose record starts with 7. The edit then removes it and
  // adds two, so undo has to change both the number of texts and their contents.
  PushUndoState(19);
  list->Remove(3, 0);
  text[0] = 9;
  list->AddText(text.data(), "after one");
  list->AddText(text.data(), "after two");
  // Undone while another workgroup is current: the edited one becomes current first.
  ASSERT_TRUE(SetCurWG(first));
  UndoLastStep();
  EXPECT_EQ(GetCurWG(), w);
  // The list is fetched again after each undo and redo, because the earlier pointer may not lead
  // to the list that is now in use.
  list = GetWGAnnotations(w);
  ASSERT_EQ(list->Count(3), 1);
  ASSERT_NE(list->TextChars(0), nullptr);
  EXPECT_EQ(*list->TextChars(0), "before");
  std::vector<uint8_t> rec(kTextRecSize);
  ASSERT_TRUE(list->CopyText(0, rec.data()));
  EXPECT_EQ(rec[0], 7);
  RedoNextStep();
  list = GetWGAnnotations(w);
  ASSERT_EQ(list->Count(3), 2);
  EXPECT_EQ(*list->TextChars(1), "after two");
}

TEST_F(GeoUndo, ACoordinateSystemChangeIsUndoneAndRedone) {
  trMatrix moved;
  moved.m[0][3] = 25;
  PushUndoState(12);
  SetCSMatrix(cs_, moved);
  ASSERT_DOUBLE_EQ(GetCSMatrix(cs_)->m[0][3], 25);
  UndoLastStep();
  EXPECT_DOUBLE_EQ(GetCSMatrix(cs_)->m[0][3], 0);
  RedoNextStep();
  EXPECT_DOUBLE_EQ(GetCSMatrix(cs_)->m[0][3], 25);
}

TEST_F(GeoUndo, ARenameOfTheCurrentCoordinateSystemIsUndoneAndRedone) {
  SetCSName(cs_, "Before");
  PushUndoState(12);
  SetCSName(cs_, "After");
  ASSERT_EQ(GetCSNameString(cs_, true), "After");
  UndoLastStep();
  EXPECT_EQ(GetCSNameString(cs_, true), "Before");
  RedoNextStep();
  EXPECT_EQ(GetCSNameString(cs_, true), "After");
  // The second undo shows that redo left the old name in the step, ready to be used again.
  UndoLastStep();
  EXPECT_EQ(GetCSNameString(cs_, true), "Before");
}

TEST_F(GeoUndo, ANewCoordinateSystemIsUndoneAndRedone) {
  const int16_t count = GetCSListCount();
  PushUndoState(11);
  trMatrix m;
  m.m[1][3] = 7;
  const int16_t added = NewCSFromMatrix(m, 1, "Added");
  ASSERT_GT(added, 0);
  ASSERT_EQ(GetCSListCount(), count + 1);
  UndoLastStep();
  EXPECT_EQ(GetCSListCount(), count);
  // A number that is not in the list gives the list's count as its index.
  EXPECT_EQ(CSNumberToListIndex(added), GetCSListCount());  // absent
  RedoNextStep();
  EXPECT_EQ(GetCSListCount(), count + 1);
  EXPECT_EQ(GetCSNameString(added, true), "Added");
}

TEST_F(GeoUndo, TheSelectionIsUndoneAndRedone) {
  const GeoRef p = Point({1, 1, 0});
  // The point is made before the push, so the step covers the selection alone and the point itself
  // survives the undo.
  PushUndoState(23);
  GetGeoSelectList().Add(p, false);
  UndoLastStep();
  EXPECT_FALSE(GetGeoSelectList().Contains(p));
  RedoNextStep();
  EXPECT_TRUE(GetGeoSelectList().Contains(p));
}

// The solid table of the test: one byte that names its version; the held tables are listed by
// that byte.
std::vector<uint8_t> gLiveTable;

// The collected pointers lead to tables the history owns, so their first bytes are copied out at
// once. An empty table would show as -1, which keeps the read of the first byte valid and makes
// such an entry visible in a comparison.
std::vector<int> ListedSolidTables() {
  std::vector<const std::vector<uint8_t>*> tables;
  CollectUndoSolidTables(tables);
  std::vector<int> out;
  for (const std::vector<uint8_t>* t : tables) out.push_back(t->empty() ? -1 : (*t)[0]);
  return out;
}

// Only the capture and swap hooks are replaced; the others stay as they were found and all are put
// back afterwards. The history is committed while the replacements are still installed.
class HeldSolidTables : public GeoUndo {
 protected:
  void SetUp() override {
    GeoUndo::SetUp();
    saved_ = GetSolidUndoHooks();
    SolidUndoHooks h = saved_;
    h.captureSolidTable = [](std::vector<uint8_t>& out) { out = gLiveTable; };
    // Undo and redo are the same exchange: the held table becomes live and the live one is kept in
    // the step for the way back.
    h.swapSolidTable = [](std::vector<uint8_t>& held) { std::swap(held, gLiveTable); };
    SetSolidUndoHooks(h);
  }
  void TearDown() override {
    CommitUndoStates();
    SetSolidUndoHooks(saved_);
    gLiveTable.clear();
    GeoUndo::TearDown();
  }
  SolidUndoHooks saved_;
};

TEST_F(HeldSolidTables, TheKindsThatSwapTheSolidTableListWhatTheyHold) {
  const struct {
    int32_t kind;
    bool holds;
  } kinds[] = {{10, true}, {15, true}, {17, true}, {11, false}, {12, false}, {13, false}, {23, false}};
  for (const auto& k : kinds) {
    // The live table is marked with the kind's own number, so a listed table shows which step
    // holds it. For kind 10 the list is {10}; for kind 11 it is empty although a table is live.
    gLiveTable = {uint8_t(k.kind)};
    PushUndoState(k.kind);
    EXPECT_EQ(ListedSolidTables(), k.holds ? std::vector<int>{k.kind} : std::vector<int>{}) << k.kind;
    CommitUndoStates();
    EXPECT_TRUE(ListedSolidTables().empty()) << k.kind;
  }
  // No table loaded when the step was taken: nothing is held.
  gLiveTable.clear();
  PushUndoState(10);
  EXPECT_TRUE(ListedSolidTables().empty());
}

TEST_F(HeldSolidTables, BothSidesOfTheCursorAndAnOpenGroupAreListed) {
  gLiveTable = {1};
  PushUndoState(10);
  gLiveTable = {2};
  PushUndoState(10);
  gLiveTable = {3};
  EXPECT_EQ(ListedSolidTables(), (std::vector<int>{1, 2}));
  // The second step held 2 while 3 was live. The exchange makes 2 live and leaves 3 in the step,
  // now on the redo side, so the list becomes {1, 3}.
  UndoLastStep();  // the step now holds what a redo gives back
  ASSERT_EQ(gLiveTable, std::vector<uint8_t>{2});
  EXPECT_EQ(ListedSolidTables(), (std::vector<int>{1, 3}));
  BeginMultipleUndo();
  PushUndoState(23);
  // Live is 2 at this moment, so this member holds 2. The selection member before it holds no
  // table and adds nothing to the list.
  PushUndoState(10);
  EXPECT_EQ(ListedSolidTables(), (std::vector<int>{1, 3, 2})) << "the open group's member";
  gLiveTable = {4};
  EndMultipleUndo();  // recording the group drops the redo side
  EXPECT_EQ(ListedSolidTables(), (std::vector<int>{1, 2}));
  // The group's member held 2 while 4 was live, so after the exchange it holds 4 and the list
  // reads {1, 4}.
  UndoLastStep();
  EXPECT_EQ(ListedSolidTables(), (std::vector<int>{1, 4})) << "a group's member on the redo side";
  CommitUndoStates();
  EXPECT_TRUE(ListedSolidTables().empty());
}

}  // namespace
