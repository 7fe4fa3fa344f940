// The edit of a recorded operation on the test kit's modeller, with the program's own dialog
// resources: what each kind brings up and fills, which operands show, their dormancy, the bag,
// and the apply that puts the result into the edited solid.
#include "solids/build/operation_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/tests/operations/language_file.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "solids/transforms/transform_windows.h"
#include "solids/windows/adv_solids.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

// The slot accessors installed in SetUp capture nothing, so their tables live at namespace scope,
// one object and one window for each slot number. They outlive a case, which is why SetUp zeroes
// both before it installs the accessors.
void* gObjects[400] = {};
WindowPtr gWindows[400] = {};

// What the shell hooks were asked to do: the workgroup and coordinate system numbers in the order
// of the calls, and how often the two display bar hooks ran. A case that makes several edits sees
// them add up unless it clears them.
struct ShellSeen {
  std::vector<int16_t> wgs, css;
  int item5 = 0, item11 = 0;
};
// Points at the running case's shell_, because the hook lambdas have no capture to reach it
// through. It is set before the hooks are installed and nulled only after they are taken out.
ShellSeen* gShell = nullptr;

// Runs real edits with the window slots, the shell hooks and the resource file under the test's
// control. SetUp builds these from the slots upwards, and TearDown ends the edit first and gives
// up the slots last, so closing a window can still find its object.
class OperationEditTest : public xformtest::XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    std::memset(gObjects, 0, sizeof gObjects);
    std::memset(gWindows, 0, sizeof gWindows);
    WindowSlotAccess a;
    // A slot number outside 0 to 399 reads as an empty slot instead of running off the table.
    a.window = [](int16_t n) { return n >= 0 && n < 400 ? gWindows[n] : nullptr; };
    a.object = [](int16_t n) { return n >= 0 && n < 400 ? gObjects[n] : nullptr; };
    // Object and window are stored together, so the two tables agree for a slot; a number outside
    // the range is dropped.
    a.set = [](int16_t n, WindowPtr w, void* o) {
      if (n >= 0 && n < 400) {
        gObjects[n] = o;
        gWindows[n] = w;
      }
    };
    SetWindowSlotAccess(a);
    // Both are saved before the program's file is opened, since opening a resource file makes it
    // the current one. TearDown puts them back.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    // A failure here leaves SetUp at once and skips the case's body, but TearDown still runs. That
    // is why it checks program_ and keepRes_ before using them.
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    ClearDlogDefaultsRegistry();
    InstallTransformWindows();
    SetCurrentTransformKind(kNoTransformWindow);
    InstallBodyBag();
    // The present hooks are fetched, changed in one member and set again, so the other members
    // keep their values.
    BodyBagViewHooks bag = GetBodyBagViewHooks();
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    InstallOperationEdit();
    gShell = &shell_;
    OperationEditHooks h;
    h.changeCurWG = [](int16_t wg) { gShell->wgs.push_back(wg); };
    h.changeCurCS = [](int16_t cs) { gShell->css.push_back(cs); };
    h.showDisplayBarItem5 = [] { ++gShell->item5; };
    h.turnOnDisplayBarItem11 = [] { ++gShell->item11; };
    SetOperationEditHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // An edit still open is ended while its hooks, windows and resource file are all in place. A
    // case may therefore stop at a failed assertion in the middle of an edit.
    EndSolidEdit();
    // The blend dialog keeps its values as its defaults when it closes: they go with it, so
    // that the dialog's next user sees its first use.
    OpenBlendDialog(false);
    DlogDefaults(kBlendDialogSlot).Delete();
    SetOperationEditHooks(OperationEditHooks{});
    // The installed edit is reachable from the undo code through the endSolidEdit hook, so the
    // hooks are emptied before the next fixture applies an undo state.
    SetSolidUndoHooks(SolidUndoHooks{});
    gShell = nullptr;
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    // The advanced palette the blend kinds bring up owns an object of its own.
    CloseAdvSolidsPalette();
    ClearDlogDefaultsRegistry();
    // The program's file is closed before the earlier file is made current again, so the restored
    // choice is the last one to take effect.
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();
    // The accessors go only after the windows are closed, since closing looks windows up and
    // clears them through these slots.
    SetWindowSlotAccess(WindowSlotAccess{});
    XformTest::TearDown();
  }
  // Presses an item by calling the dialog object directly with an empty event, so no mouse
  // position or event queue is involved. The assertion returns from this helper only; the calling
  // case goes on after a failure.
  static void Hit(int16_t window, int16_t item) {
    EventRecord event{};
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << window;
    d->ItemHit(item, event);
  }
  // Makes the image with the real translate operation, so the record to be edited is one the
  // program wrote itself. The selection is emptied first so that only the source moves, the image
  // is then read as the first selected solid, and the selection is left empty for the edit to
  // fill.
  static int32_t Moved(int32_t source, const TranslateParams& p) {
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(source, false);
    TranslateSelection(WriteTranslate(p), true, nullptr);
    const int32_t image = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    return image;
  }
  static bool Stashed(int32_t s) { return GetSolidRecPtr(s)->stashed != 0; }
  // The selected solids in the list's own order. Cases compare the whole vector, so a wrong order
  // or an extra operand fails as well as a missing one.
  static std::vector<int32_t> Listed() {
    std::vector<int32_t> out;
    GetSolidSelectList().GetSolidsInOrder(out);
    return out;
  }
  // A handle of the given GeoRefs, as the recorders take them.
  static Handle RefList(const std::vector<GeoRef>& refs) {
    // The caller owns the handle and disposes it right after recording, before the edit opens, so
    // the edit has to work from what the record kept. An empty list gives a handle of size zero
    // and copies nothing.
    Handle h = NewHandle(Size(refs.size() * sizeof(GeoRef)));
    if (!refs.empty()) std::memcpy(*h, refs.data(), refs.size() * sizeof(GeoRef));
    return h;
  }
  ShellSeen shell_;
  solidtest::LanguageFile strings_;
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
};

// Follows one translate through the whole cycle: the dialog filled from the record, the operand
// shown instead of the result, the apply into the same solid number, and the two undo steps that
// lead back.
TEST_F(OperationEditTest, ATranslateIsReopenedWithItsValuesAndItsApplyIsOneUndoStepIntoTheSameSolid) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t moved = Moved(a, {1.25, -2, 0.5, 1});
  ASSERT_GT(moved, 0);
  char name[256];
  // Copied into a string because the same buffer is filled again after the apply, when the two
  // names are compared.
  const std::string movedName = GetSolidName(moved, name);
  // Status 3 is the dormant state and 0 the one in view; the move itself has put its source out of
  // view.
  EXPECT_EQ(GetSolidStatus(a), 3);
  CommitUndoStates();
  // Emptied after the move, so the steps counted at the end are those of the edit and its apply
  // alone.
  ResetUndoManager();

  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(GetEditSolid(), moved);
  ASSERT_NE(DialogObjectOf(36), nullptr) << "the translate window comes up";
  EXPECT_DOUBLE_EQ(GetItemReal(36, 2), 1.25);
  EXPECT_DOUBLE_EQ(GetItemReal(36, 4), -2);
  EXPECT_DOUBLE_EQ(GetItemReal(36, 6), 0.5);
  EXPECT_EQ(TKGetItemValue(36, 8), 1);
  EXPECT_TRUE(TKIsItemEnabled(36, 1));
  // The operand shows in place of the result, which waits in the bag.
  EXPECT_EQ(GetSolidStatus(a), 0);
  EXPECT_EQ(Listed(), std::vector<int32_t>{a});
  EXPECT_TRUE(Stashed(moved));
  EXPECT_EQ(shell_.css, std::vector<int16_t>{GetSolidRecPtr(moved)->opCS});

  // The source box begins at x = 0, so the new offset of 0.5 must put the result's minimum at 0.5.
  // An apply that moved the old result instead of the source would give 1.25 + 0.5 = 1.75.
  SetItemRealValue(36, 2, 0.5);
  SetItemRealValue(36, 4, 0);
  SetItemRealValue(36, 6, 0);
  Hit(36, 1);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetSolidStatus(moved), 0);
  EXPECT_FALSE(Stashed(moved));
  EXPECT_EQ(GetSolidName(moved, name), movedName);
  EXPECT_NEAR(BoxOf(moved).min.x, 0.5, 1e-9);
  // The record has to change along with the body, or the next edit would open with the old 1.25.
  EXPECT_NEAR(SolidOpDouble(*GetSolidRecPtr(moved), 72), 0.5, 1e-12);
  EXPECT_EQ(GetSolidStatus(a), 3) << "the operand goes back out of view";

  // The apply is one step: one undo gives the old move back; the step the edit opened is next
  // and takes the part back to before the edit.
  UndoLastStep();
  EXPECT_NEAR(BoxOf(moved).min.x, 1.25, 1e-9);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  // The shape is the same after both undos. What the second one restores is the view: the operand
  // dormant again and the result out of the bag.
  EXPECT_NEAR(BoxOf(moved).min.x, 1.25, 1e-9);
  EXPECT_EQ(GetSolidStatus(a), 3);
  EXPECT_FALSE(Stashed(moved));
  EXPECT_FALSE(CanUndo());
}

// Gives the two operands different states before the edit, so that ending it must restore each one
// to its own state and not treat them alike.
TEST_F(OperationEditTest, ADormantToolOfAUnionShowsForTheEditAndGoesBackWhenTheEditEnds) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {0.5, 0, 0}, {1.5, 1, 1});
  const int32_t u = BooleanSolids(kBoolOpUnion, a, b);
  ASSERT_GT(u, 0);
  // Made dormant by hand, while the target A stays in view with status 0.
  SetSolidStatus(b, 3);
  EXPECT_EQ(GetSolidStatus(a), 0);
  EditSolidOperation(u);
  ASSERT_TRUE(IsEditing());
  EXPECT_EQ(GetSolidStatus(b), 0);
  // Target first, then tool, as they were given to the union.
  EXPECT_EQ(Listed(), (std::vector<int32_t>{a, b}));
  EXPECT_TRUE(Stashed(u));
  // The second call ends the edit without applying.
  EditSolidOperation(u);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetSolidStatus(b), 3);
  EXPECT_EQ(GetSolidStatus(a), 0) << "the target was not dormant";
  EXPECT_TRUE(Stashed(u)) << "a result that is not dormant stays in the bag";
  EXPECT_EQ(GetSolidStatus(u), 0);
}

// Puts each kind number into the record of an ordinary block and checks that the edit turns back
// before it sets an edited solid or bags anything. Only the first three kinds raise an alert.
TEST_F(OperationEditTest, KindsThatCannotBeEditedSayWhyOrLeaveSilentlyAndOpenNoUndoStep) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  struct Case {
    int32_t kind;
    bool alert;
  } cases[] = {{kOpImported, true}, {kOpFileImport, true}, {kOpApiTransform, true},
               {kOpCopy, false},    {kOpUnused38, false},  {kOpFacetImport, false},
               {kOpAuxiliary, false}, {49, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    OSKClearMessageBoxLog();
    // Cleared for each kind, so an undo step found afterwards can only come from this attempt.
    CommitUndoStates();
    ResetUndoManager();
    GetSolidRecPtr(a)->opKind = c.kind;
    EditSolidOperation(a);
    EXPECT_FALSE(IsEditing());
    EXPECT_EQ(GetEditSolid(), -1);
    EXPECT_FALSE(Stashed(a));
    if (c.alert) {
      ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
      char text[256];
      getlocalresstr(text, 56, 11);
      // Without this check a string that failed to load would compare equal to an empty alert.
      EXPECT_FALSE(std::string(text).empty());
      EXPECT_EQ(OSKMessageBoxLog()[0].text, text);
      EXPECT_FALSE(CanUndo());
    } else {
      EXPECT_TRUE(OSKMessageBoxLog().empty());
    }
  }
}

// Compares two ways of reselecting recorded profiles: a revolve takes only the first, an extrude
// takes all that still exist. Both replace what was selected before.
TEST_F(OperationEditTest, ARevolveReselectsOnlyTheFirstOfItsProfilesAndMakesItsWorkgroupAndCSCurrent) {
  const GeoRef l1 = Line({0, 0, 0}, {1, 0, 0});
  const GeoRef l2 = Line({0, 3, 0}, {1, 3, 0});
  const GeoRef l3 = Line({0, 6, 0}, {1, 6, 0});
  const int32_t s = Box("rev", {0, 0, 0}, {1, 1, 1});
  Handle refs = RefList({l1, l2, l3});
  RecordRevolve(s, refs, 1, 0.5, 180);
  DisposeHandle(refs);
  // Set after recording so that the recorder cannot overwrite them. The two numbers differ, so a
  // workgroup passed to the coordinate system hook would show.
  GetSolidRecPtr(s)->opWorkgroup = 7;
  GetSolidRecPtr(s)->opCS = 3;
  // Selected beforehand although it is also a recorded profile: it must be gone after the edit
  // opens, which shows that the old selection is cleared and not added to.
  GetGeoSelectList().Add(l3, false);
  EditSolidOperation(s);
  ASSERT_TRUE(IsEditing());
  EXPECT_TRUE(GetGeoSelectList().Contains(l1));
  EXPECT_FALSE(GetGeoSelectList().Contains(l2));
  EXPECT_FALSE(GetGeoSelectList().Contains(l3));
  double param = 0;
  GetGeoSelectList().GetParam(l1, &param);
  // The line is reselected without a picked position along it.
  EXPECT_EQ(param, kNoSelectParam);
  EXPECT_EQ(shell_.wgs, std::vector<int16_t>{7});
  EXPECT_EQ(shell_.css, std::vector<int16_t>{3});
  EXPECT_EQ(shell_.item5, 1);
  // An extrude takes every profile that still names an entity.
  EndSolidEdit();
  const int32_t e = Box("ext", {0, 0, 0}, {1, 1, 1});
  // Entity 9999 does not exist, so of the three references two remain, and the final count of 2
  // also proves that nothing is left from the revolve.
  Handle more = RefList({l1, MakeGeoRef(9999, kGeoLine), l3});
  RecordExtrude(e, more, 1, 0, 0, 0, 0);
  DisposeHandle(more);
  EditSolidOperation(e);
  EXPECT_TRUE(GetGeoSelectList().Contains(l1));
  EXPECT_FALSE(GetGeoSelectList().Contains(l2));
  EXPECT_TRUE(GetGeoSelectList().Contains(l3));
  EXPECT_EQ(GetGeoSelectList().Count(), 2);
}

// Pieces recorded under one family stamp are edited as a group. They start in three different
// states, bagged, in view and dormant, to show how each one comes out of the edit.
TEST_F(OperationEditTest, EditingAPieceOfASliceBagsTheWholeFamilyAndShowsTheSource) {
  const int32_t src = Box("S", {0, 0, 0}, {1, 1, 1});
  NextFamilyStamp();
  std::vector<int32_t> pieces;
  for (int16_t i = 0; i < 3; ++i) {
    const int32_t p = Box("piece", {0, 0, 0}, {1, 1, 1});
    RecordPlaneSlice(p, src, 1, i);
    pieces.push_back(p);
  }
  // Another slice of the same source, made by another run: not of the family.
  NextFamilyStamp();
  const int32_t stranger = Box("other", {0, 0, 0}, {1, 1, 1});
  RecordPlaneSlice(stranger, src, 1, 0);
  SetSolidStatus(src, 3);
  BagSolid(pieces[0], false);  // already in the bag: only its icon is redrawn
  SetSolidStatus(pieces[2], 3);

  EditSolidOperation(pieces[1]);
  ASSERT_TRUE(IsEditing());
  // The count includes the piece being edited.
  EXPECT_EQ(EditFamilyCount(), 3);
  for (int32_t p : pieces) EXPECT_TRUE(Stashed(p)) << p;
  EXPECT_FALSE(Stashed(stranger));
  EXPECT_EQ(GetSolidStatus(src), 0);
  EXPECT_EQ(Listed(), std::vector<int32_t>{src});
  // Clicking another family member in the bag ends the edit; a stranger does not.
  EndEditOnPick(stranger);
  EXPECT_TRUE(IsEditing());
  // Ending the edit this way keeps the source's earlier dormancy and sorts the pieces by status:
  // the dormant third piece leaves the bag, the other two stay in it.
  EndEditOnPick(pieces[0]);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetSolidStatus(src), 3) << "the source was dormant before the edit";
  EXPECT_FALSE(Stashed(pieces[2])) << "a dormant piece leaves the bag's rows";
  EXPECT_TRUE(Stashed(pieces[0]));
  EXPECT_TRUE(Stashed(pieces[1]));
  EXPECT_EQ(EditFamilyCount(), 0);
}

// Zero, a negative number and one beyond the list must each be skipped as operands, while the edit
// itself still opens and closes.
TEST_F(OperationEditTest, OperandNumbersOfADamagedRecordShowNothingAndTheEditStillEnds) {
  const int32_t s = Box("damaged", {0, 0, 0}, {1, 1, 1});
  for (int32_t bad : {0, -1, 9999}) {
    SCOPED_TRACE(bad);
    RecordBoolean(s, kOpUnion, bad, bad);
    // Written straight into the record as well, so the bad numbers are there whatever the recorder
    // stored.
    GetSolidRecPtr(s)->source = bad;
    GetSolidRecPtr(s)->secondSource = bad;
    EditSolidOperation(s);
    ASSERT_TRUE(IsEditing());
    EXPECT_TRUE(Listed().empty());
    EditSolidOperation(s);
    EXPECT_FALSE(IsEditing());
    EXPECT_EQ(GetSolidStatus(s), 0);
  }
}

// Covers two ways an edit ends without a click on its solid: the step run by name when a part
// closes, and an undo that reaches the edit through the solid undo hooks.
TEST_F(OperationEditTest, TheCloseStepAndAWorkgroupUndoEndAnOpenEdit) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t moved = Moved(a, {1, 0, 0, 0});
  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  EXPECT_TRUE(RunPartFlowStep("EndSolidEdit", false));
  EXPECT_FALSE(IsEditing());
  EditSolidOperation(moved);
  ASSERT_TRUE(IsEditing());
  ASSERT_NE(GetSolidUndoHooks().endSolidEdit, nullptr);
  // Undoing the edit's own step applies a workgroup state.
  UndoLastStep();
  EXPECT_FALSE(IsEditing());
}

// The record holds both the translate's own data and a copy count of 4, and two windows share
// them: the palette shows the count and the chosen transform, the translate window shows the
// offset. The other transform choices must be off.
TEST_F(OperationEditTest, TheCopiesOfATranslateReopenThePaletteWithTheirCountAndTheWindowsValues) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t c = Box("copies", {0, 0, 0}, {1, 1, 1});
  const TranslateRecord rec = WriteTranslate({0.75, 0, 0, 0});
  RecordTransformCopies(c, kOpTranslateCopies, rec.data(), 4, a);
  EditSolidOperation(c);
  ASSERT_TRUE(IsEditing());
  ASSERT_NE(DialogObjectOf(kDupAndPaletteWindow), nullptr);
  ASSERT_NE(DialogObjectOf(36), nullptr);
  EXPECT_DOUBLE_EQ(GetItemReal(kDupAndPaletteWindow, kDupAndCopies), 4);
  for (int16_t item : {3, 4, 5, 6, 11, 12}) EXPECT_EQ(TKGetItemValue(kDupAndPaletteWindow, item), 0) << item;
  EXPECT_EQ(TKGetItemValue(kDupAndPaletteWindow, kDupAndTranslate), 1);
  EXPECT_DOUBLE_EQ(GetItemReal(36, 2), 0.75);
  EXPECT_EQ(Listed(), std::vector<int32_t>{a});
}

// What each kind puts up and shows: the dialog's values, the listed operands with the recorded
// faces and edges, and what it makes current. Oracle: the values recorded, read back from the
// dialog's items, and the body's own faces and edges.
TEST_F(OperationEditTest, EachKindShowsItsOperandsListsAndValues) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {0, 0, 2}, {1, 1, 3});
  // The ids come from the modeller's body of A, so those put into the records name real faces and
  // edges of the operand.
  CBiBody body(GetSolidBiId(a));
  std::vector<uint64_t> faces, edges;
  for (int i = 0; i < body.n_faces(); ++i) faces.push_back(uint64_t(body.face_n(i).id()));
  for (int i = 0; i < body.n_edges(); ++i) edges.push_back(uint64_t(body.edge_n(i).id()));
  // A block has six faces and twelve edges; the blocks below index into both lists without further
  // checks.
  ASSERT_GE(faces.size(), 6u);
  ASSERT_GE(edges.size(), 12u);
  // Packs the ids as consecutive 8-byte elements, the layout the recorders take. The caller
  // disposes the handle.
  auto ids = [](std::vector<uint64_t> v) {
    Handle h = NewHandle(Size(v.size() * 8));
    if (!v.empty()) std::memcpy(*h, v.data(), v.size() * 8);
    return h;
  };
  // Counts the faces or edges selected on one solid, and gives 0 when the solid is not in the list
  // at all.
  auto listed = [](int32_t solid, int32_t kind) {
    CSolidListBody* e = nullptr;
    return GetSolidSelectList().FindBody(solid, &e) ? e->Count(kind) : 0;
  };
  const int allFaces = int(faces.size());

  {
    SCOPED_TRACE("round");
    const int32_t r = Box("round", {0, 0, 0}, {1, 1, 1});
    // The last id names no edge of A, so three are stored and two must be selected.
    Handle h = ids({edges[0], edges[3], 777777});
    RecordRound(r, a, 0.125, 1, h);
    DisposeHandle(h);
    EditSolidOperation(r);
    CBlending* d = OpenBlending();
    ASSERT_NE(d, nullptr) << "the blend dialog comes up";
    EXPECT_EQ(d->Mode(), kBlendModeRound);
    EXPECT_DOUBLE_EQ(GetItemReal(kBlendDialogSlot, kBlendValue), 0.125);
    EXPECT_EQ(TKGetItemValue(kBlendDialogSlot, kBlendOption), 1);
    EXPECT_EQ(listed(a, kSolidListEdge), 2) << "the stored edges that are still edges of A";
    EXPECT_EQ(listed(a, kSolidListFace), allFaces);
    // The counter runs over the whole case, so the exact value can be checked only here, after its
    // first edit.
    EXPECT_EQ(shell_.item11, 1);
    EndSolidEdit();
  }
  {
    SCOPED_TRACE("chamfer");
    const int32_t c = Box("chamfer", {0, 0, 0}, {1, 1, 1});
    Handle h = ids({edges[5]});
    RecordChamfer(c, a, 0.0625, h);
    DisposeHandle(h);
    EditSolidOperation(c);
    ASSERT_NE(OpenBlending(), nullptr);
    EXPECT_EQ(OpenBlending()->Mode(), kBlendModeChamfer);
    // Differs from the round's 0.125, so a dialog that was not refilled for the second edit would
    // show.
    EXPECT_DOUBLE_EQ(GetItemReal(kBlendDialogSlot, kBlendValue), 0.0625);
    EXPECT_EQ(listed(a, kSolidListEdge), 1);
    EndSolidEdit();
  }
  {
    SCOPED_TRACE("shell");
    const int32_t sh = Box("shell", {0, 0, 0}, {1, 1, 1});
    Handle h = ids({faces[0], faces[1]});
    RecordShell(sh, a, 1, 0.05, h);
    DisposeHandle(h);
    EditSolidOperation(sh);
    // The recorded faces are the ones to be opened, so the selection is the reverse of the record:
    // a block with two open faces lists 6 - 2 = 4.
    EXPECT_EQ(listed(a, kSolidListFace), allFaces - 2) << "the open faces leave the list";
    EndSolidEdit();
  }
  {
    SCOPED_TRACE("draft");
    const int32_t dr = Box("draft", {0, 0, 0}, {1, 1, 1});
    Handle f = ids({faces[2]}), e = ids({edges[1], edges[2]});
    RecordDraft(dr, a, 3, f, e);
    DisposeHandle(f);
    DisposeHandle(e);
    GetSolidRecPtr(dr)->opCS = 2;
    // The earlier edits in this case have added their own entries, and the comparison below is
    // with the whole vector.
    shell_.css.clear();
    EditSolidOperation(dr);
    EXPECT_EQ(listed(a, kSolidListFace), 1) << "the list is made of the recorded faces alone";
    EXPECT_EQ(listed(a, kSolidListEdge), 2);
    EXPECT_EQ(shell_.css, std::vector<int16_t>{2});
    EndSolidEdit();
  }
  {
    SCOPED_TRACE("mirror");
    const int32_t m = Box("mirror", {0, 0, 0}, {1, 1, 1});
    // The first switch is off, yet its number 1.5 must still be filled in, so turning it on brings
    // back the recorded value.
    RecordMirror(m, WriteMirror({false, true, true, 1.5, 2.5, 3.5, 0}), a);
    EditSolidOperation(m);
    ASSERT_NE(DialogObjectOf(33), nullptr);
    EXPECT_EQ(TKGetItemValue(33, 2), 0);
    EXPECT_EQ(TKGetItemValue(33, 4), 1);
    EXPECT_EQ(TKGetItemValue(33, 6), 1);
    EXPECT_DOUBLE_EQ(GetItemReal(33, 3), 1.5);
    EXPECT_DOUBLE_EQ(GetItemReal(33, 5), 2.5);
    EXPECT_DOUBLE_EQ(GetItemReal(33, 7), 3.5);
    EXPECT_EQ(Listed(), std::vector<int32_t>{a});
    EndSolidEdit();
    CloseTransformWindow(33);
  }
  {
    SCOPED_TRACE("rotate");
    const int32_t ro = Box("rotate", {0, 0, 0}, {1, 1, 1});
    RecordRotate(ro, WriteRotate({0.5, -0.5, 0, 30, 1}), a);
    EditSolidOperation(ro);
    ASSERT_NE(DialogObjectOf(34), nullptr);
    EXPECT_DOUBLE_EQ(GetItemReal(34, 2), 0.5);
    EXPECT_DOUBLE_EQ(GetItemReal(34, 4), -0.5);
    EXPECT_DOUBLE_EQ(GetItemReal(34, 8), 30);
    // The direction is one number in the record but two items in the dialog: 0 turns item 7 on and
    // item 6 off.
    EXPECT_EQ(TKGetItemValue(34, 6), 0);
    EXPECT_EQ(TKGetItemValue(34, 7), 1) << "direction 0";
    EXPECT_EQ(TKGetItemValue(34, 10), 1);
    EndSolidEdit();
    CloseTransformWindow(34);
  }
  {
    SCOPED_TRACE("stitch and solidify");
    const int32_t st = Box("stitch", {0, 0, 0}, {1, 1, 3});
    RecordStitch(st, a, b);
    EditSolidOperation(st);
    EXPECT_EQ(Listed(), (std::vector<int32_t>{a, b}));
    EndSolidEdit();
    const int32_t so = Box("solid", {0, 0, 0}, {1, 1, 1});
    // A source of -1 means that no sheet was recorded. The edit still opens, with nothing
    // selected.
    RecordSolidify(so, -1, SolidifyRecord{});
    EditSolidOperation(so);
    EXPECT_TRUE(IsEditing());
    EXPECT_TRUE(Listed().empty()) << "a solidify without a recorded sheet shows no operand";
    EndSolidEdit();
  }
}

// Checks how the view sets its length, when it disposes a handle and what it returns outside its
// range.
TEST_F(OperationEditTest, AHandleListViewOwnsWhatItIsGivenAndReadsNothingPastIt) {
  HandleListView v;
  EXPECT_TRUE(v.Empty());
  // Elements are 8 bytes, so 20 bytes hold two and leave 4 over, which must not count as a third.
  Handle h = NewHandle(20);  // two whole elements and a partial one
  // With everything zeroed, setting the lowest byte of each element makes the values 5 and 6 on a
  // little-endian machine.
  std::memset(*h, 0, 20);
  (*h)[0] = 5;
  (*h)[8] = 6;
  // A count of -1 takes the length from the handle's size, 20 / 8 = 2, and the last argument hands
  // the handle over to the view.
  v.Attach(h, -1, true);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.Capacity(), 2);
  EXPECT_EQ(v.At(0), 5u);
  EXPECT_EQ(v.At(1), 6u);
  // An index past the end or below zero reads as 0, so a caller can't tell it from a stored zero
  // without the count.
  EXPECT_EQ(v.At(2), 0u);
  EXPECT_EQ(v.At(-1), 0u);
  Handle g = NewHandle(16);
  v.Attach(g, 1, false);  // the first handle is disposed here
  EXPECT_EQ(v.Count(), 1);
  // The same handle is attached again while in use, and it must survive that because the view
  // never owned it. The 16 bytes hold two elements, so the count of 9 is cut to 2.
  v.Attach(g, 9, false);  // a count past the handle reads no further than it
  EXPECT_EQ(v.Count(), 2);
  v.Reset();
  EXPECT_TRUE(v.Empty());
  EXPECT_EQ(GetHandleSize(g), 16) << "a handle the view does not own stays";
  DisposeHandle(g);
}

}  // namespace
