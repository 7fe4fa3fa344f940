/*
 * Keeps a table of named values in memory, mirrors it into a list window when the dialog could be
 * made, and edits one cell at a time through a text-edit record. Keys pass a pre-filter that
 * tidies numbers, then a handler that types, moves or adds rows; a value starting with "=" leads
 * to the Formula window, whose Enter writes the result back into the target row. gW and gF hold
 * the state of the two windows, gActiveState says which one has the keys, and gLastChanged names
 * the row whose dependents are due. Edited text reaches the cells when the edit ends, so code that
 * reads cells or recalculates must end the edit first. The rows survive a close, but the next open
 * starts over with one blank row.
 */
#include "ui/framework/variable_walker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <regex>
#include <vector>

#include "platform/clipboard.h"
#include "platform/lists.h"
#include "platform/textedit.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

constexpr int16_t kWalkerList = 2;
constexpr int16_t kFormulaList = 1;
// Enter (3) and Return (13) are different keys here: in the walker Enter adds a row, while Return
// just lets the pre-filter tidy a number. In the Formula window both evaluate.
constexpr char kEnter = 3, kBackspace = 8, kTab = 9, kReturn = 13, kLeft = 28, kRight = 29, kDelete = 127;

// Each hook may be null and is tested before its call: without evaluate no formula has a value,
// and without formatNumber FormatNumber takes its place.
VariableWalkerHooks gHooks;

// An in-place edit: the cell and the text-edit record laid over it, which keeps the edited text,
// its selection and its caret.
struct CellEdit {
  // True while row and column name a real cell. The record outlives single edits: it is made when
  // the window opens, moved from cell to cell, and freed by DisposeCellEdit.
  bool editing = false;
  int16_t row = -1, column = -1;
  TEHandle te = nullptr;
};

// The cell size that CellRect falls back on when there is no window, so that the editor works
// without a dialog too.
constexpr int16_t kWalkerCellWidth = 109, kFormulaCellWidth = 430, kCellHeight = 20;
constexpr int16_t kEditFontRecord = 9;
struct Walker {
  bool open = false;
  bool window = false;  // the dialog is up: cells are mirrored into its list
  std::vector<VarRowRec> rows;
  // Runs parallel to rows: index r is the same variable in both, so both must grow together.
  // Column 0 is the name, column 1 the value. The texts here are the ones that count; the list in
  // the window is a copy.
  std::vector<std::array<std::string, 2>> cells;
  // The chosen cell. It can differ from the edit's own row and column while a selection moves,
  // which is why a commit goes by the edit's.
  VarCell sel;
  CellEdit edit;
} gW;

struct Formula {
  bool open = false;
  bool window = false;
  FormulaRowRec row{};
  // The same text as row.text; FormulaSetCell writes both.
  std::string cell = " ";
  bool selected = false;
  CellEdit edit;
} gF;

// 3 when the walker has the keys, 1 when the Formula window has them.
int16_t gActiveState = 3;
// The row handed to RecalcDependents at the next Enter, Tab or cell change by click; -1 for none,
// which makes that call return at once.
int16_t gLastChanged = -1;

// Cuts the text to size - 1 characters and always ends it with a zero: a 16 byte field takes 15
// characters. size must be at least 1, or size - 1 wraps round.
void CopyCStr(char* out, size_t size, const std::string& s) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

void InitRow(VarRowRec& r) {
  std::memset(&r, 0, sizeof r);
  CopyCStr(r.textA, sizeof r.textA, " ");
  CopyCStr(r.textB, sizeof r.textB, " ");
  CopyCStr(r.formula, sizeof r.formula, " ");
  r.state = -1;
}

// Fits the list to the window's port less margin on the right and bottom. Nothing happens when the
// window or its list does not exist.
void SizeListToPort(int16_t window, int16_t item, int16_t margin) {
  WindowPtr w = GetWindowOfNumber(window);
  ListHandle list = TKGetItemList(window, item);
  if (!w || !list) return;
  const Rect& port = w->portRect;
  LSize(int16_t(port.right - port.left - margin), int16_t(port.bottom - port.top - margin), list);
}

bool ValidRow(int16_t row) { return row >= 0 && size_t(row) < gW.rows.size(); }

// The caller must have checked row and column, since the cell is indexed without a test. Without a
// window the stored text stands alone.
void MirrorWalkerCell(int16_t row, int16_t column) {
  if (!gW.window) return;
  const std::string& t = gW.cells[size_t(row)][size_t(column)];
  TKListSetCellAt(kVariableWalkerWindow, kWalkerList, row, column, t.data(), int16_t(t.size()), true);
}

// The one way to change a cell's stored text once its row exists: it keeps the 255 character
// limit, the single blank for an empty cell, and the list's copy in step. A position outside the
// table is ignored.
void SetWalkerCell(int16_t row, int16_t column, std::string text) {
  if (!ValidRow(row) || column < 0 || column > 1) return;
  if (text.size() > size_t(kVarCellLimit)) text.resize(size_t(kVarCellLimit));
  if (text.empty()) text = " ";
  gW.cells[size_t(row)][size_t(column)] = text;
  MirrorWalkerCell(row, column);
}

// The lock bytes lie two apart: column 0 reads flags[0], column 1 reads flags[2]. A position
// outside the table counts as not locked, so range checks are the caller's own.
bool Locked(int16_t row, int16_t column) {
  return ValidRow(row) && column >= 0 && column <= 1 && gW.rows[size_t(row)].flags[2 * column] != 0;
}

// The windows' own list definitions are nobody's yet: until one is registered their lists draw
// with the list manager's plain cells (definition 0), never blank.
int16_t ListDef(int16_t id) { return GetLdefProc(id) ? id : 0; }

// ---- The in-place editor -----------------------------------------------------------------------

// Draws into the window's port for the while; nothing is set without a window.
class PortScope {
 public:
  // The current port is saved even when w is null, so the destructor has a port to put back in
  // both cases and scopes may be nested.
  explicit PortScope(WindowPtr w) {
    GetPort(&saved_);
    if (w) SetPort(w);
  }
  ~PortScope() { SetPort(saved_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

// The length comes from teLength because the text behind hText has no closing zero. No record
// reads as an empty text.
std::string Text(const CellEdit& e) {
  if (!e.te || !(**e.te).hText) return "";
  return std::string(*(**e.te).hText, size_t((**e.te).teLength));
}
size_t SelStart(const CellEdit& e) { return e.te ? size_t((**e.te).selStart) : 0; }
size_t SelEnd(const CellEdit& e) { return e.te ? size_t((**e.te).selEnd) : 0; }
bool SelEmpty(const CellEdit& e) { return SelStart(e) == SelEnd(e); }

void SetText(CellEdit& e, const std::string& s) {
  if (e.te) TESetText(s.data(), int32_t(s.size()), e.te);
}
void CaretToEnd(CellEdit& e) {
  // Offsets past the end are pinned to the text's length, so 32767 means the end for any cell.
  if (e.te) TESetSelect(32767, 32767, e.te);
}
void DeleteSelection(CellEdit& e) {
  if (e.te) TEDelete(e.te);
}
// Whether s in place of the selection still fits a cell; a beep when it does not.
bool Fits(const CellEdit& e, size_t added) {
  // What counts is the length after the replacement: 250 characters with 10 selected take 15 more
  // (250 - 10 + 15 = 255), but not 16.
  if (Text(e).size() - (SelEnd(e) - SelStart(e)) + added <= size_t(kVarCellLimit)) return true;
  SysBeep(1);
  return false;
}
// Typing, deletion and the caret through the record; false for a key the editor does not take.
bool EditKey(CellEdit& e, char key) {
  if (!e.te) return false;
  switch (key) {
    case kBackspace:
    case kDelete:
    case kLeft:
    case kRight: TEKey(key, e.te); return true;
    default:
      // The remaining control codes are refused here, so Tab, Return and Enter never end up in a
      // cell's text.
      if (uint8_t(key) < 32) return false;
      if (!Fits(e, 1)) return false;
      TEKey(int16_t(std::toupper(uint8_t(key))), e.te);
      return true;
  }
}

void CopySelection(const CellEdit& e) {
  if (e.te) TECopy(e.te);
}
// The scrap in upper case in place of the selection; refused whole with a beep when the cell
// would hold more than 255 characters.
void Paste(CellEdit& e) {
  if (!e.te) return;
  std::vector<uint8_t> data;
  const bool opened = OpenClipboard();
  const bool have = GetClipboardData(RegisterClipboardFormat(kTEScrapFormat), data);
  if (opened) CloseClipboard();
  if (!have || data.empty()) return;
  std::string s(data.begin(), data.end());
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  // Tested before the selection is deleted, so a refused paste leaves text and selection as they
  // were.
  if (!Fits(e, s.size())) return;
  TEDelete(e.te);
  TEInsert(s.data(), int32_t(s.size()), e.te);
}

// The rectangle of a cell in its window; without a window the cell's place in a list at the
// origin.
Rect CellRect(int16_t window, int16_t item, int16_t width, int16_t row, int16_t column) {
  // With a window the list manager gives the place, scrolling included. Without one it is
  // computed: row 1, column 1 at width 109 gives top 20, left 109, bottom 40, right 218.
  Rect r{};
  if (ListHandle list = GetWindowOfNumber(window) ? TKGetItemList(window, item) : nullptr) {
    LRect(&r, Cell{row, column}, list);
    return r;
  }
  return Rect{int16_t(row * kCellHeight), int16_t(column * width), int16_t((row + 1) * kCellHeight),
              int16_t((column + 1) * width)};
}
// The edit rectangle of a cell: inset by 3, its bottom one pixel higher.
Rect EditRect(Rect r) {
  // A cell 20 high keeps 20 - 6 - 1 = 13 pixels, exactly one line of the record that NewCellEdit
  // sets up.
  InsetRect(&r, 3, 3);
  --r.bottom;
  return r;
}

// The record over cell (0, 0): font 3 at size 9, lines 13 high with an ascent of 9. Without a
// window it draws nowhere.
TEHandle NewCellEdit(int16_t window, int16_t item, int16_t width) {
  WindowPtr w = GetWindowOfNumber(window);
  // TENew ties the record to the current port, so the window's port has to be current before the
  // call.
  PortScope port(w);
  const Rect r = EditRect(CellRect(window, item, width, 0, 0));
  TEHandle te = TENew(&r, &r);
  if (!te) return nullptr;
  TERec& rec = **te;
  // With no window the record would otherwise stay tied to whatever port happened to be current.
  if (!w) rec.inPort = nullptr;
  rec.txFont = 3;
  rec.txSize = 9;
  rec.lineHeight = 13;
  rec.fontAscent = 9;
  return te;
}

void InvalCell(int16_t window, const Rect& r) {
  if (WindowPtr w = GetWindowOfNumber(window)) InvalWindowRect(w, &r);
}

// Lays the record over the cell with its text, all of it selected.
void StartCellEdit(CellEdit& e, int16_t window, int16_t item, int16_t width, const std::string& text) {
  // The caller sets editing, row and column first; the cell's rectangle is taken from them. With
  // everything selected, the first typed character replaces the old text.
  if (!e.te) return;
  const Rect cell = CellRect(window, item, width, e.row, e.column);
  const Rect r = EditRect(cell);
  (**e.te).destRect = r;
  (**e.te).viewRect = r;
  InvalCell(window, cell);
  PortScope port(GetWindowOfNumber(window));
  SetText(e, text);
  TEActivate(e.te);
  TESetSelect(0, 32767, e.te);
}

// The record goes inactive over an empty rectangle; the cell is drawn again.
void StopCellEdit(CellEdit& e, int16_t window, int16_t item, int16_t width) {
  if (e.te) {
    // Taken before row and column go back to -1, since it is needed to redraw the cell that was
    // edited.
    const Rect cell = CellRect(window, item, width, e.row, e.column);
    TEDeactivate(e.te);
    const Rect none{0, 0, 0, 0};
    (**e.te).destRect = none;
    (**e.te).viewRect = none;
    if (e.editing) InvalCell(window, cell);
  }
  e.editing = false;
  e.row = e.column = -1;
}

// Frees the record and clears the whole state, so a second call does nothing.
void DisposeCellEdit(CellEdit& e) {
  if (e.te) TEDispose(e.te);
  e = CellEdit{};
}

// A text that is a number as a whole (degrees:minutes:seconds included), so that an expression
// such as 2+3 is never cut down to its first number.
bool WholeNumber(const std::string& s, double* value) {
  // Accepts "12", ".5", "-3.25", "1E3" and "12:30:15", with blanks around them; refuses "2+3",
  // "=5", a name and an empty text. The pattern is built once, at the first call.
  static const std::regex number(R"(\s*-?(\d+\.?\d*|\.\d+)(:\d*\.?\d*){0,2}([eE][-+]?\d+)?\s*)");
  if (!std::regex_match(s, number)) return false;
  Str255 p;
  const size_t n = std::min<size_t>(s.size(), 255);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, s.data(), n);
  return ParseNumberText(p, value, -1);
}
std::string FormatNumber(double v) {
  Str255 p;
  RealToPStr(p, v, -1);
  TrimTrailingZeros(p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The number of the edit rewritten in the default precision, into the cell and the edit.
void Normalise() {
  double v = 0;
  if (!WholeNumber(Text(gW.edit), &v)) return;
  const std::string text = FormatNumber(v);
  SetText(gW.edit, text);
  CaretToEnd(gW.edit);
  if (gW.edit.te) TESelView(gW.edit.te);
  SetWalkerCell(gW.sel.row, gW.sel.column, text);
}

// Closing goes through the shell's hook when there is a window and a hook; otherwise just the edit
// state is dropped. Either way the walker has the keys afterwards.
void CloseFormulaIfCurrent() {
  if (gActiveState == 1 && gF.open) {
    const ToolkitHooks& t = GetToolkitHooks();
    if (gF.window && t.closeWindowByNumber) t.closeWindowByNumber(kFormulaWindow);
    else DisposeFormulaEdit();
  }
  gActiveState = 3;
}

std::string Strip(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
  return s;
}

// The formula's value through the macro language's evaluator; false when it does not evaluate.
bool Evaluate(const std::string& formula, std::string* formatted) {
  if (!gHooks.evaluate) return false;
  char text[256];
  // The formula is stored with or without its leading "=", but the evaluator gets it without. It
  // also gets a buffer of its own, because its parameter is writable.
  std::string body = formula;
  if (!body.empty() && body[0] == '=') body.erase(0, 1);
  CopyCStr(text, sizeof text, body);
  double v = 0;
  if (gHooks.evaluate(text, &v) != 0) return false;
  char out[256] = {};
  if (gHooks.formatNumber) gHooks.formatNumber(v, out);
  else CopyCStr(out, sizeof out, FormatNumber(v));
  *formatted = out;
  return true;
}

// Works depth first. Say A has changed, B is "A+1" and C is "B*2": the call for A evaluates B,
// marks B as changed and calls itself for B, which evaluates C. entered holds one flag per row for
// the whole pass and is what ends the recursion when formulas name each other. A row whose changed
// flag is 0 returns at once.
bool Recalc(int16_t row, std::vector<uint8_t>& entered, std::vector<std::string>& cycle) {
  if (!ValidRow(row) || gW.rows[size_t(row)].changed == 0) return false;
  entered[size_t(row)] = 1;
  const std::string name = Strip(gW.cells[size_t(row)][0]);
  bool found = false;
  if (!name.empty()) {
    for (size_t r = 0; r < gW.rows.size(); ++r) {
      VarRowRec& rec = gW.rows[r];
      // Only rows in state 1 are candidates, so plain values are left alone. The name is looked
      // for as a piece of the formula's text, in the same case, with its own blanks and tabs
      // removed.
      if (rec.state != 1 || !std::strstr(rec.formula, name.c_str())) continue;
      found = true;
      if (entered[r]) {
        cycle.push_back(Strip(gW.cells[r][0]));
        continue;
      }
      // All direct dependents are marked before any is evaluated. A nested call takes up whatever
      // is still marked, including rows marked by its caller, and the caller then skips those.
      rec.state = 3;
    }
    for (size_t r = 0; r < gW.rows.size(); ++r) {
      if (gW.rows[r].state != 3) continue;
      // Set back before the evaluation: a row still at 3 would be taken again by the nested call
      // below, and one that fails to evaluate would stay pending.
      gW.rows[r].state = 1;
      std::string value;
      if (!Evaluate(gW.rows[r].formula, &value)) continue;  // keeps its last value
      SetWalkerCell(int16_t(r), 1, "=" + value);
      // Needed for the nested call, which returns at once for a row not marked as changed.
      gW.rows[r].changed = 1;
      Recalc(int16_t(r), entered, cycle);
    }
  }
  // Cleared once the dependents are done, so a repeated call for the same row does nothing until
  // it changes again.
  gW.rows[size_t(row)].changed = 0;
  return found;
}

void FormulaSetCell(const std::string& text) {
  gF.cell = text.empty() ? " " : text.substr(0, size_t(kVarCellLimit));
  CopyCStr(gF.row.text, sizeof gF.row.text, gF.cell);
  if (gF.window) TKListSetCellAt(kFormulaWindow, kFormulaList, 0, 0, gF.cell.data(), int16_t(gF.cell.size()), true);
}

}  // namespace

void SetVariableWalkerHooks(const VariableWalkerHooks& hooks) { gHooks = hooks; }

// ---- Opening and closing ---------------------------------------------------------------------------

int16_t OpenVariableWalker() {
  // The old record is freed before the state is overwritten, which would otherwise lose its
  // handle.
  DisposeCellEdit(gW.edit);
  gW = Walker{};
  gW.rows.resize(1);
  InitRow(gW.rows[0]);
  gW.cells.assign(1, {" ", " "});
  gW.open = true;
  if (NewDlogWindow(400, kVariableWalkerWindow)) {
    gW.window = true;
    TKInitListMedium(true, 2, false, true, kVariableWalkerWindow, kWalkerList, 7, ListDef(7));
    TKListAddRows(kVariableWalkerWindow, kWalkerList, 1);
    MirrorWalkerCell(0, 0);
    MirrorWalkerCell(0, 1);
    // The list fills the window but for the scroll bars' room along the right and bottom.
    SizeListToPort(kVariableWalkerWindow, kWalkerList, 16);
    VariableWalkerSetClip();
  }
  // Made after the window and its list, whose port and cell place it needs, and before the
  // selection below, which starts an edit in it. If the dialog could not be made, the walker still
  // works in memory.
  gW.edit.te = NewCellEdit(kVariableWalkerWindow, kWalkerList, kWalkerCellWidth);
  gW.sel = VarCell{0, 0};
  VariableWalkerSelectName();
  if (gW.window) {
    FontRec font{0, 0};
    GetFontRes(&font, kEditFontRecord);
    if (font.size > 0) SetDlogEditFont(kVariableWalkerWindow, font.font, font.size, false);
    ShowWindowSlot(kVariableWalkerWindow, false);
    SelectWindowSlot(kVariableWalkerWindow, 0);
  }
  gActiveState = 3;
  gLastChanged = -1;
  return 3;
}

int16_t OpenFormulaWindow() {
  // As in the walker, the record goes first. The rest resets the target to row 0, column 1, so a
  // caller that wants another row must set it after this call.
  DisposeCellEdit(gF.edit);
  gF = Formula{};
  CopyCStr(gF.row.text, sizeof gF.row.text, " ");
  gF.row.targetRow = 0;
  gF.row.targetColumn = 1;
  gF.open = true;
  if (NewDlogWindow(401, kFormulaWindow)) {
    gF.window = true;
    TKInitList(true, 1, false, false, kFormulaWindow, kFormulaList, 8, ListDef(8));
    TKListAddRows(kFormulaWindow, kFormulaList, 1);
    SizeListToPort(kFormulaWindow, kFormulaList, 0);
    FormulaSetCell(" ");
  }
  gF.edit.te = NewCellEdit(kFormulaWindow, kFormulaList, kFormulaCellWidth);
  gF.selected = true;
  FormulaBeginEdit();
  if (gF.window) {
    FontRec font{0, 0};
    GetFontRes(&font, kEditFontRecord);
    if (font.size > 0) SetDlogEditFont(kFormulaWindow, font.font, font.size, false);
    ShowWindowSlot(kFormulaWindow, false);
    SelectWindowSlot(kFormulaWindow, 0);
  }
  gActiveState = 1;
  return 1;
}

bool IsVariableWalkerOpen() { return gW.open; }
bool IsFormulaWindowOpen() { return gF.open; }
int16_t GetVariableWalkerActiveState() { return gActiveState; }

// With open false LookupVariable finds nothing, though the rows can still be read by index.
void DisposeVariableWalkerEdit() {
  DisposeCellEdit(gW.edit);
  gW.open = gW.window = false;
}

void DisposeFormulaEdit() {
  DisposeCellEdit(gF.edit);
  gF.open = gF.window = false;
  if (gActiveState == 1) gActiveState = 3;
}

// ---- Cells and rows --------------------------------------------------------------------------------

int16_t VariableWalkerRowCount() { return int16_t(gW.rows.size()); }

// An empty cell answers " ", a position outside the table "", so the two can be told apart.
std::string VariableWalkerGetCell(int16_t row, int16_t column) {
  if (!ValidRow(row) || column < 0 || column > 1) return "";
  return gW.cells[size_t(row)][size_t(column)];
}

bool VariableWalkerSetCell(int16_t row, int16_t column, const char* text) {
  if (!ValidRow(row) || column < 0 || column > 1 || !text) return false;
  SetWalkerCell(row, column, text);
  return true;
}

bool GetVarFormula(int16_t row, char text[256]) {
  if (!ValidRow(row) || !text) return false;
  CopyCStr(text, 256, gW.rows[size_t(row)].formula);
  return true;
}
// Stores the text alone: the row's state and changed flag stay as they are, so nothing is
// recalculated because of it.
bool SetVarFormula(int16_t row, const char* text) {
  if (!ValidRow(row) || !text) return false;
  CopyCStr(gW.rows[size_t(row)].formula, 256, text);
  return true;
}
bool GetVarState(int16_t row, int16_t* state) {
  if (!ValidRow(row) || !state) return false;
  *state = gW.rows[size_t(row)].state;
  return true;
}
bool SetVarState(int16_t row, int16_t state) {
  if (!ValidRow(row)) return false;
  gW.rows[size_t(row)].state = state;
  return true;
}

VarCell VariableWalkerSelection() { return gW.sel; }
std::string VariableWalkerEditText() { return gW.edit.editing ? Text(gW.edit) : ""; }
std::string FormulaEditText() { return gF.edit.editing ? Text(gF.edit) : ""; }
TEHandle VariableWalkerTE() { return gW.edit.te; }
TEHandle FormulaTE() { return gF.edit.te; }

void VariableWalkerSelect(int16_t row, int16_t column) {
  if (!ValidRow(row) || column < 0 || column > 1) return;
  // Comes first for two reasons: it commits by the old edit's row and column, and it clears the
  // list's selection, which would undo the one set below.
  VariableWalkerEndEdit();
  gW.sel = VarCell{row, column};
  if (gW.window) TKListSetSelCell(kVariableWalkerWindow, kWalkerList, row, column);
  VariableWalkerBeginEdit();
}

void VariableWalkerBeginEdit() {
  // A locked cell can be selected but gets no edit; the record is put to rest instead.
  if (!ValidRow(gW.sel.row) || gW.sel.column < 0 || Locked(gW.sel.row, gW.sel.column)) {
    StopCellEdit(gW.edit, kVariableWalkerWindow, kWalkerList, kWalkerCellWidth);
    return;
  }
  gW.edit.editing = true;
  gW.edit.row = gW.sel.row;
  gW.edit.column = gW.sel.column;
  std::string text = gW.cells[size_t(gW.sel.row)][size_t(gW.sel.column)];
  // The placeholder blank is shown as no text. VariableWalkerKey takes "=" only in an empty value
  // cell, so a blank left here would keep a formula from being started.
  if (text == " ") text.clear();
  StartCellEdit(gW.edit, kVariableWalkerWindow, kWalkerList, kWalkerCellWidth, text);
}

void VariableWalkerEndEdit() {
  // Committed by the edit's own position, not the selection. An emptied text goes back to a single
  // blank in SetWalkerCell.
  if (gW.edit.editing) SetWalkerCell(gW.edit.row, gW.edit.column, Text(gW.edit));
  StopCellEdit(gW.edit, kVariableWalkerWindow, kWalkerList, kWalkerCellWidth);
  // The list's own selection goes with the edit, so that it holds one cell at most.
  if (gW.window) TKListDeselect(kVariableWalkerWindow, kWalkerList);
}

// The row is added at the end, so the index of the cell still being edited stays valid and its
// text is committed where it belongs.
void VariableWalkerAddRow() {
  gW.rows.emplace_back();
  InitRow(gW.rows.back());
  gW.cells.push_back({" ", " "});
  const int16_t row = int16_t(gW.rows.size() - 1);
  if (gW.window) TKListAddRows(kVariableWalkerWindow, kWalkerList, 1);
  MirrorWalkerCell(row, 0);
  MirrorWalkerCell(row, 1);
  VariableWalkerEndEdit();
  gW.sel = VarCell{row, 0};
  VariableWalkerSelect(row, 0);
}

void VariableWalkerSelectName() { VariableWalkerSelect(gW.sel.row < 0 ? 0 : gW.sel.row, 0); }

void FormulaBeginEdit() {
  // The first flag locks the single cell, as the lock bytes do in the walker.
  if (!gF.open || !gF.selected || gF.row.flags[0]) {
    StopCellEdit(gF.edit, kFormulaWindow, kFormulaList, kFormulaCellWidth);
    return;
  }
  gF.edit.editing = true;
  gF.edit.row = 0;
  gF.edit.column = 0;
  StartCellEdit(gF.edit, kFormulaWindow, kFormulaList, kFormulaCellWidth, gF.cell == " " ? "" : gF.cell);
}

void FormulaEndEdit() {
  if (gF.edit.editing) FormulaSetCell(Text(gF.edit));
  StopCellEdit(gF.edit, kFormulaWindow, kFormulaList, kFormulaCellWidth);
  if (gF.window) TKListDeselect(kFormulaWindow, kFormulaList);
}

// Brings the Formula window up on a row's stored formula, caret at the end, with column as the
// place for the result. It is called at each key typed into a value that starts with "=", so an
// open window is reused.
void ShowFormula(int16_t row, int16_t column) {
  if (!ValidRow(row)) return;
  if (gActiveState == 1 && gF.open) {
    if (gF.window) SelectWindowSlot(kFormulaWindow, 0);
  } else {
    OpenFormulaWindow();
  }
  const std::string formula = gW.rows[size_t(row)].formula;
  FormulaSetCell(formula);
  const std::string shown = formula == " " ? "" : formula;
  if (!gF.edit.editing) {
    gF.selected = true;
    gF.edit.editing = true;
    gF.edit.row = gF.edit.column = 0;
    StartCellEdit(gF.edit, kFormulaWindow, kFormulaList, kFormulaCellWidth, shown);
  } else {
    PortScope port(GetWindowOfNumber(kFormulaWindow));
    SetText(gF.edit, shown);
  }
  CaretToEnd(gF.edit);
  // Set after the window is opened, because opening resets the target.
  gF.row.targetRow = row;
  gF.row.targetColumn = column;
  gActiveState = 1;
}

// Evaluates first and changes the table only on success, so a formula that fails leaves the target
// row untouched. Answers 0, the evaluator's own code, or -1 when there is no text, no evaluator or
// no valid target row.
int16_t FormulaEvaluate(const char* text) {
  if (!text) return -1;
  if (gHooks.spreadWalkerRow) gHooks.spreadWalkerRow();  // the row "CELL" references count from
  std::string value;
  if (!gHooks.evaluate) return -1;
  {
    char copy[256];
    std::string body = text;
    if (!body.empty() && body[0] == '=') body.erase(0, 1);
    CopyCStr(copy, sizeof copy, body);
    double v = 0;
    const int16_t code = gHooks.evaluate(copy, &v);
    if (code != 0) return code;
    char out[256] = {};
    if (gHooks.formatNumber) gHooks.formatNumber(v, out);
    else CopyCStr(out, sizeof out, FormatNumber(v));
    value = out;
  }
  const int16_t row = gF.row.targetRow, column = gF.row.targetColumn;
  if (!ValidRow(row)) return -1;
  if (gW.window) SelectWindowSlot(kVariableWalkerWindow, 0);
  // The running edit is committed before the result is written. The other way round its old text
  // would overwrite the result when the target is the edited cell.
  VariableWalkerEndEdit();
  SetWalkerCell(row, column, "=" + value);
  VariableWalkerSelect(row, column);
  // Kept as typed, a leading "=" included; Evaluate removes it when the row is recalculated.
  CopyCStr(gW.rows[size_t(row)].formula, 256, text);
  gW.rows[size_t(row)].state = 1;
  gW.rows[size_t(row)].changed = 1;
  // The dependents are not evaluated here; they follow at the next Enter, Tab or cell change in
  // the walker.
  gLastChanged = row;
  return 0;
}

bool RecalcDependents(int16_t row) {
  std::vector<uint8_t> entered(gW.rows.size(), 0);
  std::vector<std::string> cycle;
  const bool found = Recalc(row, entered, cycle);
  if (!cycle.empty()) {
    std::string names;
    for (const std::string& n : cycle) names += (names.empty() ? "" : ", ") + n;
    KvLogInfo("Variable Walker: the formulas of %s name each other; they keep the values of their first evaluation",
              names.c_str());
  }
  return found;
}

bool LookupVariable(const char* name, char value[256]) {
  if (!gW.open || !name || !value) return false;
  const std::string key = Strip(name);
  if (key.empty()) return false;
  for (size_t r = 0; r < gW.rows.size(); ++r) {
    // The first row with the name wins when a name occurs twice. Upper and lower case differ, and
    // it is the committed text that is compared, not one still being edited.
    if (Strip(gW.cells[r][0]) != key) continue;
    std::string v = gW.cells[r][1];
    // "=12.5" is handed out as "12.5".
    if (!v.empty() && v[0] == '=') v.erase(0, 1);  // a formula's value
    CopyCStr(value, 256, v);
    return true;
  }
  return false;
}

int16_t VariableWalkerCheckHook(const char*, int16_t, char*, char*) { return -3; }

// ---- Keys --------------------------------------------------------------------------------------------

void VariableWalkerPreKey(char key, bool commandDown) {
  if (!gW.edit.editing || Locked(gW.sel.row, gW.sel.column)) return;
  // Enter (3), Backspace (8) and Delete (127) fall outside this range and go to the handler
  // unprepared.
  if (key < 9 || key > 120) return;
  CellEdit& e = gW.edit;
  switch (key) {
    case kTab:
    case kReturn:
    case ' ':
    case '=':
      if (const std::string t = Text(e); !t.empty() && std::isdigit(uint8_t(t[0]))) Normalise();
      return;
    case '-':
      // Without this a minus typed in front of a number would rewrite it and move the caret to the
      // end, so the sign would land behind it.
      if (SelEmpty(e) && SelStart(e) == 0) return;  // a leading minus sign
      [[fallthrough]];
    case '*':
    case '+':
    case '/':
    case 'X':
    case 'x':
      // The plain letter counts as an operator, like "*"; with the command key it cuts instead.
      if (key == 'x' && commandDown) {
        if (e.te) TECut(e.te);
        return;
      }
      DeleteSelection(e);
      Normalise();
      return;
    case '.':
    case ':':
    case 'E':
    case 'e':
      DeleteSelection(e);
      return;
    case 'c':
      if (commandDown) CopySelection(e);
      return;
    case 'v':
      if (commandDown) Paste(e);
      return;
    default:
      if (key >= '0' && key <= '9') DeleteSelection(e);
      return;
  }
}

// Answers which window has the keys afterwards (3 or 1), or 0 when the key was not used.
int16_t VariableWalkerKey(char key) {
  if (key == kEnter) {
    // Adding the row commits the running edit, so the recalculation at the end reads the text just
    // typed.
    VariableWalkerAddRow();
    CloseFormulaIfCurrent();
    VariableWalkerSelectName();
    RecalcDependents(gLastChanged);
    return 3;
  }
  if (key == kTab) {
    const int16_t row = gW.sel.row;
    int16_t column = gW.sel.column;
    // Moves right to the next unlocked cell. From the value column, or when the value is locked,
    // it stays where it is, but selecting the cell again still commits it.
    for (int16_t c = int16_t(column + 1); c <= 1; ++c)
      if (!Locked(row, c)) {
        column = c;
        break;
      }
    VariableWalkerSelect(row, column);
    if (VariableWalkerGetCell(row, column).rfind('=', 0) == 0) ShowFormula(row, 1);
    else CloseFormulaIfCurrent();
    RecalcDependents(gLastChanged);
    return 3;
  }
  if (key == kReturn || !gW.edit.editing) return 0;
  CellEdit& e = gW.edit;
  const bool valueCell = gW.sel.column == 1;
  bool passed = false;
  // "=" is taken only as the first character of a value; elsewhere it is dropped.
  if (key == '=') {
    if (valueCell && Text(e).empty()) passed = EditKey(e, '=');
  } else {
    passed = EditKey(e, key);
  }
  if (passed) {
    if (valueCell) {
      gW.rows[size_t(gW.sel.row)].changed = 1;
      gLastChanged = gW.sel.row;
    } else {
      // Typing in a name cancels the pending row, so leaving the name cell recalculates nothing.
      gLastChanged = -1;
    }
  }
  // Looks at the edited text, because the cell itself still holds the text from before the edit.
  if (valueCell && Text(e).rfind('=', 0) == 0) {
    ShowFormula(gW.sel.row, 1);
    return 1;
  }
  CloseFormulaIfCurrent();
  return 3;
}

void VariableWalkerTypeKey(char key, bool commandDown) {
  VariableWalkerPreKey(key, commandDown);
  // A command key ends with the pre-filter, so that Command-C does not also type a C.
  if (!commandDown) VariableWalkerKey(key);
}

void FormulaKey(char key) {
  if (key == kEnter || key == kReturn) {
    FormulaEvaluate(Text(gF.edit).c_str());
    return;
  }
  if (key == kTab || !gF.edit.editing) return;
  EditKey(gF.edit, key);
}

// ---- Clicks ------------------------------------------------------------------------------------------

void VariableWalkerClick(Point globalPt) {
  if (!gW.window) return;
  // A click that starts an edit neither opens a formula nor recalculates; those belong to leaving
  // an edited cell.
  if (!gW.edit.editing || !gW.edit.te) {
    // Nothing was being edited: the click only picks the cell to edit.
    TKListClick(kVariableWalkerWindow, kWalkerList, globalPt, true);
    const Cell c = TKListGetSelCell(kVariableWalkerWindow, kWalkerList);
    if (c.v < 0 || c.h < 0) return;
    gW.sel = VarCell{c.v, c.h};
    VariableWalkerBeginEdit();
    return;
  }
  {
    // A click inside the edited cell places the caret in its text.
    PortScope port(GetWindowOfNumber(kVariableWalkerWindow));
    Point local = globalPt;
    GlobalToLocal(&local);
    const Rect view = (**gW.edit.te).viewRect;
    if (PtInRect(local, &view)) {
      TEClick(local, false, gW.edit.te);
      return;
    }
  }
  // Must come before the list sees the click: it clears the list's selection, which is read back
  // just below.
  VariableWalkerEndEdit();
  TKListClick(kVariableWalkerWindow, kWalkerList, globalPt, true);
  const Cell c = TKListGetSelCell(kVariableWalkerWindow, kWalkerList);
  // The click chose no cell: the old edit is committed and no new one begins.
  if (c.v < 0 || c.h < 0) return;
  gW.sel = VarCell{c.v, c.h};
  VariableWalkerBeginEdit();
  if (VariableWalkerGetCell(c.v, c.h).rfind('=', 0) == 0) ShowFormula(c.v, 1);
  else CloseFormulaIfCurrent();
  RecalcDependents(gLastChanged);
}

void FormulaClick(Point globalPt) {
  if (!gF.window) return;
  if (gF.edit.editing && gF.edit.te) {
    PortScope port(GetWindowOfNumber(kFormulaWindow));
    Point local = globalPt;
    GlobalToLocal(&local);
    const Rect view = (**gF.edit.te).viewRect;
    if (PtInRect(local, &view)) {
      TEClick(local, false, gF.edit.te);
      return;
    }
  }
  FormulaEndEdit();
  TKListClick(kFormulaWindow, kFormulaList, globalPt, true);
  // The list has a single cell, so a click anywhere outside the text starts its edit again with
  // all of it selected.
  gF.selected = true;
  FormulaBeginEdit();
}

// ---- Drawing -----------------------------------------------------------------------------------------

namespace {

// Between BeginUpdate and EndUpdate the visible region is what needs drawing.
void UpdateListWindow(int16_t window, int16_t item, const CellEdit& e) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  PortScope port(w);
  const Rect all = w->portRect;
  // The order matters: the erase clears the window, the list draws its cells, and the edited text
  // goes on top last.
  EraseRect(&all);
  if (ListHandle list = TKGetItemList(window, item)) LUpdate(w->visRgn, list);
  if (e.editing && e.te) {
    // The edited cell is selected in the list, so drawn inverted: its text goes on white.
    const Rect view = (**e.te).viewRect;
    // The port's back colour is put back before the text is drawn, so the white is used for the
    // erase alone.
    RGBColor back{};
    GetBackColor(&back);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&view);
    RGBBackColor(&back);
    TEUpdate(&view, e.te);
  }
}

}  // namespace

void VariableWalkerUpdate() { UpdateListWindow(kVariableWalkerWindow, kWalkerList, gW.edit); }
void FormulaUpdate() { UpdateListWindow(kFormulaWindow, kFormulaList, gF.edit); }

void VariableWalkerSetClip() {
  WindowPtr w = GetWindowOfNumber(kVariableWalkerWindow);
  if (!w) return;
  PortScope port(w);
  const Rect r = w->portRect;
  RgnHandle clip = NewRgn();
  RgnHandle grow = NewRgn();
  if (clip && grow) {
    // For a port 200 wide and 100 high, the clip is the strip down to 86 joined with the box from
    // (184, 84) to (200, 100).
    SetRectRgn(clip, r.left, r.top, r.right, int16_t(r.bottom - 14));
    SetRectRgn(grow, int16_t(r.right - 16), int16_t(r.bottom - 16), r.right, r.bottom);
    UnionRgn(clip, grow, clip);
    SetClip(clip);
  }
  // SetClip copies the region into the port, so both regions are still this function's to free,
  // also when just one could be made.
  if (clip) DisposeRgn(clip);
  if (grow) DisposeRgn(grow);
}
