/*
 * Retires one live solid in a fixed order: its box is invalidated first, then the solid leaves bag
 * and selection, and the lists are trimmed before their window is refreshed.
 */
#include "solids/windows/solid_delete.h"

#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

int32_t qv_DeleteSol(int32_t solid, bool erase) {
  // The range test comes first, so IsSolidLive is asked about existing numbers alone.
  if (solid < 1 || solid > SolidCount() || !IsSolidLive(solid)) return -1;
  if (erase) InvalSolidBox(solid);
  RemoveFromBag(solid);
  SetSolidStatus(solid, 3);
  if (SolidRec* r = GetSolidRecPtr(solid)) r->selected = 0;
  GetSolidSelectList().RemoveBody(solid, false);
  MarkSolidGroupChanged(1);
  if (GetCurWG() >= 0) TrimGeoLists(GetCurWG());
  TrimSolidList();
  RefreshSolidListWindow(true);
  return 0;
}
