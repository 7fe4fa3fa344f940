#pragma once
// The part stations dialog (window 211): one row per station (work piece) with its number, an
// eye that shows whether the geometry window shows it, and its name. Selecting a row makes the
// station the current work piece; double-clicking the eye shows or hides the station. The
// columns' widths, order and sort state are kept as "CSPListDlg::coldefs".
#include "ui/lists/eye_list_ctrl.h"

#include <cstdint>

constexpr int16_t kStationListWindowNumber = 211;
constexpr int16_t kStationListDlog = 417;
constexpr int32_t kStationListTemplate = 128;
constexpr int32_t kStationListItem = 1034;
constexpr int32_t kStationListImages = 127;
constexpr UINT kStationListTitleString = 1058;
constexpr UINT kStationListColumnsString = 1059;
constexpr int32_t kStationListHelpContext = 21100;
constexpr int32_t kStationListHelpText = 15;

class CSPListCtrl : public CEyeListCtrl {
 public:
  ~CSPListCtrl() override;
  void OnSubClassWindow() override;
  void OnItemSelected(int32_t row, int32_t subItem, EyeListCell* cell) override;
  void OnCellDoubleClick(int32_t row, int32_t column, EyeListCell* cell) override;
  // The station number of a row (0 when it has none).
  int32_t StationOfRow(int32_t row) const;

 private:
  HIMAGELIST ownImages_ = nullptr;
};

class CSPListDlg : public COSKSimpleWnd {
 public:
  CSPListDlg();
  ~CSPListDlg() override;
  void OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  CSPListCtrl& List() { return list_; }
  // One row per entry of the station table.
  void FillStationRows();
  bool Closing() const { return closing_; }

 private:
  friend void OpenStationList();
  CSPListCtrl list_;
  int32_t order_[3] = {-1, -1, -1};
  int32_t widths_[3] = {-1, -1, -1};
  int32_t sortedColumn_ = -1;
  uint8_t descending_[3] = {};
  bool closing_ = false;
};

// The program's one dialog object (made on first use, for the whole run).
CSPListDlg* GetStationListDialog();
// Makes the dialog in window 211 when it is not there and shows the window.
void OpenStationList();
bool IsStationListVisible();
// Every row of that station becomes selected and focused, every other row loses both.
void SelectStation(int32_t wp);
// The dialog's calls of the current work piece: it selects its rows and the list's visibility
// holds the current work piece (ui/lists/doc_control.h).
void WireStationListCurrentWP();
