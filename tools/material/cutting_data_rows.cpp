#include "tools/material/cutting_data_rows.h"

// The row formatter comes with the material window's row list; until then a row has no text,
// so its list line is drawn empty rather than with made-up fields.
void FormatCuttingDataRow(const CuttingDataRow&, std::string* out) {
  if (out) out->clear();
}
