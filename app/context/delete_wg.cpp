/*
 * Deletes a workgroup for the shell and supplies the steps of a walk over several workgroups. A
 * deletion runs through its refusals, the optional question and undo recording before the store
 * removes anything; after that a new current workgroup is chosen if needed and the windows are
 * refreshed. A walk collects its workgroups first, enters them one at a time and finally restores
 * the former one. Both work on the program's single current workgroup, so the order of calls
 * matters.
 */
#include "app/context/delete_wg.h"

#include "app/current_context.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

#include <cstdio>

namespace {

constexpr int32_t kWGNewDelUndo = 9;
constexpr int32_t kGeoEditUndo = 10;
constexpr int16_t kAllWindows = 375;

int32_t LiveEntities(int16_t wg) {
  return CountLivePoints(wg) + CountLiveLines(wg) + CountLiveCircles(wg) + CountLiveCurves(wg);
}

void InvalidateWorkgroupButton() {
  const WindowTableHooks& w = GetWindowTableHooks();
  if (!w.invalidateItem) return;
  if (gPaletteToolState == kPaletteResting)
    w.invalidateItem(10, 20);
  else
    w.invalidateItem(11, 24);
}

}  // namespace

// The last remaining workgroup, a free record and a number absent from the list are all refused
// before the question is asked. A cancelled question also leaves everything untouched, since undo
// recording and removal come later.
void DeleteWorkgroup(int16_t wg, bool reset, bool silent) {
  if (GetWGListCount() < 2) return;
  const WGRec* rec = GetWGRec(wg);
  if (!rec || !rec->inUse || WGNumberToIndex(wg) == 0) return;
  if (!silent) {
    char question[256], number[16];
    getlocalresstr(question, 911, 47);
    std::snprintf(number, sizeof number, "%d", int(wg));
    if (!OK_Cancel_Alert(question, number, "?")) return;
  }
  bool grouped = false;
  if (reset) {
    if (gPaletteToolKind != 5) ResetPaletteState();
    // The workgroup states take the workgroup being deleted as they record; no later step may.
    const int16_t formerPending = GetPendingWGNumber();
    SetPendingWGNumber(wg);
    // A group that a caller already opened is joined and left open; only a group begun here is
    // ended here.
    grouped = !IsMultipleUndoOpen();
    if (grouped) BeginMultipleUndo();
    PushUndoState(kGeoEditUndo);
    PushUndoState(kWGNewDelUndo);
    if (grouped) EndMultipleUndo();
    SetPendingWGNumber(formerPending);
  }

  // The current workgroup and its list place are read before the removal, because a deleted number
  // can no longer be looked up in the list.
  const int16_t current = GetCurWG();
  const bool wasCurrent = wg == current;
  int16_t index = WGNumberToIndex(current);
  if (wasCurrent) UnloadCurWG();
  DeleteWorkgroup(wg);
  if (!wasCurrent) index = WGNumberToIndex(current);
  const int16_t count = GetWGListCount();
  // The neighbour that moves into the freed place becomes current. With four entries and the
  // fourth deleted, index 4 exceeds the new count of 3 and becomes 3.
  if (index > count) index = count;
  if (index < 1) index = 1;

  if (wasCurrent) {
    const int16_t next = GetWGListEntry(index);
    if (next > 0) ChangeCurWG(next);
    SetWGWindowCaption();
    InvalidateWorkgroupButton();
  }
  RefreshWGListWindow();
  RefreshGeoWindow(false, nullptr);
  SetPartChanged(true);
  UpdateAxisLabels(kAllWindows);
}

bool WGEntityCountAtMost(int16_t wg, int32_t limit) {
  return LiveEntities(wg) + CountLiveSolids() <= limit;
}

std::vector<int16_t> CollectWorkgroupsOfKinds(const std::vector<int32_t>& kinds) {
  std::vector<int16_t> out;
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = GetWGRec(wg);
    if (!r || !r->inUse) continue;
    // The current workgroup counts as state 0 whatever its record holds, so the result depends on
    // which one is current at the call.
    const int32_t state = wg == GetCurWG() ? 0 : r->displayState;
    for (int32_t k : kinds)
      if (k == state) {
        out.push_back(wg);
        break;
      }
  }
  return out;
}

// Selecting adds to what is already selected, so entities gather over successive workgroups. One
// that is too large empties both selections, including what earlier ones added. The limit is
// inclusive: 60 geometry entities and 40 solids are selected, one more clears.
void EnterWalkedWorkgroup(int16_t wg, bool select) {
  if (wg != GetCurWG()) SetCurWG(wg);
  if (!select) return;
  CSelectList& geo = GetGeoSelectList();
  CSolidList& solids = GetSolidSelectList();
  if (WGEntityCountAtMost(wg, kWholeWorkgroupLimit)) {
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
      const int32_t slots = GetGeoSlotCount(type);
      for (int32_t s = 1; s <= slots; ++s) {
        const GeoRef ref = MakeGeoRef(s, type);
        // Slots of deleted entities stay within the slot count and have to be passed over.
        if (!IsDeletedStatus(GetGeoStatus(wg, ref))) geo.Add(ref, false);
      }
    }
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (GetSolidStatus(s) == 0) solids.AddBody(s, false);
  } else {
    geo.Clear(false);
    solids.Clear(false);
    RefreshGeoWindow(false, nullptr);
  }
}

void RestoreWalkedWorkgroup(int16_t formerWG) {
  if (formerWG > 0 && formerWG != GetCurWG()) SetCurWG(formerWG);
  RefreshGeoWindow(false, nullptr);
}
