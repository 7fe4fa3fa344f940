/*
 * Turns the cell references in an expression into plain text by splicing each referenced cell's
 * text over its reference until none that parses is left. The splice happens in the caller's
 * 256-byte buffer, and the search then restarts at its beginning, so nested references resolve
 * too. A budget of replacements ends circular ones. Variable names go through a separate lookup,
 * by way of a hook held here.
 */
#include "ui/spreadsheet/cell_references.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxText = 255;

SpreadCellHooks gHooks;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The reference at text[at] (the keyword's first character): its column and row texts and the
// index one past its ")"; false when the keyword is not followed by "(", a column, a row and ")".
bool ReadReference(const char* text, size_t at, size_t keywordLength, char column[256], char row[256],
                   size_t* after) {
  size_t i = at + keywordLength;
  while (IsBlank(text[i])) ++i;
  if (text[i] != '(') return false;
  ++i;
  while (IsBlank(text[i])) ++i;
  // The pieces cannot overrun their 256-byte buffers as long as the text keeps to 255 characters.
  size_t n = 0;
  while (text[i] && text[i] != ',' && text[i] != ')' && !IsBlank(text[i])) column[n++] = text[i++];
  column[n] = '\0';
  while (IsBlank(text[i])) ++i;
  if (text[i] == ',') ++i;
  while (IsBlank(text[i])) ++i;
  n = 0;
  while (text[i] && text[i] != ')' && !IsBlank(text[i])) row[n++] = text[i++];
  row[n] = '\0';
  while (IsBlank(text[i])) ++i;
  if (text[i] != ')' || column[0] == '\0' || row[0] == '\0') return false;
  *after = i + 1;
  return true;
}

}  // namespace

void SetSpreadCellHooks(const SpreadCellHooks& hooks) { gHooks = hooks; }
const SpreadCellHooks& GetSpreadCellHooks() { return gHooks; }

bool LookupSpreadVariable(const char* name, char value[256]) {
  value[0] = '\0';
  if (!gHooks.variable || !gHooks.variable(name, value)) return false;
  value[kMaxText] = '\0';
  // The length before the move equals the remaining characters plus the terminator, so the
  // terminator moves too.
  if (value[0] == '=') std::memmove(value, value + 1, std::strlen(value));
  return true;
}

int16_t ReplaceCellReferences(char text[256], const char* keyword, CellReplaceBudget* budget) {
  CellReplaceBudget own;
  if (!budget) budget = &own;
  const bool relative = std::strcmp(keyword, "CELL") == 0;
  const size_t klen = std::strlen(keyword);
  size_t from = 0;
  for (;;) {
    const char* hit = std::strstr(text + from, keyword);
    if (!hit) return 1;
    const size_t at = size_t(hit - text);
    char column[256], rowText[256];
    size_t after = 0;
    // "CELL" as the end of "ABSCELL" is that keyword's reference.
    const bool partOfAbs = relative && at >= 3 && std::strncmp(text + at - 3, "ABS", 3) == 0;
    if (partOfAbs || !ReadReference(text, at, klen, column, rowText, &after)) {
      // A malformed reference stays in the text and costs no budget; it does not prevent a return
      // of 1.
      from = at + 1;
      continue;
    }
    int16_t col = 0;
    CellColumnNumber(column, &col);
    const long rowNumber = std::strtol(rowText, nullptr, 10);
    // With the current row at 7, "CELL(3,2)" reads row 5, while "ABSCELL(3,2)" reads row 2.
    const long row = relative ? long(GetSpreadWalkerRow()) - rowNumber : rowNumber;
    char cell[256] = "0";
    if (col != 0 && rowNumber != 0 && row >= 0 && row <= 32767) {
      GetSpreadCellText(int16_t(row), col, cell);
      if (cell[0] == '=') std::memmove(cell, cell + 1, std::strlen(cell));
    }
    const size_t len = std::strlen(text), clen = std::strlen(cell);
    // Checked before anything is changed, so on -5 the text still holds the reported reference.
    if (budget->left <= 0 || len - (after - at) + clen > kMaxText) {
      std::snprintf(budget->failed, sizeof budget->failed, "%.*s", int(after - at), text + at);
      budget->start = int16_t(at);
      budget->end = int16_t(after);
      return -5;
    }
    --budget->left;
    // The tail moves first, since a longer cell text would overwrite it. In "CELL(3,2)+1" with
    // cell text "12", three bytes move from 9 to 2, giving "12+1".
    std::memmove(text + at + clen, text + after, len - after + 1);
    std::memcpy(text + at, cell, clen);
    // The cell's own text is read again: it may hold references of its own.
    from = 0;
  }
}
