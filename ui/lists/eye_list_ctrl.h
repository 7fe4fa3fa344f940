#pragma once
// The program's table control: a native report list view taken over and painted by the program.
// Each row is an array of typed cells (image, text, integer, real, choice) owned by the control
// and attached to its list item; the control sorts by a clicked column (again: the other way),
// marks cells by clicks, edits a cell in place in a small editor laid over it (an edit box that
// refuses numeric input that does not parse, or a drop-down list), and keeps each list's column
// widths, order and sort state in "UIState.dat" under "<list name>::coldefs".
//
// Row mode (the default): the focused row is highlighted; F2 or a second click on the current
// column of the focused row edits. Cell mode: one current cell; Tab, Enter and the arrows move
// it; typing starts editing with the typed key.
#include "platform/oswin/native_controls.h"
#include "toolkit/native/simple_wnd.h"

#include <cstdint>
#include <string>
#include <vector>

enum EyeCellKind : int32_t {
  kEyeCellImage = 0,
  kEyeCellText = 1,
  kEyeCellInteger = 2,
  kEyeCellReal = 3,
  kEyeCellChoice = 4,
};

struct EyeListCell {
  int32_t kind = kEyeCellText;
  int32_t tag = 0;         // the owner's column tag; the control does not read it
  std::string text;        // shown and edited; for integer and real cells empty hides the value
  int32_t intValue = 0;    // integer cells; the chosen entry of a choice cell
  double realValue = 0.0;  // real cells
  uint8_t editable = 0;
  uint8_t caption = 0;         // on the first cell: a caption row (italic, never selected, sorted last)
  uint8_t keyColumn = 0;       // breaks ties when rows are sorted
  uint8_t last = 0;            // the row's last cell: row-wide scans cover the cells before it
  uint8_t marked = 0;          // marked by a click; an image cell then shows its image + 2
  uint8_t framed = 0;          // a raised button face; clicks on it are ignored
  uint8_t focusedAtPaint = 0;  // set by the painter
  int32_t imageOn = -1;        // image shown when the state is on or the row has the focus
  int32_t imageOff = -1;
  int32_t state = 0;       // on/off state of an image cell
  uint8_t clickMarks = 0;  // an image cell marked by single clicks (row mode)
  std::vector<std::string> choices;
};

// Row functions shared by the list dialogs. The row's cells (an array of `count`, which the list
// takes over: see CEyeListCtrl::AdoptRow) become a list item: text cells show their text,
// integer cells "%d" of their value and real cells FormatListNumber of theirs (each only when
// its text is not empty, the printed form then becoming its text), choice cells their text or,
// when it is empty, the choice at their value; image cells nothing. `row` below 0 appends. The
// row answered, -1 when the item could not be inserted.
class CEyeListCtrl;
int32_t InsertListRow(CEyeListCtrl* list, int32_t row, EyeListCell* cells, int32_t count);
// The cell array of a list row; null when it carries none.
EyeListCell* GetListRowData(HWND list, int32_t row);
// A real number in its shortest useful form: "%g", or "%f" when both its integer part and its
// fraction have more than 5 digits (digits of the fraction counted while they are 1e-5 or more
// from zero). The buffer holds at least 64 bytes; answered.
char* FormatListNumber(double value, char* buffer);
// The same three under their other names.
inline int32_t InsertRowCells(CEyeListCtrl* list, int32_t row, EyeListCell* cells, int32_t count) {
  return InsertListRow(list, row, cells, count);
}
inline EyeListCell* GetRowCells(HWND list, int32_t row) { return GetListRowData(list, row); }
inline char* FormatCellReal(double value, char* buffer) { return FormatListNumber(value, buffer); }

// The sort order of two cells of a column (see the .cpp): negative when a comes first. Any two
// cells compare consistently: Compare(a, b) = -Compare(b, a), equal ones 0.
int32_t CompareCells(bool ascending, const EyeListCell* a, const EyeListCell* b, const EyeListCell* keyA,
                     const EyeListCell* keyB);
// Two rows by a sort value (column + 1 descending, -(column + 1) ascending): rows without cells
// and caption rows after the others in both directions (two of them equal).
int32_t CompareRows(const EyeListCell* a, int32_t countA, const EyeListCell* b, int32_t countB, int32_t sortValue);

// A list's column layout in "UIState.dat": save writes the first min(count, 8) entries of the
// arrays; load fills the caller's arrays from a stored record (the entries it holds, at most
// count) and answers true, leaving them as they were when there is no readable record of ours.
bool SyncListColumnDefs(int32_t count, int32_t* widths, int32_t* order, uint8_t* descending, int32_t* sortedColumn,
                        const char* listName, bool save);
inline bool SyncColDefs(int32_t count, int32_t* widths, int32_t* order, uint8_t* descending, int32_t* sortedColumn,
                        const char* listName, bool save) {
  return SyncListColumnDefs(count, widths, order, descending, sortedColumn, listName, save);
}

// Balloon help of a list dialog, from its window procedure on WM_NOTIFY: the toolbox's help
// question (ZMKXDecodeHelpRequest) answered with the dialog's help text or context. A text
// question gets the first string of text `textNumber` of the string table ("ContextID <help
// context>" while the tips show numbers) in the help record and balloon 5 in the number field; a
// help-context question "QV" and the help context. True when the question was one of those two.
bool HandleListBalloonHelp(HWND window, UINT message, NMHDR* notification, int32_t helpContext, int32_t textNumber);

// The sort indicator's bitmap when the themed header arrows are not there: 12 x 12, button face,
// a triangle up (ascending) or down. The caller owns it.
HBITMAP MakeSortArrowBitmap(bool descending);

// The in-place editor: an "EDIT" or a "COMBOBOX" child (id 103) of the list over the cell.
class CEyeInPlaceControl : public COSKSimpleWnd {
 public:
  enum Validation : int32_t { kNoValidation = 0, kValidateInteger = 1, kValidateReal = 2 };
  enum Kind : int32_t { kEditBox = 0, kDropDown = 1 };

  void Setup(CEyeListCtrl* list, int32_t row, int32_t column, const std::string& text, int32_t validation);
  void Activate();
  void FitToText();
  // The edit box's text against the validation: accepted (it becomes the last good text) or set
  // back to the last good text with its selection.
  void ValidateText();
  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t GetChosenIndex() const { return chosen_; }
  int32_t Row() const { return row_; }
  int32_t Column() const { return column_; }
  bool Cancelled() const { return cancelled_ != 0; }
  bool IsVisible() const;

  int32_t PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CEyeListCtrl;
  void EndEdit();
  // Lets go of the window without a word to the list (the list is going).
  void Forget() {
    Detach();
    hwnd_ = nullptr;
  }

  int32_t row_ = -1, column_ = -1;
  std::string initialText_;
  int32_t cancelled_ = 0;
  HWND dummyCancel_ = nullptr;
  int32_t kind_ = kEditBox;
  int32_t chosen_ = -1;
  CEyeListCtrl* list_ = nullptr;
  int32_t validation_ = kNoValidation;
  std::string lastGood_;
  int32_t lastSelStart_ = 0, lastSelEnd_ = 0;
  uint8_t restoring_ = 0;
};

class CEyeListCtrl : public COSKSimpleWnd {
 public:
  static constexpr int32_t kMaxSortColumns = 128;
  static constexpr int32_t kEditorId = 103;

  CEyeListCtrl();
  ~CEyeListCtrl() override;

  int32_t PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNotifyReflect(NMHDR* nmhdr, bool& handled) override;
  LRESULT OnNotify(NMHDR* nmhdr, bool& handled) override;
  void OnSubClassWindow() override;

  // What a subclass reacts to.
  virtual void OnCellChanged(int32_t row, int32_t column, EyeListCell* cell);
  virtual bool FilterEditText(int32_t row, int32_t column, char* text, EyeListCell* cell);
  virtual void OnItemSelected(int32_t row, int32_t subItem, EyeListCell* cell);
  virtual void OnCellDoubleClick(int32_t row, int32_t column, EyeListCell* cell);
  virtual void OnCellClick(int32_t row, int32_t column, EyeListCell* cell);
  virtual void OnCellRightClick(POINT client, int32_t row, int32_t column, EyeListCell* cell);
  virtual void OnDeleteKey(int32_t row, EyeListCell* cells);
  virtual void DeleteRow(int32_t row);

  // Cell mode is chosen before the window is taken over.
  void SetCellMode(bool on) { cellMode_ = on ? 1 : 0; }
  bool IsCellMode() const { return cellMode_ != 0; }
  // Takes an array of `count` cells (allocated with new[]) into the row vector; ClearRows frees it.
  void AdoptRow(EyeListCell* cells, int32_t count);
  void ClearRows();
  // The cells of a list row and how many there are (0 and null when none).
  EyeListCell* RowCells(int32_t row, int32_t* count = nullptr) const;
  int32_t CellCount(const EyeListCell* cells) const;
  int32_t RowCount() const;
  // A column appended by a subclass: its anchor too.
  int32_t InsertColumn(int32_t column, const char* title, int32_t width, int32_t format = LVCFMT_LEFT);

  // The cell under a point of the list's client area: its row and column, null when none.
  EyeListCell* CellAt(POINT client, int32_t* row = nullptr, int32_t* column = nullptr) const;
  void GetCellText(int32_t row, int32_t column, char* buffer, int32_t size) const;
  bool GetCellRect(int32_t row, int32_t column, RECT* rect) const;
  int32_t ColumnToPosition(int32_t column) const;
  void ScrollColumnIntoView(int32_t column);
  bool IsInSizeGrip(POINT screen) const;
  void SelectCell(int32_t row, int32_t column);
  void SetCellImages(int32_t row, int32_t column, int32_t imageOn, int32_t imageOff);
  void SetCellState(int32_t row, int32_t column, int32_t on);
  void SelectCells(int32_t row, int32_t column, bool on, int32_t mode);
  void GetColumnOrder(int32_t* order, int32_t* count) const;
  void GetColumnWidths(int32_t* widths, int32_t* count) const;
  void GetSortState(int32_t* sortedColumn, uint8_t* descending, int32_t count) const;
  void SetColumnOrder(const int32_t* order, int32_t count);
  void SetColumnWidths(const int32_t* widths, int32_t count);
  void SetSortState(int32_t column, const uint8_t* descending, int32_t count);
  void SortByColumn(int32_t column);
  void ShowSortIndicator(int32_t column);
  // Starts editing a cell as F2 and the second click do.
  void BeginEdit(int32_t row, int32_t column);
  void CommitCellText(int32_t row, int32_t column, const char* text, bool notify);

  int32_t CurrentColumn() const { return currentColumn_; }
  int32_t CurrentCellRow() const { return currentCell_[0]; }
  int32_t CurrentCellColumn() const { return currentCell_[1]; }
  int32_t SortedColumn() const { return sortedColumn_; }
  bool Descending(int32_t column) const { return column >= 0 && column < kMaxSortColumns && descending_[column]; }
  CEyeInPlaceControl& Editor() { return editor_; }
  HIMAGELIST ImageList() const { return imageList_; }
  void SetImageList(HIMAGELIST images);
  std::vector<int32_t>& Anchors() { return anchors_; }
  int32_t HeaderCount() const;
  void RepaintRow(int32_t row);

 protected:
  void PaintRow(NMLVCUSTOMDRAW* cd);
  LRESULT HandleCustomDraw(NMLVCUSTOMDRAW* cd);
  void HandleLeftButtonDown(WPARAM keys, POINT p);
  void HandleDoubleClick(POINT p);
  bool HandleKeyDown(WPARAM key);
  void BeginCellEdit(NMLVDISPINFOA* info);
  void EndCellEdit(NMLVDISPINFOA* info);
  void PlaceEditor(int32_t row, int32_t column);
  bool FocusedRow(int32_t row) const;
  int32_t FocusedItem() const;
  void ForwardToParent(UINT msg, WPARAM wParam, LPARAM lParam);
  static int32_t SortCallback(LPARAM a, LPARAM b, LPARAM sortValue);

  struct OwnedRow {
    EyeListCell* cells;
    int32_t count;
  };

  int32_t currentColumn_ = -1;
  std::vector<OwnedRow> rows_;
  CEyeInPlaceControl editor_;
  uint8_t descending_[kMaxSortColumns] = {};
  uint8_t cellMode_ = 0;
  int32_t currentCell_[2] = {-1, -1};
  int32_t sortedColumn_ = -1;
  HIMAGELIST imageList_ = nullptr;
  std::vector<int32_t> anchors_;
  int32_t pendingKey_[2] = {0, 0};
  HBITMAP sortArrow_ = nullptr;  // the header's bitmap while no themed arrow is there
};
