/*
 * Lays a single TextEdit field over the selected cell of the sheet's list and moves text between
 * the two. StartSpreadCellEdit copies the cell's text into the field and CommitCellEdit writes it
 * back; in between the field holds the current text, which other modules reach through the editor
 * hooks. Keys, clicks and clipboard commands act on the field, and an expression in it is replaced
 * by its value before the user goes on. OpenCellEditor must run first, since the shared record
 * gEdit is null before it and after DisposeCellEditor.
 */
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/type_palette.h"

#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"
#include "ui/expr/expression.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kEditBottomMargin = 18;

// Made by OpenCellEditor and freed by DisposeCellEditor; null means that there is no field to edit
// in.
SpreadEditRec* gEdit = nullptr;
// True while the next change still has to record an undo step. It starts true so that the first
// edit records one.
bool gSnapshotPending = true;

WindowPtr SheetWindow() { return IsSpreadWalkerOpen() ? GetWindowOfNumber(kSpreadWindow) : nullptr; }
ListHandle SheetList() { return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr; }
// A missing window counts as collapsed, which lets callers cover both cases with one test.
bool Collapsed() {
  WindowPtr w = SheetWindow();
  return !w || ZMKXIsWindowCollapsed(w);
}

// The port of window 7 for the length of a scope.
class SheetPort {
 public:
  SheetPort() {
    // The old port is saved even when there is no sheet window, so the destructor can restore it
    // in either case.
    GetPort(&saved_);
    if (WindowPtr w = SheetWindow()) SetPort(w);
  }
  ~SheetPort() { SetPort(saved_); }
  // A copy would restore the port a second time when it went out of scope, so copying is ruled
  // out.
  SheetPort(const SheetPort&) = delete;
  SheetPort& operator=(const SheetPort&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

TEHandle Field() { return gEdit ? gEdit->te : nullptr; }

int16_t FieldLength() {
  TEHandle te = Field();
  return te ? (*te)->teLength : int16_t(0);
}

void FieldText(char text[256]) {
  text[0] = '\0';
  TEHandle te = Field();
  if (!te) return;
  int16_t n = (*te)->teLength;
  // The limit must stay below 256, or the closing zero would fall outside text.
  if (n > kSpreadCellTextMax) n = kSpreadCellTextMax;
  if (n > 0 && (*te)->hText) std::memcpy(text, *(*te)->hText, size_t(n));
  text[n] = '\0';
}

// The list's own text of a cell (never the field's).
void ListCellText(Cell cell, char text[256]) {
  text[0] = '\0';
  ListHandle list = SheetList();
  if (!list) return;
  // Goes in as the room in the buffer and comes back as the number of bytes copied.
  int16_t len = kSpreadCellTextMax;
  LGetCell(text, &len, cell, list);
  if (len < 0) len = 0;
  if (len > kSpreadCellTextMax) len = kSpreadCellTextMax;
  text[len] = '\0';
}

void WriteListCell(Cell cell, const char* text) {
  ListHandle list = SheetList();
  // The record's cell is -1, -1 when nothing is edited; such a cell is ignored. Text beyond the
  // cell limit is cut below.
  if (!list || cell.v < 0 || cell.h < 0) return;
  size_t n = std::strlen(text);
  if (n > size_t(kSpreadCellTextMax)) n = size_t(kSpreadCellTextMax);
  LSetCell(text, int16_t(n), cell, list);
}

Cell SelectedCell() { return TKListGetSelCell(kSpreadWindow, kSpreadList); }

// Having no selection counts as locked, so callers need no test of their own for it.
bool CellLocked(Cell cell) { return cell.v < 0 || cell.h < 0 || IsSpreadCellLocked(cell.v, cell.h); }

// The field's rectangles over the cell: inset, the bottom (and the right edge) kept clear of the
// window's scroll bar and prompt panel.
Rect FieldRectOver(Cell cell, bool limitRight) {
  Rect r{0, 0, 0, 0};
  ListHandle list = SheetList();
  WindowPtr w = SheetWindow();
  if (!list || !w) return r;
  LRect(&r, cell, list);
  InsetRect(&r, kSpreadEditInset, kSpreadEditInset);
  const Rect port = w->portRect;
  // limitRight decides which one edge is checked, the right when true and the bottom when false.
  // In a window with its right edge at 400, a field ending at 395 is pulled back to 382.
  if (limitRight && r.right > port.right - kEditBottomMargin) r.right = int16_t(port.right - kEditBottomMargin);
  if (!limitRight && r.bottom > port.bottom - kEditBottomMargin) r.bottom = int16_t(port.bottom - kEditBottomMargin);
  return r;
}

void SetFieldRects(const Rect& r) {
  TEHandle te = Field();
  if (!te) return;
  (*te)->destRect = r;
  (*te)->viewRect = r;
  // TextEdit keeps its line starts from the last calculation, so they must be worked out again
  // after the rectangles change.
  TECalText(te);
}

// Every highlighted cell of the list unhighlighted; the item's stored cell stays.
void UnhighlightList() {
  ListHandle list = SheetList();
  if (!list) return;
  SheetPort port;
  Cell c{0, 0};
  // LGetSelect moves c to the next selected cell at or after it. LNextCell then steps past that
  // cell, and its false answer means that the list's end is reached.
  while (LGetSelect(true, &c, list)) {
    LSetSelect(false, c, list);
    if (!LNextCell(true, true, &c, list)) break;
  }
}

void ShowCurrentPrompt() { ShowSpreadRowPrompt(GetSpreadWalkerRow(), false, true); }

// The mark set here is what SpreadWalkerClick later tests to decide whether the row must be
// resolved before it is left.
void MarkCurrentRowDirty() {
  const int16_t row = SelectedCell().v;
  if (row < 0) return;
  SetSpreadCurrentRow(row);
  SetSpreadRowDirty(row, eRowUserDirty);
}

// Every number written as degrees:minutes[:seconds] ("1:30", "12:30:36") in its decimal value,
// so that the expression reader, which stops at a colon, reads the whole angle; a colon with no
// minutes after it is left for the reader, which ends the number there. False when the text
// written so would not fit.
bool ExpandMinutes(const char* text, char out[256]) {
  std::string result;
  const size_t n = std::strlen(text);
  size_t i = 0;
  auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  while (i < n) {
    // Digits count as a number only when no digit, point or letter stands before them, so the 1 in
    // a name such as a1 is copied as it is.
    const bool starts = isNumberChar(text[i]) && (i == 0 || !(isNumberChar(text[i - 1]) || std::isalpha(uint8_t(text[i - 1]))));
    if (!starts) {
      result += text[i++];
      continue;
    }
    size_t j = i;
    while (j < n && isNumberChar(text[j])) ++j;
    // Without a colon and a digit or point right after it there is nothing to convert, and the
    // number is copied unchanged.
    if (j + 1 >= n || text[j] != ':' || !isNumberChar(text[j + 1])) {
      result.append(text + i, j - i);
      i = j;
      continue;
    }
    // A sign is not part of the number and has been copied already, so -1:30 becomes -1.5, with
    // the minutes counted in the same direction as the degrees.
    const double degrees = std::strtod(std::string(text + i, j - i).c_str(), nullptr);
    size_t k = j + 1;
    while (k < n && isNumberChar(text[k])) ++k;
    const double minutes = std::strtod(std::string(text + j + 1, k - j - 1).c_str(), nullptr);
    double seconds = 0;
    if (k + 1 < n && text[k] == ':' && isNumberChar(text[k + 1])) {
      size_t m = k + 1;
      while (m < n && isNumberChar(text[m])) ++m;
      seconds = std::strtod(std::string(text + k + 1, m - k - 1).c_str(), nullptr);
      k = m;
    } else if (k < n && text[k] == ':') {
      ++k;  // "12:30:" reads as 12:30
    }
    char number[64];
    // 1:30 gives 1 + 30/60 = 1.5, and 12:30:36 gives 12 + 0.5 + 0.01 = 12.51.
    std::snprintf(number, sizeof number, "%.15g", degrees + minutes / 60.0 + seconds / 3600.0);
    result += number;
    i = k;
  }
  // 255 characters and the closing zero fill out exactly.
  if (result.size() > 255) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

// The value of a number expression; false for a text that does not read as one.
bool ReadNumberExpression(const char* text, double* value) {
  char buffer[256];
  if (!ExpandMinutes(text, buffer)) return false;
  char name[256];
  int16_t start = 0, end = 0;
  double v = 0;
  // An infinite or undefined result is treated like a text that cannot be read. value is written
  // only on success, so a caller's preset stays in place otherwise.
  if (EvaluateExpression(buffer, &v, name, &start, &end) != kExprOk || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The value written in the program's precision without trailing zeros, in the cell and the
// field, the caret at its end.
void StoreValue(double value) {
  Str255 p;
  RealToPStr(p, value, -1);
  TrimTrailingZeros(p);
  char text[256];
  // p[0] must be read after the trimming, which shortens the string.
  std::memcpy(text, p + 1, p[0]);
  text[p[0]] = '\0';
  // The list and the field are both written, so they hold the same text whichever of them is read
  // next.
  WriteListCell(SelectedCell(), text);
  SetSpreadEditText(text);
  if (TEHandle te = Field()) {
    SheetPort port;
    // With the caret behind the value, a character inserted next is added to it instead of
    // replacing it.
    TESetSelect(FieldLength(), FieldLength(), te);
    TESelView(te);
  }
}

// True when the field's text would grow past what a cell holds if the key were typed.
bool KeyWouldOverflow(char ch) {
  TEHandle te = Field();
  if (!te) return false;
  // Backspace, delete and the four arrow keys add no text, so they are let through even when the
  // field is full.
  if (ch == 8 || ch == 127 || (ch >= 28 && ch <= 31)) return false;
  const int32_t selected = (*te)->selEnd - (*te)->selStart;
  // The typed character replaces the selection: a full field with 3 characters selected ends up 2
  // shorter, so the key is accepted.
  return (*te)->teLength - selected + 1 > kSpreadCellTextMax;
}

// The field's selection removed, only while a cell is being edited.
void DeleteFieldSelection() {
  TEHandle te = Field();
  if (!te || !IsSpreadEditing()) return;
  SheetPort port;
  TEDelete(te);
}

// Answers only for the cell being edited; false tells the caller that the field does not hold the
// text of this cell.
bool EditorTextHook(int16_t row, int16_t col, char text[256]) {
  if (!IsSpreadEditing() || gEdit->cell.v != row || gEdit->cell.h != col) return false;
  FieldText(text);
  return true;
}

// Changes the field alone. The list's cell keeps its old text until CommitCellEdit writes it.
bool SetEditorTextHook(int16_t row, int16_t col, const char* text) {
  if (!IsSpreadEditing() || gEdit->cell.v != row || gEdit->cell.h != col) return false;
  SetSpreadEditText(text);
  return true;
}

}  // namespace

// ---- The editor ----

void OpenCellEditor() {
  WindowPtr w = SheetWindow();
  ListHandle list = SheetList();
  if (!w || !list) return;
  // An earlier record and its field are freed first, so opening twice leaves one editor.
  DisposeCellEditor();
  // TENew and GetFontInfo take their font from the current port, so the sheet's port must be set
  // before either is called.
  SheetPort port;
  gEdit = new SpreadEditRec;
  gEdit->list = list;
  Rect r{0, 0, 0, 0};
  LRect(&r, Cell{0, 0}, list);
  InsetRect(&r, kSpreadEditInset, kSpreadEditInset);
  gEdit->te = TENew(&r, &r);
  if (TEHandle te = gEdit->te) {
    // One line in the window's font: the ascent from the font, the line as high as the letters.
    FontInfo fi{};
    GetFontInfo(&fi);
    (*te)->fontAscent = fi.ascent;
    (*te)->lineHeight = int16_t(fi.ascent + fi.descent);
    // The field starts without a caret and stays inactive until StartSpreadCellEdit activates it.
    TEDeactivate(te);
  }
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 0);
  // The table is read, changed and stored as a whole, so hooks that other modules have set are
  // kept.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.editorText = EditorTextHook;
  h.setEditorText = SetEditorTextHook;
  h.commitCellEdit = CommitCellEdit;
  h.startSpreadCellEdit = StartSpreadCellEdit;
  h.previousRowCell = [] { return PreviousRowCell(false); };
  SetSpreadSheetHooks(h);

  // The palette outlives the editor: disposing does not close it, so it is made only when no such
  // window exists.
  if (!GetWindowOfNumber(kSpreadTypePalette)) {
    ZMKXSetResizeFlags(nullptr, -3200, 0);
    if (NewDlogWindow(kSpreadTypePaletteDlog, kSpreadTypePalette)) {
      for (int16_t item = 1; item <= kSpreadTypeButtons; ++item)
        TKInitPictureButton(true, item == 1, kSpreadTypePalette, item, -1, 0);
    }
  }
}

void DisposeCellEditor() {
  if (!gEdit) return;
  if (gEdit->te) TEDispose(gEdit->te);
  delete gEdit;
  gEdit = nullptr;
  // Just the two text hooks are cleared. commitCellEdit and startSpreadCellEdit stay set, and both
  // return at once while gEdit is null.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.editorText = nullptr;
  h.setEditorText = nullptr;
  SetSpreadSheetHooks(h);
}

SpreadEditRec* GetSpreadEditRec() { return gEdit; }
TEHandle GetSpreadEditRecord() { return Field(); }
bool IsSpreadEditing() { return gEdit && gEdit->editing == 1; }

void GetSpreadEditText(char text[256], int16_t* length) {
  FieldText(text);
  if (length) *length = int16_t(std::strlen(text));
}

void SetSpreadEditText(const char* text) {
  TEHandle te = Field();
  if (!te) return;
  SheetPort port;
  // The whole text goes, however long it was: a text longer than the part replaced would
  // otherwise keep its tail after the new one.
  TESetSelect(0, (*te)->teLength, te);
  TEDelete(te);
  size_t n = std::strlen(text);
  // Text beyond the cell limit is dropped here without a beep; typing and pasting check the length
  // beforehand.
  if (n > size_t(kSpreadCellTextMax)) n = size_t(kSpreadCellTextMax);
  TEInsert(text, int32_t(n), te);
}

void BeginCellEdit() {
  if (!gEdit) return;
  const Cell cell = SelectedCell();
  gEdit->editing = 1;
  gEdit->cell = cell;
  SetFieldRects(FieldRectOver(cell, false));
  ListHandle list = SheetList();
  WindowPtr w = SheetWindow();
  if (!list || !w) return;
  Rect r;
  LRect(&r, cell, list);
  // LRect gives an empty rectangle for a cell that is scrolled out of view, and then there is
  // nothing to redraw.
  if (!EmptyRect(&r)) InvalWindowRect(w, &r);
}

void CommitCellEdit() {
  // In a collapsed window nothing is written: editing stays 1 and the text waits in the field for
  // a later commit.
  if (Collapsed() || !gEdit) return;
  if (!IsSpreadEditing()) {
    UnhighlightList();
    return;
  }
  char text[256];
  FieldText(text);
  // An empty cell holds one blank, which counts as empty.
  WriteListCell(gEdit->cell, text[0] ? text : " ");
  SheetPort port;
  TEDeactivate(gEdit->te);
  UnhighlightList();
  gEdit->editing = 0;
  // No row or column is -1, so the editor hooks match no cell from here on, and the empty
  // rectangle below takes the field off the sheet.
  gEdit->cell = Cell{-1, -1};
  SetFieldRects(Rect{0, 0, 0, 0});
}

void StartSpreadCellEdit() {
  if (Collapsed() || !gEdit) return;
  SheetPort port;
  const Cell cell = SelectedCell();
  TEHandle te = gEdit->te;
  // The row has to exist in the sheet and the cell be unlocked. Anything else falls through to the
  // end, which closes the field without writing its text back, so a running edit must be committed
  // first.
  if (cell.v >= 0 && cell.h >= 0 && cell.v < GetSpreadRowCount() && !CellLocked(cell)) {
    gEdit->editing = 1;
    gEdit->cell = cell;
    SetFieldRects(FieldRectOver(cell, true));
    char text[256];
    ListCellText(cell, text);
    if (te) {
      TESetText(text, int32_t(std::strlen(text)), te);
      TEActivate(te);
      // TESetText changes the text without drawing it, so the field is drawn here.
      TEUpdate(nullptr, te);
      // With the whole text selected, the first character typed replaces it.
      TESetSelect(0, (*te)->teLength, te);
    }
    return;
  }
  gEdit->editing = 0;
  gEdit->cell = Cell{-1, -1};
  if (te) TEDeactivate(te);
  SetFieldRects(Rect{0, 0, 0, 0});
}

void EditCellIfUnlocked() {
  // On a locked cell a running edit is left as it is, whereas calling StartSpreadCellEdit directly
  // would end it.
  if (!CellLocked(SelectedCell())) StartSpreadCellEdit();
}

// ---- Undo bracket ----

void SetSnapshotPending(bool flag) { gSnapshotPending = flag; }
bool IsSnapshotPending() { return gSnapshotPending; }

void RecordPendingSnapshot() {
  if (!gSnapshotPending) return;
  // Cleared before the hook is called and even when none is set. Further changes record nothing
  // until SetSnapshotPending(true), which SpreadWalkerClick calls on reaching another row.
  gSnapshotPending = false;
  if (auto f = GetSpreadSheetHooks().recordSheetUndo) f(5, -1);
}

// ---- What the field's text becomes ----

void EvaluateCellText() {
  if (!IsSpreadEditing()) return;
  char text[256];
  FieldText(text);
  // Text that is not numeric, or that does not read as an expression, stays as typed. 1:30 is
  // replaced by 1.5 in both the cell and the field.
  if (IsNonNumericText(text)) return;
  double value = 0;
  if (!ReadNumberExpression(text, &value)) return;
  StoreValue(value);
}

void ApplyCellFunction(int16_t kind) {
  if (!IsSpreadEditing()) return;
  char text[256];
  FieldText(text);
  if (IsNonNumericText(text)) return;
  double x = 0;
  ReadNumberExpression(text, &x);  // an unreadable text counts as 0
  // Sine, cosine and tangent take degrees, so 30 gives a sine of 0.5.
  const double rad = x * kPi / 180.0;
  double y = x;
  switch (kind) {
    // The sign is dropped so that a root exists: -9 gives 3.
    case kCellSqrt: y = std::sqrt(std::fabs(x)); break;
    case kCellSin: y = std::sin(rad); break;
    case kCellCos: y = std::cos(rad); break;
    case kCellTan: y = std::tan(rad); break;
    // The cell holds a ratio and gets an angle in degrees: 1 becomes 45.
    case kCellArcTan: y = std::atan(x) * 180.0 / kPi; break;
    case kCellMmToInch: y = x / 25.4; break;
    case kCellInchToMm: y = x * 25.4; break;
    default: return;
  }
  // A result that is not finite leaves the cell and the field unchanged.
  if (!std::isfinite(y)) return;
  StoreValue(y);
}

void CellClipboard(int16_t command) {
  if (!IsSpreadEditing()) return;
  TEHandle te = Field();
  if (!te) return;
  SheetPort port;
  // Copying changes nothing, so it returns before the undo step and the dirty mark.
  if (command == kCellCopy) {
    TECopy(te);
    return;
  }
  if (command != kCellCut && command != kCellPaste) return;
  if (command == kCellPaste) {
    const int32_t incoming = TEGetScrapLength();
    const int32_t selected = (*te)->selEnd - (*te)->selStart;
    // A paste replaces the selection, so the selected characters do not count. One that would
    // still be too long is refused whole, not cut.
    if ((*te)->teLength - selected + incoming > kSpreadCellTextMax) {
      SysBeep(1);
      return;
    }
  }
  // Comes before the text changes, so the undo step holds the state from before the cut or paste.
  RecordPendingSnapshot();
  if (command == kCellCut) TECut(te);
  else TEPaste(te);
  CommitSpreadCell(gEdit->cell, true);
  MarkCurrentRowDirty();
  ShowCurrentPrompt();
  NoteEditTick();
}

// ---- Keys ----

bool SpreadWalkerKey(char ch, bool cmd, bool control) {
  // True means that the key was used up, as for inserting or deleting a row. False does not mean
  // that nothing happened: the function letters, cut, copy and paste act and still answer false.
  if (!IsSpreadWalkerOpen()) return false;
  const Cell selected = SelectedCell();
  // On a locked cell only control combinations go on, since they act on rows and not on the cell's
  // text.
  if (CellLocked(selected) && !control) return false;
  if (GetWindowOfNumber(eGeoPostTargSW)) {
    SysBeep(8);
    return false;
  }
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  const auto c = uint8_t(ch);
  switch (c) {
    case 1:  // control + Home: the side of an intersection swapped
      if (!control) return false;
      {
        const int16_t row = GetSpreadWalkerRow();
        // The side is swapped only if the row has a left or right mode and neither a point nor a
        // length cell filled in.
        const int16_t mode = GetSpreadRowSectMode(row);
        if ((mode == eLEFT || mode == eRIGHT) && !HasPointOrLengthCell(row) && h.flipRowSectMode)
          return h.flipRowSectMode();
      }
      return false;
    // Enter, Return, the arrows and the blank finish the entry, so the expression is turned into
    // its value first.
    case 3: case 13: case 28: case 29: case 30: case 31: case ' ':
      if (!control) EvaluateCellText();
      return false;
    case 9:
      if (control) {
        if (h.insertRow) h.insertRow();
        return true;
      }
      EvaluateCellText();
      return false;
    case '=':
      EvaluateCellText();
      return false;
    case 11:  // control + Page Up
      if (!control) return false;
      if (h.deleteCurrentRow) h.deleteCurrentRow();
      return true;
    // The text so far becomes a value before the operator is added, so a chain is worked out from
    // left to right: 2+3 followed by * leaves 5 for the * to act on.
    case '*': case '+': case '/': case 'X': case 'x':
      RecordPendingSnapshot();
      // With the command key X means cut, so it must be caught before X is treated as an operator.
      if (cmd && (c == 'X' || c == 'x')) {
        CellClipboard(kCellCut);
        return false;
      }
      DeleteFieldSelection();
      EvaluateCellText();
      return false;
    case '-': {
      RecordPendingSnapshot();
      TEHandle te = Field();
      // At the very start the minus is the number's sign.
      if (te && (*te)->selStart == 0 && (*te)->selEnd == 0) return false;
      DeleteFieldSelection();
      EvaluateCellText();
      return false;
    }
    // These keys extend the number being typed, so the selection goes but nothing is evaluated.
    // The colon in particular has to stay in the text for ExpandMinutes.
    case '.': case '0': case '8': case '9': case ':': case 'E': case 'e':
      RecordPendingSnapshot();
      DeleteFieldSelection();
      return false;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      // Control with 1 to 7 picks a row type from 0 to 6. Without control the digit has no effect
      // here.
      if (control && h.setCurrentRowType) h.setCurrentRowType(int32_t(c - '1'));
      return false;
    case 'A': case 'a': ApplyCellFunction(kCellArcTan); return false;
    case 'C': case 'c':
      // The command key decides between copying and taking the cosine.
      if (cmd) CellClipboard(kCellCopy);
      else ApplyCellFunction(kCellCos);
      return false;
    case 'I': case 'i': ApplyCellFunction(kCellMmToInch); return false;
    case 'M': case 'm': ApplyCellFunction(kCellInchToMm); return false;
    case 'R': case 'r': ApplyCellFunction(kCellSqrt); return false;
    case 'S': case 's': ApplyCellFunction(kCellSin); return false;
    case 'T': case 't': ApplyCellFunction(kCellTan); return false;
    case 'V': case 'v':
      if (cmd) CellClipboard(kCellPaste);
      return false;
    default:
      return false;
  }
}

bool TypeIntoSpreadCell(char ch) {
  TEHandle te = Field();
  if (!te || !IsSpreadEditing()) return false;
  // TextEdit itself would accept the character, and FieldText would later cut it off, so the key
  // is refused with a beep.
  if (KeyWouldOverflow(ch)) {
    SysBeep(1);
    return false;
  }
  SheetPort port;
  // The step through uint8_t keeps characters above 127 from turning into negative codes.
  TEKey(int16_t(uint8_t(ch)), te);
  return true;
}

// ---- Moves ----

void NextEditableCell() {
  int16_t row = GetSpreadCurrentRow();
  const int16_t last = GetSpreadLastRow();
  if (row >= last) {
    // The last row moves on only when it closes the shape.
    if (GetSpreadRowType(row) != eSprDone) return;
    row = 0;
  } else {
    row = int16_t(row + 1);
    // The closing row is not a place to enter data, so the move wraps round to row 0.
    if (GetSpreadRowType(row) == eSprDone) row = 0;
  }
  int16_t col = SelectedCell().h;
  // Columns run in a circle from 1 to 6. From column 5 the order is 6, 1, 2, 3, 4, 5, so if all
  // are locked the sixth try ends on the starting column, which is then used.
  for (int16_t n = 0; n < 6; ++n) {
    col = int16_t(col >= 6 || col < 1 ? 1 : col + 1);
    if (!IsSpreadCellLocked(row, col)) break;
  }
  SelectSpreadCell(row, col);
  SetSpreadCurrentRow(row);
  ResetSpreadEntryTimes();
  CommitSpreadRowCells(row, true);
  if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(row);
}

int16_t PreviousRowCell(bool nextColumn) {
  const int16_t current = GetSpreadCurrentRow();
  int16_t row = PrevShapeRow(current);
  if (row < 0) return current;
  // A closing row is passed over by going up one more row; if there is none, the current row
  // stays.
  if (GetSpreadRowType(row) == eSprDone) {
    row = int16_t(row - 1);
    if (row < 0) return current;
  }
  // Without nextColumn the search runs from the left and takes the first unlocked column. Column 6
  // is taken untested when 1 to 5 are locked.
  int16_t col = 1;
  if (nextColumn) {
    col = SelectedCell().h;
    for (int16_t n = 0; n < 6; ++n) {
      col = int16_t(col >= 6 || col < 1 ? 1 : col + 1);
      if (!IsSpreadCellLocked(row, col)) break;
    }
  } else {
    while (col < 6 && IsSpreadCellLocked(row, col)) ++col;
  }
  SelectSpreadCell(row, col);
  InvalSpreadRowCells(current);
  SetSpreadCurrentRow(row);
  ResetSpreadEntryTimes();
  CommitSpreadRowCells(row, true);
  if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(row);
  return row;
}

// ---- Clicks and the update ----

void SpreadWalkerClick(const EventRecord& event) {
  WindowPtr w = SheetWindow();
  ListHandle list = SheetList();
  if (!w || !list || !gEdit) return;
  SheetPort port;
  Point local = event.where;
  GlobalToLocal(&local);
  const int16_t before = GetSpreadCurrentRow();
  const int16_t first = (*list)->visible.top;
  // Cells are taken as 20 pixels high and 65 wide: a click at v 45, h 140 falls in visible row 2,
  // column 2. first is added for scrolling, so with 3 rows scrolled away it is sheet row 5.
  const int16_t rowPos = int16_t(local.v / 20);
  const int16_t col = int16_t(local.h / 65);
  bool started = false;
  // The row's type picture at the left of its label cell is the row-type palette's place.
  if (local.h >= 0 && local.h < kTypePaletteItemWidth && int16_t(rowPos + first) <= GetSpreadLastRow()) {
    SpreadTypeColumnHit(1, event.where);
    return;
  }
  if (col > 6) {
    TKListClick(kSpreadWindow, kSpreadList, event.where, true);
    BeginCellEdit();
    started = true;
  } else {
    // Evaluated before anything else, so the row check and the commit below work with the value
    // and not the expression.
    EvaluateCellText();
    if (IsSpreadEditing()) {
      Rect view = (*gEdit->te)->viewRect;
      if (PtInRect(local, &view)) {
        // A click inside the field moves the caret, or extends the selection with Shift, and the
        // edit goes on.
        TEClick(local, (event.modifiers & shiftKey) != 0, gEdit->te);
        return;
      }
      // A click below the last row is ignored and the cell stays in edit.
      if (int16_t(rowPos + first) > GetSpreadLastRow()) return;
      const int16_t clicked = int16_t(rowPos + first);
      // The hook runs while the field is still open, so the edited text can be read through
      // EditorTextHook; CommitCellEdit writes it to the list afterwards.
      if (GetSpreadRowDirty(before) == eRowUserDirty && IsBeforeSpreadLastRow(before) && before != clicked &&
          before != rowPos) {
        if (auto f = GetSpreadSheetHooks().resolveDirtyRows) f(before, true, true);
      }
      CommitCellEdit();
    }
    TKListClick(kSpreadWindow, kSpreadList, event.where, true);
    // Scrolling must come before the edit starts, because the field is placed by the cell's
    // rectangle on screen.
    LAutoScroll(list);
    StartSpreadCellEdit();
    started = IsSpreadEditing();
  }
  const int16_t now = SelectedCell().v;
  if (now >= 0 && now != before) {
    SetSpreadCurrentRow(now);
    ResetSpreadEntryTimes();
    CommitSpreadRowCells(now, true);
    // Another row was reached, so the next change there records an undo step of its own.
    SetSnapshotPending(true);
  }
  if (now >= 0) {
    SetSpreadActiveCell(SelectedCell());
    ShowSpreadRowPrompt(now, false, true);
    // A locked cell starts no edit, so it shows its prompt without selecting the row's entity.
    if (started)
      if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(now);
  }
}

void SpreadWalkerUpdate() {
  WindowPtr w = SheetWindow();
  ListHandle list = SheetList();
  if (!w || !list) return;
  SheetPort port;
  const Rect content = w->portRect;
  // The strip at the bottom, as high as GetSpreadTipMeasure answers, is left out of the erasing.
  const Rect above{content.top, content.left, int16_t(content.bottom - GetSpreadTipMeasure()), content.right};
  EraseRect(&above);
  // The list is drawn before the field, which lies on top of it.
  TKListUpdate(kSpreadWindow, kSpreadList, false, nullptr);
  if (IsSpreadEditing() && gEdit->te) {
    TEHandle te = gEdit->te;
    // The bottom limit is applied again on each update, as the field may have been placed with
    // just its right edge limited.
    if ((*te)->viewRect.bottom > content.bottom - kEditBottomMargin)
      (*te)->viewRect.bottom = int16_t(content.bottom - kEditBottomMargin);
    const Rect field = (*te)->viewRect;
    // Clears the list's own text of the cell, which would otherwise show through behind the
    // field's.
    EraseRect(&field);
    TEUpdate(nullptr, te);
  }
  // Drawn last so that neither the list nor the field covers the frame.
  DrawSpreadCurrentCellFrame(IsSpreadRowComplete(GetSpreadWalkerRow()));
}
