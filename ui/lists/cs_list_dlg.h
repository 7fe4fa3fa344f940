#pragma once
// The coordinate-system list (window 57): one row per CS of the part, in the CS list's order,
// with its number, an eye (ticked: the list entry's marked byte; open: its frame is shown), its
// name and its work fixture offset, both edited in place, and its work piece; a last row
// "New CS" adds one. A click on a row makes its CS current, the Delete key deletes the current
// CS after asking. The columns are kept as "CCSListDlg::coldefs".
#include "ui/lists/wg_list_dlg.h"

#include <cstdint>

constexpr int16_t kCSListDlgWindow = 57;
constexpr int16_t kCSListDlog = 33;
constexpr UINT kCSListColumnsString = 1041;
constexpr UINT kCSListNewRowString = 1042;
constexpr UINT kCSListHelpString = 1043;
constexpr int32_t kCSListHelpContext = 5700;
constexpr int32_t kCSListHelpText = int32_t(kCSListHelpString);
constexpr int32_t kCSNameMax = 224;
constexpr int32_t kCSWFOMax = 100000;

// What the list calls in the shell: the whole change of current CS (with its undo and what
// follows it) and the deletion of the current CS with its question. Empty: the geometry store
// alone changes, nothing is deleted.
struct CSListHooks {
  void (*changeCurrentCS)(int16_t cs) = nullptr;
  void (*deleteCurrentCS)() = nullptr;
};
void SetCSListHooks(const CSListHooks& hooks);
const CSListHooks& GetCSListHooks();

class CCSListCtrl : public CEyeListCtrl {
 public:
  ~CCSListCtrl() override;
  void OnSubClassWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCellChanged(int32_t row, int32_t column, EyeListCell* cell) override;
  void OnCellClick(int32_t row, int32_t column, EyeListCell* cell) override;
  void OnCellRightClick(POINT client, int32_t row, int32_t column, EyeListCell* cell) override;
  void OnDeleteKey(int32_t row, EyeListCell* cells) override;
  void RunContextMenu(POINT client, int32_t row);

 private:
  void MakeCurrent(int16_t index, int16_t cs);
  HIMAGELIST ownImages_ = nullptr;
};

class CCSListDlg : public COSKSimpleWnd {
 public:
  static constexpr int32_t kColumns = 5;
  CCSListDlg();
  ~CCSListDlg() override;
  void OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  CCSListCtrl& List() { return list_; }

 private:
  friend void ShowCSList();
  void SaveLayout();
  void ApplyLayout();
  CCSListCtrl list_;
  int32_t order_[kColumns] = {-1, -1, -1, -1, -1};
  int32_t widths_[kColumns] = {-1, -1, -1, -1, -1};
  int32_t sortedColumn_ = -1;
  uint8_t descending_[kColumns] = {};
  int32_t stationWidth_ = 70;  // kept while one work piece hides the column
};

CCSListDlg* GetCSListDialog();
bool IsCSListDialogOpen();
// Makes the dialog in window 57 when it is not there and shows the window.
void ShowCSList();
// Rebuilds every row and selects the current CS's.
void RefreshCSList();
// Makes a CS (undo kind 11) at a place of the CS list (-1: the end) with its row, selected and
// focused; with orient, the CS takes the geometry window's view. The new CS's number, -1 none.
int16_t AddCSRow(int32_t row, bool orient);
// Selects and focuses the row of the CS at a CS-list index (from 0).
void SelectCSRow(int16_t index);
// The row whose CS is the one at a CS-list index, -1 when none.
int32_t CSRowOfListIndex(int16_t index);
