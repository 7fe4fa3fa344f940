// The geometry builders of the internal interface: a contour whose lines are marked as contour
// lines (entity kind 15) as they are created, and the positions of a five-axis drilling
// operation taken from the geometry its process selected.
#include "plugins/internal/qvi.h"

#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_events.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi_framing.h"

namespace {

constexpr int32_t kContourLineKind = 15;
// The stored path kind of an operation's pattern (its positions), keyed by its data slot.
constexpr int16_t kPatternPathKind = 14;
int gContourDepth = 0;  // a contour built from inside the hook keeps the hook installed

// Geometry event 0: {workgroup (0 the current one), index * 20 + type} of an added entity.
void MarkContourLine(void* arg) {
  const int32_t* a = static_cast<const int32_t*>(arg);
  const GeoRef ref = UnpackGeoId(a[1]);
  if (ref.type != kGeoLine) return;
  TempWGRec temp{GetCurWG(), 0};
  const bool other = a[0] != 0 && a[0] != GetCurWG();
  if (other) SwitchTempWG(temp, int16_t(a[0]));
  trLine rec;
  if (GetLineRecord(ref.slot, false, rec)) {
    rec.kind = kContourLineKind;
    PutLineRecord(ref.slot, false, rec);
    MarkWGListChanged(GetCurWG(), kGeoLine);
  }
  if (other) RestoreTempWG(temp);
}

}  // namespace

extern "C" {

int32_t qvi_CreateContourGE(int32_t count, const double* points) {
  if (gContourDepth++ == 0) SetGeomCallback(0, MarkContourLine);
  const int32_t made = qvi::AtBoundary(0, [&] { return qv_CreateShape3d(count, points); });
  if (--gContourDepth == 0) ClearGeomCallback(0, MarkContourLine);
  return made;
}

int32_t qvi_CreateHoleFR5AxisDrillBasePath443(int32_t op) {
  if (!qvi::IsOperationNumber(op) || GetOpStoredStatus(qvi::Narrow(op)) == 0) return qvi::kRefused;
  const int16_t n = qvi::Narrow(op);
  return qvi::AtBoundary(qvi::kRefused, [&] {
    const int16_t group = GetOpProcessID(n);
    SetCurrentProcess(0);
    if (!LoadProcessForOp(group)) return qvi::kRefused;
    const int16_t slot = GetOpDataIndex(n);
    DeleteStoredPath(kPatternPathKind, slot);
    CPath pattern;
    if (!pattern.open_ex(kPatternPathKind, slot, false, 1, 0)) return qvi::kRefused;
    CSelectList& selection = GetGeoSelectList();
    selection.StartWalkAll();
    int32_t appended = 0;
    for (GeoRef ref; selection.Next(&ref);) {
      if (ref.type != kGeoPoint && ref.type != kGeoLine && ref.type != kGeoHole) continue;
      CFeature f;
      f.set_type(ref.type);
      *f.ref() = ref;
      pattern.append(f);
      ++appended;
    }
    selection.Clear(false);
    if (appended == 0) {
      pattern.set_discard(true);
      pattern.close();
      DeleteStoredPath(kPatternPathKind, slot);
      return qvi::kRefused;
    }
    return pattern.close() ? qvi::kOk : qvi::kUndeliverable;
  });
}

}  // extern "C"
