#pragma once
// The cutting data of the current process: the row of the material database that fits its tool
// and the part's material best, as a surface speed and a chip load in the part's units (feet per
// minute and inches in an inch part, metres per minute and millimetres in a metric part).
#include "tools/material/material_records.h"

// True when a row applies: *entry is the row, *speed its surface speed, *chipLoad its chip load.
bool LookupCuttingData(CuttingDataRow* entry, double* speed, double* chipLoad);
// Whether the row's chip load is per tooth (the database keeps every mill row's that way).
bool FeedIsPerTooth(const CuttingDataRow& entry);
// Whether a feed from the row counts every flute of a mill tool: never for a lathe process;
// otherwise for rows whose leading number (the operation kind of the row) is 3, 4, 5, 8 or above 10.
bool CuttingDataUsesFlutes(const CuttingDataRow& entry, bool lathe);
