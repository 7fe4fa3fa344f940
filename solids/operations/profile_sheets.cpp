#include "solids/operations/profile_sheets.h"

#include <cstring>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

struct OwnedHandle {
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};

}  // namespace

int32_t RevolveSheetProfile(bool axisAlongX, double offset, double angle) {
  OwnedHandle refs;
  const int16_t d = BuildProfileShapes(true, true, false, &refs.h, nullptr);
  if (d == 0) {
    OK_Alert(int16_t(56), int16_t(19));
    return 0;
  }
  if (d > 1) {
    OK_Alert(int16_t(56), int16_t(26));
    return 0;
  }
  if (angle == 0) {
    OK_Alert(int16_t(911), int16_t(44));
    return 0;
  }
  if (angle < -360) {
    OK_Alert(int16_t(911), int16_t(45));
    return 0;
  }
  if (angle > 360) {
    OK_Alert(int16_t(911), int16_t(46));
    return 0;
  }
  CBiPoint origin = axisAlongX ? CBiPoint{0, offset, 0} : CBiPoint{offset, 0, 0};
  const CBiUnitVector axis = axisAlongX ? CBiUnitVector(1, 0, 0) : CBiUnitVector(0, 1, 0);
  if (refs.h && GetHandleSize(refs.h) >= 8) {
    GeoRef first;
    std::memcpy(&first, *refs.h, 8);
    double p[3];
    if (GetGeoStartInCS(first, GetCurCS(), p)) origin.z = p[2];
  }
  CBiId id;
  {
    ProgressScope progress = ProgressScope::ByKey(33, 0);
    BiPointToModeller(origin);
    // A whole turn either way is the full circle exactly, not a hair beyond it.
    const double radians = angle == 360 ? 2 * PI : angle == -360 ? -2 * PI : angle * PI / 180;
    id = BiShapeRevolve2(origin, axis, radians);
  }
  if (BiError() != 0 || id == 0) return 0;
  PushUndoState(10);
  SolidRec r;
  r.bodyId = uint64_t(id);
  r.cs = GetCurCS();
  int32_t solid = 0;
  if (!CommitSolidResult(r, &solid, -1, -1, -1, nullptr) || solid <= 0) {
    char name[256];
    getlocalresstr(name, 42, 3);
    solid = AddSolidToList(r, name);
  }
  if (solid <= 0) {
    BiBodyDestroy(id);
    RevertLastUndo();
    return 0;
  }
  RecordRevolvedSheet(solid, refs.h, axisAlongX ? 1 : 0, offset, angle);
  InvalSolidBox(solid);
  return solid;
}
