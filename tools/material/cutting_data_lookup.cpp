/*
 * Finds the best-fitting cutting data row for the part's material and hands back its speed and
 * chip load as numbers in the part's units, next to two small rules on how a feed is built from
 * such a row.
 */
#include "tools/material/cutting_data_lookup.h"

#include <cstdlib>

#include "geometry/plane_geom.h"
#include "tools/material/cutting_data_select.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"

bool LookupCuttingData(CuttingDataRow* entry, double* speed, double* chipLoad) {
  CuttingDataRow row{};
  SetFieldText(row.hardness, sizeof row.hardness, PartMaterialHardness());
  int16_t family = -1, alloy = -1, index = -1;
  // The row is read again by index because, with no current process, FindMaterialRow answers only
  // an index and leaves the rest of the buffer unfilled.
  if (!FindMaterialRow(&family, &alloy, &index, PartMaterialFamily(), PartMaterialAlloy(), &row) ||
      !GetCuttingDataRow(family, alloy, index, &row))
    return false;
  // The file's rows are in feet per minute and inches per tooth.
  const bool inch = PartUnitsInches();
  const double v = FixedNumberValue(row.speed, sizeof row.speed);
  const double c = FixedNumberValue(row.chipLoad, sizeof row.chipLoad);
  if (entry) *entry = row;
  // In a metric part 500 feet per minute become 152.4 metres per minute, while *entry keeps the
  // row's unconverted text.
  if (speed) *speed = inch ? v : v * 0.3048;
  if (chipLoad) *chipLoad = inch ? c : c * 25.4;
  return true;
}

bool FeedIsPerTooth(const CuttingDataRow&) { return true; }

bool CuttingDataUsesFlutes(const CuttingDataRow& entry, bool lathe) {
  if (lathe) return false;
  const int kind = std::atoi(FieldText(entry.kind, sizeof entry.kind).c_str());
  return kind == 3 || kind == 4 || kind == 5 || kind == 8 || kind > 10;
}
