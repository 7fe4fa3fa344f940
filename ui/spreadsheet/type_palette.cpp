#include "ui/spreadsheet/type_palette.h"

#include "display/geowindow/geo_pass.h"
#include "geometry/entity_access.h"
#include "platform/lists.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/ctool.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/edit_scan.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"

namespace {

// The toolbox's mouse-moved notice: an operating-system event whose message has this high byte.
constexpr uint32_t kMouseMovedMessage = 0xFA;
constexpr char kEscape = 0x1B;

// The palette item that is on while the palette tracks.
int16_t gTrackedItem = 0;

WindowPtr Palette() { return GetWindowOfNumber(kSpreadTypePalette); }

// The global point in the window's own coordinates.
Point ToLocal(WindowPtr w, Point global) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  GlobalToLocal(&global);
  SetPort(saved);
  return global;
}
Point ToGlobal(WindowPtr w, Point local) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  LocalToGlobal(&local);
  SetPort(saved);
  return local;
}

void SetItemOn(int16_t item, bool on) { TKSetItemValue(kSpreadTypePalette, item, on ? 1 : 0, true); }

// The tracked item follows the mouse over the enabled items.
void TrackOver(Point local, int32_t* chosen) {
  const int16_t item = PaletteItemAt(local);
  if (item < 1 || item == gTrackedItem || !TKIsItemEnabled(kSpreadTypePalette, item)) return;
  if (gTrackedItem > 0) SetItemOn(gTrackedItem, false);
  SetItemOn(item, true);
  gTrackedItem = item;
  *chosen = item - 1;
}

void Commit() {
  if (auto f = GetSpreadSheetHooks().commitCellEdit) f();
}
void StartEdit() {
  if (auto f = GetSpreadSheetHooks().startSpreadCellEdit) f();
}
void SelectRowEntity(int16_t row) {
  if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(row);
}

// Whether the command may give the row the type (the palette offers only these).
bool TypeAllowed(int16_t row, int32_t type) {
  switch (type) {
    case eSprLine: return RowAcceptsLine(row);
    case eSprCham:
    case eSprFillet: return CanBeCornerRow(row);
    case eSprDone: return CanBeClosingRow(row);
    default: return type >= eSprLine && type <= eSprMacro;
  }
}

void ApplyLocks(int32_t type, int16_t row, bool keepLabel) {
  char label[256];
  GetSpreadCellText(row, 0, label);
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    SetSpreadCellLocked(row, c, c == 0);
    SetSpreadCellMark(row, c, false);
  }
  InvalSpreadRowCells(row);
  for (int16_t c = keepLabel ? 1 : 0; c < kSpreadColumns; ++c) BlankSpreadCell(row, c);
  if (keepLabel) SetSpreadCellText(row, 0, label);
  for (int16_t c = 1; c < kSpreadColumns; ++c) {
    bool locked = false;
    switch (type) {
      case eSprCham: locked = c != kLength; break;
      case eSprFillet: locked = c != kAng_Rad; break;
      case eSprCWArc:
      case eSprCCWArc: locked = c == kLength; break;
      case eSprDone: locked = true; break;
      default: break;
    }
    if (row == 0 && c == kLength && type != eSprCham) locked = true;
    SetSpreadCellLocked(row, c, locked);
  }
}

}  // namespace

bool CanBeCornerRow(int16_t row) {
  if (row == 0) return true;
  const int32_t above = GetSpreadRowType(int16_t(row - 1));
  return above != eSprCham && above != eSprFillet;
}

bool CanBeClosingRow(int16_t row) {
  return row != 0 && row == GetSpreadLastRow() && GetSpreadRowState(row) != ePt_RS;
}

void EnableSpreadTypeItems(int16_t row) {
  TKEnableItem(kSpreadTypePalette, 1, RowAcceptsLine(row));
  const bool corner = CanBeCornerRow(row);
  TKEnableItem(kSpreadTypePalette, 2, corner);
  TKEnableItem(kSpreadTypePalette, 3, corner);
  TKEnableItem(kSpreadTypePalette, 6, CanBeClosingRow(row));
  TKEnableItem(kSpreadTypePalette, 7, false);
}

void BlankSpreadCell(int16_t row, int16_t col) { SetSpreadCellText(row, col, " "); }

void ApplySpreadTypeLocks(int32_t type, int16_t row) { ApplyLocks(type, row, false); }
void ApplySpreadTypeLocksKeepLabel(int32_t type, int16_t row) { ApplyLocks(type, row, true); }

int16_t PaletteItemAt(Point local) {
  for (int16_t item = 1; item <= kTypePaletteItems; ++item) {
    const Rect r = TKGetItemRecRect(kSpreadTypePalette, item);
    if (PtInRect(local, &r)) return item;
  }
  return 0;
}

bool IsPaletteCancel(Point local) {
  WindowPtr w = Palette();
  if (!w) return true;
  const Rect port = w->portRect;
  if (!PtInRect(local, &port)) return true;
  // The items' pitch: item 1's width with the gap to item 2.
  const Rect first = TKGetItemRecRect(kSpreadTypePalette, 1), second = TKGetItemRecRect(kSpreadTypePalette, 2);
  const int16_t width = second.left > first.left ? int16_t(second.left - first.left) : kTypePaletteItemWidth;
  if (local.h < 0) return true;
  const int16_t item = int16_t(local.h / width + 1);
  return item < 1 || item > kTypePaletteItems || !TKIsItemEnabled(kSpreadTypePalette, item);
}

void PlaceSpreadTypePalette() {
  WindowPtr w = Palette();
  WindowPtr sheet = GetWindowOfNumber(kSpreadWindow);
  if (!w || !sheet) return;
  const Rect first = TKGetItemRecRect(kSpreadTypePalette, 1);
  const Point at = ToGlobal(w, Point{first.top, first.left});
  if (at.h >= 0) return;
  const Point corner = ToGlobal(w, Point{w->portRect.top, w->portRect.left});
  const Point sheetLeft = ToGlobal(sheet, Point{sheet->portRect.top, sheet->portRect.left});
  MoveWindow(w, sheetLeft.h, corner.v, false);
}

void SpreadTypeColumnHit(int16_t item, Point global) {
  if (item == 1) TrackSpreadTypePalette(global);
}

namespace {
// An event the tracking does not take goes to the program's dispatcher (the event hook the shell
// installs). Without one an update is still taken off its window, which would otherwise report it
// for ever and hold the loop.
void DispatchWhileTracking(EventRecord& ev) {
  if (ev.what == nullEvent) return;
  if (ZMKXEventHookProc dispatch = ZMKXGetEventHook(0)) {
    dispatch(0, &ev);
    return;
  }
  if (ev.what == updateEvt) {
    WindowPtr w = reinterpret_cast<WindowPtr>(ev.message);
    if (w && IsValidWindowPtr(w)) {
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
}
}  // namespace

void TrackSpreadTypePalette(Point global) {
  WindowPtr sheet = GetWindowOfNumber(kSpreadWindow);
  WindowPtr pal = Palette();
  ListHandle list = sheet ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr;
  if (!sheet || !pal || !list) return;
  const int16_t v = GetSpreadWalkerRow();
  const int16_t savedRes = CurResFile();
  const Point local = ToLocal(sheet, global);
  const int16_t row = int16_t((*list)->visible.top + local.v / kSpreadRowHeight);
  if (row < 0 || row > GetSpreadLastRow()) return;
  const int32_t t = GetSpreadRowType(row);
  SpreadRowInput old;
  ReadRowInput(row, old);

  // Step 2: the palette over the clicked row, the current type's item over the type column.
  if (refnums.lumStrRefNum > 0) UseResFile(refnums.lumStrRefNum);
  const int16_t top = int16_t(local.v / kSpreadRowHeight * kSpreadRowHeight);
  const Point at = ToGlobal(sheet, Point{top, int16_t(-kTypePaletteItemWidth * t)});
  MoveWindow(pal, at.h, at.v, false);
  EnableSpreadTypeItems(row);
  for (int16_t item = 1; item <= kTypePaletteItems; ++item) SetItemOn(item, item == t + 1);
  PlaceSpreadTypePalette();
  ShowHide(pal, true);
  gTrackedItem = int16_t(t + 1);
  int32_t chosen = t;

  // Step 3: the tracking loop. The last mouse point starts outside the palette.
  Point mouse{-10, -10};
  if (ScriptIsPlaying()) {
    // The script's answer of every step counts, the one that lets the button go included.
    Point m = mouse;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(pal);
    for (;;) {
      const bool down = ScriptStillDown(&m);
      mouse = m;
      TrackOver(mouse, &chosen);
      if (!down) break;
    }
    SetPort(saved);
    // The script's last point gives the choice when it lies over an enabled item.
    const int16_t item = PaletteItemAt(mouse);
    if (item > 0 && TKIsItemEnabled(kSpreadTypePalette, item)) chosen = item - 1;
  } else {
    for (;;) {
      EventRecord ev{};
      if (GetNextEvent(everyEvent, &ev)) {
        if (ev.what == mouseDown) break;
        if (ev.what == keyDown && char(ev.message & charCodeMask) == kEscape) {
          DispatchWhileTracking(ev);
          break;
        }
        if (ev.what == mouseUp) {
          mouse = ToLocal(pal, ev.where);
          TrackOver(mouse, &chosen);
          if (chosen != t) break;
          continue;
        }
        if (ev.what == osEvt && (uint32_t(ev.message) >> 24) == kMouseMovedMessage) {
          mouse = ToLocal(pal, ev.where);
          TrackOver(mouse, &chosen);
          continue;
        }
        // The rest of the program goes on while the palette tracks: windows are redrawn, keys
        // and the program's own events reach their handlers.
        DispatchWhileTracking(ev);
        continue;
      }
      // No event waiting: the button let go without a release reaching us is the loss of the
      // capture.
      if (!Button()) break;
    }
  }

  // Steps 4 and 5.
  const bool cancelled = IsPaletteCancel(mouse);
  Commit();
  TKListClick(kSpreadWindow, kSpreadList, global, false);
  StartEdit();
  ShowHide(pal, false);
  gTrackedItem = 0;

  // Step 6.
  if (cancelled) {
    SelectRowEntity(row);
  } else if (chosen == t) {
    SelectRowEntity(row);
    ResetSpreadEntryTimes();
    CommitSpreadRowCells(row, true);
  } else {
    bool stop = false;
    if (v != row && GetSpreadRowDirty(v) == eRowUserDirty) stop = ResolveDirtyRows(v, 1, true) != 0;
    if (!stop) ChangeSpreadRowType(row, chosen, old, true);
  }
  UseResFile(savedRes);
}

void SetCurrentRowType(int32_t type) {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t row = GetSpreadWalkerRow();
  if (!IsSpreadRow(row)) return;
  if (!TypeAllowed(row, type)) {
    SysBeep(3);
    return;
  }
  SpreadRowInput old;
  ReadRowInput(row, old);
  if (type == old.rowFeatType) return;
  ChangeSpreadRowType(row, type, old, false);
}

void ChangeSpreadRowType(int16_t r, int32_t n, const SpreadRowInput& old, bool fromPalette) {
  const int32_t o = old.rowFeatType;
  // Step 1.
  if (IsSnapshotPending() || o == eSprDone) {
    RecordSheetUndo(fromPalette ? 5 : 6, r);
    SetSnapshotPending(false);
  }
  // Step 2: a row with an entity, or one in the middle of the sheet, keeps what it can.
  SpreadRowInput input = old;
  bool kept = false, keepEnd = false, keepCells = false;
  if (IsValidGeo(GetSpreadRowEntity(r))) {
    if (fromPalette) BeginGeoUpdate(false);
    RememberTypeChangeDefaults(input, n, &keepEnd, &keepCells);
    if (fromPalette) EndGeoUpdate();
    kept = true;
  } else if (r != GetSpreadLastRow()) {
    SetSpreadRowDirty(r, eRowUserDirty);
    kept = true;
  }
  // Step 3.
  SetSpreadRowType(r, n);
  if (WindowPtr pal = Palette()) {
    const Rect item = TKGetItemRecRect(kSpreadTypePalette, 1);
    InvalWindowRect(pal, &item);
  }
  if (kept) ApplySpreadTypeLocksKeepLabel(n, r);
  else ApplySpreadTypeLocks(n, r);
  RestoreNextLineHorizontal(n == eSprLine);
  // Step 4.
  if (n == eSprDone) EnterNextSpreadRow(false);
  // Step 5: the shape that was closed is open again from the row before.
  if (o == eSprDone) {
    const int16_t p = PrevShapeRow(r);
    if (p >= 0) {
      SetSpreadRowDirty(p, eRowUserDirty);
      ScanSpreadRows(p, r, true);
    }
    SetSpreadUndoKind(2);
  }
  // Step 6.
  if (fromPalette) ResetSpreadEntryTimes();
  // Step 7.
  if (kept) {
    for (int16_t c = 1; c < kSpreadColumns; ++c) BlankSpreadCell(r, c);
    if (keepEnd) WriteRowInputEndPoint(r, input);
    if (keepCells) {
      WriteRowInputCells(r, input);
      SetSpreadRowSectMode(r, int16_t(input.sectMode));
    }
    FillSpreadRowDefaults(r);
    if (!fromPalette) ResetSpreadEntryTimes();
    CommitSpreadRowCells(r, true);
    SetSpreadRowDirty(r, eRowUserDirty);
    int32_t exit = rowStateUndefined;
    GetRowExitCode(r, &exit);
    SetSpreadRowExitState(r, exit);
    if (IsSpreadRow(int16_t(r + 1))) SetSpreadRowState(int16_t(r + 1), exit);
  } else {
    FillSpreadRowDefaults(r);
    if (fromPalette) CommitSpreadRowCells(r, true);
  }
  // Step 8.
  MarkArcNeedsPick(r, n, o);
  SetSpreadRowFeatRef(r, kNoGeoRef);
  SetSpreadRowFeatCon2(r, kNoGeoRef);
}

void InstallSpreadTypePalette() {
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.setCurrentRowType = SetCurrentRowType;
  SetSpreadSheetHooks(h);
}
