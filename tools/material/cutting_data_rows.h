#pragma once
// The text of one line of the material window's row list: the row's column texts joined by
// tabs, in the part's units. The row list's drawing (the list definition of the material rows)
// lays the fields out in the columns of 'SUMF' 8, whose field widths and precisions the numbers
// are printed with here. Kind names and suffixes are texts of 'STR#' 8, tool-material names the
// items of 'MENU' 11.
#include "tools/material/material_records.h"

#include <string>

constexpr int16_t kCuttingDataColumnsResID = 8;  // 'SUMF'
constexpr int16_t kCuttingDataTextsID = 8;       // 'STR#'
constexpr int16_t kToolMaterialMenuID = 11;      // 'MENU'

void FormatCuttingDataRow(const CuttingDataRow& row, std::string* out);

// The operation kind (0 to 11) named by the text, as 'STR#' 90 items 1 to 12 name them, compared
// without regard to case; 0 for an unknown name. The tool material (1 to 12) named by 'STR#' 91
// the same way; 1 for an unknown name. Both tables are read on first use and kept.
int32_t KindIndexFromName(const std::string& name);
int32_t ToolMaterialIndexFromName(const std::string& name);
