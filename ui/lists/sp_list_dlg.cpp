/*
 * Keeps a list of stations and the current work piece in step in both directions. FillStationRows
 * builds the rows from the station table; selecting one sets the current work piece, while
 * SelectStation, installed as a hook by WireStationListCurrentWP, moves the highlight when other
 * code asks for it. One dialog object, reached through gDialog, outlives its window:
 * OpenStationList puts the stored column layout into it, OnInitDialog applies that to the list,
 * and WM_DESTROY reads it back and stores it. The layout therefore has to be in the object before
 * the window is created.
 */
#include "ui/lists/sp_list_dlg.h"

#include "display/geowindow/geo_repaint.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/station_rows.h"
#include "machine/workpieces/wp_table.h"
#include "platform/oswin/oswin.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/lists/doc_control.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loading in OpenStationList and saving on WM_DESTROY must use the same name, or a stored layout
// is not found again.
constexpr char kLayoutName[] = "CSPListDlg";
CSPListDlg* gDialog = nullptr;

// A failed load leaves the buffer empty and answers an empty string; text over 255 characters is
// cut.
std::string LoadedString(UINT id) {
  char buf[256] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, buf, int32_t(sizeof buf));
  return buf;
}

void RefreshAfterStationChange() {
  RefreshGeoWindow(false, nullptr);
  SetRenderCurrent(false, -1, true);
}

}  // namespace

// ---- The list ----

CSPListCtrl::~CSPListCtrl() {
  if (ownImages_) {
    // The control lets go of the images before they are destroyed, so a live window is not left
    // with a dead handle. ownImages_ is set only when this class made the image list; one that
    // came from elsewhere is not touched.
    if (GetSafeHwnd() && IsWindow(GetSafeHwnd())) SendMessageA(GetSafeHwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(ownImages_);
  }
}

void CSPListCtrl::OnSubClassWindow() {
  CEyeListCtrl::OnSubClassWindow();
  if (!ImageList()) {
    // The strip of eight 16-pixel images, magenta clear.
    HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStationListImages));
    if (strip) {
      ownImages_ = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 8, 0);
      if (ownImages_) ImageList_AddMasked(ownImages_, strip, RGB(255, 0, 255));
      // ImageList_AddMasked copies the pixels, so the strip can go at once.
      DeleteObject(strip);
      SetImageList(ownImages_);
    }
  }
  // The titles: the string's pieces between bars, empty ones skipped, over the defaults.
  std::vector<std::string> titles = {"", "", "Comment"};
  const std::string given = LoadedString(kStationListColumnsString);
  size_t piece = 0, from = 0;
  // A skipped piece takes no title slot: "A||B" gives "A", "B" and the default "Comment". After
  // the last piece `from` is one past the size, which ends the loop.
  for (int32_t pieces = 0; from <= given.size() && pieces < 5; ++pieces) {
    size_t bar = given.find('|', from);
    if (bar == std::string::npos) bar = given.size();
    const std::string p = given.substr(from, bar - from);
    from = bar + 1;
    if (p.empty()) continue;
    if (piece < titles.size()) titles[piece] = p;
    ++piece;
  }
  RECT r;
  GetClientRect(GetSafeHwnd(), &r);
  // The third column gets what 40 and 20 leave: 140 of a client width of 200, and 0 instead of a
  // negative width below 60.
  const int32_t widths[3] = {40, 20, std::max<int32_t>(0, r.right - 60)};
  for (int32_t c = 0; c < 3; ++c) InsertColumn(c, titles[size_t(c)].c_str(), widths[c], LVCFMT_LEFT);
}

int32_t CSPListCtrl::StationOfRow(int32_t row) const {
  int32_t n = 0;
  const EyeListCell* cells = RowCells(row, &n);
  return cells ? cells[0].intValue : 0;
}

void CSPListCtrl::OnItemSelected(int32_t row, int32_t, EyeListCell*) {
  const int32_t wp = StationOfRow(row);
  if (wp <= 0) return;
  qvi_SetCurrentWP(wp);
  RefreshAfterStationChange();
}

void CSPListCtrl::OnCellDoubleClick(int32_t row, int32_t column, EyeListCell* cell) {
  if (!cell || cell->kind != kEyeCellImage || column != 1) return;
  const int32_t wp = StationOfRow(row);
  if (wp <= 0) return;
  const bool shown = !IsWPShown(wp, false);
  SetWPShown(wp, shown);
  // The list turns the eye of a row without the focus itself after this call: the cell is left
  // where that turn lands on the station's new state.
  const bool focused = (SendMessageA(GetSafeHwnd(), LVM_GETITEMSTATE, WPARAM(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
  // Example: a hidden station is double-clicked in a row without the focus. `shown` is true, 0 is
  // stored here, and the list's own turn makes it 1.
  cell->state = (focused ? shown : !shown) ? 1 : 0;
  RepaintRow(row);
  RefreshAfterStationChange();
}

// ---- The dialog ----

CSPListDlg::CSPListDlg() : COSKSimpleWnd(kStationListTemplate) { gDialog = this; }

CSPListDlg::~CSPListDlg() {
  if (gDialog == this) gDialog = nullptr;
}

void CSPListDlg::FillStationRows() {
  const int16_t count = GetStationRowCount();
  // An empty station table leaves the old rows in place.
  if (count <= 0 || !list_.GetSafeHwnd()) return;
  list_.ClearRows();
  SendMessageA(list_.GetSafeHwnd(), LVM_DELETEALLITEMS, 0, 0);
  for (int16_t i = 0; i < count; ++i) {
    const StationRow* row = GetStationRow(i);
    if (!row) continue;
    const int32_t wp = row->wp;
    auto* cells = new EyeListCell[3];
    cells[0].kind = kEyeCellInteger;
    // The blank only has to be non-empty: InsertListRow then replaces it with the printed number,
    // while an empty text would hide the number.
    cells[0].text = " ";
    cells[0].intValue = wp;
    cells[0].realValue = wp;
    cells[0].keyColumn = 1;
    cells[1].kind = kEyeCellImage;
    cells[1].imageOn = 0;
    cells[1].imageOff = 1;
    cells[1].state = IsWPShown(wp, false) ? 1 : 0;
    cells[2].kind = kEyeCellText;
    std::string name;
    GetWPName(wp, &name);
    cells[2].text = name;
    cells[2].last = 1;
    for (int k = 0; k < 3; ++k) cells[k].clickMarks = 1;
    // The list owns the array from here on and frees it in ClearRows.
    InsertRowCells(&list_, -1, cells, 3);
  }
}

void CSPListDlg::OnInitDialog() {
  SetWindowTextA(hwnd_, LoadedString(kStationListTitleString).c_str());
  // Attached before the rows are filled, because FillStationRows does nothing while the list has
  // no window.
  list_.Attach(GetDlgItem(hwnd_, kStationListItem));
  FillStationRows();
  RECT r;
  GetClientRect(hwnd_, &r);
  ::MoveWindow(list_.GetSafeHwnd(), 0, 0, r.right, r.bottom, TRUE);
  if (order_[0] != -1) list_.SetColumnOrder(order_, 3);
  if (widths_[0] != -1) list_.SetColumnWidths(widths_, 3);
  if (sortedColumn_ != -1) list_.SetSortState(sortedColumn_, descending_, 3);
  int32_t wp = -1;
  qvi_GetCurrentWP(&wp);
  SelectStation(wp < 1 ? 1 : wp);
}

LRESULT CSPListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY: {
      // Makes IsStationListVisible answer false while the current work piece is reset below. It is
      // cleared again at the end because the same object serves the next opening.
      closing_ = true;
      int32_t n = 3;
      list_.GetSortState(&sortedColumn_, descending_, 3);
      list_.GetColumnOrder(order_, &n);
      n = 3;
      list_.GetColumnWidths(widths_, &n);
      SyncColDefs(n, widths_, order_, descending_, &sortedColumn_, kLayoutName, true);
      qvi_SetCurrentWP(-1);
      closing_ = false;
      return 0;
    }
    case WM_SIZE:
      if (list_.GetSafeHwnd()) ::MoveWindow(list_.GetSafeHwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_NCHITTEST: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (list_.GetSafeHwnd() && list_.IsInSizeGrip(p)) return HTGROWBOX;
      return 0;
    }
    case WM_NOTIFY:
      return HandleListBalloonHelp(hwnd_, msg, reinterpret_cast<NMHDR*>(lParam), kStationListHelpContext, kStationListHelpText) ? 1 : 0;
    default:
      (void)wParam;
      return 0;
  }
}

CSPListDlg* GetStationListDialog() {
  if (!gDialog) new CSPListDlg;  // for the whole run
  return gDialog;
}

void OpenStationList() {
  CSPListDlg* d = GetStationListDialog();
  if (!d->GetSafeHwnd()) {
    int32_t widths[3] = {-1, -1, -1}, order[3] = {-1, -1, -1}, sorted = -1;
    uint8_t flags[3] = {};
    if (SyncColDefs(3, widths, order, flags, &sorted, kLayoutName, false)) {
      std::memcpy(d->widths_, widths, sizeof widths);
      std::memcpy(d->order_, order, sizeof order);
      std::memcpy(d->descending_, flags, sizeof flags);
      d->sortedColumn_ = sorted;
    } else {
      // The first entry alone marks a missing layout; OnInitDialog and the default widths below
      // test only that one.
      d->widths_[0] = d->order_[0] = -1;
      d->sortedColumn_ = -1;
    }
    OSWinSetModuleFiles(refnums.appRefNum, gTextFileRefs.uiText);
    HWND owner = OSKGetMainWin() ? OSKGetMainWin() : GetDesktopWindow();
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStationListTemplate), owner,
                                  &COSKSimpleWnd::DlogProc, reinterpret_cast<LPARAM>(d));
    if (dlg) {
      ShowWindow(dlg, SW_HIDE);
      ZMKXSetCreationSubclassWin(dlg, 1, 0);
      NewDlogWindow(kStationListDlog, kStationListWindowNumber);
      if (d->widths_[0] == -1) {
        // No stored layout: the last column takes the width of its contents.
        const int32_t defaults[3] = {40, 20, -1};
        d->List().SetColumnWidths(defaults, 3);
      }
    }
  }
  ShowWindowSlot(kStationListWindowNumber, false);
}

bool IsStationListVisible() {
  return gDialog && gDialog->GetSafeHwnd() && !gDialog->Closing() && IsWindowVisible(gDialog->GetSafeHwnd());
}

void SelectStation(int32_t wp) {
  if (!gDialog || !gDialog->GetSafeHwnd()) return;
  CSPListCtrl& list = gDialog->List();
  HWND h = list.GetSafeHwnd();
  bool changed = false;
  // Walks all rows, so the old station loses its highlight in the same pass. Going from 3 to 5,
  // row 3 has both bits and wants 0, row 5 the reverse; the others already match and get no
  // message. A number that no row carries clears the highlight everywhere.
  for (int32_t r = 0; r < list.RowCount(); ++r) {
    const UINT want = list.StationOfRow(r) == wp ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
    const auto now = UINT(SendMessageA(h, LVM_GETITEMSTATE, WPARAM(r), LVIS_SELECTED | LVIS_FOCUSED));
    if (now == want) continue;
    LVITEMA s{};
    s.state = want;
    s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(h, LVM_SETITEMSTATE, WPARAM(r), reinterpret_cast<LPARAM>(&s));
    changed = true;
  }
  if (changed) list.Invalidate(true);
}

void WireStationListCurrentWP() {
  // Starts from the hooks already set, so that those not assigned here survive.
  CurrentWPHooks hooks = GetCurrentWPHooks();
  hooks.stationListVisible = &IsStationListVisible;
  hooks.selectStation = &SelectStation;
  hooks.workpieceCount = [] { return GetWPCount(); };
  hooks.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  SetCurrentWPHooks(hooks);
}
