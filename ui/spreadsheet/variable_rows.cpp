/*
 * Puts a name and value from the macro language into the selected row of the variable list.
 * SetVariableRow checks the name, ends a running cell edit, then writes both cells and the row's
 * state through the variable walker; the two close functions only dispose of editors.
 */
#include "ui/spreadsheet/variable_rows.h"

#include "geometry/macro_number.h"
#include "ui/expr/expression.h"
#include "ui/framework/variable_walker.h"

#include <cctype>
#include <cstring>
#include <string>

int16_t IsValidVariableName(const char* text) {
  if (!text || !text[0]) return -1;
  for (size_t i = 0; text[i]; ++i) {
    const char c = char(std::toupper(static_cast<unsigned char>(text[i])));
    const bool letter = (c >= 'A' && c <= 'Z') || c == '_';
    // A digit passes only after the first character: "A1" gives 1, "1A" gives -1.
    if (!letter && (i == 0 || !(c >= '0' && c <= '9'))) return -1;
  }
  return 1;
}

void SetVariableRow(const VariableRecord& record, bool evaluate) {
  // The record's fields need not be terminated: read them within their widths.
  const std::string name(record.name, strnlen(record.name, sizeof record.name));
  const std::string value(record.value, strnlen(record.value, sizeof record.value));
  if (IsValidVariableName(name.c_str()) != 1) return;
  VariableWalkerEndEdit();
  const int16_t row = VariableWalkerSelection().row;
  if (row < 0 || row >= VariableWalkerRowCount()) return;
  VariableWalkerSetCell(row, 0, name.c_str());
  char text[256];
  std::strncpy(text, value.c_str(), sizeof text - 1);
  text[sizeof text - 1] = '\0';
  double number = 0;
  char unresolved[256];
  int16_t start = 0, end = 0;
  if (!evaluate || EvaluateExpression(text, &number, unresolved, &start, &end) != kExprOk) {
    VariableWalkerSetCell(row, 1, value.c_str());
    SetVarState(row, 0);
    return;
  }
  char shown[256];
  FormatMacroNumber(number, shown);
  // For "2+3" the cell gets "=" and the formatted 5, while the formula set next keeps "2+3".
  VariableWalkerSetCell(row, 1, ("=" + std::string(shown)).c_str());
  SetVarFormula(row, value.c_str());
  SetVarState(row, 1);
}

void CloseVariableWindowData() { DisposeVariableWalkerEdit(); }
void CloseFormulaWindowData() { DisposeFormulaEdit(); }
