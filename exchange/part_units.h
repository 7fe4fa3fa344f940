#pragma once
// The switch of the open part between inch and millimetre units: the unit menu command and a
// foreign file read into a new part that carries the other unit both call ToggleUnits.
#include <cstdint>

// What the switch tells the layers above the exchange area; an empty hook does nothing.
struct UnitsToggleHooks {
  void (*refreshDefaultsValues)() = nullptr;      // the values that follow the part's defaults
  void (*tellPrefsPlugIn)(int32_t request) = nullptr;  // getinfo of the preferences plug-in
  void (*clearUnitCache)() = nullptr;             // the unit-dependent cache flag
};
void SetUnitsToggleHooks(const UnitsToggleHooks& hooks);
const UnitsToggleHooks& GetUnitsToggleHooks();

// In order: the unit-dependent defaults (window 19) are handed back, the part's unit flag flips,
// the tolerance, the dialogs' default precision (5 decimals inch, 3 metric), the modeller's scale
// and its spline tolerances, the facet accuracy range follow the new unit; the part is marked
// changed, the defaults-dependent values refreshed, the preferences plug-in told (4103), the unit
// cache flag cleared and the part-data callbacks of kind 1 run; last the part's edge selection
// mode and the defaults' are brought together (the part-flow step "SyncEdgeSelDefaults").
void ToggleUnits();
