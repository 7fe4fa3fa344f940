#include "exchange/part_units.h"

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"

void ToggleUnits() {
  const bool inches = !PartUnitsInches();
  // The open part's own flag answers the unit query while a part is open; SetPartUnits then
  // takes the document tolerance of the new unit.
  rPart.info.units = inches ? 1 : 0;
  SetPartUnits(inches);
  SetModellerScale(inches);
}
