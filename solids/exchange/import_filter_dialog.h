#pragma once
// The Import Options dialog of the IGES and DXF readers ('DLOG' -3000 of the exchange file):
// what the file contributes and how it is placed, stored into the import filter.
#include <cstdint>

inline constexpr int16_t kImportFilterDialogId = -3000;

// kind: 0 IGES, 1 DXF (the title names it). True for OK. Whichever button ends it, what the
// dialog shows is stored. While a script plays or the program is silent the filter is saved as
// it is and the answer is true; without the dialog resource the answer is false.
bool RunImportFilterDialog(int32_t kind);
