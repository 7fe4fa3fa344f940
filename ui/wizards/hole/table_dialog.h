#pragma once
// The thread and bolt table dialog (window 229 for the bolt table, 230 for the thread table): the
// table file as a grid of a row number, a name and five numbers, with Insert Row and Delete Row,
// a picture of the measured feature, the inch/metric switch (which saves the table in force
// before it shows the other), OK (writes the file, reloads the table and refreshes the open hole
// page) and Cancel. The number cells take a small calculator: "3*4+" becomes "12+", "25m" 635.
#include <cstdint>
#include <string>

#include "toolkit/layout/window_resize.h"
#include "toolkit/native/native_controls.h"
#include "ui/lists/eye_list_ctrl.h"

struct HoleTable;

constexpr int32_t kTableDialogTemplate = 1045;
constexpr int32_t kTableGridItem = 1053, kTableOkItem = 1049, kTableCancelItem = 1050;
constexpr int32_t kTableInsertItem = 1047, kTableDeleteItem = 1048, kTablePictureItem = 1046;
constexpr int32_t kTableUnitsItem = 1077;
constexpr int16_t kBoltTableWindow = 229, kThreadTableWindow = 230;
constexpr int16_t kBoltTableDlog = 1025, kThreadTableDlog = 1026;
constexpr int32_t kBoltTablePicture = 1051, kThreadTablePicture = 1052;
constexpr int32_t kTableGridColumns = 7;
constexpr int32_t kTableGridMinRows = 14;
constexpr int32_t kBoltTableHelpContext = 22900, kThreadTableHelpContext = 23000;

class CSpreadSheetListCtrl : public CEyeListCtrl {
 public:
  void OnSubClassWindow() override;
  LRESULT OnNotifyReflect(NMHDR* nmhdr, bool& handled) override;
  // A number cell's typed text through the calculator: true when it evaluated and the cell now
  // shows the result; false leaves the list's own editing to apply.
  virtual bool ValidateCellEdit(int32_t row, int32_t column, const char* text, EyeListCell* cell);
  virtual void DeleteGridRow(int32_t row);
  virtual void InsertGridRow(int32_t row);

  // The table file of the grid's kind and units into the grid: at least 14 rows and two empty
  // rows after the data. False when the file does not open (the grid is left empty of data).
  bool LoadTableRows();
  // The rows with data into the file. A row with numbers but no name would come back shifted:
  // nothing is written then, false is answered and *unnamedRow names that row.
  bool SaveTableRows(int32_t* unnamedRow = nullptr);
  // Every row deleted, last first.
  void DeleteAllGridRows();

  int32_t columnCount = kTableGridColumns;
  int32_t reserved = -1;
  int32_t kind = 0;
  int32_t version = 1;
  int32_t units = 1;

 private:
  void RebuildRows(int32_t scrollTo);
  std::string FilePath() const;
};

class CSpreadSheetDlg : public COSKWindowResizeManager, public COSKSimpleWnd {
 public:
  explicit CSpreadSheetDlg(HoleTable* table);
  ~CSpreadSheetDlg() override;

  void SetTable(HoleTable* table) { table_ = table; }
  HoleTable* Table() const { return table_; }
  bool HasWindow() const { return GetSafeHwnd() != nullptr; }
  int16_t WindowNumber() const { return kind_ == 1 ? kBoltTableWindow : kThreadTableWindow; }
  CSpreadSheetListCtrl& Grid() { return grid_; }
  COSKBitmapStaticCtrl& Picture() { return picture_; }
  int32_t Kind() const { return kind_; }
  bool Inch() const { return units_ != 0; }

  void OnInitDialog() override;
  // The dialog's messages: destroy, size, the grid's answers, the commands, the units.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The commands as the buttons give them.
  void InsertRowCommand();
  void DeleteRowCommand();
  void OkCommand();
  void CancelCommand();
  void SwitchUnits(bool inch);

 private:
  friend void OpenHoleTableDialog(CSpreadSheetDlg* dialog, int16_t kind, bool inch);
  int32_t SelectedRow() const;
  void SelectRow(int32_t row);
  // The grid into the file; a nameless row keeps the dialog open and says so.
  bool SaveOrAlert();
  void CloseDialogWindow();

  COSKBitmapStaticCtrl picture_{0, 1, 1};
  CSpreadSheetListCtrl grid_;
  int32_t kind_ = 0;
  int32_t units_ = 1;
  HoleTable* table_ = nullptr;
  int32_t order_[16];
  int32_t widths_[16];
  int32_t sortedColumn_ = -1;
  uint8_t descending_[16] = {};
};

// Opens (or shows again) the dialog of the kind and units in its window slot.
void OpenHoleTableDialog(CSpreadSheetDlg* dialog, int16_t kind, bool inch);

// The number cells' calculator (see the .cpp): true when the text evaluated, its result then in
// *value and the text replaced by what the cell shows.
bool CalcTableCell(std::string& text, double* value, bool integer);
