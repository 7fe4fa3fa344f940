/*
 * Walks an operation over workgroup numbers collected once on entry, so switching the current
 * workgroup along the way leaves the list alone. Call EnterAllWGMode, then NextAllWGStep until it
 * answers false, then LeaveAllWGMode, also after stopping early, so that the saved workgroup
 * returns. The iterator carries the walk's state between calls.
 */
#include "geometry/all_wg_mode.h"

#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/selection_filters.h"
#include "geometry/workgroups.h"

void EnterAllWGMode(AllWGIterator& it) {
  it.workgroups.clear();
  it.next = 0;
  it.saved = GetCurWG();
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = GetWGRec(wg);
    if (!r) continue;
    // 0 current, 2 shown, 4 shown and locked: the ones a user sees and may change.
    if (r->displayState == 0 || r->displayState == 2 || r->displayState == 4) it.workgroups.push_back(wg);
  }
}

bool NextAllWGStep(AllWGIterator& it, bool select) {
  if (it.next >= it.workgroups.size()) return false;
  // The index moves on before the switch is tried, so a call after a refusal takes the following
  // entry.
  const int16_t wg = it.workgroups[it.next++];
  if (GetCurWG() != wg && !SetCurWG(wg)) return false;
  if (select) {
    GetGeoSelectList().Clear(true);
    SelectAllCurrentWGGeometry();
  }
  return true;
}

void LeaveAllWGMode(AllWGIterator& it) {
  if (it.saved >= 0 && GetCurWG() != it.saved) SetCurWG(it.saved);
  it.workgroups.clear();
  it.next = 0;
  if (GetSelectionFilterHooks().redrawGeoWindow) GetSelectionFilterHooks().redrawGeoWindow();
}

void SelectAllCurrentWGGeometry() {
  const int16_t wg = GetCurWG();
  CSelectList& sel = GetGeoSelectList();
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve)}) {
    const int32_t n = GetGeoSlotCount(type);
    // Slots count from 1, so the last one is n itself.
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef ref = MakeGeoRef(slot, type);
      if (IsGeoNotDeleted(wg, ref)) sel.Add(ref, true);
    }
  }
}
