#pragma once
// Variables handed to the variable list (window 86) by the macro language: a name checked for
// the language's rules and a value written as typed or, evaluated, as "=" and its number with the
// text kept as the row's formula.
#include <cstdint>

// The macro language's variable: a name of 16 characters, then its value text.
struct VariableRecord {
  char name[16];
  char value[256];
};

// 1 when the upper-cased text starts with a letter A-Z or "_" and goes on with letters, "_" and
// decimal digits; -1 otherwise (an empty text too).
int16_t IsValidVariableName(const char* text);
// The variable written into the variable list's selected row: column 0 the name; column 1 the
// value text as typed (evaluate false, or a text that does not evaluate: the row's formula flag
// cleared), else "=" and the number with the text as the row's formula and the flag set. A name
// that is not valid is ignored.
void SetVariableRow(const VariableRecord& record, bool evaluate);
// The in-place editors and private records of the variable list and the formula window go when
// those windows close; their rows stay until the windows open again.
void CloseVariableWindowData();
void CloseFormulaWindowData();
