#include "ui/spreadsheet/row_edits.h"

#include "geometry/entity_access.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/spread_rows.h"

void SetRowFeatRefFromText(int16_t row, const char* text) {
  const GeoRef ref = LabelToGeoRef(text);
  if (IsValidGeo(ref)) SetSpreadRowFeatRef(row, ref);
}
