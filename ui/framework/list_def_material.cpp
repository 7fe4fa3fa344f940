// List definition 2: the cutting-data rows of the material window, in the columns of 'SUMF' 8.
#include "ui/framework/list_def_support.h"
#include "ui/framework/list_defs.h"

#include "platform/port_state.h"
#include "platform/resources.h"
#include "toolkit/handle_array.h"
#include "services/summary_columns.h"
#include "tools/material/cutting_data_rows.h"
#include "tools/material/material_records.h"

#include <string>
#include <vector>

using namespace listdefs;

namespace {

// Only the space counts. If a tab were skipped too, an empty field would lose its separator and
// later values would move one column left.
bool IsBlank(char c) { return c == ' '; }

// The next field of text from *at: leading blanks skipped, up to the next tab (consumed), trailing
// blanks cut.
std::string NextField(const std::string& text, size_t* at) {
  size_t i = *at;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // The search starts after the leading blanks: " 12 ", tab, tab, "ab" gives "12", "" and "ab" as
  // *at goes 0, 5, 6, 8.
  size_t end = text.find('\t', i);
  // The last field needs no tab; once *at reaches the text's length, further calls give empty
  // strings.
  if (end == std::string::npos) end = text.size();
  *at = end < text.size() ? end + 1 : end;
  while (end > i && IsBlank(text[end - 1])) --end;
  return text.substr(i, end - i);
}

void Draw(const std::string& s) {
  if (!s.empty()) DrawText(s.data(), 0, int16_t(s.size() > 255 ? 255 : s.size()));
}

void DrawRow(ListHandle l, const Rect* r, int16_t row, bool selected) {
  PortDrawingScope scope((**l).port, true);
  const RGBColor back = ZmkColor(selected ? 6 : 17);
  const RGBColor fore = ZmkColor(selected ? 7 : 18);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  EraseRect(r);
  std::string text;
  CuttingDataRow record;
  Handle rows = (**l).userHandle;
  // The stored element size must match before the item is copied into record. If either test
  // fails, text stays empty and the row is just erased.
  if (HandleArrayElementSize(rows) == int16_t(sizeof record) && HandleArrayGetItem(rows, row, &record))
    FormatCuttingDataRow(record, &text);
  DrawCuttingDataFields(text, r);
}

}  // namespace

void DrawCuttingDataFields(const std::string& text, const Rect* cell) {
  if (!cell) return;
  FontInfo fi;
  GetFontInfo(&fi);
  int32_t x = cell->left + 4;
  const int16_t baseline = int16_t(cell->top + fi.ascent);
  size_t at = 0;
  SummaryColumn column;
  for (int32_t index = 0; GetSummaryColumn(kCuttingDataColumnsID, index, &column); ++index) {
    // A hidden column uses up neither a field nor width, so text must hold fields for the shown
    // columns only, in column order.
    if (column.shown == 0) continue;
    const std::string field = NextField(text, &at);
    MoveTo(int16_t(x), baseline);
    Draw(field);
    // Shown columns 60 and 40 wide put the first three fields 4, 74 and 124 pixels from the cell's
    // left.
    x += column.pixelWidth + 10;
  }
}

int32_t ListDefProc2(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t, int16_t, void* list) {
  if (message != lDrawMsg && message != lHiliteMsg) return cell;
  ListHandle l = ListOf(list);
  if (!l || !cellRect) return 0;
  if (message == lHiliteMsg) {
    // Highlighting draws the row again in the colours of the cell's selection flag.
    Cell c{RowOf(cell), ColumnOf(cell)};
    // With false, LGetSelect tests this cell alone instead of searching on for the next selected
    // one.
    selected = LGetSelect(false, &c, l);
  }
  DrawRow(l, cellRect, RowOf(cell), selected);
  return 0;
}
