#pragma once
// The Variable Walker (window 86, list item 2): named variables whose values may be formulas,
// and the Formula window (window 87, list item 1) that edits the formula of one row; Enter there
// evaluates it, and every formula that names a changed variable is evaluated again.
//
// Cells are edited in place by a text-edit record laid over the edited cell (inset by 3, its
// bottom one pixel higher), which keeps the text (at most 255 characters), its selection and
// its caret; the cell gets the text when the edit is committed. Names and formulas are upper
// case. An empty cell holds a single blank.
#include "platform/quickdraw.h"
#include "platform/textedit.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct VarRowRec {
  char textA[16];
  char textB[16];
  char formula[256];
  uint8_t changed;   // the value changed and the dependents are not re-evaluated yet
  int16_t state;     // -1 new, 1 from the formula, 3 pending re-evaluation, 0 plain text
  uint8_t flags[4];  // per column: lock flag, spare flag
};
struct FormulaRowRec {
  char text[256];
  int16_t targetRow;
  int16_t targetColumn;
  uint8_t flags[2];
};
#pragma pack(pop)
static_assert(sizeof(VarRowRec) == 295);
static_assert(sizeof(FormulaRowRec) == 262);

inline constexpr int16_t kVariableWalkerWindow = 86;
inline constexpr int16_t kFormulaWindow = 87;
inline constexpr int16_t kVarCellLimit = 255;

// The expression evaluator of the macro language and its number format, as the shell gives
// them: 0 with the value, any other code when the text does not evaluate.
struct VariableWalkerHooks {
  int16_t (*evaluate)(char text[256], double* value) = nullptr;
  void (*formatNumber)(double value, char out[256]) = nullptr;
  int16_t (*spreadWalkerRow)() = nullptr;  // the shape spreadsheet's current row
};
void SetVariableWalkerHooks(const VariableWalkerHooks& hooks);

// Opening; both answer the active-window state (3 the walker alone, 1 the Formula window).
int16_t OpenVariableWalker();
int16_t OpenFormulaWindow();
bool IsVariableWalkerOpen();
bool IsFormulaWindowOpen();
int16_t GetVariableWalkerActiveState();
// The close of each window: its edit state goes, its rows are kept until it opens again.
void DisposeVariableWalkerEdit();
void DisposeFormulaEdit();

// Events routed to the windows: keys (with the command key), clicks at global points.
void VariableWalkerPreKey(char key, bool commandDown);
int16_t VariableWalkerKey(char key);
void FormulaKey(char key);
void VariableWalkerClick(Point globalPt);
void FormulaClick(Point globalPt);
// Pre-filter and handler in the order the event dispatch runs them.
void VariableWalkerTypeKey(char key, bool commandDown);

// Cells, rows and the edit.
int16_t VariableWalkerRowCount();
std::string VariableWalkerGetCell(int16_t row, int16_t column);
bool VariableWalkerSetCell(int16_t row, int16_t column, const char* text);
bool GetVarFormula(int16_t row, char text[256]);
bool SetVarFormula(int16_t row, const char* text);
bool GetVarState(int16_t row, int16_t* state);
bool SetVarState(int16_t row, int16_t state);
struct VarCell {
  int16_t row = -1, column = -1;
};
VarCell VariableWalkerSelection();
void VariableWalkerSelect(int16_t row, int16_t column);  // commits, then edits that cell
std::string VariableWalkerEditText();  // the edited cell's text ("" when none is edited)
std::string FormulaEditText();
// The windows' edit records (null while a window is not open): the caret blinks through them at
// idle time. A record is inactive over an empty rectangle while no cell is edited.
TEHandle VariableWalkerTE();
TEHandle FormulaTE();
// The update of each window, between BeginUpdate and EndUpdate: the port erased, the list drawn
// within the update region, and the edited cell's record within its view.
void VariableWalkerUpdate();
void FormulaUpdate();
// The walker's clip: its port less the bottom 14 pixels, and the grow box (16 by 16 at the
// bottom right).
void VariableWalkerSetClip();
void VariableWalkerAddRow();
void VariableWalkerSelectName();
void VariableWalkerBeginEdit();
void VariableWalkerEndEdit();
void FormulaBeginEdit();
void FormulaEndEdit();
void ShowFormula(int16_t row, int16_t column);
int16_t FormulaEvaluate(const char* text);
// Re-evaluates every formula row that names the row's variable, and theirs in turn; a row
// already under re-evaluation in this pass is not entered again (a cycle keeps the values of
// its first evaluation and is logged by name). True when a dependent was found.
bool RecalcDependents(int16_t row);
// The value text of the row whose name is name (blanks ignored); false when the walker is not
// open or holds no such name.
bool LookupVariable(const char* name, char value[256]);
int16_t VariableWalkerCheckHook(const char* text, int16_t flag, char* a, char* b);
