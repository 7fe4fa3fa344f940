/*
 * Answers questions about solid selection, profiler paths, markers and the shape list through a
 * table of optional function pointers, with a neutral answer for a missing pointer. It also keeps
 * a current shape list, which may be one that was adopted together with a snapshot of the geometry
 * selection. Reading the current list compares that snapshot with the live selection and disposes
 * the adopted list once they differ, so a read can change state.
 */
#include "document/opcreate/proc_geo_sources.h"

#include "document/opcreate/process_geometry.h"
#include "platform/memory.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"

#include <algorithm>
#include <vector>

namespace {
ProcGeoSourceHooks gHooks;
}

void SetProcGeoSourceHooks(const ProcGeoSourceHooks& hooks) { gHooks = hooks; }
const ProcGeoSourceHooks& GetProcGeoSourceHooks() { return gHooks; }

bool HasSolidSelection() { return gHooks.hasSolidSelection && gHooks.hasSolidSelection(); }

int32_t ProfilerPathCount() { return gHooks.profilerPathCount ? gHooks.profilerPathCount() : 0; }

bool IsProfilerPathSelected(int32_t i) {
  return gHooks.profilerPathSelected && gHooks.profilerPathSelected(i);
}

bool GetProfilerPath(int32_t i, CPath& out) {
  return gHooks.profilerPath && gHooks.profilerPath(i, out);
}

int16_t GetProfilerCS() { return gHooks.profilerCS ? gHooks.profilerCS() : GetCurCS(); }

bool GetProfilerPathRef(int32_t i, int32_t* value, int64_t* entity) {
  return gHooks.profilerPathRef && gHooks.profilerPathRef(i, value, entity);
}

std::shared_ptr<CProcGeo> MakeMarkerProcGeo(int32_t mode, double tolerance) {
  std::shared_ptr<CProcGeo> h;
  if (gHooks.markerProcGeo) h = gHooks.markerProcGeo(mode, tolerance);
  return h ? h : std::make_shared<CProcGeo>();
}

namespace {
// Borrowed: a list that was only set here is never disposed by this code; an adopted one is.
Handle gCurrentShapeList = nullptr;
}  // namespace

void SetCurrentShapeList(Handle list) { gCurrentShapeList = list; }

namespace {
Handle gAdoptedShapeList = nullptr;
// The geometry selection the adopted list stands for, in selection order.
std::vector<GeoRef> gAdoptedSelection;

std::vector<GeoRef> CurrentSelection() {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  return refs;
}

bool SelectionStands() {
  const std::vector<GeoRef> now = CurrentSelection();
  // Order and length both count: the same items picked in another order, or one item more, end the
  // match.
  return std::equal(now.begin(), now.end(), gAdoptedSelection.begin(), gAdoptedSelection.end(),
                    [](const GeoRef& a, const GeoRef& b) { return a.slot == b.slot && a.type == b.type; });
}
}  // namespace

void ReleaseAdoptedShapeList() {
  if (!gAdoptedShapeList) return;
  // The current pointer is cleared before the disposal, or it would go on naming a freed list.
  if (gCurrentShapeList == gAdoptedShapeList) gCurrentShapeList = nullptr;
  DisposeHandle(gAdoptedShapeList);
  gAdoptedShapeList = nullptr;
  gAdoptedSelection.clear();
}

void AdoptCurrentShapeList(Handle list) {
  ReleaseAdoptedShapeList();
  gAdoptedShapeList = list;
  gCurrentShapeList = list;
  NoteAdoptedShapeListSelection();
}

void NoteAdoptedShapeListSelection() {
  if (gAdoptedShapeList) gAdoptedSelection = CurrentSelection();
}

Handle GetCurrentShapeList() {
  if (gHooks.currentShapeList) return gHooks.currentShapeList();
  // The hook's answer above bypasses this check. A current list other than the adopted one is
  // returned without a selection test.
  if (gAdoptedShapeList && gCurrentShapeList == gAdoptedShapeList && !SelectionStands()) ReleaseAdoptedShapeList();
  return gCurrentShapeList;
}

bool IsSolidPart() { return gHooks.isSolidPart && gHooks.isSolidPart(); }
