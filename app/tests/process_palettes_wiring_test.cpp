// The process palettes as the program reaches them: each opener opens its dialog into its window
// and builds it from the current process, a changed item reaches the palette's commit and a hit
// its hit handler through the program's dispatch by window number, the pocket pages open the
// ramp, walls and peripheral ramp windows, and the workgroup palette toggles.
#include "app/process_palettes_wiring.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/pocket_dialog_wiring.h"
#include "app/toolkit_wiring.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/pocket_dialog.h"
#include "app/tests/program_dialog_fixture.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// Fixture for palettes opened from a current process. SetUp keeps a copy of four hook tables
// before the wiring runs, and TearDown puts them back once the windows are gone. Each palette test
// stores a record in process 1, calls an opener, then acts on items by window and item number and
// reads the result from the stored record.
class ProcessPalettesWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    // An ASSERT that fails in the base SetUp leaves only that function, so the failure has to be
    // checked for here before the wiring goes on.
    if (HasFatalFailure()) return;
    table_ = GetWindowTableHooks();
    toolkit_ = GetToolkitHooks();
    commands_ = GetWindowOpenCommandHooks();
    openers_ = GetWindowOpenerHooks();
    MakeTool(1, 0, 0.25);
    WireWindowOpenCommands();
    WireProcessPalettes();
  }
  void TearDown() override {
    // This runs before the hooks are put back, so a dialog is destroyed under the same wiring that
    // opened it.
    for (int16_t w = 0; w < 375; ++w) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        // A window without a dialog object is disposed of directly, and its table entry is then
        // emptied by hand so that no stale pointer stays behind.
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
    ClearWindowTable();
    ClearWindowItemHandlers();
    // SetUp keeps no copy of the pocket dialog's hooks, so they are emptied instead of restored.
    SetPocketDialogHooks({});
    SetWindowTableHooks(table_);
    SetToolkitHooks(toolkit_);
    SetWindowOpenCommandHooks(commands_);
    SetWindowOpenerHooks(openers_);
    ProgramDialogTest::TearDown();
  }
  WindowTableHooks table_{};
  ToolkitHooks toolkit_{};
  WindowOpenCommandHooks commands_{};
  WindowOpenerHooks openers_{};
};

TEST_F(ProcessPalettesWiring, EachOpenerBuildsItsPaletteAndTheDispatchReachesIt) {
  struct Case {
    void (*open)();
    int16_t window;
    int32_t kind;
    int16_t builtOn;     // the radio the build turns on from the record
    int16_t hit;         // a radio whose hit changes the record
    int16_t valueItem;   // a value item committed through the dispatch
    OpInfoField<double> field;
  };
  // For window 90, a kind 1 record must turn radio 11 on, a hit on 12 must alter the record, and
  // 0.3125 in item 1 must arrive in kValueA.
  const Case cases[] = {
      {OpenOptionPalette89, 89, 2, 22, 23, 1, OpInfoOption::kValueA},
      {OpenOptionPalette90, 90, 1, 11, 12, 1, OpInfoOption::kValueA},
      {OpenOptionPalette94, 94, 1, 18, 19, 1, OpInfoOption::kValueA},
      {OpenEntryPalette62, 62, 2, 17, 18, 12, kPocketEntryFields.value4},
      {OpenEntryPalette63, 63, 2, 16, 22, 12, kPocketEntryFields.value4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window);
    trOpInfo r = Mill(c.kind);
    // The three choices are all set to 1, so one record setup serves both the option and the entry
    // palettes.
    r.set(OpInfoCut::kPocketType, int32_t(1));
    r.set(OpInfoOption::kMode, int32_t(1));
    r.set(kPocketEntryFields.choice, int32_t(1));
    MakeCurrent(1, r, 1);
    c.open();
    ASSERT_NE(GetWindowOfNumber(c.window), nullptr);
    EXPECT_EQ(TKGetItemValue(c.window, c.builtOn), 1);
    // A second request brings the same window forward.
    WindowPtr first = GetWindowOfNumber(c.window);
    c.open();
    EXPECT_EQ(GetWindowOfNumber(c.window), first);
    EventRecord e{};
    RouteItemHit(c.window, c.hit, e);
    EXPECT_EQ(TKGetItemValue(c.window, c.hit), 1);
    // The whole record is compared because the field that a hit changes differs between palettes.
    const trOpInfo after = ProcessOpInfo(1);
    EXPECT_NE(std::memcmp(after.bytes, r.bytes, sizeof r.bytes), 0) << "the hit stored nothing";
    SetItemReal(c.window, c.valueItem, 0.3125);
    // Setting the item's value is not enough for this check; the notification is what carries it
    // to the commit.
    NotifyItemChanged(c.window, c.valueItem, false);
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(c.field), 0.3125);
    // Closed before the next case puts another record into process 1.
    CloseWindowByNumber(c.window);
  }
}

TEST_F(ProcessPalettesWiring, Palette61TakesItsTwoValues) {
  trOpInfo r = Mill(4);
  // The first value tests the way from record to item, the second the way from item to record.
  r.set(kSurfaceEntryFields.first, 0.5);
  MakeCurrent(1, r, 1);
  OpenEntryPalette61();
  ASSERT_NE(GetWindowOfNumber(61), nullptr);
  EXPECT_NEAR(GetItemReal(61, 1), 0.5, 1e-9);
  SetItemReal(61, 2, 0.125);
  NotifyItemChanged(61, 2, false);
  EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(kSurfaceEntryFields.second), 0.125);
}

TEST_F(ProcessPalettesWiring, ThePocketPagesOpenTheirWindows) {
  WirePocketDialog();
  const auto open = GetPocketDialogHooks().openPageWindow;
  ASSERT_NE(open, nullptr);
  trOpInfo r = Mill(2);
  r.set(OpInfoCut::kPocketType, int32_t(1));
  MakeCurrent(1, r, 1);
  for (int16_t window : {62, 63, 89, 203}) {
    open(window, true);
    EXPECT_NE(GetWindowOfNumber(window), nullptr) << window;
  }
  // The tab pages and the handlers of type 2 are not among the hooks SetUp kept, so the test
  // clears them itself.
  ResetPocketTabPages();
  SetProcessTypeTabHandlers(2, nullptr, nullptr);
}

TEST_F(ProcessPalettesWiring, TheWorkgroupPaletteToggles) {
  ToggleWGPalette();
  EXPECT_NE(GetWindowOfNumber(58), nullptr);
  ToggleWGPalette();
  EXPECT_EQ(GetWindowOfNumber(58), nullptr);
  OpenCSPalette();
  EXPECT_NE(GetWindowOfNumber(59), nullptr);
}

}  // namespace
