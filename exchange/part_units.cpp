#include "exchange/part_units.h"

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "services/plugin_registries.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/item_real.h"

namespace {
UnitsToggleHooks gHooks;
constexpr int16_t kUnitDefaultsWindow = 19;
constexpr int32_t kPrefsUnitsChanged = 4103;
constexpr int32_t kUnitsDataRow = 1;
}  // namespace

void SetUnitsToggleHooks(const UnitsToggleHooks& hooks) { gHooks = hooks; }
const UnitsToggleHooks& GetUnitsToggleHooks() { return gHooks; }

void ToggleUnits() {
  // The defaults window keeps its values in the old unit's record before the unit flips.
  ChangedDefaults(kUnitDefaultsWindow);
  const bool inches = !PartUnitsInches();
  // The open part's own flag answers the unit query while a part is open; SetPartUnits then
  // takes the tolerance of the new unit.
  rPart.info.units = inches ? 1 : 0;
  SetPartUnits(inches);
  SetRealPrecision(inches ? 5 : 3);
  // A part with 'fixx' keeps the modeller unscaled; the spline tolerances are the unit
  // tolerance in modeller units either way.
  SetModellerScale(inches);
  SetSplineTolerances();
  if (inches)
    SetFacetSliderRange(0.0001, 0.1);
  else
    SetFacetSliderRange(0.001, 3);
  SetPartChanged(true);
  if (gHooks.refreshDefaultsValues) gHooks.refreshDefaultsValues();
  if (gHooks.tellPrefsPlugIn) gHooks.tellPrefsPlugIn(kPrefsUnitsChanged);
  if (gHooks.clearUnitCache) gHooks.clearUnitCache();
  CallZURDataCallbacks(kUnitsDataRow);
  // The edge selection mode is kept with the part and the defaults alike; the switch brings
  // them together again as an open does.
  RunPartFlowStep("SyncEdgeSelDefaults");
}
