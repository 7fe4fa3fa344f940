#pragma once
// A headless shape spreadsheet: window 7 made from the program's own file with its seven-column
// List item 2, the prompt file of the program open, a private defaults file, and a tick clock the
// tests set. Rows are added to the records and the list together, as the row entry adds them.
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sheettest {

inline uint32_t gNow = 1000;

// Rows up to count (records and list rows), each new one fresh with " " cells.
inline void Rows(int16_t count) {
  while (GetSpreadRowCount() < count) {
    const int16_t r = GetSpreadRowCount();
    ASSERT_TRUE(InsertSpreadRowRecord(r));
    TKListAddRow(kSpreadWindow, kSpreadList, r);
    for (int16_t c = 0; c < kSpreadColumns; ++c) SetSpreadCellText(r, c, " ");
  }
}
// A row of the type with its cells, null for a cell left " " (columns 1 to 6).
inline void Row(int16_t row, int32_t type, const std::array<const char*, 6>& cells, int32_t entryState = eInit_RS) {
  Rows(int16_t(row + 1));
  SetSpreadRowType(row, type);
  SetSpreadRowState(row, entryState);
  for (int16_t c = 1; c <= 6; ++c) SetSpreadCellText(row, c, cells[size_t(c - 1)] ? cells[size_t(c - 1)] : " ");
}
inline std::string Text(int16_t row, int16_t col) {
  char text[256];
  GetSpreadCellText(row, col, text);
  return text;
}
// The sheet's current cell while it is active.
inline void Current(int16_t row, int16_t col) {
  SetSpreadWalkerActive(true);
  SetSpreadActiveCell(Cell{row, col});
}
// Window 7 closed as its owner closes it: the rows go with it.
inline void CloseSheet() {
  TKListDispose(kSpreadWindow, kSpreadList);
  if (WindowSlotRec* slot = WindowSlotOf(kSpreadWindow)) {
    if (slot->window) DisposeWindow(slot->window);
    if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    slot->window = nullptr;
    slot->itemRecords = nullptr;
  }
  ClearWindowTable();
  DisposeSpreadRows();
}

// The sheet over any base fixture (a plain test, or one with a part and its geometry).
template <class Base>
class SheetFixture : public Base {
 public:
  void SetUp() override {
    Base::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    prompt_ = openresfile(KV_PROMPT_FILE, fsRdPerm);
    ASSERT_GT(prompt_, 0) << KV_PROMPT_FILE;
    defaults_ = std::make_unique<ScratchResFile>("sheet_defaults.rsc");
    refnums.appRefNum = program_;
    refnums.promptRefNum = prompt_;
    refnums.defaultRefNum = defaults_->Ref();
    gNow = 1000;
    SetTickSource([] { return gNow; });
    SetSpreadSheetHooks(SpreadSheetHooks{});
    UseResFile(program_);
    ASSERT_TRUE(NewDlogWindow(300, kSpreadWindow));
    TKInitListNarrow(true, kSpreadColumns, false, true, kSpreadWindow, kSpreadList, 0, 0);
    ASSERT_NE(TKGetItemList(kSpreadWindow, kSpreadList), nullptr);
    InitSpreadRows();
    ResetSpreadWalkerCounters();
    LoadSpreadHilitePref();
  }
  void TearDown() override {
    SetSpreadSheetHooks(SpreadSheetHooks{});
    SetSpreadWalkerActive(false);
    CloseSheet();
    SetTickSource(nullptr);
    if (prompt_ > 0) CloseResFile(prompt_);
    if (program_ > 0) CloseResFile(program_);
    defaults_.reset();
    refnums = saved_;
    Base::TearDown();
  }

  RefNums saved_{};
  int16_t program_ = -1, prompt_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};
using SheetTest = SheetFixture<::testing::Test>;

// What the sheet handed to its solver and its undo.
struct SolveCall {
  int16_t code;
  int32_t featState;
  int16_t next;
};
inline std::vector<SolveCall> gSolves;
inline std::vector<int16_t> gUndoKinds;
inline int16_t gSolveStatus = 0;

// The sheet with a recording solver and undo, and a stand-in for the row-type palette (window 84)
// with items from the program's file, whose item 1 is the Line button.
class SpreadRows : public SheetTest {
 public:
  void SetUp() override {
    SheetTest::SetUp();
    gSolves.clear();
    gUndoKinds.clear();
    gSolveStatus = 0;
    SpreadSheetHooks h;
    h.solveRow = [](int16_t code, int32_t fs, bool, bool, bool, int16_t next) {
      gSolves.push_back({code, fs, next});
      return gSolveStatus;
    };
    h.setSpreadUndoKind = [](int16_t kind) { gUndoKinds.push_back(kind); };
    SetSpreadSheetHooks(h);
    UseResFile(program_);
    ASSERT_TRUE(NewDlogWindow(400, kSpreadTypePalette));
  }
  void TearDown() override {
    if (WindowSlotRec* slot = WindowSlotOf(kSpreadTypePalette)) {
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
      slot->window = nullptr;
      slot->itemRecords = nullptr;
    }
    SWDBClearAll();
    SheetTest::TearDown();
  }
};

// Cells written as a map's entries: sheet[{row, column}] = "text" writes the cell, adding rows.
class SheetCells {
 public:
  struct Entry {
    int16_t row, col;
    Entry& operator=(const std::string& text) {
      Rows(int16_t(row + 1));
      SetSpreadCellText(row, col, text.c_str());
      return *this;
    }
  };
  Entry operator[](std::pair<int, int> cell) { return Entry{int16_t(cell.first), int16_t(cell.second)}; }
};

}  // namespace sheettest
