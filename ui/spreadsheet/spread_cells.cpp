/*
 * Moves cell texts between the sheet's list, the in-place editor and callers, and keeps the entry
 * state of the row being typed. On the current cell the editor hooks are tried first, and the list
 * is used when they decline. Committing a cell notes in gEntry whether and when its group was
 * filled, stores reusable values in gDefaults, and can then run the over-entry rule and the
 * completeness test. A change of completeness is stored in the row record and redraws the current
 * cell's frame. gEntry has one set of flags and times for the whole sheet, not one per row.
 */
#include "ui/spreadsheet/spread_cells.h"

#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/macro_number.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "services/ticks.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Degrees allowed either side of an exact horizontal or vertical angle; GetDefaultArcRadius also
// uses it as its lower limit.
constexpr double kAngleTol = 5e-5;
constexpr ResType kHilitePrefType = FourCC("GEHL");

// Values offered to later rows. A length or radius of -1 means none is remembered, while both
// angles start out usable, so the first line offered is vertical at 90.
struct Defaults {
  bool nextLineHorizontal = false;
  bool savedNextLineHorizontal = false;
  double lastHorizontalAngle = 180;
  double lastVerticalAngle = 90;
  double chamferLength = -1;
  double filletRadius = -1;
  double arcRadius = -1;
};
Defaults gDefaults;

// epH and epV follow columns 1 and 2, pH and pV columns 5 and 6. Both arrays are indexed by
// SpreadEntryGroup, and a group of two columns counts as filled when either column is.
struct Entry {
  bool epH = false, epV = false, pH = false, pV = false;
  bool group[4] = {false, false, false, false};
  uint32_t time[4] = {0, 0, 0, 0};
};
Entry gEntry;

bool gActive = false;
Cell gActiveCell{0, 0};
uint8_t gHilitePref = 0;

// Null while the window is closed, so users of the list test it before touching dataBounds.
ListHandle SheetList() {
  return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr;
}

bool IsCurrentCell(int16_t row, int16_t col) {
  const Cell c = GetSpreadCurrentCell();
  return c.v == row && c.h == col;
}

}  // namespace

// ---- Texts and numbers ----

int16_t GetSpreadCellText(int16_t row, int16_t col, char text[256]) {
  // Terminated first, so each early return leaves an empty string.
  text[0] = '\0';
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  // The editor is asked before the list because it may hold typing the list has not received. A
  // locked cell is read from the list even when it is current.
  if (IsCurrentCell(row, col) && !IsSpreadCellLocked(row, col) && h.editorText && h.editorText(row, col, text)) {
    text[255] = '\0';
    return int16_t(std::strlen(text));
  }
  ListHandle list = SheetList();
  if (!list || row < 0 || col < 0 || col >= kSpreadColumns || row >= (*list)->dataBounds.bottom) return 0;
  // LGetCell takes the buffer's room in len and gives back the bytes copied, without a terminator.
  // Offering 255 of the 256 bytes leaves room for the one added below.
  int16_t len = 255;
  LGetCell(text, &len, Cell{row, col}, list);
  if (len < 0) len = 0;
  if (len > 255) len = 255;
  text[len] = '\0';
  return int16_t(std::strlen(text));
}

void SetSpreadCellText(int16_t row, int16_t col, const char* text) {
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  // Once the editor takes the text, nothing is written to the list here.
  if (IsCurrentCell(row, col) && h.setEditorText && h.setEditorText(row, col, text)) return;
  ListHandle list = SheetList();
  if (!list || row < 0 || col < 0 || col >= kSpreadColumns || row >= (*list)->dataBounds.bottom) return;
  const size_t n = std::strlen(text);
  LSetCell(text, int16_t(n > 255 ? 255 : n), Cell{row, col}, list);
}

// The buffer is an output too: CommitSpreadCell goes on to use the text it receives. A cell
// outside the list reads as empty and so counts as unfilled.
bool IsSpreadCellFilled(int16_t row, int16_t col, char buffer[256]) {
  GetSpreadCellText(row, col, buffer);
  return buffer[0] != '\0' && std::strcmp(buffer, " ") != 0;
}

bool IsDiameterColumn(int16_t col) { return (col == 2 || col == 6) && IsDiameterCS(GetCurCS()); }

// Trailing text is ignored: "25.4 mm" gives 25.4, or 12.7 in a diameter column, since values are
// kept as radii.
double GetSpreadCellNumber(int16_t row, int16_t col) {
  char text[256];
  GetSpreadCellText(row, col, text);
  const double v = std::strtod(text, nullptr);
  return IsDiameterColumn(col) ? v / 2 : v;
}

// A radius typed as -5 on an arc row gives 5; the same text as a line's angle stays -5.
double GetSpreadCellValue(int16_t row, int16_t col) {
  const double v = GetSpreadCellNumber(row, col);
  const int32_t t = GetSpreadRowType(row);
  if (col == 3 && (t == eSprFillet || t == eSprCWArc || t == eSprCCWArc)) return std::fabs(v);
  return v;
}

// The inverse of the halving in GetSpreadCellNumber: 12.7 is written as 25.4 in a diameter column
// and reads back as 12.7.
void FormatSpreadVValue(double value, char text[256], int16_t col) {
  FormatMacroNumber(IsDiameterColumn(col) ? value * 2 : value, text);
}

// With columns 1 and 3 filled the code is 32 + 8 = 40; an empty row gives 0 and a full one 63.
int16_t SpreadCellFillCode(int16_t row) {
  int16_t code = 0;
  char buffer[256];
  for (int16_t c = 1; c <= 6; ++c)
    if (IsSpreadCellFilled(row, c, buffer)) code = int16_t(code | (1 << (6 - c)));
  return code;
}

// The fixed indexes equal the ones computed for a single filled cell: column 4 alone has code 4,
// and 4 + 1 = 5 for a chamfer; column 3 alone has code 8, and 8 + 65 = 73 for a fillet.
int16_t SpreadTableIndex(int16_t row) {
  switch (GetSpreadRowType(row)) {
    case eSprCham: return 5;
    case eSprFillet: return 73;
    case eSprCWArc:
    case eSprCCWArc: return int16_t(SpreadCellFillCode(row) + 65);
    default: return int16_t(SpreadCellFillCode(row) + 1);
  }
}

// ---- Rows and the current cell ----

int16_t GetSpreadLastRow() { return int16_t(GetSpreadRowCount() - 1); }
bool IsSpreadRow(int16_t row) { return row <= GetSpreadLastRow(); }
bool IsBeforeSpreadLastRow(int16_t row) { return row < GetSpreadLastRow(); }

// The flag can outlive the window, so the window is tested as well.
bool IsSpreadSheetActive() { return IsSpreadWalkerOpen() && gActive; }
void SetSpreadWalkerActive(bool flag) { gActive = flag; }
Cell GetSpreadActiveCell() { return gActiveCell; }
void SetSpreadActiveCell(Cell cell) { gActiveCell = cell; }
Cell SetSpreadActiveCellFromList() {
  gActiveCell = TKListGetSelCell(kSpreadWindow, kSpreadList);
  return gActiveCell;
}

// The cell can be negative when the list has no selection, which is why CommitSpreadCell and
// FrameCurrentCell test for it.
Cell GetSpreadCurrentCell() {
  // Without the window cell references count from row 0.
  if (!IsSpreadWalkerOpen()) return Cell{0, 0};
  if (IsSpreadSheetActive()) return gActiveCell;
  return TKListGetSelCell(kSpreadWindow, kSpreadList);
}

int16_t GetSpreadWalkerRow() { return GetSpreadCurrentCell().v; }
int32_t GetSpreadCurrentRowState() { return GetSpreadRowState(GetSpreadWalkerRow()); }
void SetSpreadCurrentRowState(int32_t state) { SetSpreadRowState(GetSpreadWalkerRow(), state); }

// The whole record is replaced, so a field that must survive a reset has to be copied from r
// explicitly.
void ResetSpreadRow(int16_t row) {
  SpreadRowRec r;
  if (!GetSpreadRowRecord(row, r)) return;
  SpreadRowRec fresh;
  fresh.cells[0].locked = 1;
  // No references: set here rather than through SetSpreadRowFeatRef, whose refresh of the move
  // flags from the (absent) entity would lose the flags the reset keeps.
  fresh.geoFeatRef = kNoGeoRef;
  fresh.geoFeatCon2 = kNoGeoRef;
  fresh.rowMoveFlags = r.rowMoveFlags;
  fresh.rowDirty = r.rowDirty;
  PutSpreadRowRecord(row, fresh);
}

void InvalSpreadRowCells(int16_t row) {
  ListHandle list = SheetList();
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (!list || !w || row < 0) return;
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    Rect r;
    LRect(&r, Cell{row, c}, list);
    InvalWindowRect(w, &r);
  }
}

// ---- Remembered defaults ----

void ResetSpreadDefaults() { gDefaults = Defaults{}; }

double GetDefaultLineAngle() {
  return gDefaults.nextLineHorizontal ? gDefaults.lastHorizontalAngle : gDefaults.lastVerticalAngle;
}

namespace {
// Brings an angle into 0 to 360 with both ends kept: -90 becomes 270, 450 becomes 90, and 360
// stays 360. Infinity has to leave early, as the subtraction loop would never end on it.
double NormaliseAngle(double a) {
  // Bounded: a text can hold an angle too large to be brought into range one turn at a time.
  if (!std::isfinite(a) || std::fabs(a) > 1e9) return a;
  while (a < 0) a += 360;
  while (a > 360) a -= 360;
  return a;
}
}  // namespace

// 360 needs its own test because it is not folded to 0: 359.99996 is within the tolerance of 360
// only.
bool IsHorizontalAngle(double a) {
  a = NormaliseAngle(a);
  return std::fabs(a) <= kAngleTol || std::fabs(a - 180) <= kAngleTol || std::fabs(a - 360) <= kAngleTol;
}

bool IsVerticalAngle(double a) {
  a = NormaliseAngle(a);
  return std::fabs(a - 90) <= kAngleTol || std::fabs(a - 270) <= kAngleTol;
}

// Stores the angle as given, not normalised, so -90 is offered again as -90. False covers both a
// horizontal angle and a slanted one; a slanted one leaves the defaults as they were.
bool RememberLineAngle(double angle) {
  if (IsHorizontalAngle(angle)) {
    gDefaults.lastHorizontalAngle = angle;
    gDefaults.nextLineHorizontal = true;
    return false;
  }
  if (IsVerticalAngle(angle)) {
    gDefaults.lastVerticalAngle = angle;
    gDefaults.nextLineHorizontal = false;
    return true;
  }
  return false;
}

// Parses the text directly, without GetSpreadCellValue, so a radius keeps the sign it was typed
// with.
void RememberSpreadCellValue(const char* text, Cell cell) {
  const double x = std::strtod(text, nullptr);
  const int32_t t = GetSpreadRowType(cell.v);
  if (cell.h == 3) {
    if (t == eSprLine) RememberLineAngle(x);
    else if (t == eSprFillet) gDefaults.filletRadius = x;
    else if (t == eSprCWArc || t == eSprCCWArc) gDefaults.arcRadius = x;
  } else if (cell.h == 4 && t == eSprCham) {
    gDefaults.chamferLength = x;
  }
}

void FillSpreadRowDefaults(int16_t row) {
  // Dated ten ticks back, so a default ranks as older than a group entered from now on.
  const uint32_t t = CurrentTicks() - 10;
  const int32_t type = GetSpreadRowType(row);
  bool hasValue = false, write = false;
  double x = 0;
  int16_t col = 0;
  if (type == eSprLine) {
    x = GetDefaultLineAngle();
    SetSpreadGroupFilledAt(kEntryAngle, t);
    col = 3;
    hasValue = true;
    // A remembered line angle is an angle whatever its sign: -90 shows as -90.
    write = true;
  } else if (type == eSprCham || type == eSprFillet || type == eSprCWArc || type == eSprCCWArc) {
    // A chamfer's value sits in column 4, the length group. Radii share column 3 with the line
    // angle and therefore use the angle group.
    const SpreadEntryGroup g = type == eSprCham ? kEntryLength : kEntryAngle;
    x = type == eSprCham ? gDefaults.chamferLength : type == eSprFillet ? gDefaults.filletRadius : gDefaults.arcRadius;
    col = type == eSprCham ? 4 : 3;
    // Only a positive value marks the group as filled; with none remembered (-1) the group is
    // cleared and no text is written.
    if (x > 0) SetSpreadGroupFilledAt(g, t);
    else SetSpreadGroupFilled(g, false);
    hasValue = true;
    write = x >= 0;  // -1: none remembered
  }
  if (hasValue && write) {
    char text[256];
    FormatMacroNumber(x, text);
    SetSpreadCellText(row, col, text);
  }
  SelectNextSpreadCell();
  // Comes after the text is written, because the test reads the cell.
  UpdateSpreadRowComplete(row, false);
}

bool IsNextLineHorizontal() { return gDefaults.nextLineHorizontal; }
void SetNextLineHorizontal(bool flag) { gDefaults.nextLineHorizontal = flag; }
void ToggleNextLineHorizontal() { gDefaults.nextLineHorizontal = !gDefaults.nextLineHorizontal; }
void SaveNextLineHorizontal() { gDefaults.savedNextLineHorizontal = gDefaults.nextLineHorizontal; }
// With keep false the result is the opposite of the saved direction, not of the present one: saved
// horizontal gives vertical, whatever was toggled since.
void RestoreNextLineHorizontal(bool keep) {
  gDefaults.nextLineHorizontal = gDefaults.savedNextLineHorizontal;
  if (!keep) gDefaults.nextLineHorizontal = !gDefaults.nextLineHorizontal;
}
void SetDefaultChamferLength(double value) { gDefaults.chamferLength = value; }
void SetDefaultFilletRadius(double value) { gDefaults.filletRadius = value; }
void SetDefaultArcRadius(double value) { gDefaults.arcRadius = value; }
double GetDefaultChamferLength() { return gDefaults.chamferLength; }
double GetDefaultFilletRadius() { return gDefaults.filletRadius; }
// The -1 for none also comes back as 0, unlike the chamfer and fillet getters.
double GetDefaultArcRadius() { return gDefaults.arcRadius < kAngleTol ? 0 : gDefaults.arcRadius; }

// ---- Entry tracking ----

void ResetSpreadEntryTimes() {
  const uint32_t now = CurrentTicks();
  gEntry = Entry{};
  // Equal times leave no group older than another until something is committed.
  for (uint32_t& t : gEntry.time) t = now;
}

// Reads the cell back, sets the flag of its column, recomputes its group from both columns and
// stamps the group with the present time. Emptying a cell stamps it too. Columns other than 1 to 6
// return before the resolve step.
void CommitSpreadCell(Cell cell, bool resolve) {
  if (cell.v < 0) return;
  char text[256];
  const bool f = IsSpreadCellFilled(cell.v, cell.h, text);
  const uint32_t now = CurrentTicks();
  switch (cell.h) {
    case 1:
      gEntry.epH = f;
      gEntry.time[kEntryEndPoint] = now;
      // The other column's flag is remembered from its own commit: clearing column 1 keeps the
      // group filled while epV is set.
      gEntry.group[kEntryEndPoint] = f || gEntry.epV;
      break;
    case 2:
      gEntry.epV = f;
      gEntry.time[kEntryEndPoint] = now;
      gEntry.group[kEntryEndPoint] = gEntry.epH || f;
      break;
    case 3:
    // These groups have one column each, so no column flags are needed, and their values also
    // become defaults for later rows.
    case 4: {
      const SpreadEntryGroup g = cell.h == 3 ? kEntryAngle : kEntryLength;
      gEntry.group[g] = f;
      gEntry.time[g] = now;
      RememberSpreadCellValue(text, cell);
      break;
    }
    case 5:
      gEntry.pH = f;
      gEntry.time[kEntryPoint] = now;
      gEntry.group[kEntryPoint] = f || gEntry.pV;
      break;
    case 6:
      gEntry.pV = f;
      gEntry.time[kEntryPoint] = now;
      gEntry.group[kEntryPoint] = gEntry.pH || f;
      break;
    default: return;
  }
  if (resolve) {
    // Over-entry is settled first because it may empty a group, which changes whether the row is
    // complete.
    ResolveSpreadOverEntry(cell);
    UpdateSpreadRowComplete(cell.v, false);
  }
}

// Each group gets a fresh time, so the earlier entry order is lost; SetSpreadEntryTimes can put it
// back afterwards.
void CommitSpreadRowCells(int16_t row, bool resolve) {
  if (row < 0) return;
  for (int16_t c = 1; c <= 6; ++c) CommitSpreadCell(Cell{row, c}, resolve);
}

// The length time takes no part, and a tie counts as oldest. With end point 100, angle 120 and
// point 110, a t of 100 passes and 110 does not.
bool IsOldestSpreadEntry(uint32_t t) {
  return t <= gEntry.time[kEntryEndPoint] && t <= gEntry.time[kEntryAngle] && t <= gEntry.time[kEntryPoint];
}

void GetSpreadEntryTimes(uint32_t* endPoint, uint32_t* angle, uint32_t* length, uint32_t* point) {
  *endPoint = gEntry.time[kEntryEndPoint];
  *angle = gEntry.time[kEntryAngle];
  *length = gEntry.time[kEntryLength];
  *point = gEntry.time[kEntryPoint];
}

void SetSpreadEntryTimes(uint32_t endPoint, uint32_t angle, uint32_t length, uint32_t point) {
  gEntry.time[kEntryEndPoint] = endPoint;
  gEntry.time[kEntryAngle] = angle;
  gEntry.time[kEntryLength] = length;
  gEntry.time[kEntryPoint] = point;
}

bool IsSpreadGroupFilled(SpreadEntryGroup group) { return gEntry.group[group]; }

// The column flags follow the group. Otherwise a stale epH would mark the end point as filled
// again at the next commit of an empty column 2.
void SetSpreadGroupFilled(SpreadEntryGroup group, bool filled) {
  gEntry.group[group] = filled;
  if (group == kEntryEndPoint) gEntry.epH = gEntry.epV = filled;
  if (group == kEntryPoint) gEntry.pH = gEntry.pV = filled;
}

// Leaves the column flags alone, so for a two-column group the next commit recomputes the group
// without this mark.
void SetSpreadGroupFilledAt(SpreadEntryGroup group, uint32_t time) {
  gEntry.group[group] = true;
  gEntry.time[group] = time;
}

void SetSpreadGroupTime(SpreadEntryGroup group, uint32_t time) { gEntry.time[group] = time; }
uint32_t GetSpreadGroupTime(SpreadEntryGroup group) { return gEntry.time[group]; }

// ---- Completeness and frame ----

bool UpdateSpreadRowComplete(int16_t row, bool prompt) {
  char buffer[256];
  bool complete = false;
  // Chamfer and fillet rows need just their one value. For lines and arcs the prompt logic
  // decides, and its answer 5 is the one that means incomplete.
  switch (GetSpreadRowType(row)) {
    case eSprCham: complete = IsSpreadCellFilled(row, 4, buffer); break;
    case eSprFillet: complete = IsSpreadCellFilled(row, 3, buffer); break;
    case eSprDone: complete = true; break;
    case eSprMacro: complete = false; break;
    case eSprLine:
    case eSprCWArc:
    case eSprCCWArc: complete = ShowSpreadRowPrompt(row, prompt, false) != 5; break;
    default: complete = false;
  }
  // Only a change is stored and drawn. The frame goes round the current cell, which is not looked
  // up from row.
  if (complete != IsSpreadRowComplete(row)) {
    SetSpreadRowComplete(row, complete);
    FrameSpreadCurrentCell(complete);
  }
  return complete;
}

namespace {

// Frames the current cell; false when there is none. The framed rectangle is given back.
bool FrameCurrentCell(bool complete, Rect* framed) {
  const Cell cell = GetSpreadCurrentCell();
  if (cell.v < 0 || cell.h < 0) return false;
  ListHandle list = SheetList();
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (!list || !w) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Rect r;
  LRect(&r, cell, list);
  // One pixel up and left puts those two edges of the frame just outside the cell.
  r.top = int16_t(r.top - 1);
  r.left = int16_t(r.left - 1);
  const RGBColor yellow{0xFFFF, 0xFFFF, 0}, black{0, 0, 0};
  RGBForeColor(complete ? &yellow : &black);
  FrameRect(&r);
  // The colour belongs to the port, so later drawing in the window would stay yellow without this.
  RGBForeColor(&black);
  SetPort(saved);
  *framed = r;
  return true;
}

}  // namespace

void DrawSpreadCurrentCellFrame(bool complete) {
  Rect r;
  FrameCurrentCell(complete, &r);
}

void FrameSpreadCurrentCell(bool complete) {
  Rect r;
  if (!FrameCurrentCell(complete, &r)) return;
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // The rest of the row's band, where a frame drawn round another cell of the row is erased.
  const Rect port = w->portRect;
  // The two strips leave out the framed cell, so the new frame is not erased again. With a port
  // from 0 to 400 and a frame from 100 to 160 they span 0 to 100 and 160 to 400; a strip without
  // width is skipped.
  const Rect before{r.top, port.left, r.bottom, r.left};
  const Rect after{r.top, r.right, r.bottom, port.right};
  if (before.right > before.left) InvalWindowRect(w, &before);
  if (after.right > after.left) InvalWindowRect(w, &after);
  SetPort(saved);
}

// ---- End-point preference ----

void LoadSpreadHilitePref() {
  // A missing or empty resource leaves the preference at 0.
  gHilitePref = 0;
  Handle h = GetDefaultRes(kHilitePrefType, 0);
  if (h && *h && GetHandleSize(h) >= 1) gHilitePref = uint8_t((*h)[0]);
}

void UpdateSpreadHilitePref() {
  // 1 when the end point was entered after the point; equal times give 0.
  const uint8_t pref = gEntry.time[kEntryPoint] < gEntry.time[kEntryEndPoint] ? 1 : 0;
  // An unchanged preference returns here, which spares the defaults file a rewrite.
  if (pref == gHilitePref) return;
  gHilitePref = pref;
  if (refnums.defaultRefNum < 1) return;  // no defaults file: kept for this run only
  // The old resource goes first, since the new one is added under the same type and ID.
  DeleteResFromFile(refnums.defaultRefNum, kHilitePrefType, 0, true);
  Handle h = NewHandle(1);
  if (!h) return;
  (*h)[0] = char(pref);
  AddDefaultResCk(h, kHilitePrefType, 0, "GE EP/LP hilite default");
}

uint8_t GetSpreadHilitePref() { return gHilitePref; }

// The end-point preference is not reset here; LoadSpreadHilitePref sets it. Clearing the store
// also unlinks the entities that point into it.
void ResetSpreadWalkerCounters() {
  gActive = false;
  gActiveCell = Cell{0, 0};
  ResetSpreadDefaults();
  ResetSpreadEntryTimes();
  SetSpreadTipMeasure(16);
  SetSheetPromptFlag(false);
  SWDBClearAll();
}
