/*
 * Shows the workgroups as rows of a list, closed by a caption row that makes a new workgroup when
 * clicked. Clicking an eye changes the workgroup's display state in its record and redraws the
 * geometry; clicking another cell posts a message that ends in MakeCurrent, which switches the
 * current workgroup and sets the eyes anew. Callers name a workgroup by its index in the workgroup
 * list, counted from 1, and FindWGRow turns that into a row, since sorting separates the two. The
 * dialog object outlives its window and carries the column layout from one opening to the next.
 */
#include "ui/lists/wg_list_dlg.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/workgroups.h"
#include "platform/oswin/oswin.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kLayoutName[] = "CWGListDlg";
constexpr int32_t kColumns = 4;
CWGListDlg* gDialog = nullptr;
WGListHooks gHooks;

// Workgroup visibility states.
constexpr int32_t kStateCurrent = 0, kStateHidden = 1, kStateShown = 2, kStateFixed = 4;

std::string LoadedString(UINT id) {
  char buf[256] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, buf, int32_t(sizeof buf));
  return buf;
}

// The pieces of a "|"-separated title string, at most `count`.
std::vector<std::string> TitlePieces(const std::string& given, size_t count) {
  std::vector<std::string> out;
  size_t from = 0;
  // Empty pieces are kept, so each title stays with its column: "A||B" gives "A", "" and "B".
  // After the last piece `from` is 5, past the size of 4, and the loop ends.
  while (out.size() < count && from <= given.size()) {
    size_t bar = given.find('|', from);
    if (bar == std::string::npos) bar = given.size();
    out.push_back(given.substr(from, bar - from));
    from = bar + 1;
  }
  return out;
}

// Picks one of the images 4 to 7: role 1 takes 6 or 7 by info3, other roles take 4 or 5 by info2.
int32_t TypeImage(const WGRec& r) {
  if (r.role == 1) return r.info3 ? 7 : 6;
  return r.info2 ? 5 : 4;
}

// A workgroup in the current state has no visibility of its own here: its eye follows
// GetCurWGState.
bool OpenForRefresh(int32_t state) {
  return state == kStateShown || (state == kStateCurrent && GetCurWGState() == kStateShown);
}

// The cells of a workgroup's row; null when the number has no record.
EyeListCell* BuildWGRow(int16_t index, bool open) {
  // `index` is a place in the workgroup list, `wg` the workgroup's number; the row stores only the
  // number. The record is checked before the cells are allocated, so a null answer leaves nothing
  // to free.
  const int16_t wg = GetWGListEntry(index);
  const WGRec* rec = GetWGRec(wg);
  if (!rec) return nullptr;
  auto* cells = new EyeListCell[kColumns];
  cells[0].kind = kEyeCellInteger;
  cells[0].text = " ";
  cells[0].intValue = wg;
  cells[0].realValue = wg;
  cells[0].keyColumn = 1;
  cells[1].kind = kEyeCellImage;
  // The eye uses images 0 and 1, and a marked cell shows its image + 2: an open, marked eye is 1 +
  // 2 = 3. The type images start at 4, clear of that range.
  cells[1].imageOff = 0;
  cells[1].imageOn = 1;
  cells[1].marked = GetWGListMarked(index) ? 1 : 0;
  cells[1].state = open ? 1 : 0;
  cells[1].clickMarks = 1;
  cells[2].kind = kEyeCellText;
  cells[2].text = GetWGNameString(wg, true, true);
  cells[2].editable = 1;
  cells[3].kind = kEyeCellImage;
  // Both states get the same image, so the type picture does not change when the row gains the
  // focus.
  cells[3].imageOn = cells[3].imageOff = TypeImage(*rec);
  cells[3].last = 1;
  return cells;
}

EyeListCell* BuildNewRow() {
  auto* cells = new EyeListCell[kColumns];
  const std::string text = LoadedString(kWGListNewRowString);
  for (int32_t c = 0; c < kColumns; ++c) {
    // The caption flag on the first cell is what keeps this row below the others in either sort
    // direction and what IsNewRow tests.
    cells[c].kind = kEyeCellText;
    cells[c].text = text;
    cells[c].caption = 1;
  }
  cells[kColumns - 1].last = 1;
  return cells;
}

// Answers false for a null array too, so callers that go on to read cells need their own null
// check.
bool IsNewRow(const EyeListCell* cells) { return cells && cells[0].caption; }

void SetRowState(HWND list, int32_t row, UINT state) {
  LVITEMA s{};
  s.state = state;
  // The mask limits the change to these two bits; a state of 0 clears both.
  s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&s));
}

bool HasList() { return gDialog && gDialog->List().GetSafeHwnd(); }

// A new row goes where the saved sort puts it, in its saved direction.
void ResortList(CEyeListCtrl& list) {
  // Without a sorted column (-1) the row stays where it was inserted.
  if (list.SortedColumn() >= 0) list.SortByColumn(list.SortedColumn());
}

}  // namespace

void SetWGListHooks(const WGListHooks& hooks) { gHooks = hooks; }
const WGListHooks& GetWGListHooks() { return gHooks; }

// ---- The list ----

CWGListCtrl::~CWGListCtrl() {
  if (ownImages_) {
    // The images are taken out of a window that still exists before they are destroyed; only a
    // list made by this class is in ownImages_.
    if (GetSafeHwnd() && IsWindow(GetSafeHwnd())) SendMessageA(GetSafeHwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(ownImages_);
  }
}

void CWGListCtrl::OnSubClassWindow() {
  CEyeListCtrl::OnSubClassWindow();
  if (!ImageList()) {
    HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kListDialogImages));
    if (strip) {
      ownImages_ = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 8, 0);
      if (ownImages_) ImageList_AddMasked(ownImages_, strip, RGB(255, 0, 255));
      DeleteObject(strip);
      SetImageList(ownImages_);
    }
  }
  const std::string given = LoadedString(kWGListColumnsString);
  std::vector<std::string> titles = {"", "", "Comment", ""};
  if (!given.empty()) {
    // At most kColumns pieces come back, which keeps titles[i] in range. Fewer pieces leave the
    // remaining defaults.
    const std::vector<std::string> pieces = TitlePieces(given, kColumns);
    for (size_t i = 0; i < pieces.size(); ++i) titles[i] = pieces[i];
  }
  RECT r;
  GetClientRect(GetSafeHwnd(), &r);
  const int32_t widths[kColumns] = {40, 20, std::max<int32_t>(0, r.right - 60), 20};
  for (int32_t c = 0; c < kColumns; ++c) InsertColumn(c, titles[size_t(c)].c_str(), widths[c], LVCFMT_LEFT);
}

LRESULT CWGListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kListMakeCurrentMessage) {
    MakeCurrent(int16_t(wParam), int16_t(lParam));
    return 1;
  }
  if (msg == kListFrameMenuMessage) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The message carries screen coordinates, while RunContextMenu expects client ones; -1 lets it
    // use the focused row.
    ScreenToClient(GetSafeHwnd(), &p);
    RunContextMenu(p, -1);
    return 1;
  }
  return CEyeListCtrl::WindowProc(msg, wParam, lParam);
}

void CWGListCtrl::MakeCurrent(int16_t index, int16_t wg) {
  if (index == WGNumberToIndex(GetCurWG()) && wg == GetCurWG()) return;
  if (!IsValidWG(wg)) return;
  if (gHooks.changeCurrentWG)
    gHooks.changeCurrentWG(wg);
  else
    SetCurWG(wg);
  // Neither call above is taken at its word: if the current workgroup is still another one, the
  // eyes and the caption stay as they were.
  if (GetCurWG() != wg) return;
  // Every eye opens for a shown workgroup; the new current one shows closed.
  for (int32_t r = 0; r < RowCount(); ++r) {
    int32_t n = 0;
    EyeListCell* cells = RowCells(r, &n);
    // The caption row has no workgroup behind it, and a row of fewer than two cells has no eye.
    if (!cells || IsNewRow(cells) || n < 2) continue;
    const WGRec* rec = GetWGRec(int16_t(cells[0].intValue));
    const int32_t open = rec && (rec->displayState == kStateShown || rec->displayState == kStateFixed) ? 1 : 0;
    if (cells[1].state != open) {
      cells[1].state = open;
      RepaintRow(r);
    }
  }
  SetWGWindowCaption();
}

void CWGListCtrl::OnCellChanged(int32_t row, int32_t column, EyeListCell* cell) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  if (!cells || !cell || IsNewRow(cells)) return;
  const int16_t wg = int16_t(cells[0].intValue);
  const int16_t index = WGNumberToIndex(wg);
  if (index <= 0) return;
  if (column == 2 && cell->kind == kEyeCellText) {
    if (cell->text.size() > size_t(kWGNameMax)) {
      // The cell and the list item each hold the text, so both are shortened; otherwise the list
      // would go on showing the long name.
      cell->text.resize(size_t(kWGNameMax));
      LVITEMA sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<LPSTR>(cell->text.c_str());
      SendMessageA(GetSafeHwnd(), LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
    }
    // The name is read with the same arguments as in BuildWGRow, so an edit that changes nothing
    // does not write the name.
    if (cell->text != GetWGNameString(wg, true, true)) SetWGName(wg, cell->text.c_str(), false);
    SetWGWindowCaption();
    return;
  }
  // The control has already changed the mark in the cell; this carries it over to the workgroup
  // list, from which BuildWGRow reads it at the next refresh.
  if (cell->kind == kEyeCellImage && column == 1) SetWGListMarked(index, cell->marked != 0);
}

void CWGListCtrl::OnCellClick(int32_t row, int32_t column, EyeListCell*) {
  int32_t n = 0;
  EyeListCell* cells = RowCells(row, &n);
  if (!cells) return;
  if (IsNewRow(cells)) {
    AddWGListRow(-1);
    return;
  }
  const int16_t wg = int16_t(cells[0].intValue);
  if (column == 1) {
    WGRec* rec = GetWGRec(wg);
    if (!rec) return;
    // Only hidden and shown swap. A workgroup in the current or fixed state matches neither
    // branch, and a click on its eye changes nothing.
    if (rec->displayState == kStateHidden) {
      rec->displayState = kStateShown;
      cells[1].state = 1;
      RepaintRow(row);
      // Showing only adds to the picture, so the one workgroup is drawn on top when the window is
      // not rendering. Hiding has to take something away and always refreshes the whole window.
      if (!IsGeoWindowRendering()) {
        BeginGeoUpdate(false);
        DrawWorkgroupGeometry(wg);
        EndGeoUpdate();
      } else {
        RefreshGeoWindow(false, nullptr);
      }
    } else if (rec->displayState == kStateShown) {
      rec->displayState = kStateHidden;
      cells[1].state = 0;
      RepaintRow(row);
      RefreshGeoWindow(false, nullptr);
    }
    return;
  }
  SelectWindowSlot(kWGListDlgWindow, 1);
  // Posted, not called, so the current workgroup changes only after this click has been handled.
  // WindowProc receives it and calls MakeCurrent.
  PostMessageA(GetSafeHwnd(), kListMakeCurrentMessage, WPARAM(WGNumberToIndex(wg)), LPARAM(wg));
}

void CWGListCtrl::RunContextMenu(POINT client, int32_t row) {
  HWND h = GetSafeHwnd();
  // When no row is given and none has the focus, the row stays negative and the menu opens without
  // touching the selection.
  if (row < 0) row = int32_t(SendMessageA(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  if (row >= 0) SetRowState(h, row, LVIS_SELECTED | LVIS_FOCUSED);
  POINT screen = client;
  ClientToScreen(h, &screen);
  // Point takes the vertical coordinate first.
  DoContextMenu(Point{int16_t(screen.y), int16_t(screen.x)}, kWGListDlgWindow, false, 0);
}

void CWGListCtrl::OnCellRightClick(POINT client, int32_t row, int32_t, EyeListCell*) { RunContextMenu(client, row); }

void CWGListCtrl::OnDeleteKey(int32_t, EyeListCell* cells) {
  if (!cells || IsNewRow(cells)) return;
  const int16_t wg = int16_t(cells[0].intValue);
  // Without a hook the key does nothing. The row itself is not removed here.
  if (gHooks.deleteWorkgroup) gHooks.deleteWorkgroup(wg);
}

// ---- The dialog ----

CWGListDlg::CWGListDlg() : COSKSimpleWnd(kListDialogTemplate) { gDialog = this; }

CWGListDlg::~CWGListDlg() {
  if (gDialog == this) gDialog = nullptr;
}

void CWGListDlg::RefreshList() {
  if (!HasList()) return;
  CWGListCtrl& list = gDialog->list_;
  std::vector<EyeListCell*> rows;
  const int16_t count = GetWGListCount();
  // The list is counted from 1. Entries without a record give no row, so there can be fewer rows
  // than `count`.
  for (int16_t i = 1; i <= count; ++i) {
    const WGRec* rec = GetWGRec(GetWGListEntry(i));
    if (EyeListCell* cells = BuildWGRow(i, rec && OpenForRefresh(rec->displayState))) rows.push_back(cells);
  }
  // ClearRows frees the old cell arrays and the message removes the items; both are needed before
  // the new arrays are handed over. Deleting the items also loses the selection, which is set
  // again at the end.
  list.ClearRows();
  SendMessageA(list.GetSafeHwnd(), LVM_DELETEALLITEMS, 0, 0);
  for (EyeListCell* cells : rows) InsertListRow(&list, -1, cells, kColumns);
  InsertListRow(&list, -1, BuildNewRow(), kColumns);
  SelectWGListRow(WGNumberToIndex(GetCurWG()));
}

void CWGListDlg::SaveLayout() {
  int32_t n = kColumns;
  list_.GetSortState(&sortedColumn_, descending_, kColumns);
  list_.GetColumnOrder(order_, &n);
  // `n` goes in by address as the array size, so it is set back to the full count before the
  // second call.
  n = kColumns;
  list_.GetColumnWidths(widths_, &n);
  SyncColDefs(n, widths_, order_, descending_, &sortedColumn_, kLayoutName, true);
}

void CWGListDlg::OnInitDialog() {
  SetWindowTextA(hwnd_, "Workgroups");
  list_.Attach(GetDlgItem(hwnd_, kListDialogItem));
  // Needs the attached list: RefreshList returns at once while HasList is false.
  RefreshList();
  RECT r;
  GetClientRect(hwnd_, &r);
  ::MoveWindow(list_.GetSafeHwnd(), 0, 0, r.right, r.bottom, TRUE);
  if (order_[0] != -1) list_.SetColumnOrder(order_, kColumns);
  if (widths_[0] != -1) list_.SetColumnWidths(widths_, kColumns);
  if (sortedColumn_ != -1) list_.SetSortState(sortedColumn_, descending_, kColumns);
}

LRESULT CWGListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      // A dialog gets WM_DESTROY before its child windows are destroyed, so the list can still be
      // asked for its columns.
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
      return HandleListBalloonHelp(hwnd_, msg, reinterpret_cast<NMHDR*>(lParam), kWGListHelpContext, kWGListHelpText) ? 1 : 0;
    default:
      (void)wParam;
      return 0;
  }
}

CWGListDlg* GetWGListDialog() {
  if (!gDialog) new CWGListDlg;  // for the whole run
  return gDialog;
}

// Asks whether the window exists, not whether it can be seen, unlike IsStationListVisible.
bool IsWGListDialogOpen() { return HasList() && GetWindowOfNumber(kWGListDlgWindow) != nullptr; }

void OpenWGListDialog() {
  CWGListDlg* d = GetWGListDialog();
  if (!d->GetSafeHwnd()) {
    int32_t widths[kColumns] = {-1, -1, -1, -1}, order[kColumns] = {-1, -1, -1, -1}, sorted = -1;
    uint8_t flags[kColumns] = {};
    // Read into local arrays and copied before CreateDialogParamA, because OnInitDialog runs
    // inside that call and applies the members. Entries that a shorter record does not hold stay
    // -1.
    if (SyncColDefs(kColumns, widths, order, flags, &sorted, kLayoutName, false)) {
      std::memcpy(d->widths_, widths, sizeof widths);
      std::memcpy(d->order_, order, sizeof order);
      std::memcpy(d->descending_, flags, sizeof flags);
      d->sortedColumn_ = sorted;
    } else {
      // Clears what an earlier opening left in the object, so that OnInitDialog does not apply it.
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
      NewDlogWindow(kWGListDlog, kWGListDlgWindow);
      if (d->widths_[0] == -1) {
        const int32_t defaults[kColumns] = {40, 20, -1, 20};
        d->List().SetColumnWidths(defaults, kColumns);
      }
    }
  }
  ShowWindowSlot(kWGListDlgWindow, false);
}

// Searches by workgroup number, since a row's place depends on the sort: of three workgroups
// sorted in descending order, the lowest number is in row 2, not row 0. Answers -1 without a list,
// an entry or a matching row.
int32_t FindWGRow(int16_t index) {
  if (!HasList()) return -1;
  const int16_t wg = GetWGListEntry(index);
  if (wg < 0) return -1;
  CWGListCtrl& list = gDialog->List();
  for (int32_t r = 0; r < list.RowCount(); ++r) {
    int32_t n = 0;
    const EyeListCell* cells = list.RowCells(r, &n);
    if (cells && !IsNewRow(cells) && cells[0].intValue == wg) return r;
  }
  return -1;
}

int16_t GetWGOfRow(int32_t row) {
  if (!HasList()) return -1;
  int32_t n = 0;
  const EyeListCell* cells = gDialog->List().RowCells(row, &n);
  // The caption row answers -1 like a row without cells; its first cell holds no workgroup number.
  if (!cells || IsNewRow(cells)) return -1;
  return int16_t(cells[0].intValue);
}

int16_t GetWGIndexOfRow(int32_t row) {
  const int16_t wg = GetWGOfRow(row);
  if (wg < 0) return -1;
  const int16_t index = WGNumberToIndex(wg);
  return index > 0 ? index : -1;
}

// Does not itself take the selection from other rows; AddWGListRow clears them before it calls
// this.
void SelectWGListRow(int16_t index) {
  const int32_t row = FindWGRow(index);
  if (row < 0) return;
  HWND h = gDialog->List().GetSafeHwnd();
  SetRowState(h, row, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(h, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void SetWGListEye(int16_t index, bool ticked) {
  const int32_t row = FindWGRow(index);
  if (row < 0) return;
  CWGListCtrl& list = gDialog->List();
  EyeListCell* cells = list.RowCells(row);
  // Changes the mark, which selects the image + 2, and leaves the open or closed state alone. The
  // workgroup list is not written here.
  cells[1].marked = ticked ? 1 : 0;
  list.RepaintRow(row);
}

void UpdateWGListImage(int16_t index) {
  const int32_t row = FindWGRow(index);
  const WGRec* rec = GetWGRec(GetWGListEntry(index));
  if (row < 0 || !rec) return;
  const int32_t image = TypeImage(*rec);
  gDialog->List().SetCellImages(row, 3, image, image);
}

int16_t AddWGListRow(int32_t row) {
  (void)row;  // the list keeps ascending numbers: a new workgroup sorts where its number goes
  const int16_t next = FindFreeWGSlot();
  // The number is pending only around this creation and is put back to -1 below. The undo state is
  // pushed before NewWorkgroup, so it is taken without the new workgroup.
  SetPendingWGNumber(next);
  PushUndoState(9);
  int16_t index = 0;
  const int16_t wg = NewWorkgroup(&index);
  SetPendingWGNumber(-1);
  // The workgroup is made even when no list is open; only the row is left out then.
  if (wg <= 0 || !HasList()) return wg > 0 ? wg : -1;
  CWGListCtrl& list = gDialog->List();
  const WGRec* rec = GetWGRec(wg);
  const int32_t state = rec ? rec->displayState : kStateHidden;
  const bool open = state == kStateShown || state == kStateFixed ||
                    (state == kStateCurrent && GetCurWGState() == kStateShown);
  if (EyeListCell* cells = BuildWGRow(index, open)) {
    // Before the "New WG" row, which is always the last one.
    const int32_t at = std::max<int32_t>(0, list.RowCount() - 1);
    // With four workgroups and the caption row, RowCount is 5 and the new row goes in at 4, moving
    // the caption to 5. An empty list gives 0.
    InsertListRow(&list, at, cells, kColumns);
    // Sorted before selecting, because sorting moves rows; SelectWGListRow then looks the row up
    // afresh by its number.
    ResortList(list);
    HWND h = list.GetSafeHwnd();
    for (int32_t r = 0; r < list.RowCount(); ++r) SetRowState(h, r, 0);
    SelectWGListRow(index);
  }
  return wg;
}

int16_t InsertWGListRow(int16_t index) { return AddWGListRow(index < 0 ? -1 : FindWGRow(index)); }
