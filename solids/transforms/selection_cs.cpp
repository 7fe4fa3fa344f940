#include "solids/transforms/selection_cs.h"

#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_step.h"

namespace {

SelectionCSHooks gHooks;

constexpr int32_t kUndoGeometryChange = 10;

bool IsDrawnKind(int32_t type) {
  return type == kGeoPoint || type == kGeoLine || type == kGeoCircle || type == kGeoCurve;
}

void InvalEntity(const GeoRef& ref) {
  const GeoServiceHooks& h = GetGeoServiceHooks();
  if (h.invalGeoEntity) h.invalGeoEntity(ref);
}

void RepaintGeoWindow() {
  const SolidViewHooks& v = GetSolidViewHooks();
  if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
}

// The selected entities that are not yet held in cs.
std::vector<GeoRef> EntitiesOutside(int16_t cs) {
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  std::vector<GeoRef> out;
  for (const SelectEntry& e : entries)
    if (IsDrawnKind(e.ref.type) && IsValidGeo(e.ref) && GetGeoCS(e.ref) != cs) out.push_back(e.ref);
  return out;
}

// One entity re-expressed in cs; false, the entity as it was, when it cannot be.
bool Reexpress(const GeoRef& ref, int16_t cs) {
  const int16_t from = GetGeoCS(ref);
  if (from <= 0) return false;
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      return GetPointRecord(ref.slot, false, p) && SetPointCS(p, cs) && PutPointRecord(ref.slot, false, p);
    }
    case kGeoLine: {
      trLine l;
      if (!GetLineRecord(ref.slot, false, l) || !SetLineCS(l, cs) || !PutLineRecord(ref.slot, false, l))
        return false;
      // A constructed line keeps its stored direction and through-point in its own CS.
      UpdateLineConstruction(ref, TPt3d{l.start[0], l.start[1], l.start[2]},
                             TPt3d{l.end[0], l.end[1], l.end[2]});
      return true;
    }
    case kGeoCircle: {
      trCircle c;
      return GetCircleRecord(ref.slot, false, c) && SetCircleCS(c, cs) && PutCircleRecord(ref.slot, false, c);
    }
    case kGeoCurve: {
      const trMatrix* m = GetMatrixCSToCS(from, cs, true);
      if (!m || !TransformStoredCurve(GetCurWG(), ref.slot, 0, *m)) return false;
      SetGeoCS(ref, cs);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void SetSelectionCSHooks(const SelectionCSHooks& hooks) { gHooks = hooks; }
const SelectionCSHooks& GetSelectionCSHooks() { return gHooks; }

int32_t ConvertSelectionToCurrentCS() {
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return 0;
  const std::vector<GeoRef> refs = EntitiesOutside(cs);
  if (refs.empty()) return 0;
  PushUndoState(kUndoGeometryChange);
  StartStopPolls();
  const int16_t wg = GetCurWG();
  int32_t changed = 0;
  for (const GeoRef& ref : refs) {
    if (TransformStopAsked()) break;
    if (!Reexpress(ref, cs)) continue;
    MarkWGListChanged(wg, ref.type);
    ++changed;
  }
  return changed;
}

int32_t AssignSelectionToCurrentCS() {
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return 0;
  const std::vector<GeoRef> refs = EntitiesOutside(cs);
  std::vector<int32_t> solids, moved;
  GetSolidSelectList().GetSolidsInOrder(solids);
  for (int32_t s : solids)
    if (GetSolidRecPtr(s) && GetSolidCS(s) != cs) moved.push_back(s);
  if (refs.empty() && moved.empty()) return 0;
  PushUndoState(kUndoGeometryChange);
  StartStopPolls();
  const int16_t wg = GetCurWG();
  int32_t changed = 0;
  bool stopped = false;
  for (const GeoRef& ref : refs) {
    if ((stopped = TransformStopAsked())) break;
    InvalEntity(ref);  // where it was
    SetGeoCS(ref, cs);
    InvalEntity(ref);
    MarkWGListChanged(wg, ref.type);
    ++changed;
  }
  for (size_t i = 0; !stopped && i < moved.size(); ++i) {
    if (TransformStopAsked()) break;
    InvalSolidBox(moved[i]);
    SetSolidCS(moved[i], cs);
    InvalSolidBox(moved[i]);
    MarkWGListChanged(wg, kGeoSolid);
    ++changed;
  }
  if (changed) RepaintGeoWindow();
  if (gHooks.showSelectionCS) gHooks.showSelectionCS(cs);
  return changed;
}
