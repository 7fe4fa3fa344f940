// The shape spreadsheet's window in the shell: its keys reach the cell editor through the event
// dispatch (the dialog layer's filter first, then the window's own keys), the Edit menu's terms
// and the idle re-solve ask the sheet, and closing the window through the window table takes the
// editor and the rows with it.
#include "app/cad_palette_wiring.h"
#include "app/dialog_events.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/idle.h"
#include "app/key_commands.h"
#include "app/pref_windows_wiring.h"
#include "app/spreadsheet_rows_wiring.h"
#include "app/tests/event_clicks.h"
#include "app/window_helpers.h"
#include "app/tests/shell_window_fixture.h"
#include "app/toolkit_wiring.h"
#include "app/window_table.h"
#include "platform/events.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/list_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <string>
#include <vector>

namespace {

using clicktest::ClickAt;
using clicktest::ClickCloseBox;
using clicktest::ClickItem;

std::vector<std::string> gSeen;

// One key-down through the event dispatch, as the shell receives it.
void Key(char c, EventModifiers modifiers = 0) {
  EventRecord e{};
  e.what = keyDown;
  e.message = uint8_t(c);
  e.modifiers = modifiers;
  DispatchEvent(&e);
}
std::string Field() {
  char text[256];
  int16_t n = 0;
  GetSpreadEditText(text, &n);
  return std::string(text, size_t(n));
}

class SpreadWalkerWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks({});
    WireToolkit();
    WireDialogEvents();
    WireKeyCommands();
    WireSpreadsheetRows();
    SpreadSheetHooks h = GetSpreadSheetHooks();
    h.insertRow = [] { gSeen.push_back("insert"); };
    h.resolveDirtyRows = [](int16_t start, bool, bool) {
      gSeen.push_back("resolve " + std::to_string(start));
      return int16_t(0);
    };
    SetSpreadSheetHooks(h);
    gSeen.clear();
    UseResFile(refnums.appRefNum);
    ASSERT_TRUE(OpenSpreadWalker());
  }
  void TearDown() override {
    if (IsSpreadWalkerOpen()) CloseWindowByNumber(kSpreadWindow);
    SetSpreadsheetRefreshFlag(false, 0);
    SetSpreadsheetRefreshFlag(false, 1);
    SetSpreadSheetHooks(SpreadSheetHooks{});
    ClearDialogKeyHandlers();
    ClearWindowKeyHandlers();
    ClearNamedHandlers();
    SetEventPendingHooks(savedEvents_);
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
  EventPendingHooks savedEvents_;
};

TEST_F(SpreadWalkerWiring, TheWindowsKeysReachTheCellEditorThroughTheEventDispatch) {
  ASSERT_EQ(FrontWindow(), GetWindowOfNumber(kSpreadWindow));
  ASSERT_TRUE(IsSpreadEditing());
  Key('2');
  EXPECT_EQ(Field(), "2");
  Key('m');
  EXPECT_EQ(Field(), "50.8");
  Key(',');
  Key('5');
  EXPECT_EQ(Field(), "50.8.5");
  Key('\t');
  EXPECT_EQ(GetSpreadCurrentCell().h, 6);
  // Control + Tab is the row insertion, which the filter takes.
  Key('\t', EventModifiers(cmdKey | controlKey));
  EXPECT_EQ(gSeen, std::vector<std::string>({"insert"}));
  EXPECT_EQ(GetSpreadCurrentCell().h, 6);
}

TEST_F(SpreadWalkerWiring, TheClipboardKeysAndTheEditMenuWorkOnTheCellTextOnce) {
  const EventModifiers control = EventModifiers(cmdKey | controlKey);
  // What the dialog layer passes on to the shell's keys (the menu key equivalents among them).
  static std::vector<int> passed;
  passed.clear();
  EventPendingHooks events = GetEventPendingHooks();
  events.doKeyDown = [](EventRecord* e) {
    passed.push_back(int(uint8_t(e->message & 0xFF)));
    // The sheet's own keys, which the shell's key handling reaches at the window's key slot.
    if (WindowKeyHandler h = GetWindowKeyHandler(kSpreadWindow, KeyStage::kKeySlot))
      h(kSpreadWindow, char(e->message), *e);
    return false;
  };
  SetEventPendingHooks(events);
  Key('1');
  Key('2');
  TESetSelect(0, 2, GetSpreadEditRecord());
  Key('c', control);
  Key('\t');
  ASSERT_EQ(GetSpreadCurrentCell().h, 6);
  Key('v', control);
  EXPECT_EQ(Field(), "12");  // pasted once, by the key alone
  // The copy and the paste keys stop at the sheet's filter; typed keys and Tab go on.
  EXPECT_EQ(passed, std::vector<int>({'1', '2', '\t'}));
  // The menu's Paste, as a script or the mouse chooses it, pastes at the caret.
  RunPendingMenuCommand("Paste", 19);
  EXPECT_EQ(Field(), "1212");
  RunPendingMenuCommand("Cut", 17);  // an empty selection: nothing cut
  EXPECT_EQ(Field(), "1212");
  TESetSelect(0, 4, GetSpreadEditRecord());
  RunPendingMenuCommand("Cut", 17);
  EXPECT_EQ(Field(), "");
}

TEST_F(SpreadWalkerWiring, TheMenuTermsAndTheIdleReSolveAskTheSheet) {
  EXPECT_FALSE(MenuTerm("SpreadsheetHasRows"));
  // A corner row waiting for its value.
  struct Case {
    int32_t type;
    int16_t col;
    const char* text;
    bool test;
  } cases[] = {{eSprFillet, 3, " ", true}, {eSprFillet, 3, "0.5", false}, {eSprCham, 4, " ", true},
               {eSprCham, 4, "1", false},  {eSprLine, 3, " ", false}};
  CommitCellEdit();
  for (const Case& c : cases) {
    SetSpreadRowType(0, c.type);
    SetSpreadCellText(0, c.col, c.text);
    EXPECT_EQ(MenuTerm("SpreadsheetRowTest"), c.test) << c.type << " " << c.text;
  }
  ASSERT_TRUE(InsertSpreadRowRecord(1));
  EXPECT_TRUE(MenuTerm("SpreadsheetHasRows"));
  // Only with both pending flags does the idle pass re-solve, from the current row.
  SetSpreadsheetRefreshFlag(true, 0);
  RunIdleStep("RefreshSpreadsheetRow");
  EXPECT_TRUE(gSeen.empty());
  SetSpreadsheetRefreshFlag(true, 1);
  RunIdleStep("RefreshSpreadsheetRow");
  EXPECT_EQ(gSeen, std::vector<std::string>({"resolve 0"}));
}

TEST_F(SpreadWalkerWiring, ClosingTheWindowTakesTheEditorAndTheRows) {
  ASSERT_NE(GetSpreadEditRec(), nullptr);
  CloseWindowByNumber(kSpreadWindow);
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_EQ(GetSpreadEditRec(), nullptr);
  EXPECT_EQ(GetSpreadRowCount(), 0);
  EXPECT_EQ(GetWindowOfNumber(kSpreadTypePalette), nullptr);
  // The list's size follows a resize of the window.
  ASSERT_TRUE(OpenSpreadWalker());
  GetWindowTableHooks().resizeItemList(kSpreadWindow, kSpreadList, 300, 80);
  const Rect view = (*TKGetItemList(kSpreadWindow, kSpreadList))->rView;
  EXPECT_EQ(view.right - view.left, 300);
  EXPECT_EQ(view.bottom - view.top, 80);
}

// The row-type palette's seven buttons take their pictures, normal and pressed, from the image
// file: one per type, each the size of its button.
TEST_F(SpreadWalkerWiring, ThePaletteButtonsShowTheirTypesPictures) {
  ASSERT_NE(GetWindowOfNumber(kSpreadTypePalette), nullptr);
  static int16_t images = 0;
  images = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
  ASSERT_GT(images, 0);
  const ToolkitHooks saved = GetToolkitHooks();
  ToolkitHooks t = saved;
  t.imagesFile = [] { return images; };
  SetToolkitHooks(t);
  gPicCache.Clear();
  struct Seen {
    int16_t normal = 0, pressed = 0;
    Rect box{};
    bool found[2] = {false, false};
    Rect frame[2]{};
  } seen[7];
  for (int16_t item = 1; item <= 7; ++item) {
    Seen& k = seen[item - 1];
    const DlogItemRec* r = TKItemRec(kSpreadTypePalette, item);
    if (r == nullptr || !TKGetItemRect(kSpreadTypePalette, item, &k.box)) continue;
    k.normal = r->data.pictButton.normalPict;
    k.pressed = r->data.pictButton.pressedPict;
    for (int v = 0; v < 2; ++v) {
      PicHandle pic = TKGetCachedPict(v == 0 ? k.normal : k.pressed);
      k.found[v] = pic != nullptr;
      if (pic) k.frame[v] = (*pic)->picFrame;
    }
  }
  gPicCache.Clear();
  SetToolkitHooks(saved);
  CloseResFile(images);
  for (int16_t item = 1; item <= 7; ++item) {
    SCOPED_TRACE(item);
    const Seen& k = seen[item - 1];
    EXPECT_EQ(k.normal, 2029 + item);
    EXPECT_EQ(k.pressed, 2129 + item);
    for (int v = 0; v < 2; ++v) {
      ASSERT_TRUE(k.found[v]) << v;
      EXPECT_EQ(k.frame[v].right - k.frame[v].left, k.box.right - k.box.left) << v;
      EXPECT_EQ(k.frame[v].bottom - k.frame[v].top, k.box.bottom - k.box.top) << v;
    }
  }
}

// Wired again after another module chained the window table's tear-down, the sheet's closing
// still runs once and ends: the ring of earlier hooks is not followed round for ever.
TEST_F(SpreadWalkerWiring, WiredTwiceAroundAnotherModuleTheClosingRunsOnce) {
  WirePrefWindows();
  WireSpreadsheetRows();
  CloseWindowByNumber(kSpreadWindow);
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_EQ(GetSpreadEditRec(), nullptr);
  EXPECT_EQ(GetSpreadRowCount(), 0);
}

// ---- The geometry palette's switch of the sheet, clicked as the user clicks it ----

class SpreadWalkerSwitch : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks({});
    WireToolkit();
    WireDialogEvents();
    WireKeyCommands();
    WireSpreadsheetRows();
    WireCADPalette();
    RegisterCADPaletteLevels();
    UseResFile(refnums.appRefNum);
    ShowCADPalette();
    ASSERT_NE(OpenCADPal(), nullptr);
    // Apart from where the sheet opens, so that a click on the palette finds the palette.
    MoveWindow(GetWindowOfNumber(kCADPalWindow), 900, 60, false);
    ShowWindow(GetWindowOfNumber(kCADPalWindow));
  }
  void TearDown() override {
    if (IsSpreadWalkerOpen()) CloseWindowByNumber(kSpreadWindow);
    if (GetWindowOfNumber(kCADPalWindow)) CloseWindowByNumber(kCADPalWindow);
    ClearCADPalToolHandlers();
    SetCADPalHooks(CADPalHooks{});
    BindCurrentCADSubPalette(nullptr);
    SetSpreadSheetHooks(SpreadSheetHooks{});
    ClearDialogKeyHandlers();
    ClearWindowKeyHandlers();
    ClearNamedHandlers();
    SetEventPendingHooks(savedEvents_);
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
  static bool SwitchOn() { return TKGetItemValue(kCADPalWindow, kSpreadWalkerItem) != 0; }
  EventPendingHooks savedEvents_;
};

TEST_F(SpreadWalkerSwitch, AClickOnTheSwitchOpensTheSheetWhoseKeysThenReachItsEditor) {
  ASSERT_FALSE(IsSpreadWalkerOpen());
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 1));
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
  ASSERT_TRUE(IsSpreadWalkerOpen());
  EXPECT_TRUE(SwitchOn());
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(kSpreadWindow));
  EXPECT_EQ(GetSpreadRowCount(), 1);
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    EXPECT_EQ(TKIsItemEnabled(kCADPalWindow, item), item == kSpreadWalkerItem) << item;
  // The palette's point item takes no click while the sheet works.
  ClickItem(kCADPalWindow, 1);
  EXPECT_EQ(CurrentCADSubPalette(), kCADMainSet);
  ASSERT_TRUE(IsSpreadWalkerOpen());
  // The sheet in front again takes the typed keys into its cell.
  SelectWindow(GetWindowOfNumber(kSpreadWindow));
  Key('4');
  EXPECT_EQ(Field(), "4");
  // The second click closes it and gives the palette its items back.
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_FALSE(SwitchOn());
  EXPECT_EQ(GetSpreadEditRec(), nullptr);
  EXPECT_TRUE(TKIsItemEnabled(kCADPalWindow, 1));
}

TEST_F(SpreadWalkerSwitch, TheSheetsCloseBoxTurnsTheSwitchOff) {
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
  ASSERT_TRUE(IsSpreadWalkerOpen());
  ClickCloseBox(kSpreadWindow);
  EXPECT_FALSE(IsSpreadWalkerOpen());
  EXPECT_FALSE(SwitchOn());
  EXPECT_TRUE(TKIsItemEnabled(kCADPalWindow, 1));
  // The next click opens a fresh sheet.
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
  EXPECT_TRUE(IsSpreadWalkerOpen());
  EXPECT_TRUE(SwitchOn());
}

}  // namespace

// A press on a cell of the sheet comes through the dialog layer as a hit of its list item: the
// editor moves to the cell under the press (rows of 20 pixels, columns of 65) and takes the keys.
TEST_F(SpreadWalkerSwitch, AClickOnACellOfTheSheetMovesTheEditorThere) {
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
  ASSERT_TRUE(IsSpreadWalkerOpen());
  WindowPtr sheet = GetWindowOfNumber(kSpreadWindow);
  ASSERT_EQ(FrontWindow(), sheet);
  ASSERT_NE(GetSpreadCurrentCell().h, 3);
  ClickAt(WindowLocalToGlobal(sheet, Point{10, int16_t(3 * 65 + 30)}));
  EXPECT_EQ(GetSpreadCurrentCell().v, 0);
  EXPECT_EQ(GetSpreadCurrentCell().h, 3);
  ASSERT_TRUE(IsSpreadEditing());
  Key('7');
  EXPECT_EQ(Field(), "7");
  // A press on another row's cell (row 0 is the only row) leaves the editor where it was.
  ClickAt(WindowLocalToGlobal(sheet, Point{50, int16_t(1 * 65 + 30)}));
  EXPECT_EQ(GetSpreadCurrentCell().v, 0);
  EXPECT_EQ(GetSpreadCurrentCell().h, 3);
  ClickItem(kCADPalWindow, kSpreadWalkerItem);
}

// The Edit menu's Insert Row and Delete Row (commands 22 and 23) work at the sheet's current row
// through the same row edits as control-Tab and control-Page Up; with the sheet closed they beep
// and edit nothing.
TEST_F(SpreadWalkerWiring, TheEditMenusRowCommandsReachTheRowEdits) {
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.deleteCurrentRow = [] { gSeen.push_back("delete"); };
  SetSpreadSheetHooks(h);
  RunPendingMenuCommand("SpreadsheetInsertRow", 22);
  RunPendingMenuCommand("SpreadsheetDeleteRow", 23);
  EXPECT_EQ(gSeen, std::vector<std::string>({"insert", "delete"}));
  CloseWindowByNumber(kSpreadWindow);
  ASSERT_FALSE(IsSpreadWalkerOpen());
  const int32_t beeps = GetSysBeepCount();
  RunPendingMenuCommand("SpreadsheetInsertRow", 22);
  RunPendingMenuCommand("SpreadsheetDeleteRow", 23);
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_EQ(gSeen.size(), 2u);
}

TEST_F(SpreadWalkerWiring, TheEditMenusFlipRowSwapsTheSideOrBeeps) {
  static bool swapped = false;
  swapped = true;
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.flipRowSectMode = [] {
    gSeen.push_back("flip");
    return swapped;
  };
  SetSpreadSheetHooks(h);
  int32_t beeps = GetSysBeepCount();
  RunPendingMenuCommand("SpreadsheetFlipRow", 75);
  EXPECT_EQ(gSeen, std::vector<std::string>({"flip"}));
  EXPECT_EQ(GetSysBeepCount(), beeps);
  // A row without a left or right side has nothing to swap.
  swapped = false;
  RunPendingMenuCommand("SpreadsheetFlipRow", 75);
  EXPECT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  CloseWindowByNumber(kSpreadWindow);
  ASSERT_FALSE(IsSpreadWalkerOpen());
  beeps = GetSysBeepCount();
  RunPendingMenuCommand("SpreadsheetFlipRow", 75);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(gSeen.size(), 2u);
}
