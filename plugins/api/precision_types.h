#pragma once
// The number of decimals the program shows for a value of each kind: the plug-ins read it
// (qv_GetNETPrecision) and so does the precision rounding of their values. One table for both.
#include <cstdint>

// Kinds 1 to 19 have their own decimals; any other kind takes the part's own: 5 in an inch
// part, 3 in a millimetre part (the open part's units).
int32_t GetPrecisionForType(int32_t kind);
