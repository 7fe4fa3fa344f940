#include "geometry/geo_commands.h"

#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <vector>

namespace {

GeoCommandHooks gHooks;

std::vector<GeoRef> Selected() {
  std::vector<GeoRef> out;
  if (!gHooks.selectedGeo) return out;
  const int32_t n = gHooks.selectedGeo(nullptr, 0);
  if (n <= 0) return out;
  out.resize(size_t(n));
  const int32_t got = gHooks.selectedGeo(out.data(), n);
  out.resize(size_t(std::clamp(got, 0, n)));
  return out;
}

}  // namespace

void SetGeoCommandHooks(const GeoCommandHooks& hooks) { gHooks = hooks; }
const GeoCommandHooks& GetGeoCommandHooks() { return gHooks; }

int32_t GetSelectedGeo(GeoRef* out, int32_t max) {
  const std::vector<GeoRef> all = Selected();
  if (out)
    for (int32_t i = 0; i < max && size_t(i) < all.size(); ++i) out[i] = all[size_t(i)];
  return int32_t(all.size());
}

bool SelectionCanJoin() {
  int32_t edges = 0;
  for (const GeoRef& r : Selected()) {
    if (r.type == kGeoPoint) return true;
    if (r.type == kGeoLine || r.type == kGeoCircle || r.type == kGeoCurve) ++edges;
  }
  return edges > 1;
}

void ToggleArcDirection(GeoRef* ref) {
  if (!(gHooks.plugInImportRunning && gHooks.plugInImportRunning())) PushGeoUndo(10);
  if (ref) {
    if (ref->type == kGeoDimension) ToggleAngularDimension(*ref);
    else ToggleArcDirection(*static_cast<const GeoRef*>(ref));
    return;
  }
  std::vector<GeoRef> sel = Selected();
  // A toggled dimension leaves its slot and is added at the end: taking the dimensions from
  // the highest slot down keeps the slots of those still to come.
  std::vector<GeoRef> dims;
  for (const GeoRef& r : sel) {
    if (r.type == kGeoDimension) dims.push_back(r);
    else ToggleArcDirection(r);
  }
  std::sort(dims.begin(), dims.end(),
            [](const GeoRef& a, const GeoRef& b) { return a.slot > b.slot; });
  dims.erase(std::unique(dims.begin(), dims.end()), dims.end());
  for (GeoRef& d : dims) ToggleAngularDimension(d);
}

void ToggleAirSelected() {
  PushGeoUndo(10);
  const int16_t wg = GetCurWG();
  for (const GeoRef& r : Selected()) {
    if (GetGeoMarkBit(wg, r)) ClearGeoMarkBits(wg, r, true);
    else SetGeoMarkBit(wg, r, true);
  }
}

void ToggleLineFeedStatusSelected() {
  PushGeoUndo(10);
  for (const GeoRef& r : Selected())
    if (r.type == kGeoLine) ToggleLineFeedStatus(r);
}

bool SplineEditorPresent() {
  return gHooks.findPlugInEntry && gHooks.findPlugInEntry(kSplineEditorModule) != nullptr;
}

bool OpenSplineEditor(bool flag) {
  PlugInInfoEntry entry = gHooks.findPlugInEntry ? gHooks.findPlugInEntry(kSplineEditorModule)
                                                 : nullptr;
  if (!entry) return false;
  entry(kSplineEditorRequest, flag ? 1 : 0, 0);
  return true;
}
