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
#include "solids/build/sheets.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_step.h"

namespace {

SelectionCSHooks gHooks;

constexpr int32_t kUndoGeometryChange = 10;
// The attribute transform code of a change of frame, and the CS preference that moves
// coordinate systems with geometry.
constexpr int32_t kAttrRotateCode = 1;
constexpr int kMoveCSWithGeometryPref = 3;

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

// The selected solids of the current group not yet held in cs.
std::vector<int32_t> SolidsOutside(int16_t cs) {
  std::vector<int32_t> solids, out;
  GetSolidSelectList().GetSolidsInOrder(solids);
  for (int32_t s : solids)
    if (IsSolidLive(s) && GetSolidCS(s) > 0 && GetSolidCS(s) != cs) out.push_back(s);
  return out;
}

void AttributesFollow(const GeoRef& ref, const trMatrix& m) {
  const TransformHooks& h = GetTransformHooks();
  if (h.transformAttributes) h.transformAttributes(ref, kAttrRotateCode, m);
}

// The solid's body re-expressed in cs: the same solid number, its faces and edges still selected;
// false, the solid as it was, when the modeller makes no body.
bool ReexpressSolid(int32_t solid, int16_t cs) {
  const int16_t from = GetSolidCS(solid);
  const trMatrix* m = GetMatrixCSToCS(from, cs, true);
  if (!m) return false;
  const trMatrix toCurrent = *m;
  SolidSelectionCarry carry;
  carry.Begin(solid);
  const CBiId body = TransformSolidBody(nullptr, solid, from, toCurrent, true);
  if (body == CBiId{}) {
    carry.End();
    return false;
  }
  // The old body stays in the database for the undo step; the purge of orphans frees it.
  SetSolidBiId(solid, body);
  TransformSolidHoleFeatures(solid, solid, toCurrent, false);
  SetSolidCS(solid, cs);
  MarkWGListChanged(GetCurWG(), kGeoSolid);
  AttributesFollow(MakeGeoRef(solid, kGeoSolid), toCurrent);
  carry.Carry(solid);
  carry.End();
  InvalSolidBox(solid);
  return true;
}

}  // namespace

void SetSelectionCSHooks(const SelectionCSHooks& hooks) { gHooks = hooks; }
const SelectionCSHooks& GetSelectionCSHooks() { return gHooks; }

int32_t ConvertSelectionToCurrentCS() {
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return 0;
  if (EntitiesOutside(cs).empty() && SolidsOutside(cs).empty()) return 0;
  PushUndoState(kUndoGeometryChange);
  StartStopPolls();
  {
    std::vector<SelectEntry> entries;
    GetGeoSelectList().CollectEntries(entries);
    for (const SelectEntry& e : entries) {
      if (TransformStopAsked()) return 0;
      InvalEntity(e.ref);
    }
  }
  // Circles whose plane the current CS does not share can only be carried as curves, unless
  // coordinate systems move with the geometry.
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  if (!prefs[kMoveCSWithGeometryPref]) CirclesToCurvesOffPlane();
  const int16_t wg = GetCurWG();
  int32_t changed = 0;
  for (const GeoRef& ref : EntitiesOutside(cs)) {
    if (TransformStopAsked()) return changed;
    const int16_t from = GetGeoCS(ref);
    const trMatrix* m = from > 0 ? GetMatrixCSToCS(from, cs, true) : nullptr;
    if (!m) continue;
    const trMatrix toCurrent = *m;
    if (!Reexpress(ref, cs)) continue;
    MarkWGListChanged(wg, ref.type);
    AttributesFollow(ref, toCurrent);
    TransformHoleFeatureOnEntity(ref, toCurrent, false);
    ++changed;
  }
  for (int32_t solid : SolidsOutside(cs)) {
    if (TransformStopAsked()) return changed;
    if (ReexpressSolid(solid, cs)) ++changed;
  }
  if (gHooks.showSelectionCS) gHooks.showSelectionCS(cs);
  return changed;
}

int32_t AssignSelectionToCurrentCS() {
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return 0;
  const std::vector<GeoRef> refs = EntitiesOutside(cs);
  const std::vector<int32_t> moved = SolidsOutside(cs);
  if (refs.empty() && moved.empty()) return 0;
  PushUndoState(kUndoGeometryChange);
  StartStopPolls();
  const bool prepared = PrepareSelectionForTransform(false);
  const int16_t wg = GetCurWG();
  int32_t changed = 0;
  bool stopped = false;
  for (const GeoRef& ref : refs) {
    if (TransformStopAsked()) {
      stopped = true;
      break;
    }
    InvalEntity(ref);  // where it was
    SetGeoCS(ref, cs);
    InvalEntity(ref);
    MarkWGListChanged(wg, ref.type);
    ++changed;
  }
  // A stop among the entities ends their loop only: the solids still take the CS.
  for (int32_t solid : moved) {
    if (TransformStopAsked()) {
      stopped = true;
      break;
    }
    InvalSolidBox(solid);
    SetSolidCS(solid, cs);
    InvalSolidBox(solid);
    RepaintGeoWindow();
    MarkWGListChanged(wg, kGeoSolid);
    ++changed;
  }
  if (gHooks.showSelectionCS) gHooks.showSelectionCS(cs);
  if (prepared) FinishTransform(&stopped);
  return changed;
}
