#pragma once
// The text of one line of the material window's row list: the row's column texts joined by
// tabs, in the part's units. The row list's drawing (the list definition of the material rows)
// lays the fields out in the columns of 'SUMF' 8.
#include "tools/material/material_records.h"

#include <string>

// Not built yet (the cutting-data row list of the material window): the text is empty.
void FormatCuttingDataRow(const CuttingDataRow& row, std::string* out);
