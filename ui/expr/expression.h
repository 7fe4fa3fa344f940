#pragma once
// Numeric expressions typed in place of a number: operators + - * / ^ %, parentheses, the
// functions SQRT ABS TRUNC SIN COS TAN ARCCOS ARCSIN ARCTAN (angles in degrees), the constants
// PI and PI2, references to cells of the shape spreadsheet ("CELL(column,row)" counting back from
// the current row, "ABSCELL(column,row)") and the names of the variables window.
#include <cstdint>

// Result of an evaluation: the value was stored, or a name (or cell reference) was not resolved.
inline constexpr int16_t kExprOk = 0;
inline constexpr int16_t kExprUnresolved = -5;

// Evaluates the text, a C string of at most 255 characters in a 256-byte buffer, which is
// rewritten in place (blanks removed, upper-cased, constants, references and names replaced).
// 0 with the value; -5 when a name cannot be resolved, with the name in name (256 bytes) and its
// first character and the one past its last at start and end in the rewritten text; the value
// is then left as it was. A name or reference is also given back unresolved when one evaluation
// has made 64 replacements already (a variable or cell that names itself), or when its
// replacement would make the text longer than 255 characters.
int16_t EvaluateExpression(char text[256], double* value, char name[256], int16_t* start, int16_t* end);

// The first name of the text that is not a function name: a letter followed by letters and
// digits. False when there is none.
bool FindExpressionName(const char* text, char name[256], int16_t* start, int16_t* end);
