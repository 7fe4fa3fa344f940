// The CS creation dialogs as the program reaches them: the dialogs tour's CS tools steps open
// each dialog once (a second step brings it forward), and Apply makes real coordinate systems.
#include "app/cs_dialogs_wiring.h"

#include <gtest/gtest.h>

#include "app/actions_palette.h"
#include "app/window_helpers.h"
#include "geometry/select_list.h"
#include "geometry/coord_systems.h"
#include "platform/menus.h"
#include "services/alerts.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/framework/shell_updates.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/script/dialogs_tour.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cs_create_dialogs.h"

namespace {

// Runs the CS dialogs on real windows and the program's own resource files, on top of the CS
// fixture. SetUp saves the global resource numbers and hook sets it is about to change, calls
// WireCSDialogs() and loads the CS list, so each test starts with the tour steps and hooks in
// place. The tests then reach the dialogs through those entry points, not by calling the wiring
// again.
class CSDialogsWiring : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Copied after the base SetUp and before the program's files are put in, so TearDown can put
    // back what the base fixture had set.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    refnums.defaultRefNum = refnums.docRefNum;
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks t = savedHooks_;
    // Closing a window by number deletes its window object here, and deleting null is harmless
    // when the number has none.
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
    GeoServiceHooks geo = GetGeoServiceHooks();
    // Undo pushes made through this hook record nothing, so these tests do not cover undo.
    geo.pushUndoState = [](int32_t) {};
    SetGeoServiceHooks(geo);
    // These three hook sets are saved before WireCSDialogs() runs; saved later, they would already
    // hold the wired hooks and TearDown would restore those.
    savedActions_ = GetActionsPaletteHooks();
    savedShell_ = GetShellUpdateHooks();
    savedHelpers_ = GetWindowHelperHooks();
    WireCSDialogs();
    LoadCSList();
  }
  void TearDown() override {
    // The objects are looked up by window number, so they go before the window table is cleared,
    // and while the toolkit hooks are still the test's. A dialog the test never opened gives null,
    // which delete accepts.
    for (int16_t w : {kCSOriginWindow, kCSHAxisWindow, kCSSetWindow, kCSPrefsDlogWindow, kCSVAxisWindow})
      delete WindowObjectOf(w);
    ClearWindowTable();
    QDShutdown();
    ClearTourSteps();
    SetActionsPaletteHooks(savedActions_);
    SetShellUpdateHooks(savedShell_);
    SetWindowHelperHooks(savedHelpers_);
    SetCSWGPopUpHooks(CSWGPopUpHooks{});
    SetToolkitHooks(savedHooks_);
    // The document number current at this point outlives the restore of the saved set, so the base
    // TearDown still sees it.
    const int16_t doc = refnums.docRefNum;
    const int16_t lang = saved_.lumStrRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.lumStrRefNum = lang;
    CSTest::TearDown();
  }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
  ToolkitHooks savedHooks_;
  ActionsPaletteHooks savedActions_;
  ShellUpdateHooks savedShell_;
  WindowHelperHooks savedHelpers_;
};

TEST_F(CSDialogsWiring, TheTourStepsOpenEachDialogOnce) {
  struct Step {
    const char* name;
    int16_t window;
  } steps[] = {{"CSOriginDialog", kCSOriginWindow},
               {"AlignHAxisDialog", kCSHAxisWindow},
               {"AlignVAxisDialog", kCSVAxisWindow},
               {"CSAlignDialog", kCSSetWindow},
               {"CSPreferencesDialog", kCSPrefsDlogWindow}};
  // The dialogs stay open from one step to the next, so each new one has to come in front of those
  // before it. The second run must give back the same object, not a new dialog.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(HasTourStep(s.name));
    RunTourStep(s.name, s.window);
    CDlog* d = DialogObjectOf(s.window);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FrontWindow(), GetWindowOfNumber(s.window));
    RunTourStep(s.name, s.window);
    EXPECT_EQ(DialogObjectOf(s.window), d);
  }
  EXPECT_NE(dynamic_cast<CCSAxis*>(DialogObjectOf(kCSVAxisWindow)), nullptr);
  // Both axis dialogs are one class told apart by its variant: 1 for the vertical axis, 0 for the
  // horizontal.
  EXPECT_EQ(dynamic_cast<CCSAxis*>(DialogObjectOf(kCSVAxisWindow))->Variant(), 1);
  EXPECT_EQ(dynamic_cast<CCSAxis*>(DialogObjectOf(kCSHAxisWindow))->Variant(), 0);
}

TEST_F(CSDialogsWiring, ApplyMakesARealCoordinateSystem) {
  const int16_t mine = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Mine");
  ASSERT_TRUE(SetCurCS(mine, true));
  RunTourStep("CSOriginDialog", kCSOriginWindow);
  CDlog* d = DialogObjectOf(kCSOriginWindow);
  ASSERT_NE(d, nullptr);
  EventRecord e{};
  d->ItemHit(3, e);  // coordinates of the current CS
  SetItemReal(kCSOriginWindow, 4, 2);
  // Counted after "Mine" was made, so the increase of one below comes from Apply alone.
  const int16_t before = GetCSListCount();
  d->ItemHit(1, e);
  EXPECT_EQ(GetCSListCount(), before + 1);
  const int16_t made = GetCurCS();
  ASSERT_NE(made, mine);
  // Its origin is the old CS's point (2, 0, 0).
  TPt3d o{0, 0, 0}, want{2, 0, 0};
  // Takes the new CS's origin (0, 0, 0) into "Mine", changing the point in place. Item 4 was set
  // to 2 and measured in "Mine", so (2, 0, 0) is expected however "Mine" is turned or shifted.
  TransformPosCS(o, made, mine, true);
  EXPECT_NEAR(o.x, want.x, 1e-9);
  EXPECT_NEAR(o.y, want.y, 1e-9);
  EXPECT_NEAR(o.z, want.z, 1e-9);
}

}  // namespace

namespace {

TEST_F(CSDialogsWiring, ANewCurrentCSSetsItemOneOfTheOpenDialogs) {
  cstest::machine.required[0] = {RequiredCSDef{}};
  // SetUp loaded the list before this required CS was defined, so it is loaded again to take it
  // in.
  LoadCSList();
  const int16_t mine = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Mine");
  ASSERT_TRUE(SetCurCS(mine, true));
  RunTourStep("CSAlignDialog", kCSSetWindow);
  ASSERT_NE(DialogObjectOf(kCSSetWindow), nullptr);
  // The dialog stays open for the rest of the test: item 1 has to follow each change of current
  // CS, off for the machine's CS and on again for the user's.
  EXPECT_TRUE(TKIsItemEnabled(kCSSetWindow, 1));
  ASSERT_TRUE(SetCurCS(1, true));  // the machine's required CS
  EXPECT_FALSE(TKIsItemEnabled(kCSSetWindow, 1));
  ASSERT_TRUE(SetCurCS(mine, true));
  EXPECT_TRUE(TKIsItemEnabled(kCSSetWindow, 1));
}

}  // namespace

namespace {

TEST_F(CSDialogsWiring, TheActionsPaletteCSItemPopsUpTheCSs) {
  const int16_t mine = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Mine");
  // Starts from CS 1, so that ending on "Mine" can only come from the menu choice.
  ASSERT_TRUE(SetCurCS(1, true));
  ASSERT_NE(GetActionsPaletteHooks().csMenu, nullptr);
  ASSERT_NE(GetActionsPaletteHooks().workgroupMenu, nullptr);
  // The choice is queued before the pop-up is called, ready for it to take. Menu items are one
  // past the list index: a CS at index 2 is item 3.
  PostMenuChoice(kCSPopUpMenuID, int16_t(CSNumberToListIndex(mine) + 1));
  GetActionsPaletteHooks().csMenu();
  EXPECT_EQ(GetCurCS(), mine);
}

}  // namespace

namespace {

TEST_F(CSDialogsWiring, TheCSWindowTitleFollowsTheCurrentCS) {
  const int16_t mine = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Mine");
  auto* window59 = new CDlog(kCSSetDlog, 59, false);  // any dialog in the CS window's slot
  ASSERT_TRUE(window59->HasWindow());
  // The window is already open when the CS changes, so the title read next is the one the change
  // gave it.
  ASSERT_TRUE(SetCurCS(mine, true));
  Str255 t{};
  GetWTitle(GetWindowOfNumber(59), t);
  char want[256] = {};
  getlocalresstr(want, 14, 32);
  // The title is a Pascal string: t[0] holds its length and the text starts at t + 1. The prefix
  // is read from the resources, so the test does not depend on its wording; with CS 2 current the
  // title is that prefix followed by "2".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), std::string(want) + std::to_string(mine));
  delete window59;
}

// The shell updates' questions: the shrinkage's Do-it follows the geometry selection, and the
// prompt window's picture flag picks its items' pictures.
TEST_F(CSDialogsWiring, TheShrinkageAsksTheSelectionAndThePromptFlagPicksThePictures) {
  const ShellUpdateHooks& shell = GetShellUpdateHooks();
  ASSERT_NE(shell.geometryOrSolidsSelected, nullptr);
  ASSERT_NE(shell.partOpen, nullptr);
  // Emptied first, so the selection's answer changes only through the one point added and removed
  // below.
  GetGeoSelectList().Clear(false);
  EXPECT_FALSE(shell.geometryOrSolidsSelected());
  ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{1, kGeoPoint}, false));
  EXPECT_TRUE(shell.geometryOrSolidsSelected());
  GetGeoSelectList().Clear(false);
  EXPECT_FALSE(shell.geometryOrSolidsSelected());

  // True runs first, so the false round also shows that the pictures go back from 3054 to 3050.
  for (bool flag : {true, false}) {
    SetUpFRIBItemPair(9, 8, "Radius", 3, 0, 0, flag);
    for (int16_t item : {4, 6, 8, 10}) EXPECT_EQ(GetPaletteItemPictID(11, item, 0), flag ? 3054 : 3050) << item;
  }
}

}  // namespace
