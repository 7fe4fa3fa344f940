// Window 7 as the user meets it: opened from its resource with one row and the editor on the
// row's first free cell, sized to whole rows, the keys sent as key-down events (the editor's
// filter, then the window's own keys), the calculator letters, the clipboard on a cell's text,
// the control commands handed to the row edits, the editor's limits, the solving errors' texts,
// the slots released when it closes, and the window drawn with a typed rectangle.
#include "display/tests/support/image_compare.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/toolbox_util.h"
#include "platform/tooltips.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr EventModifiers kControl = EventModifiers(cmdKey | controlKey);  // as the X back-end sends it

uint32_t gNow = 1000;

struct Calls {
  std::vector<int16_t> undoKinds;
  std::vector<int16_t> resolved;
  std::vector<int32_t> rowTypes;
  int inserts = 0, deletes = 0, flips = 0;
  int16_t resolveStatus = 0;
};
Calls gCalls;

void DisposeSlot(int16_t n) {
  if (WindowSlotRec* slot = WindowSlotOf(n)) {
    if (slot->window) DisposeWindow(slot->window);
    if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    slot->window = nullptr;
    slot->itemRecords = nullptr;
  }
}

// The sheet opened by its own opener over any base fixture, with recording row edits and undo.
template <class Base>
class WindowFixture : public Base {
 public:
  void SetUp() override {
    Base::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    // The language file first: the program's file is searched before it.
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    prompt_ = openresfile(KV_PROMPT_FILE, fsRdPerm);
    ASSERT_GT(prompt_, 0) << KV_PROMPT_FILE;
    defaults_ = std::make_unique<ScratchResFile>("window_defaults.rsc");
    refnums.appRefNum = program_;
    refnums.promptRefNum = prompt_;
    refnums.defaultRefNum = defaults_->Ref();
    gNow = 1000;
    SetTickSource([] { return gNow; });
    gCalls = Calls{};
    SpreadSheetHooks h;
    h.recordSheetUndo = [](int16_t kind, int16_t) { gCalls.undoKinds.push_back(kind); };
    h.resolveDirtyRows = [](int16_t start, bool, bool) {
      gCalls.resolved.push_back(start);
      return gCalls.resolveStatus;
    };
    h.insertRow = [] { ++gCalls.inserts; };
    h.deleteCurrentRow = [] { ++gCalls.deletes; };
    h.flipRowSectMode = [] {
      ++gCalls.flips;
      return true;
    };
    h.setCurrentRowType = [](int32_t type) { gCalls.rowTypes.push_back(type); };
    SetSpreadSheetHooks(h);
    InstallSpreadWalkerWindow();
    ResetSpreadWalkerCounters();
    ResetClipboard();
    UseResFile(program_);
    ASSERT_TRUE(OpenSpreadWalker());
    UseResFile(program_);
  }
  void TearDown() override {
    if (IsSpreadWalkerOpen()) SpreadWalkerClosing();
    TKListDispose(kSpreadWindow, kSpreadList);
    for (int16_t n : {kSpreadWindow, kSpreadTypePalette, int16_t(eGeoPostTargSW)}) DisposeSlot(n);
    ClearWindowTable();
    SetSpreadSheetHooks(SpreadSheetHooks{});
    SetTickSource(nullptr);
    if (prompt_ > 0) CloseResFile(prompt_);
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    defaults_.reset();
    refnums = saved_;
    Base::TearDown();
  }

  // One key-down through the filter and the window's keys, as the shell routes it.
  static void Key(char c, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    e.modifiers = modifiers;
    e.when = ++gNow;
    SpreadWalkerHandleKey(e);
  }
  static void Type(const std::string& keys) {
    for (char c : keys) Key(c);
  }
  static std::string Field() {
    char text[256];
    int16_t n = 0;
    GetSpreadEditText(text, &n);
    return std::string(text, size_t(n));
  }
  static std::string ListCell(int16_t row, int16_t col) {
    char text[256];
    int16_t len = 255;
    LGetCell(text, &len, Cell{row, col}, TKGetItemList(kSpreadWindow, kSpreadList));
    return std::string(text, size_t(len < 0 ? 0 : len));
  }
  static Cell Edited() { return GetSpreadEditRec() ? GetSpreadEditRec()->cell : Cell{-9, -9}; }
  // Editing starts on the cell with the text (all of it selected, as a fresh edit has it).
  static void EditCell(int16_t row, int16_t col, const char* text) {
    CommitCellEdit();
    TKListSetCellAt(kSpreadWindow, kSpreadList, row, col, text, int16_t(std::strlen(text)), false);
    SelectSpreadCell(row, col);
    ASSERT_TRUE(IsSpreadEditing());
    ASSERT_EQ(Edited().v, row);
    ASSERT_EQ(Edited().h, col);
  }
  static void CaretAtEnd() {
    TEHandle te = GetSpreadEditRecord();
    TESetSelect((*te)->teLength, (*te)->teLength, te);
  }

  RefNums saved_{};
  int16_t program_ = -1, prompt_ = -1, language_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};
using SheetWindow = WindowFixture<::testing::Test>;

// ---- Opening ------------------------------------------------------------------------------------

TEST_F(SheetWindow, OpensWithOneLineRowTheEditorOnItsFirstFreeCellAndTheTypePalette) {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(GetSpreadRowType(0), eSprLine);
  // The row takes the remembered vertical angle; input starts at the line point's X.
  EXPECT_EQ(ListCell(0, 3), "90");
  for (int16_t c : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(ListCell(0, c), " ") << c;
  EXPECT_TRUE(IsSpreadEditing());
  EXPECT_EQ(Edited().v, 0);
  EXPECT_EQ(Edited().h, 5);
  EXPECT_TRUE(IsSpreadCellLocked(0, 0));
  for (int16_t c = 1; c <= 6; ++c) EXPECT_FALSE(IsSpreadCellLocked(0, c)) << c;
  // The field lies over its cell, 2 pixels in.
  Rect cell;
  LRect(&cell, Cell{0, 5}, TKGetItemList(kSpreadWindow, kSpreadList));
  const Rect view = (*GetSpreadEditRecord())->viewRect;
  EXPECT_EQ(view.left, cell.left + 2);
  EXPECT_EQ(view.top, cell.top + 2);
  EXPECT_EQ(view.bottom, cell.bottom - 2);
  // Whole rows: the resource's 136 pixels are six rows and the scroll bar; the list has the
  // content less 16 both ways.
  // (The prompt panel below the list grows with its text.)
  EXPECT_EQ(w->portRect.bottom - w->portRect.top - (GetSpreadTipMeasure() - 16), 136);
  const Rect list = (*TKGetItemList(kSpreadWindow, kSpreadList))->rView;
  EXPECT_EQ(list.bottom - list.top, 120);
  EXPECT_EQ(list.right - list.left, (w->portRect.right - w->portRect.left) - 16);
  EXPECT_FALSE(GetSpreadPromptPanelText().empty());
  // The row-type palette: seven buttons 27 pixels apart.
  ASSERT_NE(GetWindowOfNumber(kSpreadTypePalette), nullptr);
  for (int16_t item = 1; item <= 7; ++item) {
    EXPECT_EQ(TKGetItemKind(kSpreadTypePalette, item), kTKPictureButton) << item;
    if (item > 1) {
      const DlogItemRec* a = TKItemRec(kSpreadTypePalette, int16_t(item - 1));
      const DlogItemRec* b = TKItemRec(kSpreadTypePalette, item);
      const Rect ra = a->rect, rb = b->rect;
      EXPECT_EQ(rb.left - ra.left, 27) << item;
    }
  }
  // A second opening brings the same window forward.
  EXPECT_TRUE(OpenSpreadWalker());
  EXPECT_EQ(GetWindowOfNumber(kSpreadWindow), w);
  EXPECT_EQ(GetSpreadRowCount(), 1);
}

// The window's drawing frames the current cell without asking for another update of its row:
// a drawing that invalidated its own window would be updated for ever.
TEST_F(SheetWindow, DrawingTheWindowLeavesNothingToUpdate) {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  ASSERT_NE(w, nullptr);
  for (const Cell cell : {Cell{0, 5}, Cell{0, 2}}) {
    SelectSpreadCell(cell.v, cell.h);
    const Rect all = w->portRect;
    InvalWindowRect(w, &all);
    BeginUpdate(w);
    SpreadWalkerUpdate();
    EndUpdate(w);
    ASSERT_NE(w->updateRgn, nullptr);
    EXPECT_TRUE(EmptyRgn(w->updateRgn)) << cell.h;
  }
  // Moving the frame to another cell still has the row's band drawn again.
  SelectSpreadCell(0, 4);
  FrameSpreadCurrentCell(true);
  EXPECT_FALSE(EmptyRgn(w->updateRgn));
}

TEST_F(SheetWindow, AContentHeightIsCutToWholeRowsAndTheScrollBar) {
  struct Case {
    int16_t height, fitted;
  } cases[] = {{107, 116}, {136, 136}, {140, 156}, {99, 96}, {120, 136}, {116, 116}};
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  for (const Case& c : cases) {
    SizeWindow(w, width, c.height, true);
    FitSpreadWalkerToRows();
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, c.fitted) << c.height;
    const Rect list = (*TKGetItemList(kSpreadWindow, kSpreadList))->rView;
    EXPECT_EQ(list.bottom - list.top, c.fitted - 16) << c.height;
    EXPECT_EQ(w->portRect.right - w->portRect.left, width) << c.height;
  }
}

// ---- Typing and the calculator ------------------------------------------------------------------

TEST_F(SheetWindow, TheCalculatorLettersReplaceTheCellsValue) {
  struct Case {
    const char* text;
    char key;
    const char* result;
  } cases[] = {
      {"2", 'm', "50.8"},    {"25.4", 'i', "1"},  {"30", 's', "0.5"},  {"-16", 'r', "4"},
      {"60", 'c', "0.5"},    {"45", 'T', "1"},    {"1", 'a', "45"},    {"2*3", 'M', "152.4"},
      {"width", 'm', "width"},  // a name is left for the expression reader
  };
  for (const Case& c : cases) {
    EditCell(0, 4, c.text);
    Key(c.key);
    EXPECT_EQ(Field(), c.result) << c.text << " " << c.key;
    EXPECT_EQ(ListCell(0, 4), c.result) << c.text << " " << c.key;
    // The caret waits at the end of a value worked out.
    TEHandle te = GetSpreadEditRecord();
    if (!IsNonNumericText(c.text)) EXPECT_EQ((*te)->selStart, (*te)->teLength) << c.text;
  }
}

TEST_F(SheetWindow, TypedKeysGoIntoTheCellAndAnOperatorWorksOutWhatStandsBeforeIt) {
  struct Case {
    const char* keys;
    const char* field;
  } cases[] = {
      {"12-", "12-"},    // the number worked out first, the minus after it
      {"-", "-"},        // at the start a minus is the sign
      {"1,5", "1.5"},    // a comma is the decimal point
      {"2+3*", "5*"},    // the operator follows the value so far
      {"7bdq= ", "7"},   // letters that are no command, "=" and the blank are not typed
      {"12\b", "1"},     // backspace
  };
  for (const Case& c : cases) {
    EditCell(0, 4, " ");
    Type(c.keys);
    EXPECT_EQ(Field(), c.field) << c.keys;
  }
  // Tab works out the text before it leaves the cell.
  EditCell(0, 4, " ");
  Type("2+3");
  Key('\t');
  EXPECT_EQ(ListCell(0, 4), "5");
  EXPECT_EQ(GetSpreadRowDirty(0), eRowUserDirty);
}

TEST_F(SheetWindow, GivingARowItsEntityTakesTheHighlightButKeepsTheCurrentCell) {
  // The row entry has moved on to row 1 when the solver labels row 0: the label is written, no
  // cell stays highlighted, and the keys go on into row 1.
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  const Cell before = GetSpreadCurrentCell();
  ASSERT_EQ(before.v, 1);
  SetSpreadRowEntity(MakeGeoRef(7, kGeoLine), 0);
  EXPECT_EQ(ListCell(0, 0), "L7");
  EXPECT_EQ(GetSpreadCurrentCell().v, before.v);
  EXPECT_EQ(GetSpreadCurrentCell().h, before.h);
  Cell selected{0, 0};
  EXPECT_FALSE(LGetSelect(true, &selected, TKGetItemList(kSpreadWindow, kSpreadList)));
}

TEST_F(SheetWindow, AnAngleInDegreesAndMinutesIsWorkedOutWhole) {
  // A cell's text (a pasted one: the colon is no key of the cell) worked out as Tab leaves it.
  // Worked by hand: 1 + 30/60, 12 + 30/60 + 36/3600, 2 x (0 + 45/60) + 1, -(10 + 15/60).
  struct Case {
    const char* text;
    const char* cell;
  } cases[] = {
      {"1:30", "1.5"},     {"12:30:36", "12.51"}, {"2*0:45+1", "2.5"},
      {"-10:15", "-10.25"}, {"12:30:", "12.5"},   {"7:", "7"},  // no minutes: the number ends at the colon
  };
  for (const Case& c : cases) {
    EditCell(0, 4, c.text);
    CaretAtEnd();
    Key('\t');
    EXPECT_EQ(ListCell(0, 4), c.cell) << c.text;
  }
  // The colon typed is not taken into the cell.
  EditCell(0, 4, " ");
  Type("1:30");
  EXPECT_EQ(Field(), "130");
  // The calculator letters read the whole angle too: the sine of 30 degrees given as 29:60.
  EditCell(0, 4, "29:60");
  Key('s');
  EXPECT_EQ(ListCell(0, 4), "0.5");
}

TEST_F(SheetWindow, TheFirstChangeAfterAMoveOpensOneUndoStep) {
  EditCell(0, 4, " ");
  SetSnapshotPending(true);
  Type("123");
  EXPECT_EQ(gCalls.undoKinds, std::vector<int16_t>({5}));
  EXPECT_FALSE(IsSnapshotPending());
  // A move to another row arms it again.
  Key(31);
  EXPECT_TRUE(IsSnapshotPending());
}

// ---- Moving ---------------------------------------------------------------------------------------

TEST_F(SheetWindow, TabAndTheSideArrowsMoveToTheNextOrPreviousUnlockedCell) {
  struct Case {
    int32_t type;
    int16_t from;
    char key;
    EventModifiers modifiers;
    int16_t to;
  } cases[] = {
      {eSprLine, 5, '\t', 0, 6},       {eSprLine, 6, '\t', 0, 1},  // column 0 is skipped
      {eSprLine, 1, '\t', shiftKey, 6}, {eSprLine, 3, 28, 0, 2},    {eSprLine, 3, 29, 0, 4},
      {eSprCham, 4, '\t', 0, 4},       {eSprCham, 4, '\t', shiftKey, 4},
      {eSprFillet, 3, 29, 0, 3},       {eSprCWArc, 3, '\t', 0, 5},  // the arc's column 4 is locked
      {eSprCCWArc, 5, 28, 0, 3},
  };
  for (const Case& c : cases) {
    SetSpreadRowType(0, c.type);
    ApplySpreadTypeLocks(0);
    EditCell(0, c.from, " ");
    Key(c.key, c.modifiers);
    EXPECT_EQ(GetSpreadCurrentCell().v, 0) << c.type << "/" << c.from;
    EXPECT_EQ(GetSpreadCurrentCell().h, c.to) << c.type << "/" << c.from;
    EXPECT_EQ(Edited().h, c.to) << c.type << "/" << c.from;
  }
}

TEST_F(SheetWindow, ReturnOnAStillRowBeforeTheLastDoesNothingAndOnADirtyOneReSolves) {
  // Two rows; the cursor on row 0.
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  EditCell(0, 5, "4");
  SetSpreadRowDirty(0, eRowClean);
  gCalls = Calls{};
  SetSnapshotPending(false);
  Key('\r');
  Key(3);
  EXPECT_TRUE(gCalls.resolved.empty());
  EXPECT_TRUE(gCalls.undoKinds.empty());
  EXPECT_FALSE(IsSnapshotPending());
  EXPECT_EQ(GetSpreadRowCount(), 2);
  EXPECT_EQ(GetSpreadCurrentCell().v, 0);
  // Changed, Enter re-solves the rows from it and the next change opens an undo step again.
  SetSpreadRowDirty(0, eRowUserDirty);
  Key(3);
  EXPECT_EQ(gCalls.resolved, std::vector<int16_t>({0}));
  EXPECT_TRUE(IsSnapshotPending());
}

TEST_F(SheetWindow, UpAndDownMoveBetweenRowsUnlessTheReSolveFails) {
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  ASSERT_EQ(GetSpreadCurrentCell().v, 1);
  Key(30);
  EXPECT_EQ(GetSpreadCurrentCell().v, 0);
  // A dirty row whose re-solve fails keeps the cursor.
  SetSpreadRowDirty(0, eRowUserDirty);
  gCalls.resolveStatus = -3200;
  Key(31);
  EXPECT_EQ(gCalls.resolved, std::vector<int16_t>({0}));
  EXPECT_EQ(GetSpreadCurrentCell().v, 0);
  gCalls.resolveStatus = 0;
  Key(31);
  EXPECT_EQ(GetSpreadCurrentCell().v, 1);
}

Point GlobalOf(Point local) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowOfNumber(kSpreadWindow));
  LocalToGlobal(&local);
  SetPort(saved);
  return local;
}

void ClickCell(int16_t rowPosition, int16_t col, int16_t dh = 10) {
  EventRecord e{};
  e.what = mouseDown;
  e.where = GlobalOf(Point{int16_t(rowPosition * 20 + 10), int16_t(col * 65 + dh)});
  e.when = ++gNow;
  SetMouseState(e.where, false);  // pressed and let go at the same place
  SpreadWalkerClick(e);
}

TEST_F(SheetWindow, AClickMovesTheEditorToTheCellAndReSolvesTheChangedRowItLeaves) {
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  SetSnapshotPending(false);
  ClickCell(0, 2);
  EXPECT_EQ(Edited().v, 0);
  EXPECT_EQ(Edited().h, 2);
  EXPECT_EQ(GetSpreadCurrentRow(), 0);
  EXPECT_TRUE(IsSnapshotPending());  // another row: its first change is an undo step again
  EXPECT_TRUE(gCalls.resolved.empty());
  // Leaving a changed row that is not the last re-solves it first.
  SetSpreadRowDirty(0, eRowUserDirty);
  ClickCell(1, 4);
  EXPECT_EQ(gCalls.resolved, std::vector<int16_t>({0}));
  EXPECT_EQ(Edited().v, 1);
  EXPECT_EQ(Edited().h, 4);
  // Below the last row nothing changes; a click in the field stays in it.
  ClickCell(3, 2);
  EXPECT_EQ(Edited().v, 1);
  EXPECT_EQ(Edited().h, 4);
  ClickCell(1, 4, 20);
  EXPECT_TRUE(IsSpreadEditing());
  EXPECT_EQ(Edited().h, 4);
  EXPECT_EQ(gCalls.resolved.size(), 1u);
}

// ---- Control commands and the post-target palette ---------------------------------------------

TEST_F(SheetWindow, ControlKeysReachTheRowEditsEvenOnALockedCell) {
  Key('\t', kControl);
  EXPECT_EQ(gCalls.inserts, 1);
  Key(11, kControl);
  EXPECT_EQ(gCalls.deletes, 1);
  // The type column is locked; control + digit still sets the type.
  CommitCellEdit();
  SelectSpreadCell(0, 0);
  ASSERT_FALSE(IsSpreadEditing());
  Key('2', kControl);
  Key('6', kControl);
  Key('4');  // a plain digit in a locked cell is nothing
  EXPECT_EQ(gCalls.rowTypes, std::vector<int32_t>({eSprCham, eSprDone}));
  // Control + Home swaps the side only of a row that has one and no point or length.
  SetSpreadRowSectMode(0, eLEFT);
  Key(1, kControl);
  EXPECT_EQ(gCalls.flips, 1);
  SetSpreadCellText(0, 4, "2");
  Key(1, kControl);
  EXPECT_EQ(gCalls.flips, 1);
}

TEST_F(SheetWindow, WithThePostTargetPaletteOpenEveryKeyBeepsOnceAndChangesNothing) {
  EditCell(0, 4, "2");
  CaretAtEnd();
  UseResFile(program_);
  ASSERT_TRUE(NewDlogWindow(400, eGeoPostTargSW));
  for (char k : {'5', 'm', '\t', '\r', char(31), '-'}) {
    const int32_t beeps = GetSysBeepCount();
    Key(k);
    EXPECT_EQ(GetSysBeepCount() - beeps, 1) << int(k);
    EXPECT_EQ(Field(), "2") << int(k);
    EXPECT_EQ(Edited().h, 4) << int(k);
  }
  Key('\t', kControl);
  EXPECT_EQ(gCalls.inserts, 0);
  EXPECT_TRUE(gCalls.undoKinds.empty());
}

// ---- The clipboard ------------------------------------------------------------------------------

TEST_F(SheetWindow, CutCopyAndPasteMoveCellTextsThroughTheClipboard) {
  EditCell(0, 4, "12.5");
  SetSnapshotPending(true);
  Key('c', kControl);
  EXPECT_EQ(Field(), "12.5");  // copy leaves the text and is no change
  EXPECT_TRUE(gCalls.undoKinds.empty());
  EditCell(0, 5, "3");
  Key('v', kControl);
  EXPECT_EQ(Field(), "12.5");
  EXPECT_EQ(gCalls.undoKinds, std::vector<int16_t>({5}));
  EXPECT_EQ(GetSpreadRowDirty(0), eRowUserDirty);
  EditCell(0, 6, "7.25");
  Key('x', kControl);
  EXPECT_EQ(Field(), "");
  EditCell(0, 1, "1");
  Key('v', kControl);
  EXPECT_EQ(Field(), "7.25");
  // An empty field commits as one blank.
  EditCell(0, 2, "9");
  Key('x', kControl);
  CommitCellEdit();
  EXPECT_EQ(ListCell(0, 2), " ");
}

// ---- The editor's limits ------------------------------------------------------------------------

TEST_F(SheetWindow, SettingTheEditorsTextReplacesAllOfIt) {
  const std::string longText(200, '8');
  EditCell(0, 4, longText.c_str());
  ASSERT_EQ(Field(), longText);
  SetSpreadEditText("7");
  EXPECT_EQ(Field(), "7");
  // Through the cell layer as well: the current cell's text goes to the field whole.
  SetSpreadCellText(0, 4, "3.5");
  EXPECT_EQ(Field(), "3.5");
  char text[256];
  GetSpreadCellText(0, 4, text);
  EXPECT_STREQ(text, "3.5");
}

TEST_F(SheetWindow, TheFieldRefusesAKeyOrAPastePastTwoHundredFiftyFiveCharacters) {
  const std::string full(255, '1');
  EditCell(0, 4, full.c_str());
  CaretAtEnd();
  int32_t beeps = GetSysBeepCount();
  Key('2');
  EXPECT_EQ(Field(), full);
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  // Replacing a selected character keeps the length and is typed.
  TESetSelect(0, 1, GetSpreadEditRecord());
  Key('2');
  EXPECT_EQ(Field(), "2" + full.substr(1));
  // Backspace is always taken.
  Key('\b');
  EXPECT_EQ(Field().size(), 254u);
  // A paste that would not fit is refused whole.
  EditCell(0, 5, "12");
  CaretAtEnd();
  Key('c', kControl);  // an empty selection copies nothing
  TESetSelect(0, 2, GetSpreadEditRecord());
  Key('c', kControl);
  EditCell(0, 4, std::string(254, '9').c_str());
  CaretAtEnd();
  beeps = GetSysBeepCount();
  Key('v', kControl);
  EXPECT_EQ(Field(), std::string(254, '9'));
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  CommitCellEdit();
  EXPECT_EQ(ListCell(0, 4), std::string(254, '9'));
}

// ---- Texts, names and errors -------------------------------------------------------------------

TEST_F(SheetWindow, EachSolvingErrorHasItsOwnText) {
  struct Case {
    int16_t code, index;
  } cases[] = {{-3200, 4}, {-3199, 5}, {-3198, 6}, {-3197, 7}, {-3196, 8}, {-3195, 9}, {-3194, 10},
               {-3193, 11}, {-3192, 12}, {-3191, 13}, {-3190, 14}, {-18, 2}, {-13, 3}, {-3201, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(SpreadErrorTextIndex(c.code), c.index) << c.code;
  std::vector<std::string> seen;
  for (int16_t i = 1; i <= 14; ++i) {
    Str255 text{0};
    GetIndString(text, kSpreadErrorTexts, i);
    const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
    EXPECT_FALSE(s.empty()) << i;
    for (const std::string& o : seen) EXPECT_NE(s, o) << i;
    seen.push_back(s);
  }
  // Shown as a tip (the alert balloon beeps once), and the status is gone after.
  LatchSolveStatus(-3200);
  ASSERT_TRUE(HasSolveStatus());
  const int32_t beeps = GetSysBeepCount();
  ShowSpreadError(-3200, 0, 0, 3);
  EXPECT_EQ(GetSysBeepCount() - beeps, 1);
  EXPECT_FALSE(HasSolveStatus());
}

TEST_F(SheetWindow, AnErrorTipStandsAtTheRowItsCodeNames) {
  for (int r = 0; r < 2; ++r) {
    Type("4");
    Key('\t');
    Type("3");
    Key('\r');
  }
  ASSERT_EQ(GetSpreadRowCount(), 3);
  struct Case {
    int16_t code;
    int16_t tipRow;  // the row given is 1, the other row 0, the solver's status row 2
    int16_t list, index;
  } cases[] = {{-3200, 1, kSpreadErrorTexts, 4}, {-3197, 2, kSpreadErrorTexts, 7}, {-3190, 2, kSpreadErrorTexts, 14},
               {-3195, 0, kSpreadErrorTexts, 9}, {-18, 1, kSpreadErrorTexts, 2},   {12, 1, kSpreadMessageTexts, 12}};
  for (const Case& c : cases) {
    SetSolveStatusRow(2);
    ShowSpreadError(c.code, 1, 0, 3);
    ZMKXBalloonShown shown;
    ASSERT_TRUE(ZMKXGetShownBalloon(1, &shown)) << c.code;
    Str255 text{0};
    GetIndString(text, c.list, c.index);
    const std::string expected(reinterpret_cast<const char*>(text + 1), text[0]);
    ASSERT_FALSE(expected.empty()) << c.code;
    EXPECT_EQ(shown.text, BreakSpreadTip(expected)) << c.code;
    const Point at = GlobalOf(GetSpreadCellTipPoint(c.tipRow, 3));
    EXPECT_EQ(shown.tail.v, at.v) << c.code;
    EXPECT_EQ(shown.tail.h, at.h) << c.code;
  }
}

// The tips read the language file's own list of the solving errors, which no other window's
// texts share.
TEST_F(SheetWindow, ASolvingErrorTipReadsTheSolvingTexts) {
  const struct {
    int16_t code;
    const char* text;
  } cases[] = {{-3200, "The lines do not meet."}, {-3201, "This row cannot be solved."}, {-18, "The elements do not meet."}};
  for (const auto& c : cases) {
    ShowSpreadError(c.code, 0, 0, 3);
    ZMKXBalloonShown shown;
    ASSERT_TRUE(ZMKXGetShownBalloon(1, &shown)) << c.code;
    EXPECT_EQ(shown.text, BreakSpreadTip(c.text)) << c.code;
  }
}

TEST_F(SheetWindow, OnlyATextStartingLikeANumberIsANumber) {
  struct Case {
    const char* text;
    bool nonNumeric;
  } cases[] = {{"12", false}, {"+3", false}, {"-0.5", false}, {".5", false}, {"W", true},
               {"=A", true},  {"", true},    {" 1", true},    {"(2)", true}};
  for (const Case& c : cases) EXPECT_EQ(IsNonNumericText(c.text), c.nonNumeric) << c.text;
}

TEST_F(SheetWindow, EmptyingTheSheetLeavesOneFreshRowReadyForInput) {
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  EmptySpreadWalker();
  EXPECT_EQ(GetSpreadRowCount(), 1);
  EXPECT_EQ(TKGetItemList(kSpreadWindow, kSpreadList)[0]->dataBounds.bottom, 1);
  EXPECT_EQ(ListCell(0, 5), " ");
  EXPECT_EQ(ListCell(0, 3), "90");
  EXPECT_EQ(GetSpreadRowDirty(0), eRowClean);
  EXPECT_TRUE(IsSpreadEditing());
}

// ---- The picture ----------------------------------------------------------------------------------

TEST_F(SheetWindow, ARectangleTypedRowByRowLooksAsItsGolden) {
  // A 4 by 3 rectangle: its start point, then the end point and angle of three line rows; the
  // fourth row, back to the start, is waiting for its input.
  struct RowKeys {
    const char* x;
    const char* y;
    const char* angle;
  } rows[] = {{"0", "0", nullptr}, {"4", "0", "0"}, {"4", "3", "90"}, {"0", "3", "180"}};
  for (const RowKeys& r : rows) {
    const int16_t row = GetSpreadCurrentCell().v;
    CommitCellEdit();
    SelectSpreadCell(row, 1);
    Type(r.x);
    Key('\t');
    Type(r.y);
    if (r.angle) {
      Key('\t');
      Type(r.angle);
    }
    Key('\r');
  }
  ASSERT_EQ(GetSpreadRowCount(), 5);
  EXPECT_EQ(ListCell(1, 1), "4");
  EXPECT_EQ(ListCell(2, 2), "3");
  EXPECT_EQ(ListCell(3, 3), "180");
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  ShowWindow(w);
  SpreadWalkerUpdate();
  ShowSpreadRowPrompt(GetSpreadCurrentCell().v, false, true);
  const int32_t width = w->portRect.right - w->portRect.left;
  const int32_t height = w->portRect.bottom - w->portRect.top;
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), width, height);
  // Read from the picture itself: each typed cell holds dark text pixels, a cell left empty none;
  // the current cell (row 4, column 1) is filled yellow inside its black frame; the prompt panel
  // below the list is a yellow band with its text.
  auto rgb = [&](int h, int v) {
    const size_t i = (size_t(v) * size_t(shot.width) + size_t(h)) * 3;
    return std::array<int, 3>{shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]};
  };
  auto dark = [&](int h, int v) {
    const auto c = rgb(h, v);
    return c[0] + c[1] + c[2] < 200;
  };
  auto yellow = [&](int h, int v) {
    const auto c = rgb(h, v);
    return c[0] > 200 && c[1] > 150 && c[2] < 100;
  };
  ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList);
  auto darkIn = [&](int16_t row, int16_t col) {
    Rect r;
    LRect(&r, Cell{row, col}, list);
    int n = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) n += dark(h, v);
    return n;
  };
  const struct {
    int16_t row, col;
    bool typed;
  } cells[] = {{0, 1, true},  {0, 2, true},  {1, 1, true}, {1, 2, true}, {1, 3, true}, {2, 1, true},
               {2, 2, true},  {2, 3, true},  {3, 1, true}, {3, 2, true}, {3, 3, true}, {0, 4, false},
               {1, 4, false}, {2, 4, false}, {3, 5, false}};
  for (const auto& c : cells) {
    if (c.typed) EXPECT_GT(darkIn(c.row, c.col), 4) << c.row << "," << c.col;
    else EXPECT_EQ(darkIn(c.row, c.col), 0) << c.row << "," << c.col;
  }
  Rect current;
  LRect(&current, Cell{4, 1}, list);
  const int midH = (current.left + current.right) / 2, midV = (current.top + current.bottom) / 2;
  const std::array<int, 3> frame{0xFF, 0xFF, 0x00}, white{0xFF, 0xFF, 0xFF};
  EXPECT_EQ(rgb(current.left - 1, midV), frame) << "the frame's left side, one pixel out";
  EXPECT_EQ(rgb(midH, current.top - 1), frame) << "the frame's top";
  EXPECT_EQ(rgb(current.left - 2, midV), white) << "the frame is one pixel wide";
  EXPECT_EQ(rgb(midH, current.top - 2), white);
  EXPECT_TRUE(dark(current.left, midV)) << "the editor's own edge inside the frame";
  EXPECT_TRUE(yellow(midH, midV)) << "the editor's field";
  const Rect listView = (*list)->rView;
  int band = 0, bandText = 0, bandArea = 0;
  for (int v = listView.bottom + 2; v < height; ++v)
    for (int h = 0; h < width; ++h) {
      ++bandArea;
      band += yellow(h, v);
      bandText += dark(h, v);
    }
  EXPECT_GT(band, bandArea * 3 / 4) << "the prompt panel";
  EXPECT_GT(bandText, 20) << "the prompt's text";
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "spread_walker_rectangle.png", {}), "");
}

// ---- Closing ------------------------------------------------------------------------------------

class SheetWindowGeo : public WindowFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    WindowFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
  }
  int16_t wg_ = -1;
};

TEST_F(SheetWindowGeo, LeavingARowStoresTheOrderItsCellsWereEnteredInItsEntity) {
  Type("4");
  Key('\t');
  Type("3");
  Key('\r');
  ASSERT_EQ(GetSpreadRowCount(), 2);
  const int32_t line = geotest::NewTestLine(wg_, 0, 0, 4, 3);
  const GeoRef ref{line, kGeoLine};
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(ref, m));
  m.bornStatus = eGE1line;
  ASSERT_TRUE(PutEntityMemo(ref, m));
  const std::string label = "L" + std::to_string(line);
  TKListSetCellAt(kSpreadWindow, kSpreadList, 0, 0, label.c_str(), int16_t(label.size()), false);
  struct Case {
    char key;
    uint32_t endPoint, angle, length, point;
  } cases[] = {{'\r', 40, 10, 30, 20}, {char(31), 5, 50, 15, 25}};  // down starts the next row's times
  for (const Case& c : cases) {
    EditCell(0, 1, "4");
    SetSpreadRowDirty(0, eRowUserDirty);
    SetSpreadEntryTimes(c.endPoint, c.angle, c.length, c.point);
    Key(c.key);
    ASSERT_TRUE(GetEntityMemo(ref, m));
    EXPECT_EQ(m.entryOrder, SpreadEntryOrderCode(c.endPoint, c.angle, c.length, c.point)) << int(c.key);
  }
  // The two orders differ, so the second write is seen.
  EXPECT_NE(SpreadEntryOrderCode(40, 10, 30, 20), SpreadEntryOrderCode(5, 50, 15, 25));
}

TEST_F(SheetWindowGeo, ClosingReleasesTheSlotsTheSheetKept) {
  const int32_t p = geotest::NewTestPoint(wg_, 1, 1);
  const int32_t kept = geotest::NewTestLine(wg_, 0, 0, 4, 0);
  const int32_t live = geotest::NewTestLine(wg_, 0, 0, 0, 3);
  trLine l{};
  ASSERT_TRUE(GetLineRecord(kept, false, l));
  l.status = kGeoDeletedForUndo;
  ASSERT_TRUE(PutLineRecord(kept, false, l));
  trPoint pt{};
  ASSERT_TRUE(GetPointRecord(p, false, pt));
  pt.status = kGeoDeletedForUndo;
  ASSERT_TRUE(PutPointRecord(p, false, pt));
  EXPECT_EQ(ReleaseSheetSlots(), 2);
  EXPECT_EQ(GetGeoStatus(wg_, GeoRef{kept, kGeoLine}), kGeoFree);
  EXPECT_EQ(GetGeoStatus(wg_, GeoRef{p, kGeoPoint}), kGeoFree);
  EXPECT_EQ(GetGeoStatus(wg_, GeoRef{live, kGeoLine}), kGeoLive);
  EXPECT_EQ(ReleaseSheetSlots(), 0);
  SpreadWalkerClosing();
  EXPECT_EQ(GetSpreadRowCount(), 0);
  EXPECT_EQ(GetSpreadEditRec(), nullptr);
}

}  // namespace
