// The geometry palette's switch of the shape spreadsheet (item 9 of window 10), made from the
// program's own dialogs: a click opens window 7 with one fresh row and leaves only the switch
// enabled, a second click closes the sheet with the variable and formula lists, and the sheet
// closed by its close box turns the switch off again.
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int16_t> gClosed;

void DisposeSlot(int16_t n) {
  if (WindowSlotRec* slot = WindowSlotOf(n)) {
    if (slot->window) DisposeWindow(slot->window);
    if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    slot->window = nullptr;
    slot->itemRecords = nullptr;
  }
}

// The shell's close of a window by number: the palette's object is deleted, the sheet's
// tear-down runs before its window goes.
void CloseByNumber(int16_t n) {
  gClosed.push_back(n);
  if (n == kCADPalWindow) {
    delete WindowObjectOf(n);
    return;
  }
  if (n == kSpreadWindow) {
    SpreadWalkerClosing();
    TKListDispose(kSpreadWindow, kSpreadList);
  }
  DisposeSlot(n);
}

class WalkerItem : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    prompt_ = openresfile(KV_PROMPT_FILE, fsRdPerm);
    ASSERT_GT(prompt_, 0) << KV_PROMPT_FILE;
    defaults_ = std::make_unique<ScratchResFile>("walker_item_defaults.rsc");
    refnums.appRefNum = program_;
    refnums.promptRefNum = prompt_;
    refnums.defaultRefNum = defaults_->Ref();
    SetTickSource([] { return uint32_t(1000); });
    gClosed.clear();
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks t = savedToolkit_;
    t.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(t);
    SpreadSheetHooks h;
    h.closeWindow = CloseByNumber;
    SetSpreadSheetHooks(h);
    InstallSpreadWalkerWindow();
    SetCurrentCADSubPalette(kCADMainSet);
    CADPalHooks pal;
    pal.selection = [] { return CADPalSelection{true, true, 0, 0}; };  // items 6 and 8 enabled too
    SetCADPalHooks(pal);
    RegisterCADPaletteLevels();
    UseResFile(program_);
    ShowCADPalette();
    ASSERT_NE(OpenCADPal(), nullptr);
    UseResFile(program_);
  }
  void TearDown() override {
    if (IsSpreadWalkerOpen()) CloseByNumber(kSpreadWindow);
    for (int16_t n : {int16_t(86), int16_t(87), kSpreadTypePalette}) DisposeSlot(n);
    delete WindowObjectOf(kCADPalWindow);
    ClearCADPalToolHandlers();
    SetCADPalHooks(CADPalHooks{});
    SetSpreadSheetHooks(SpreadSheetHooks{});
    SetToolkitHooks(savedToolkit_);
    ClearWindowTable();
    SetTickSource(nullptr);
    CloseResFile(prompt_);
    CloseResFile(program_);
    CloseResFile(language_);
    defaults_.reset();
    refnums = saved_;
  }

  // A click on an item as the palette's dialog hands it on.
  static void Hit(int16_t item) {
    CCADPal* palette = OpenCADPal();
    ASSERT_NE(palette, nullptr);
    EventRecord e{};
    palette->ItemHit(item, e);
  }
  static bool SwitchOn() { return TKGetItemValue(kCADPalWindow, kSpreadWalkerItem) != 0; }
  static std::vector<int16_t> EnabledItems() {
    std::vector<int16_t> out;
    for (int16_t item = 1; item <= kCADPalItemCount; ++item)
      if (TKIsItemEnabled(kCADPalWindow, item)) out.push_back(item);
    return out;
  }
  static std::string ListCell(int16_t row, int16_t col) {
    char text[256];
    int16_t len = 255;
    LGetCell(text, &len, Cell{row, col}, TKGetItemList(kSpreadWindow, kSpreadList));
    return std::string(text, size_t(len < 0 ? 0 : len));
  }

  RefNums saved_{};
  int16_t program_ = -1, prompt_ = -1, language_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
  ToolkitHooks savedToolkit_;
};

TEST_F(WalkerItem, TheSwitchOpensTheSheetWithOneFreshRowAndLeavesOnlyItselfEnabled) {
  const std::vector<int16_t> before = EnabledItems();
  ASSERT_GT(before.size(), 1u);
  ASSERT_FALSE(SwitchOn());
  Hit(kSpreadWalkerItem);
  EXPECT_TRUE(SwitchOn());
  ASSERT_TRUE(IsSpreadWalkerOpen());
  ASSERT_NE(GetWindowOfNumber(kSpreadWindow), nullptr);
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(kSpreadWindow));
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  for (int16_t c : {1, 2, 4, 5, 6}) EXPECT_EQ(ListCell(0, c), " ") << c;
  EXPECT_TRUE(IsSpreadEditing());
  EXPECT_EQ(EnabledItems(), std::vector<int16_t>({kSpreadWalkerItem}));
  // Off again: the sheet goes and every item is back as it was.
  Hit(kSpreadWalkerItem);
  EXPECT_FALSE(SwitchOn());
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_EQ(GetWindowOfNumber(kSpreadWindow), nullptr);
  EXPECT_EQ(GetSpreadEditRec(), nullptr);
  EXPECT_EQ(EnabledItems(), before);
}

TEST_F(WalkerItem, TurnedOffTheSwitchClosesTheVariableAndFormulaListsWithTheSheet) {
  Hit(kSpreadWalkerItem);
  ASSERT_TRUE(IsSpreadWalkerOpen());
  UseResFile(program_);
  ASSERT_TRUE(NewDlogWindow(400, 86));
  ASSERT_TRUE(NewDlogWindow(400, 87));
  gClosed.clear();
  Hit(kSpreadWalkerItem);
  for (int16_t n : {kSpreadWindow, int16_t(86), int16_t(87)})
    EXPECT_EQ(GetWindowOfNumber(n), nullptr) << n;
  // The sheet first; its row-type palette goes with it.
  ASSERT_FALSE(gClosed.empty());
  EXPECT_EQ(gClosed.front(), kSpreadWindow);
  for (int16_t n : {kSpreadTypePalette, int16_t(86), int16_t(87)})
    EXPECT_NE(std::find(gClosed.begin(), gClosed.end(), n), gClosed.end()) << n;
  // Windows that are not open are not closed: nothing but the sheet this time.
  Hit(kSpreadWalkerItem);
  gClosed.clear();
  Hit(kSpreadWalkerItem);
  EXPECT_EQ(std::find(gClosed.begin(), gClosed.end(), int16_t(86)), gClosed.end());
  EXPECT_EQ(std::find(gClosed.begin(), gClosed.end(), int16_t(87)), gClosed.end());
}

TEST_F(WalkerItem, TheSheetClosedByItsCloseBoxTurnsTheSwitchOff) {
  const std::vector<int16_t> before = EnabledItems();
  Hit(kSpreadWalkerItem);
  ASSERT_TRUE(SwitchOn());
  CloseByNumber(kSpreadWindow);
  EXPECT_FALSE(SwitchOn());
  EXPECT_EQ(EnabledItems(), before);
  // The next click opens the sheet again rather than closing a sheet that is gone.
  Hit(kSpreadWalkerItem);
  EXPECT_TRUE(SwitchOn());
  EXPECT_TRUE(IsSpreadWalkerOpen());
}

TEST_F(WalkerItem, ASheetThatCannotOpenLeavesTheSwitchOff) {
  // With the language file in the program's place the sheet's dialog is not found.
  refnums.appRefNum = language_;
  UseResFile(language_);
  const int32_t beeps = GetSysBeepCount();
  Hit(kSpreadWalkerItem);
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_FALSE(SwitchOn());
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  EXPECT_GT(EnabledItems().size(), 1u);
}

}  // namespace
