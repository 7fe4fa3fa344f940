/*
 * Shows the coordinate systems as a list with number, eye, comment, station and WFO columns, and
 * carries edits and clicks back to the CS records. ShowCSList loads the saved layout and creates
 * the dialog, whose initialisation attaches the list, fills it and applies that layout. Each row
 * is an array of cells whose first cell holds the CS number; later calls find the CS by that
 * number, since sorting moves rows. A last row with caption cells creates a new CS. Hooks can take
 * over changing and deleting the current CS, and closing the dialog saves the layout.
 */
#include "ui/lists/cs_list_dlg.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_create.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/station_rows.h"
#include "platform/oswin/oswin.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The layout is both saved and loaded under this name, so changing it loses the widths, order and
// sorting users have stored.
constexpr char kLayoutName[] = "CCSListDlg";
constexpr int32_t kColumns = CCSListDlg::kColumns;
constexpr int32_t kStationColumn = 3, kWFOColumn = 4, kNameColumn = 2, kEyeColumn = 1;
// Set by the constructor of CCSListDlg and cleared by its destructor; the free functions reach the
// list through it.
CCSListDlg* gDialog = nullptr;
CSListHooks gHooks;

// CS display states.
constexpr int32_t kStateHidden = 1, kStateShown = 2;

// Gives an empty string when the resource is missing; callers use that to keep their defaults.
std::string LoadedString(UINT id) {
  char buf[256] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, buf, int32_t(sizeof buf));
  return buf;
}

// The dialog object outlives its window, so the list's window is tested as well as the pointer.
bool HasList() { return gDialog && gDialog->List().GetSafeHwnd(); }
// Has to be asked before a row's number is used: the new row has three cells and no CS number in
// the first.
bool IsNewRow(const EyeListCell* cells) { return cells && cells[0].caption; }

// Width 0 hides the station column while there is only one work piece to choose.
int32_t StationWidth() { return GetWPCount() > 1 ? 70 : 0; }

// The machine's work pieces in its order: number and name.
struct Station {
  int32_t wp;
  std::string name;
};
std::vector<Station> StationChoices() {
  std::vector<Station> out;
  // An empty result tells BuildCSRow to leave the station cell blank.
  if (GetWPCount() <= 1) return out;
  std::vector<int32_t> numbers;
  const int16_t count = GetStationRowCount();
  for (int16_t i = 0; i < count; ++i)
    if (const StationRow* row = GetStationRow(i)) numbers.push_back(row->wp);
  // Before the station rows are built the work pieces are numbered from 1.
  if (numbers.empty())
    for (int32_t wp = 1; wp <= GetWPCount(); ++wp) numbers.push_back(wp);
  for (int32_t wp : numbers) {
    std::string name;
    GetWPName(wp, &name);
    out.push_back({wp, name});
  }
  return out;
}

std::string WFOText(int32_t wfo) { return wfo != 0 ? std::to_string(wfo) : std::string(); }

// Changes the cell record and the control's item together, so the two keep the same text.
void SetShownText(HWND list, int32_t row, int32_t column, EyeListCell& cell, const std::string& text) {
  cell.text = text;
  LVITEMA sub{};
  sub.iSubItem = column;
  sub.pszText = const_cast<LPSTR>(cell.text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
}

// Returns null for a list entry whose CS has no record or is not in use, and callers skip it. List
// indexes and row numbers can therefore differ even in an unsorted list. The array comes from
// new[] and is meant to be passed to InsertListRow.
EyeListCell* BuildCSRow(int16_t index, const std::vector<Station>& stations) {
  const int16_t cs = GetCSListEntry(index);
  const CSRec* rec = GetCSRec(cs);
  if (!rec || !rec->inUse) return nullptr;
  auto* cells = new EyeListCell[kColumns];
  cells[0].kind = kEyeCellInteger;
  cells[0].text = " ";
  // The CS number that clicks, edits and row searches read back; the text itself is only a blank.
  cells[0].intValue = cs;
  cells[0].realValue = cs;
  cells[0].keyColumn = 1;
  cells[kEyeColumn].kind = kEyeCellImage;
  cells[kEyeColumn].imageOff = 0;
  cells[kEyeColumn].imageOn = 1;
  cells[kEyeColumn].state = rec->displayState == kStateShown ? 1 : 0;
  cells[kEyeColumn].marked = GetCSListMarked(index) ? 1 : 0;
  cells[kEyeColumn].clickMarks = 1;
  cells[kNameColumn].kind = kEyeCellText;
  cells[kNameColumn].text = GetCSNameString(cs, true);
  cells[kNameColumn].editable = 1;
  cells[kStationColumn].kind = kEyeCellText;
  if (!stations.empty()) {
    const int32_t wp = GetCSWorkpiece(cs);
    // A CS whose work piece is not among the stations falls back to position 0 and shows the first
    // station's name. With stations 3, 1, 2 and work piece 2 the position is 2.
    int32_t at = 0;
    for (size_t i = 0; i < stations.size(); ++i)
      if (stations[i].wp == wp) at = int32_t(i);
    cells[kStationColumn].intValue = at;
    cells[kStationColumn].text = stations[size_t(at)].name;
  }
  const int32_t wfo = GetCSWFO(cs);
  cells[kWFOColumn].kind = kEyeCellInteger;
  cells[kWFOColumn].intValue = wfo;
  cells[kWFOColumn].realValue = wfo;
  cells[kWFOColumn].text = wfo != 0 ? " " : "";
  cells[kWFOColumn].editable = 1;
  // Set on the final cell of the array: index 4 here, index 2 in the new row.
  cells[kWFOColumn].last = 1;
  return cells;
}

EyeListCell* BuildNewRow() {
  // Three text cells, as many as the rows' leading columns that show text.
  auto* cells = new EyeListCell[3];
  const std::string text = LoadedString(kCSListNewRowString);
  for (int32_t c = 0; c < 3; ++c) {
    cells[c].kind = kEyeCellText;
    cells[c].text = text;
    cells[c].caption = 1;
  }
  cells[2].last = 1;
  return cells;
}

void SetRowState(HWND list, int32_t row, UINT state) {
  LVITEMA s{};
  s.state = state;
  // Both bits are in the mask, so a state of 0 clears selection and focus together.
  s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
}

}  // namespace

void SetCSListHooks(const CSListHooks& hooks) { gHooks = hooks; }
const CSListHooks& GetCSListHooks() { return gHooks; }

// ---- The list ----

CCSListCtrl::~CCSListCtrl() {
  if (ownImages_) {
    // The control lets go of the image list before it is destroyed; otherwise a living window
    // would keep a dead handle.
    if (GetSafeHwnd() && IsWindow(GetSafeHwnd())) SendMessageA(GetSafeHwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(ownImages_);
  }
}

void CCSListCtrl::OnSubClassWindow() {
  CEyeListCtrl::OnSubClassWindow();
  // A list that already has images keeps them; ownImages_ then stays unset and the destructor
  // destroys nothing.
  if (!ImageList()) {
    HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kListDialogImages));
    if (strip) {
      ownImages_ = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 8, 0);
      if (ownImages_) ImageList_AddMasked(ownImages_, strip, RGB(255, 0, 255));
      // ImageList_AddMasked copies the pixels, with magenta as the transparent colour, so the
      // bitmap can go at once.
      DeleteObject(strip);
      SetImageList(ownImages_);
    }
  }
  std::vector<std::string> titles = {"", "", "Comment", "SP", "WFO"};
  const std::string given = LoadedString(kCSListColumnsString);
  if (!given.empty()) {
    size_t from = 0;
    // Titles are cut at the bars, and those the string does not reach keep their defaults. "A|B"
    // sets the first two: after "B" the start is 4, beyond the length of 3, and the loop ends. An
    // empty part between two bars gives an empty title.
    for (size_t i = 0; i < titles.size() && from <= given.size(); ++i) {
      size_t bar = given.find('|', from);
      if (bar == std::string::npos) bar = given.size();
      titles[i] = given.substr(from, bar - from);
      from = bar + 1;
    }
  }
  RECT r;
  GetClientRect(GetSafeHwnd(), &r);
  const int32_t w4 = StationWidth();
  // 110 is the sum of the fixed widths 40, 20 and 50. A client width of 400 leaves the comment
  // column 290, or 220 when the station column takes its 70.
  const int32_t widths[kColumns] = {40, 20, std::max<int32_t>(0, r.right - 110 - w4), w4, 50};
  for (int32_t c = 0; c < kColumns; ++c) InsertColumn(c, titles[size_t(c)].c_str(), widths[c], LVCFMT_LEFT);
}

LRESULT CCSListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Posted by OnCellClick with the list index in wParam and the CS number in lParam.
  if (msg == kListMakeCurrentMessage) {
    MakeCurrent(int16_t(wParam), int16_t(lParam));
    return 1;
  }
  if (msg == kListFrameMenuMessage) {
    // The position arrives in screen coordinates, while RunContextMenu expects client ones; -1
    // makes it use the focused row.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(GetSafeHwnd(), &p);
    RunContextMenu(p, -1);
    return 1;
  }
  return CEyeListCtrl::WindowProc(msg, wParam, lParam);
}

void CCSListCtrl::MakeCurrent(int16_t index, int16_t cs) {
  if (!IsValidCS(cs)) return;
  if (cs != GetCurCS()) {
    if (gHooks.changeCurrentCS)
      gHooks.changeCurrentCS(cs);
    else
      SetCurCS(cs, true);
  }
  // The hook may leave another CS current; the list index and the eyes then stay as they are.
  if (GetCurCS() != cs) return;
  SetCurCSListIndex(index);
  // Changing the current CS can change display states, so every row is compared with its record
  // and only those that differ are repainted.
  for (int32_t r = 0; r < RowCount(); ++r) {
    int32_t n = 0;
    EyeListCell* cells = RowCells(r, &n);
    if (!cells || IsNewRow(cells) || n < 2) continue;
    const CSRec* rec = GetCSRec(int16_t(cells[0].intValue));
    // Display state 4 counts as open here, as well as state 2.
    const int32_t open = rec && (rec->displayState == kStateShown || rec->displayState == 4) ? 1 : 0;
    if (cells[kEyeColumn].state != open) {
      cells[kEyeColumn].state = open;
      RepaintRow(r);
    }
  }
}

void CCSListCtrl::OnCellChanged(int32_t row, int32_t column, EyeListCell* cell) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  if (!cells || !cell || IsNewRow(cells)) return;
  const int16_t cs = int16_t(cells[0].intValue);
  if (!IsValidCS(cs)) return;
  if (column == kNameColumn) {
    std::string name = cell->text;
    // A name that is too long is cut, and the cell is set to the cut text so that it shows what
    // will be stored.
    if (name.size() > size_t(kCSNameMax)) {
      name.resize(size_t(kCSNameMax));
      SetShownText(GetSafeHwnd(), row, column, *cell, name);
    }
    // Only a real change makes an undo state, and it is pushed before the new name is set.
    if (name != GetCSNameString(cs, true)) {
      PushUndoState(12);
      SetCSName(cs, name.c_str());
    }
    SetCSWindowCaption();
    return;
  }
  if (column == kWFOColumn) {
    // The editor lets only integers through; the offset is held to its range and the cell
    // shows what the CS holds, never a value it does not.
    const int32_t wfo = std::clamp<int32_t>(cell->intValue, 0, kCSWFOMax);
    // An entry of -3 has become 0 by now, which is stored as 0 and shown as an empty cell.
    SetCSWFO(cs, wfo);
    cell->intValue = wfo;
    cell->realValue = wfo;
    SetShownText(GetSafeHwnd(), row, column, *cell, WFOText(wfo));
    RepaintRow(row);
    return;
  }
  // The mark belongs to the CS list and not to the row, so the CS number is turned into its list
  // index first.
  if (column == kEyeColumn && cell->kind == kEyeCellImage) SetCSListMarked(CSNumberToListIndex(cs), cell->marked != 0);
}

// A click does one of three things: on the new row it adds a CS, in the eye column it switches the
// display, and anywhere else it makes the row's CS current.
void CCSListCtrl::OnCellClick(int32_t row, int32_t column, EyeListCell*) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  if (!cells) return;
  if (IsNewRow(cells)) {
    AddCSRow(-1, false);
    return;
  }
  const int16_t cs = int16_t(cells[0].intValue);
  if (column == kEyeColumn) {
    CSRec* rec = GetCSRec(cs);
    if (!rec) return;
    // Only states 1 and 2 are switched; a CS in any other state keeps it and nothing is redrawn.
    if (rec->displayState == kStateHidden || rec->displayState == kStateShown) {
      rec->displayState = rec->displayState == kStateHidden ? kStateShown : kStateHidden;
      cells[kEyeColumn].state = rec->displayState == kStateShown ? 1 : 0;
      RepaintRow(row);
      RefreshGeoWindow(false, nullptr);
    }
    return;
  }
  // Posted and not called, so the switch runs after the list has finished handling this click. The
  // index comes from the CS number because the row may have been sorted elsewhere.
  PostMessageA(GetSafeHwnd(), kListMakeCurrentMessage, WPARAM(CSNumberToListIndex(cs)), LPARAM(cs));
  SelectWindowSlot(kCSListDlgWindow, 1);
}

void CCSListCtrl::RunContextMenu(POINT client, int32_t row) {
  HWND h = GetSafeHwnd();
  // Without a row the focused one is used; if there is none, the menu opens with the selection
  // unchanged.
  if (row < 0) row = int32_t(SendMessageA(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  if (row >= 0) SetRowState(h, row, LVIS_SELECTED | LVIS_FOCUSED);
  POINT screen = client;
  ClientToScreen(h, &screen);
  // Point takes the vertical coordinate first.
  DoContextMenu(Point{int16_t(screen.y), int16_t(screen.x)}, kCSListDlgWindow, false, 0);
}

void CCSListCtrl::OnCellRightClick(POINT client, int32_t row, int32_t, EyeListCell*) { RunContextMenu(client, row); }

void CCSListCtrl::OnDeleteKey(int32_t, EyeListCell* cells) {
  if (!cells || IsNewRow(cells)) return;
  // The hook receives no row, so the cells serve only to rule out the new row. Without a hook the
  // key does nothing.
  if (gHooks.deleteCurrentCS) gHooks.deleteCurrentCS();
}

// ---- The dialog ----

CCSListDlg::CCSListDlg() : COSKSimpleWnd(kListDialogTemplate) { gDialog = this; }

CCSListDlg::~CCSListDlg() {
  // Cleared only if it still points here, so that another dialog's registration survives.
  if (gDialog == this) gDialog = nullptr;
}

void CCSListDlg::SaveLayout() {
  int32_t n = kColumns;
  list_.GetSortState(&sortedColumn_, descending_, kColumns);
  list_.GetColumnOrder(order_, &n);
  // The count is passed by pointer and may have been changed by the call before, so it is set
  // again.
  n = kColumns;
  list_.GetColumnWidths(widths_, &n);
  // With one work piece the station column is hidden, not narrowed by the user: the width it
  // had stays the one kept.
  int32_t widths[kColumns];
  std::copy(std::begin(widths_), std::end(widths_), widths);
  if (GetWPCount() <= 1) widths[kStationColumn] = stationWidth_;
  // The last argument chooses the direction: true here saves, false in ShowCSList loads.
  SyncColDefs(n, widths, order_, descending_, &sortedColumn_, kLayoutName, true);
}

void CCSListDlg::ApplyLayout() {
  // -1 in the first entry means that no layout was loaded, and the list keeps the order and widths
  // it has.
  if (order_[0] != -1) list_.SetColumnOrder(order_, kColumns);
  if (widths_[0] != -1) {
    int32_t widths[kColumns];
    std::copy(std::begin(widths_), std::end(widths_), widths);
    if (GetWPCount() <= 1) widths[kStationColumn] = 0;
    list_.SetColumnWidths(widths, kColumns);
  }
  list_.SetSortState(sortedColumn_ >= 0 ? sortedColumn_ : 0, descending_, kColumns);
}

void CCSListDlg::OnInitDialog() {
  SetWindowTextA(hwnd_, "");
  // Attaching comes first, because RefreshCSList returns at once while the list has no window.
  list_.Attach(GetDlgItem(hwnd_, kListDialogItem));
  RefreshCSList();
  RECT r;
  GetClientRect(hwnd_, &r);
  ::MoveWindow(list_.GetSafeHwnd(), 0, 0, r.right, r.bottom, TRUE);
  ApplyLayout();
}

LRESULT CCSListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      // WM_DESTROY reaches the dialog before its child windows are destroyed, so the list can
      // still be asked for its columns.
      SaveLayout();
      return 0;
    case WM_SIZE:
      if (list_.GetSafeHwnd()) ::MoveWindow(list_.GetSafeHwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_NCHITTEST: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (list_.GetSafeHwnd() && list_.IsInSizeGrip(p)) return HTGROWBOX;
      return 0;
    }
    case WM_NOTIFY:
      return HandleListBalloonHelp(hwnd_, msg, reinterpret_cast<NMHDR*>(lParam), kCSListHelpContext, kCSListHelpText) ? 1 : 0;
    default:
      (void)wParam;
      return 0;
  }
}

CCSListDlg* GetCSListDialog() {
  // The constructor stores the object in gDialog, so the result of new is not needed here.
  if (!gDialog) new CCSListDlg;  // for the whole run
  return gDialog;
}

bool IsCSListDialogOpen() { return HasList() && GetWindowOfNumber(kCSListDlgWindow) != nullptr; }

void ShowCSList() {
  CCSListDlg* d = GetCSListDialog();
  // The dialog is created only when it has no window; otherwise the call just shows the slot
  // again.
  if (!d->GetSafeHwnd()) {
    int32_t widths[kColumns] = {-1, -1, -1, -1, -1}, order[kColumns] = {-1, -1, -1, -1, -1}, sorted = -1;
    uint8_t flags[kColumns] = {};
    // Loaded before the dialog is created, because OnInitDialog already applies these fields.
    if (SyncColDefs(kColumns, widths, order, flags, &sorted, kLayoutName, false)) {
      std::memcpy(d->widths_, widths, sizeof widths);
      std::memcpy(d->order_, order, sizeof order);
      std::memcpy(d->descending_, flags, sizeof flags);
      d->sortedColumn_ = sorted;
      // A stored width of 0 is not taken over, so the column keeps a usable width for when a
      // second work piece appears.
      if (widths[kStationColumn] > 0) d->stationWidth_ = widths[kStationColumn];
    } else {
      std::fill(std::begin(d->widths_), std::end(d->widths_), -1);
      std::fill(std::begin(d->order_), std::end(d->order_), -1);
      d->sortedColumn_ = -1;
    }
    OSWinSetModuleFiles(refnums.appRefNum, gTextFileRefs.uiText);
    HWND owner = OSKGetMainWin() ? OSKGetMainWin() : GetDesktopWindow();
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kListDialogTemplate), owner,
                                  &COSKSimpleWnd::DlogProc, reinterpret_cast<LPARAM>(d));
    if (dlg) {
      ShowWindow(dlg, SW_HIDE);
      ZMKXSetCreationSubclassWin(dlg, 1, 0);
      NewDlogWindow(kCSListDlog, kCSListDlgWindow);
      if (d->widths_[0] == -1) {
        // The comment column fills what the others leave.
        RECT r{};
        GetClientRect(d->List().GetSafeHwnd(), &r);
        const int32_t w4 = StationWidth();
        const int32_t defaults[kColumns] = {40, 20, std::max<int32_t>(20, r.right - 110 - w4), w4, 50};
        d->List().SetColumnWidths(defaults, kColumns);
      }
    }
  }
  ShowWindowSlot(kCSListDlgWindow, true);
}

// Rebuilds all rows from the CS list. The new cells are made before the old ones are cleared, the
// new row is added last, and the selection goes back to the current CS.
void RefreshCSList() {
  if (!HasList()) return;
  CCSListCtrl& list = gDialog->List();
  const std::vector<Station> stations = StationChoices();
  std::vector<EyeListCell*> rows;
  const int16_t count = GetCSListCount();
  for (int16_t i = 0; i < count; ++i)
    if (EyeListCell* cells = BuildCSRow(i, stations)) rows.push_back(cells);
  list.ClearRows();
  SendMessageA(list.GetSafeHwnd(), LVM_DELETEALLITEMS, 0, 0);
  for (EyeListCell* cells : rows) InsertListRow(&list, -1, cells, kColumns);
  InsertListRow(&list, -1, BuildNewRow(), 3);
  SelectCSRow(CSNumberToListIndex(GetCurCS()));
}

// Goes through the CS number, since sorting and skipped entries break any fixed relation between
// index and row. Gives -1 without a list, for an entry without a CS or when no row shows it.
int32_t CSRowOfListIndex(int16_t index) {
  if (!HasList()) return -1;
  const int16_t cs = GetCSListEntry(index);
  if (cs <= 0) return -1;
  CCSListCtrl& list = gDialog->List();
  for (int32_t r = 0; r < list.RowCount(); ++r) {
    int32_t n = 0;
    const EyeListCell* cells = list.RowCells(r, &n);
    if (cells && !IsNewRow(cells) && cells[0].intValue == cs) return r;
  }
  return -1;
}

void SelectCSRow(int16_t index) {
  const int32_t row = CSRowOfListIndex(index);
  if (row < 0) return;
  HWND h = gDialog->List().GetSafeHwnd();
  SetRowState(h, row, LVIS_SELECTED | LVIS_FOCUSED);
  // FALSE asks for the whole row, so a partly visible one is scrolled in too.
  SendMessageA(h, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

int16_t AddCSRow(int32_t row, bool orient) {
  (void)row;  // the CS list keeps ascending numbers: a new CS sorts where its number goes
  // Pushed before NewCS, so the undo state comes ahead of the change.
  PushUndoState(11);
  int16_t index = 0;
  const int16_t cs = NewCS(&index);
  if (cs <= 0) return -1;
  if (orient) OrientCSToView(cs);
  // A closed list does not stop the creation: the CS exists, and the next filling of the list will
  // show it.
  if (!HasList()) return cs;
  CCSListCtrl& list = gDialog->List();
  if (EyeListCell* cells = BuildCSRow(index, StationChoices())) {
    // Inserted ahead of the new row: with 6 rows the position is 5. The lower bound of 0 covers an
    // empty list.
    InsertListRow(&list, std::max<int32_t>(0, list.RowCount() - 1), cells, kColumns);
    if (list.SortedColumn() >= 0) list.SortByColumn(list.SortedColumn());
    HWND h = list.GetSafeHwnd();
    // All rows are cleared first, since selecting one row does not deselect the others.
    for (int32_t r = 0; r < list.RowCount(); ++r) SetRowState(h, r, 0);
    // Selected after sorting, as the row is looked up again by its CS number.
    SelectCSRow(index);
  }
  return cs;
}
