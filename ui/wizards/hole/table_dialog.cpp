/*
 * Shows one hole table file as an editable grid in a dialog and writes it back.
 * OpenHoleTableDialog stores the kind and units in dialog and grid and makes the window;
 * OnInitDialog then attaches the list, which reads its titles, and loads the rows. The file name
 * follows from kind and units, so both must be set before the grid is attached, loaded or saved.
 * Typed numbers pass through CalcTableCell before the list's own editing gets them. The grid
 * reaches the HoleTable only by way of the file: OK and the units switch save first, then have the
 * table reloaded.
 */
#include "ui/wizards/hole/table_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/plane_geom.h"
#include "platform/oswin/oswin.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/text/text_file_reader.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/hole_tables.h"

namespace {

// Radians in one degree: the sine, cosine and tangent multiply by it, the arctangent divides by
// it.
constexpr double kDegrees = 0.01745329252;
// The list view's extended style bit for grid lines round the cells.
constexpr DWORD kListGridLines = 0x1;
constexpr UINT kInchUnitsString = 34, kMetricUnitsString = 35;
constexpr LONG kTableMinTrackWidth = 200, kTableMinTrackHeight = 300;
constexpr int16_t kUnnamedSizeText = 188;  // wizard list 0: a size needs a name

// The cell kinds of a grid row: the row number, the name, five numbers.
constexpr int32_t kRowNumberKind = kEyeCellInteger, kNameKind = kEyeCellText, kNumberKind = kEyeCellReal;

// Makes one row with new[] and leaves it to the caller, who hands it on to InsertRowCells. The
// number cells start with empty text, which is how RowHasData tells an unused row from one holding
// zeros.
EyeListCell* NewGridRow(int32_t number) {
  auto* cells = new EyeListCell[kTableGridColumns];
  cells[0].kind = kRowNumberKind;
  cells[0].intValue = number;
  cells[0].text = std::to_string(number);
  cells[0].keyColumn = 1;
  cells[1].kind = kNameKind;
  cells[1].editable = 1;
  for (int32_t c = 2; c < kTableGridColumns; ++c) {
    cells[c].kind = kNumberKind;
    cells[c].editable = 1;
  }
  cells[kTableGridColumns - 1].last = 1;
  return cells;
}

// Column 0 is left out because the row number is always filled in. A cell showing "0" counts as
// data, since only the text is looked at.
bool RowHasData(const EyeListCell* cells, int32_t count) {
  for (int32_t c = 1; c < std::min(count, kTableGridColumns); ++c)
    if (!cells[c].text.empty()) return true;
  return false;
}

// The buffer starts empty, so an id without a string gives an empty text.
std::string LoadedString(UINT id) {
  char buf[256] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, buf, int32_t(sizeof buf));
  return buf;
}

void SetColumnTitle(HWND list, int32_t column, const std::string& title) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  if (!header) return;
  HDITEMA item{};
  item.mask = HDI_TEXT;
  // The cast only satisfies the structure's type; setting an item reads the text and does not
  // write to it.
  item.pszText = const_cast<LPSTR>(title.c_str());
  SendMessageA(header, HDM_SETITEMA, WPARAM(column), reinterpret_cast<LPARAM>(&item));
}

// Reads a number at text; false when none starts there.
bool ReadNumberAt(const char* text, double* value, const char** end) {
  char* stop = nullptr;
  *value = std::strtod(text, &stop);
  *end = stop;
  // Without a conversion strtod leaves its end at the start of the text. For "3*4" the value is 3
  // and the end points at "*4", where the caller finds the operator.
  return stop != text;
}

}  // namespace

// ---- The calculator ----

bool CalcTableCell(std::string& text, double* value, bool integer) {
  // The last character is the command and everything before it the operands. "10/4=" splits into
  // "10/4" and '=', and gives 2.5. A plain "12.5" ends in a digit, so false is returned and the
  // list's own editing takes the text.
  if (text.empty()) return false;
  const char c = text.back();
  const std::string body = text.substr(0, text.size() - 1);
  double result = 0;
  std::string suffix;
  if (std::strchr("*+-/=Xx", c)) {
    double a = 0, b = 0;
    const char* after = nullptr;
    if (!ReadNumberAt(body.c_str(), &a, &after)) return false;
    // The operator is the character right after the first number. A leading sign belongs to the
    // number itself: "-5+2=" reads -5, then '+', then 2, and gives -3.
    const char op = *after;
    const char* rest = op ? after + 1 : after;
    const char* end = nullptr;
    if (op && ReadNumberAt(rest, &b, &end)) {
      switch (op) {
        case '*': case 'X': case 'x': result = a * b; break;
        case '+': result = a + b; break;
        case '-': result = a - b; break;
        case '/':
          // A division by zero is not a size: the text stays as typed.
          if (b == 0) return false;
          result = a / b;
          break;
        default: return false;
      }
      // A closing operator stays behind the result so that the next operand can be typed straight
      // on: "10/4*" leaves "2.5*" in the cell, while '=' ends the calculation.
      if (c != '=') suffix = std::string(1, c);
    } else if (c == '=') {
      // A single number closed by '=' stands for itself: "7=" gives 7.
      result = a;
    } else {
      // "7+" has no second operand yet, so there is nothing to work out.
      return false;
    }
  } else if (std::strchr("acimrst", c)) {
    double x = 0;
    const char* end = nullptr;
    if (!ReadNumberAt(body.c_str(), &x, &end)) return false;
    switch (c) {
      // Angles are in degrees on both sides: "1a" gives 45 and "30s" gives 0.5.
      case 'a': result = std::atan(x) / kDegrees; break;
      case 'c': result = std::cos(x * kDegrees); break;
      case 's': result = std::sin(x * kDegrees); break;
      case 't': result = std::tan(x * kDegrees); break;
      case 'i': result = x / 25.4; break;
      case 'm': result = x * 25.4; break;
      case 'r': result = std::sqrt(x); break;
      default: return false;
    }
  } else {
    return false;
  }
  // Catches the root of a negative number, which is not a number, and products that overflow to
  // infinity. Neither text nor *value has been touched yet, so the caller keeps what was typed.
  if (!std::isfinite(result)) return false;
  // Cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
  if (integer) result = std::trunc(result);
  char buf[64];
  // The text gets six significant digits, while *value keeps the full result: "1/3=" shows
  // 0.333333. SaveTableRows writes the text, so the shown figure is the one that comes back from
  // the file.
  std::snprintf(buf, sizeof buf, "%g", result);
  text = buf + suffix;
  *value = result;
  return true;
}

// ---- The grid ----

std::string CSpreadSheetListCtrl::FilePath() const {
  // An empty folder gives an empty path. LoadTableRows takes that as a file that did not open,
  // SaveTableRows as nothing to write.
  const std::string folder = HoleTableFolder();
  if (folder.empty()) return folder;
  char name[16];
  return folder + HoleTableFileName(int16_t(kind), units != 0, name);
}

// Sets the dialog's title and makes the columns from the header texts of the current kind and
// units, so both fields must be right before the list is attached.
void CSpreadSheetListCtrl::OnSubClassWindow() {
  CEyeListCtrl::OnSubClassWindow();
  // The first argument is the mask: only the grid line bit changes and the other extended styles
  // stay as they are.
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, kListGridLines, kListGridLines);
  const bool inch = units != 0;
  if (HWND dialog = GetParent(hwnd_)) SetWindowTextA(dialog, ReadHeaderTitle(int16_t(kind), inch).c_str());
  InsertColumn(0, "", 40, LVCFMT_LEFT);
  for (int32_t c = 1; c < kTableGridColumns; ++c)
    InsertColumn(c, ReadHeaderLine(int16_t(kind), inch, c, columnCount).c_str(), 80, LVCFMT_LEFT);
}

LRESULT CSpreadSheetListCtrl::OnNotifyReflect(NMHDR* nmhdr, bool& handled) {
  if (nmhdr->code == LVN_BEGINLABELEDITA) {
    // The list's editor refuses what does not parse as a number in a number cell; the
    // calculator's texts ("3*4+") must get through, so a number cell is edited as text.
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(nmhdr);
    int32_t n = 0;
    EyeListCell* cells = RowCells(info->item.iItem, &n);
    const int32_t column = info->item.iSubItem;
    if (cells && column >= 0 && column < n && cells[column].kind == kNumberKind) {
      cells[column].kind = kEyeCellText;
      const LRESULT r = CEyeListCtrl::OnNotifyReflect(nmhdr, handled);
      // The number kind must be back before the edit ends, because ValidateCellEdit turns away
      // every cell of another kind.
      cells[column].kind = kNumberKind;
      return r;
    }
  } else if (nmhdr->code == LVN_ENDLABELEDITA) {
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(nmhdr);
    int32_t n = 0;
    EyeListCell* cells = RowCells(info->item.iItem, &n);
    const int32_t column = info->item.iSubItem;
    // A cancelled edit arrives with a null text. That case, and a text the calculator refuses,
    // drop through to the base class below.
    if (info->item.pszText && cells && column >= 0 && column < n &&
        ValidateCellEdit(info->item.iItem, column, info->item.pszText, &cells[column])) {
      handled = true;
      // The editor goes as after any edit; the cell already holds the result.
      NMLVDISPINFOA done = *info;
      done.item.pszText = nullptr;
      EndCellEdit(&done);
      return 0;
    }
  }
  return CEyeListCtrl::OnNotifyReflect(nmhdr, handled);
}

// Works on a copy of the text, so a refused input leaves the cell untouched. On success the cell
// is filled first, then the list item and the painting follow, and OnCellChanged comes last so
// that it sees the finished cell.
bool CSpreadSheetListCtrl::ValidateCellEdit(int32_t row, int32_t column, const char* text, EyeListCell* cell) {
  if (!cell || cell->kind != kNumberKind || !text) return false;
  std::string s = text;
  double value = 0;
  if (!CalcTableCell(s, &value, false)) return false;
  cell->realValue = value;
  cell->text = s;
  LVITEMA sub{};
  sub.iSubItem = column;
  sub.pszText = const_cast<LPSTR>(cell->text.c_str());
  SendMessageA(hwnd_, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
  RepaintRow(row);
  OnCellChanged(row, column, cell);
  return true;
}

void CSpreadSheetListCtrl::RebuildRows(int32_t scrollTo) {
  // The rows in the list's order, renumbered, made into the list again.
  std::vector<std::vector<EyeListCell>> rows;
  for (int32_t r = 0; r < RowCount(); ++r) {
    int32_t n = 0;
    EyeListCell* cells = RowCells(r, &n);
    if (cells) rows.emplace_back(cells, cells + n);
  }
  // List items and stored rows are emptied together, and only after the copies above are complete,
  // because the cells RowCells points to belong to the rows being cleared.
  SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
  ClearRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* cells = new EyeListCell[rows[i].size()];
    std::copy(rows[i].begin(), rows[i].end(), cells);
    // The number is the row's position, so after deleting row 2 of 1, 2, 3 the rest read 1, 2. It
    // is not saved: SaveTableRows starts at column 1.
    cells[0].intValue = int32_t(i + 1);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", cells[0].intValue);
    cells[0].text = buf;
    InsertRowCells(this, -1, cells, int32_t(rows[i].size()));
  }
  // A target of -1, left when the last remaining row was deleted, scrolls nowhere.
  if (scrollTo >= 0 && scrollTo < RowCount()) SendMessageA(hwnd_, LVM_ENSUREVISIBLE, WPARAM(scrollTo), FALSE);
}

void CSpreadSheetListCtrl::InsertGridRow(int32_t row) {
  // A position past the end becomes -1, which appends. With 14 rows and the last one selected the
  // command asks for 14, the row is added at the end, and it has index 14 when RebuildRows scrolls
  // to it. The number 0 is a placeholder that RebuildRows replaces.
  InsertRowCells(this, row >= 0 && row < RowCount() ? row : -1, NewGridRow(0), kTableGridColumns);
  RebuildRows(row);
}

void CSpreadSheetListCtrl::DeleteGridRow(int32_t row) {
  if (row < 0 || row >= RowCount()) return;
  DeleteRow(row);
  // The count is read after the deletion: removing row 13 of 14 scrolls to row 12.
  RebuildRows(std::min(row, RowCount() - 1));
}

void CSpreadSheetListCtrl::DeleteAllGridRows() {
  // Going backwards keeps the indexes of the rows still to be deleted from shifting.
  for (int32_t r = RowCount() - 1; r >= 0; --r) DeleteRow(r);
  SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
  ClearRows();
}

bool CSpreadSheetListCtrl::LoadTableRows() {
  DeleteAllGridRows();
  TextFileReader in;
  const std::string path = FilePath();
  int32_t n = 0;
  std::vector<std::vector<std::string>> data;
  const bool opened = !path.empty() && in.Open(path, "r");
  if (opened) {
    std::string s;
    // The file starts with the version and the row count, then has six fields a row: the name and
    // five numbers. The version is kept so that SaveTableRows can write it back.
    in.ReadToken(s, false);
    version = std::atoi(s.c_str());
    in.ReadToken(s, false);
    // A count that is no number reads as 0, and a negative or huge one is held within 0 to 32767.
    // The loop also stops at the end of the file, so a count larger than the data does no more
    // than add empty rows.
    n = std::clamp(std::atoi(s.c_str()), 0, int32_t(INT16_MAX));
    for (int32_t r = 0; r < n && !in.AtEnd(); ++r) {
      std::vector<std::string> fields(kTableGridColumns - 1);
      for (int32_t c = 0; c < kTableGridColumns - 1; ++c) {
        in.ReadToken(fields[size_t(c)], c == 0);
        if (fields[size_t(c)].size() > size_t(kHoleTableFieldChars)) fields[size_t(c)].resize(kHoleTableFieldChars);
      }
      // The name has a limit of its own on top of the general field limit.
      fields[0].resize(std::min<size_t>(fields[0].size(), kHoleTableNameChars));
      data.push_back(fields);
    }
  }
  // A count of 20 gives 22 rows, a count of 3 gives the minimum of 14. A file that did not open
  // leaves n at 0 and so gives 14 empty rows.
  const int32_t rows = std::max(n + 2, kTableGridMinRows);
  for (int32_t r = 0; r < rows; ++r) {
    EyeListCell* cells = NewGridRow(r + 1);
    if (r < int32_t(data.size())) {
      cells[1].text = data[size_t(r)][0];
      for (int32_t c = 2; c < kTableGridColumns; ++c) {
        // The fields have no row number, so they sit one place to the left of the grid columns:
        // column 2 shows field 1.
        const std::string& t = data[size_t(r)][size_t(c - 1)];
        // The value is rounded to single precision before it is formatted, so text and realValue
        // both come from the rounded number.
        cells[c].realValue = double(float(std::atof(t.c_str())));
        char buf[64];
        cells[c].text = t.empty() ? std::string("0") : FormatListNumber(cells[c].realValue, buf);
      }
    }
    InsertRowCells(this, -1, cells, kTableGridColumns);
  }
  return opened;
}

bool CSpreadSheetListCtrl::SaveTableRows(int32_t* unnamedRow) {
  // The rows are collected in memory first. The count has to stand before them in the file, and a
  // nameless row must be found before opening for writing empties the old file.
  std::string body;
  int32_t withData = 0;
  for (int32_t r = 0; r < RowCount(); ++r) {
    int32_t n = 0;
    const EyeListCell* cells = RowCells(r, &n);
    if (!cells || !RowHasData(cells, n)) continue;
    if (cells[1].text.empty()) {
      // Read back, the first number would become the name and every later field would shift.
      if (unnamedRow) *unnamedRow = r;
      return false;
    }
    ++withData;
    for (int32_t c = 1; c < std::min(n, kTableGridColumns); ++c) {
      if (cells[c].text.empty()) {
        // An empty number is written as 0 to hold its place, so the fields after it keep their
        // columns when read back.
        body += "0\t";
      } else {
        body += cells[c].text;
        body += '\t';
      }
    }
    body += '\n';
  }
  const std::string path = FilePath();
  if (path.empty()) return true;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return true;  // a file that cannot be made is skipped without a word
  std::fprintf(f, "%d\n%d\n", int(version), int(withData));
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  return true;
}

// ---- The dialog ----

CSpreadSheetDlg::CSpreadSheetDlg(HoleTable* table) : COSKSimpleWnd(kTableDialogTemplate), table_(table) {
  // A first entry of -1 means that no column layout has been stored yet. OnInitDialog then leaves
  // the list's own order and widths alone; closing the window fills both arrays for the next
  // opening.
  std::fill(std::begin(order_), std::end(order_), -1);
  std::fill(std::begin(widths_), std::end(widths_), -1);
}

CSpreadSheetDlg::~CSpreadSheetDlg() {
  // Still open (the program ends with it): its window slot goes with it, not the window alone.
  if (GetSafeHwnd()) {
    SetDisowned(false);
    CloseDialogWindow();
  }
}

void CSpreadSheetDlg::OnInitDialog() {
  HWND dlg = GetSafeHwnd();
  // The items are registered at each opening, before LayOutResizeItems needs them, and WM_DESTROY
  // clears them again.
  SetResizeParent(dlg);
  RegisterResizeItem(kTableGridItem, 15);
  RegisterResizeItem(kTableOkItem, 57);
  RegisterResizeItem(kTableCancelItem, 57);
  RegisterResizeItem(kTableInsertItem, 58);
  RegisterResizeItem(kTableDeleteItem, 58);
  RegisterResizeItem(kTablePictureItem, 27);
  if (HWND pict = GetDlgItem(dlg, kTablePictureItem)) {
    picture_.Attach(pict);
    const int32_t id = kind_ == 1 ? kBoltTablePicture : kThreadTablePicture;
    picture_.SetBitmap(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)));
  }
  // These come before Attach, which reads title and column headers by them, and before
  // LoadTableRows, which picks the file by them.
  grid_.kind = kind_;
  grid_.units = units_;
  if (HWND list = GetDlgItem(dlg, kTableGridItem)) grid_.Attach(list);
  grid_.LoadTableRows();
  LayOutResizeItems();
  if (grid_.RowCount() > 0) grid_.SelectCell(0, 1);
  if (order_[0] != -1) grid_.SetColumnOrder(order_, kTableGridColumns);
  if (widths_[0] != -1) grid_.SetColumnWidths(widths_, kTableGridColumns);
  // Without a stored sort column the rows are sorted by the row number, which is the order of the
  // file. Sorting has to follow the loading, as it works on the rows present.
  grid_.SetSortState(sortedColumn_ == -1 ? 0 : sortedColumn_, descending_, kTableGridColumns);
  grid_.SortByColumn(sortedColumn_ == -1 ? 0 : sortedColumn_);
  if (HWND units = GetDlgItem(dlg, kTableUnitsItem)) {
    SendMessageA(units, CB_RESETCONTENT, 0, 0);
    // The order matters: inch becomes entry 0 and metric entry 1, and the selection handler takes
    // entry 0 as inch.
    for (UINT id : {kInchUnitsString, kMetricUnitsString}) {
      const std::string text = LoadedString(id);
      SendMessageA(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageA(units, CB_SETCURSEL, PartUnitsInches() ? 0 : 1, 0);
  }
}

int32_t CSpreadSheetDlg::SelectedRow() const {
  if (!grid_.GetSafeHwnd()) return -1;
  // The search starts before the first row and gives the first selected one, or -1 when nothing is
  // selected.
  return int32_t(SendMessageA(grid_.GetSafeHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CSpreadSheetDlg::SelectRow(int32_t row) {
  HWND h = grid_.GetSafeHwnd();
  // Rows outside the grid are ignored, so callers may pass the -1 that an emptied grid gives them.
  if (!h || row < 0 || row >= grid_.RowCount()) return;
  LVITEMA s{};
  s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(h, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
  SendMessageA(h, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void CSpreadSheetDlg::InsertRowCommand() {
  // The click moved the focus to the button; it goes back to the grid so that typing continues
  // there.
  SetFocus(grid_.GetSafeHwnd());
  const int32_t selected = SelectedRow();
  // The new row goes below the selected one, or to the top when none is selected: with row 4
  // selected it becomes row 5.
  const int32_t at = selected < 0 ? 0 : selected + 1;
  grid_.InsertGridRow(at);
  SelectRow(at);
}

void CSpreadSheetDlg::DeleteRowCommand() {
  SetFocus(grid_.GetSafeHwnd());
  const int32_t selected = SelectedRow();
  if (selected < 0) return;
  grid_.DeleteGridRow(selected);
  // The selection stays at the same index, where the following row has moved up, or goes to the
  // new last row.
  SelectRow(std::min(selected, grid_.RowCount() - 1));
}

bool CSpreadSheetDlg::SaveOrAlert() {
  int32_t unnamed = -1;
  if (grid_.SaveTableRows(&unnamed)) return true;
  // The row is selected and scrolled into view before the alert, so the user can see which one is
  // meant. The log adds 1 to match the number shown in the grid.
  SelectRow(unnamed);
  KvLogInfo("table dialog: row %d has numbers but no size name; nothing saved", int(unnamed + 1));
  OK_Alert(GetWizardString0(kUnnamedSizeText, nullptr));
  return false;
}

void CSpreadSheetDlg::CloseDialogWindow() {
  const int16_t window = WindowNumber();
  // The shell's close does the window table's bookkeeping; without a shell the toolkit's.
  if (GetToolkitHooks().closeWindowByNumber)
    CloseSlot(window);
  else
    TKCloseDialog(window);
  // The handle is asked for again after the bookkeeping, so the window is destroyed here only if
  // it still exists.
  if (HWND h = GetSafeHwnd()) DestroyWindow(h);
}

void CSpreadSheetDlg::OkCommand() {
  // Saving comes first because the table is reloaded from the file. A refused save leaves the
  // dialog open with its rows.
  if (!SaveOrAlert()) return;
  if (table_) ReloadHoleTable(table_);
  CloseDialogWindow();
}

// Drops the edits made since the last save. A units switch has already written the table it left,
// and cancelling does not undo that.
void CSpreadSheetDlg::CancelCommand() { CloseDialogWindow(); }

void CSpreadSheetDlg::SwitchUnits(bool inch) {
  if ((units_ != 0) == inch) return;
  if (!SaveOrAlert()) {
    // The box already shows the new choice, so it is set back to the units in force. Setting the
    // selection from code sends no CBN_SELCHANGE, so this does not come back here.
    if (HWND units = GetDlgItem(GetSafeHwnd(), kTableUnitsItem)) SendMessageA(units, CB_SETCURSEL, units_ ? 0 : 1, 0);
    return;
  }
  if (table_) ReloadHoleTable(table_);
  grid_.DeleteAllGridRows();
  if (table_) {
    char name[16];
    ResetHoleTable(table_, int16_t(kind_), inch ? 1 : 0, HoleTableFileName(int16_t(kind_), inch, name));
    LoadHoleTable(table_);
    EnsureHeaderFile(table_);
    ShowHoleTableDialog(table_);
  } else {
    units_ = inch ? 1 : 0;
    // The grid's units must be the new ones before LoadTableRows below, which would otherwise read
    // the file just left. Without a table they are set here.
    grid_.units = units_;
  }
  grid_.LoadTableRows();
  // Only the thread table gets a new title on a switch, and only in column 3.
  if (kind_ == 0)
    SetColumnTitle(grid_.GetSafeHwnd(), 3, ReadHeaderLine(int16_t(kind_), inch, 3, grid_.columnCount));
}

LRESULT CSpreadSheetDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY: {
      // The parent gets WM_DESTROY before its child windows go, so the list can still be asked for
      // its order, widths and sorting. They stay in the dialog object for the next opening.
      if (table_) DisposeHoleTableData(table_);
      int32_t n = kTableGridColumns;
      grid_.GetColumnOrder(order_, &n);
      // The count is passed by address, so it is set afresh for the second call.
      n = kTableGridColumns;
      grid_.GetColumnWidths(widths_, &n);
      grid_.GetSortState(&sortedColumn_, descending_, kTableGridColumns);
      ClearResizeItems();
      return 0;
    }
    case WM_SIZE:
      LayOutResizeItems();
      return 0;
    case WM_NOTIFY: {
      // The toolbox's help questions over the grid: a number cell has the table's help page.
      int32_t kind = -1;
      void *point = nullptr, *number = nullptr, *field = nullptr, *record = nullptr;
      // Any other notification gives a nonzero result and is left alone.
      if (ZMKXDecodeHelpRequest(int32_t(msg), reinterpret_cast<void*>(lParam), &kind, &point, &number, &field,
                                &record) != 0)
        return 0;
      auto* answer = static_cast<int32_t*>(number);
      if (kind == 1) {
        *answer = 0;  // the grid's cells are no parts of their own for help
        return 1;
      }
      const auto* where = static_cast<const int16_t*>(point);  // (v, h), dialog client
      // The pair holds the vertical value first, so x comes from the second entry.
      POINT p{where[1], where[0]};
      const EyeListCell* cell = nullptr;
      if (HWND grid = grid_.GetSafeHwnd()) {
        // The point goes from dialog to screen to grid coordinates, because CellAt is asked in the
        // grid's own. A point outside the grid's client area leaves the cell null and gets the
        // empty answer.
        ClientToScreen(GetSafeHwnd(), &p);
        ScreenToClient(grid, &p);
        RECT r{};
        GetClientRect(grid, &r);
        if (p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom) cell = grid_.CellAt(p);
      }
      if (record) static_cast<char*>(record)[0] = '\0';
      if (cell && cell->kind == kNumberKind) {
        // The literal is exactly four bytes long, two letters and two zeros, so the copy reads
        // nothing beyond it.
        std::memcpy(field, "QV\0", 4);
        *answer = kind_ == kBoltTable ? kBoltTableHelpContext : kThreadTableHelpContext;
      } else {
        std::memset(field, 0, 4);
        *answer = 0;
      }
      return 1;
    }
    case WM_GETMINMAXINFO: {
      // Below this the grid and the buttons no longer fit beside the picture.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info) info->ptMinTrackSize = POINT{kTableMinTrackWidth, kTableMinTrackHeight};
      return 0;
    }
    case WM_COMMAND: {
      const int32_t id = LOWORD(wParam);
      const int32_t code = HIWORD(wParam);
      switch (id) {
        case kTableInsertItem:
          if (code == BN_CLICKED) InsertRowCommand();
          return 1;
        case kTableDeleteItem:
          if (code == BN_CLICKED) DeleteRowCommand();
          return 1;
        case kTableOkItem:
          if (code == BN_CLICKED) OkCommand();
          return 0;
        case kTableCancelItem:
          if (code == BN_CLICKED) CancelCommand();
          return 0;
        case kTableUnitsItem:
          if (code == CBN_SELCHANGE) {
            const auto entry = SendMessageA(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0);
            SwitchUnits(entry == 0);
          }
          return 0;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

void OpenHoleTableDialog(CSpreadSheetDlg* dialog, int16_t kind, bool inch) {
  // The fields are set first because making the window runs OnInitDialog inside the call, and
  // because WindowNumber depends on the kind. For a window that is already open only the fields
  // change and the window is shown; its rows are not reloaded here.
  dialog->kind_ = kind;
  dialog->units_ = inch ? 1 : 0;
  dialog->grid_.kind = kind;
  dialog->grid_.units = dialog->units_;
  const int16_t window = dialog->WindowNumber();
  if (!dialog->GetSafeHwnd()) {
    OSWinSetModuleFiles(refnums.appRefNum, gTextFileRefs.uiText);
    HWND owner = OSKGetMainWin() ? OSKGetMainWin() : GetDesktopWindow();
    // The pointer is converted to COSKSimpleWnd before it becomes an integer. That class is the
    // second base, so its address can differ from the dialog's, and no adjustment is possible once
    // the type is lost.
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTableDialogTemplate), owner,
                                  &COSKSimpleWnd::DlogProc, reinterpret_cast<LPARAM>(static_cast<COSKSimpleWnd*>(dialog)));
    if (!dlg) {
      KvLogInfo("table dialog: dialog %d could not be made", int(kTableDialogTemplate));
      return;
    }
    // The window stays hidden until it has its slot; ShowWindowSlot below brings it up, whether it
    // is new or was open before.
    ShowWindow(dlg, SW_HIDE);
    ZMKXSetCreationSubclassWin(dlg, 1, 0);
    NewDlogWindow(kind == kBoltTable ? kBoltTableDlog : kThreadTableDlog, window);
  }
  ShowWindowSlot(window, false);
  KvLogDebug("table dialog: window %d shows the %s %s table", int(window), inch ? "inch" : "metric",
             kind == kBoltTable ? "bolt" : "thread");
}
