#pragma once
// The workgroups list (window 52): one row per workgroup of the part, in the workgroup list's
// order, with its number, an eye (ticked: the list entry's marked byte; open: the workgroup is
// shown), its name, edited in place, and its kind; a last row "New WG" adds one. A click on a
// row makes its workgroup current, a click on the eye shows or hides it, the Delete key deletes
// it after asking. The columns' widths, order and sort are kept as "CWGListDlg::coldefs".
#include "ui/lists/eye_list_ctrl.h"

#include <cstdint>

constexpr int16_t kWGListDlgWindow = 52;
constexpr int16_t kWGListDlog = 32;
// The native template and its list, shared with the other list dialogs.
constexpr int32_t kListDialogTemplate = 128;
constexpr int32_t kListDialogItem = 1034;
constexpr int32_t kListDialogImages = 127;
constexpr UINT kWGListHelpString = 1038;
constexpr int32_t kWGListHelpContext = 5200;
constexpr int32_t kWGListHelpText = int32_t(kWGListHelpString);
constexpr UINT kWGListNewRowString = 1039;
constexpr UINT kWGListColumnsString = 1040;
// The list's private messages: a row made current (wParam the list index, lParam the number),
// and a right click in the dialog's frame turned into the list's context menu.
constexpr UINT kListMakeCurrentMessage = WM_USER + 2;
constexpr UINT kListFrameMenuMessage = WM_USER + 121;
constexpr int32_t kWGNameMax = 224;

// What the list calls in the shell: the whole change of current workgroup, and the deletion
// with its question and undo. Empty: the workgroup store alone changes, nothing is deleted.
struct WGListHooks {
  void (*changeCurrentWG)(int16_t wg) = nullptr;
  void (*deleteWorkgroup)(int16_t wg) = nullptr;
};
void SetWGListHooks(const WGListHooks& hooks);
const WGListHooks& GetWGListHooks();

class CWGListCtrl : public CEyeListCtrl {
 public:
  ~CWGListCtrl() override;
  void OnSubClassWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCellChanged(int32_t row, int32_t column, EyeListCell* cell) override;
  void OnCellClick(int32_t row, int32_t column, EyeListCell* cell) override;
  void OnCellRightClick(POINT client, int32_t row, int32_t column, EyeListCell* cell) override;
  void OnDeleteKey(int32_t row, EyeListCell* cells) override;
  // The context menu of window 52 over a row (-1: the focused row) at a point of the list.
  void RunContextMenu(POINT client, int32_t row);

 private:
  void MakeCurrent(int16_t index, int16_t wg);
  HIMAGELIST ownImages_ = nullptr;
};

class CWGListDlg : public COSKSimpleWnd {
 public:
  CWGListDlg();
  ~CWGListDlg() override;
  void OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  CWGListCtrl& List() { return list_; }
  // Rebuilds every row from the workgroup list and selects the current workgroup's.
  static void RefreshList();

 private:
  friend void OpenWGListDialog();
  void SaveLayout();
  CWGListCtrl list_;
  int32_t order_[4] = {-1, -1, -1, -1};
  int32_t widths_[4] = {-1, -1, -1, -1};
  int32_t sortedColumn_ = -1;
  uint8_t descending_[4] = {};
};

// The program's one dialog object (made on first use, for the whole run).
CWGListDlg* GetWGListDialog();
bool IsWGListDialogOpen();
// Makes the dialog in window 52 when it is not there and shows the window.
void OpenWGListDialog();
// Makes a workgroup (undo kind 9) with its row before "New WG", selected and focused, and the
// list sorted again; row -1 is the end of the list. The new workgroup's number, -1 when none.
int16_t AddWGListRow(int32_t row);
// The same at the row of a workgroup list index (from 1), or at the end for -1.
int16_t InsertWGListRow(int16_t index);
void SelectWGListRow(int16_t index);
void SetWGListEye(int16_t index, bool ticked);
void UpdateWGListImage(int16_t index);
int16_t GetWGOfRow(int32_t row);       // -1 for "New WG" or a row without cells
int16_t GetWGIndexOfRow(int32_t row);  // the list index (from 1), -1 when none
int32_t FindWGRow(int16_t index);      // the row of a workgroup list index, -1 when none
