// The multiple body properties dialog as the program reaches it: entry 5 of the solid context
// menu with several solids selected opens window 226 (entry 4 closes it again), a solid selected
// while it is open joins its row, one that leaves is dropped at the idle pass's redraw, and the
// dialogs tour's steps select the visible solids, open the dialog and clear the selection.
#include <gtest/gtest.h>

#include <vector>

#include "app/event_pending.h"
#include "app/part_document_wiring.h"
#include "app/undo_hooks.h"
#include "app/window_table.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_seams.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "plugins/script/dialogs_tour.h"
#include "services/res_access.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/dialogs/solid_icon_list.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "solids/windows/body_properties_window.h"
#include "solids/windows/multi_body_properties.h"
#include "solids/windows/solid_context_menus.h"
#include "solids/windows/solid_thumbnails.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace parttest {
namespace {

class MultiBodyPropertiesWiring : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    WirePartDocument();
    // The program's own deletion of a closed window's object.
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    OpenSolidPicturePort();
    ASSERT_TRUE(NewPart("solids.ekvx"));
    for (int i = 0; i < 3; ++i) solids_.push_back(solidtest::AddSmallBlock(0.05 * i));
  }
  void TearDown() override {
    CloseMultiBodyProperties();
    CloseSolidProperties();
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = nullptr;
    SetWindowTableHooks(table);
    GetSolidSelectList().Clear(false);
    CloseSolidPicturePort();
    ClearWindowTable();
    QDShutdown();
    const int16_t doc = refnums.docRefNum;
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    refnums = saved_;
    refnums.docRefNum = doc;
    PartFlowTest::TearDown();
    BiFreeLibrary();
  }
  static const std::vector<int32_t>& Row() { return MultiBodyProperties()->Row()->Entries(); }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
  std::vector<int32_t> solids_;
};

TEST_F(MultiBodyPropertiesWiring, TheSolidMenuOpensItAndTheSelectionKeepsItsRow) {
  CSolidList& selection = GetSolidSelectList();
  selection.AddBody(solids_[0], false);
  DoSolidMenuChoice(kSolidMenuId, 5, solids_[0], 0);
  EXPECT_EQ(MultiBodyProperties(), nullptr) << "one solid goes to the properties window";
  selection.AddBody(solids_[1], false);
  DoSolidMenuChoice(kSolidMenuId, 5, solids_[0], 0);
  ASSERT_NE(MultiBodyProperties(), nullptr);
  EXPECT_EQ(Row(), (std::vector<int32_t>{solids_[0], solids_[1]}));
  EXPECT_EQ(GetMulSolPropSolid(), solids_[0]);
  // Selected while it is open: in the row and current.
  selection.AddBody(solids_[2], false);
  EXPECT_EQ(Row(), solids_);
  EXPECT_EQ(GetMulSolPropSolid(), solids_[2]);
  // Deselected: the idle pass redraws the row without it.
  SetMulSolPropStripState(false);
  selection.RemoveBody(solids_[0], false);
  EXPECT_TRUE(MulSolPropStripState());
  RunIdleStep("MultiSolidPropsIdle");
  EXPECT_FALSE(MulSolPropStripState());
  EXPECT_EQ(Row(), (std::vector<int32_t>{solids_[1], solids_[2]}));
  // After an undo brings another selection back, the row is filled from it again.
  selection.Clear(false);
  selection.AddBody(solids_[2], false);
  selection.AddBody(solids_[0], false);
  // The row as the selection's changes left it: the deselected one gone at a draw, one appended.
  ASSERT_EQ(Row(), (std::vector<int32_t>{solids_[2], solids_[0]}));
  UndoRefresh("RefreshSolidSelWindow");
  // The list walks its solids by number.
  EXPECT_EQ(Row(), (std::vector<int32_t>{solids_[0], solids_[2]}));
  EXPECT_EQ(GetMulSolPropSolid(), solids_[0]);
  // Entry 4 shows one solid in the properties window and closes this one.
  DoSolidMenuChoice(kSolidMenuId, 4, solids_[1], 0);
  EXPECT_EQ(MultiBodyProperties(), nullptr);
  EXPECT_EQ(GetWindowOfNumber(kMultiPropsWindow), nullptr);
}

// An undo step refills the row only when it hears that window 226 is open: the program's undo
// wiring answers from the window table.
TEST_F(MultiBodyPropertiesWiring, AnUndoStepHearsWhetherTheDialogIsOpen) {
  const UndoRefreshHooks saved = GetUndoRefreshHooks();
  InstallUndoHooks();
  CSolidList& selection = GetSolidSelectList();
  selection.AddBody(solids_[0], false);
  selection.AddBody(solids_[1], false);
  EXPECT_FALSE(UndoQuery("IsWindowOpen", kMultiPropsWindow));
  DoSolidMenuChoice(kSolidMenuId, 5, solids_[0], 0);
  ASSERT_NE(MultiBodyProperties(), nullptr);
  EXPECT_TRUE(UndoQuery("IsWindowOpen", kMultiPropsWindow));
  EXPECT_FALSE(UndoQuery("IsWindowOpen", 70000)) << "no window has a number past 16 bits";
  EXPECT_FALSE(UndoQuery("DlogModuleOpen", kMultiPropsWindow)) << "other questions are not this one";
  CloseMultiBodyProperties();
  EXPECT_FALSE(UndoQuery("IsWindowOpen", kMultiPropsWindow));
  SetUndoRefreshHooks(saved);
}

TEST_F(MultiBodyPropertiesWiring, TheTourSelectsTheVisibleSolidsOpensTheDialogAndClearsTheSelection) {
  for (const char* step : {"SelectVisibleSolids", "MultipleBodyPropertiesDialog", "ClearSolidSelection"})
    ASSERT_TRUE(HasTourStep(step)) << step;
  RunTourStep("SelectVisibleSolids");
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 3);
  RunTourStep("MultipleBodyPropertiesDialog", kMultiPropsWindow);
  ASSERT_NE(MultiBodyProperties(), nullptr);
  EXPECT_EQ(Row(), solids_);
  RunTourStep("ClearSolidSelection");
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  for (int32_t s : solids_) EXPECT_FALSE(GetSolidRecPtr(s)->selected) << s;
}

}  // namespace
}  // namespace parttest
