// The picking palette as the program opens it: DLOG 9 of our resources in window 15, its items
// reaching the handler the program registers for the window.
#include "delete_fixture.h"
#include "app/construction_fields.h"
#include "app/pick_handover.h"
#include "app/window_openers.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/joins.h"
#include "geometry/solution_block.h"
#include "platform/dialogs.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

namespace deltest {
namespace {

class PickPaletteWindow : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // These picks are the construction palette's own: a shape spreadsheet that an earlier run in
    // this process left linked would take the commit instead.
    SetSheetLinkMode(false);
    if (HasFatalFailure()) return;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    UseResFile(program_);
    WindowPtr w = GetNewDialog(9, nullptr, kFirstWindowOfClass());
    ASSERT_NE(w, nullptr);
    WindowSlotOf(15)->window = w;
    WindowSlotOf(15)->kindTag = 0x444C4F47;  // 'DLOG'
    TKInitItemRecords(15);
    savedToolState_ = gPaletteToolState;
    // As in the program, the constructions' palette state is the shell's tool state.
    BindPaletteState(&gPaletteToolState);
    // One line candidate, picked.
    SolutionBlock& list = ScratchTables();
    EmptySolutionBlock(list);
    AddSolutionLine({0, 0, 0}, {2, 1, 0}, list);
    ClearReturnToolState();
    SetPaletteState(kPalettePicking);
    GetPostSelList().Add(MakeGeoRef(1, kGeoLine), false);
  }
  // Picking as the prompt's Apply starts it in tool state `state`: the prompt keeps the state to
  // come back to and the palette goes to the picking state.
  static void PickingAppliedIn(int32_t state) {
    // Only the prompt's own bookkeeping: no construction of an earlier test's wiring runs.
    SetPromptSetupHooks(PromptSetupHooks{});
    SetPaletteState(state);
    HandlePromptItem(kPromptApplyItem);
    SetPaletteState(kPalettePicking);
  }
  void TearDown() override {
    if (WindowPtr w = GetWindowOfNumber(15)) {
      DisposeDialog(w);
      WindowSlotOf(15)->window = nullptr;
    }
    GetPostSelList().Clear(false);
    ClearScratchTables();
    SetPaletteState(kPaletteResting);
    ClearReturnToolState();
    BindPaletteState(nullptr);
    gPaletteToolState = savedToolState_;
    if (program_ > 0) CloseResFile(program_);
    DeletionPart::TearDown();
  }
  int16_t program_ = -1;
  int32_t savedToolState_ = 40;
};

TEST_F(PickPaletteWindow, AddCommitsThePickAndTheToolStateComesBack) {
  ASSERT_TRUE(HasWindowItemHandler(15));
  PickingAppliedIn(4);
  ASSERT_EQ(gPaletteToolState, kPalettePicking);
  const int32_t lines = CountLiveLines(GetCurWG());
  StoreItemByWindow(15, 1);
  EXPECT_EQ(CountLiveLines(GetCurWG()), lines + 1);
  EXPECT_EQ(GetPostSelList().Count(), 0);
  EXPECT_EQ(int(ScratchTables().lineCount), 0);
  EXPECT_EQ(gPaletteToolState, 4);
  EXPECT_EQ(GetPaletteState(), 4);
  EXPECT_EQ(GetWindowOfNumber(15), nullptr) << "the palette closes on the way back";
  UndoLastStep();
  EXPECT_EQ(CountLiveLines(GetCurWG()), lines);
}

struct RestartSeen {
  int32_t state = -1;
  int32_t toolState = -1;
  GeoRef ref;
  bool paletteOpen = true;
};
std::vector<RestartSeen> gRestarts;
void NoteRestart(bool, const GeoRef& ref, bool, bool, const TPt3d*, int32_t, int32_t) {
  gRestarts.push_back({GetPaletteState(), gPaletteToolState, ref, GetWindowOfNumber(15) != nullptr});
}

TEST_F(PickPaletteWindow, BackInItsToolStateTheToolStartsPickingAgainWithNothingPicked) {
  const PickHandoverHooks saved = GetPickHandoverHooks();
  WireConstructionFields();
  constexpr int32_t kToolState = 45;  // a tool state whose picks its owner takes
  RegisterToolStatePick(kToolState, NoteRestart);
  gRestarts.clear();
  PickingAppliedIn(kToolState);
  StoreItemByWindow(15, 1);
  RegisterToolStatePick(kToolState, nullptr);
  SetPickHandoverHooks(saved);
  ASSERT_EQ(gRestarts.size(), 1u);
  EXPECT_EQ(gRestarts[0].state, kToolState) << "the state is set before picking restarts";
  EXPECT_EQ(gRestarts[0].toolState, kToolState);
  EXPECT_EQ(gRestarts[0].ref, kNoGeoRef);
  EXPECT_FALSE(gRestarts[0].paletteOpen);
}

// OK started the picking: there is no tool state to go back to, so the committed pick leaves the
// palette resting, not in the picking state it was in.
TEST_F(PickPaletteWindow, PickingStartedByOKRestsOnceThePickIsCommitted) {
  ASSERT_EQ(gPaletteToolState, kPalettePicking);
  InstallPaletteReset();
  const int32_t lines = CountLiveLines(GetCurWG());
  StoreItemByWindow(15, 1);
  SetPaletteResetProc(nullptr);
  EXPECT_EQ(CountLiveLines(GetCurWG()), lines + 1);
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
  EXPECT_EQ(gPaletteToolState, kPaletteResting);
  EXPECT_EQ(GetWindowOfNumber(15), nullptr) << "the palette's reset closes it";
}

TEST_F(PickPaletteWindow, DiscardWithTheCADPaletteClosedRestsAndClosesThePalette) {
  PickingAppliedIn(4);
  const int32_t lines = CountLiveLines(GetCurWG());
  StoreItemByWindow(15, 2);
  EXPECT_EQ(CountLiveLines(GetCurWG()), lines);
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
  EXPECT_EQ(gPaletteToolState, 40);
  EXPECT_EQ(GetWindowOfNumber(15), nullptr);
  EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace deltest
