/*
 * Builds a solid by sweeping or turning the selected profiles. Both operations check their
 * numbers, have the profile shapes built, call the modeller, store the body, record the parameters
 * with the profile references and finally clear the selections. They differ in when undo starts:
 * the extrusion pushes its state after the body exists, the revolution before the profiles are
 * built, so its later failures have to revert it.
 */
#include "solids/build/extrude_revolve.h"

#include <cmath>
#include <cstring>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The profiles' reference handle, disposed of on every way out.
class RefHandle {
 public:
  RefHandle() = default;
  ~RefHandle() {
    if (h_) DisposeHandle(h_);
  }
  // Two copies would dispose of the same handle twice.
  RefHandle(const RefHandle&) = delete;
  RefHandle& operator=(const RefHandle&) = delete;
  Handle* out() { return &h_; }
  Handle get() const { return h_; }

 private:
  Handle h_ = nullptr;
};

// The new body as a solid: into the solid being edited, else a new solid of that name (text
// `nameIndex` of list 41). 0 when the list cannot take it; the body is then destroyed.
int32_t StoreNewBody(CBiId body, int16_t nameIndex) {
  // The body is tried as the result of an edit first, and only when that yields no solid is it
  // added under a localized name. The body belongs to this function from the call on, so callers
  // must not destroy it after a 0.
  SolidRec r;
  r.bodyId = uint64_t(body);
  r.cs = GetCurCS();
  int32_t solid = 0;
  if (CommitSolidResult(r, &solid, -1, -1, -1, nullptr) && solid > 0) return solid;
  char name[256];
  getlocalresstr(name, 41, nameIndex);
  solid = AddSolidToList(r, name);
  if (solid <= 0) BiBodyDestroy(body);
  return solid;
}

void ClearSelections(int32_t solid) {
  GetGeoSelectList().Clear(true);
  GetSolidSelectList().Clear(true);
  InvalSolidBox(solid);
}

}  // namespace

int32_t ExtrudeProfiles(const TPt3d& direction, double from, double to, uint8_t draftFlag,
                        double draftDegrees, uint8_t option, uint8_t undo) {
  // The negated comparison also refuses a NaN length. The sign of to - from is free, so a sweep
  // against the direction is allowed.
  if (!(std::fabs(to - from) > kMinExtrudeLength)) {
    OK_Alert(int16_t(56), int16_t(14));
    return 0;
  }
  RefHandle refs;
  // With from 2 and to 5 the profiles are moved 2 along the direction and the sweep is 3 long.
  const TPt3d offset = from * direction;
  const int16_t n = BuildProfileShapes(false, true, false, refs.out(), &offset);
  if (n <= 0) {
    OK_Alert(int16_t(56), int16_t(13));
    return 0;
  }
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(15, 0);
    const TPt3d sweep = (to - from) * direction;
    CBiVector v(sweep.x, sweep.y, sweep.z);
    BiVectorToModeller(v);
    body = BiShapeExtrude(n, v, draftDegrees * PI / 180, option);
  }
  if (BiError() != 0 || body == 0) return 0;
  // No undo state exists before this point, so the earlier returns have nothing to revert. It must
  // precede StoreNewBody, whose change to the solids belongs to the step.
  if (undo) PushUndoState(10);
  const int32_t solid = StoreNewBody(body, 3);
  if (solid <= 0) {
    if (undo) RevertLastUndo();
    return 0;
  }
  RecordExtrude(solid, refs.get(), to, from, draftDegrees, 1, draftFlag);
  ClearSelections(solid);
  return solid;
}

int32_t RevolveProfiles(uint8_t axisFlag, double offset, double angleDegrees) {
  if (angleDegrees == 0) {
    OK_Alert(int16_t(911), int16_t(44));
    return 0;
  }
  if (angleDegrees < -360) {
    OK_Alert(int16_t(911), int16_t(45));
    return 0;
  }
  if (angleDegrees > 360) {
    OK_Alert(int16_t(911), int16_t(46));
    return 0;
  }
  // With the flag set and offset 10 the axis passes through (0, 10, z) along x; z stays 0 unless a
  // reference entity supplies it below.
  CBiPoint origin = axisFlag ? CBiPoint{0, offset, 0} : CBiPoint{offset, 0, 0};
  const CBiUnitVector axis = axisFlag ? CBiUnitVector(1, 0, 0) : CBiUnitVector(0, 1, 0);
  PushUndoState(10);
  RefHandle refs;
  const int16_t n = BuildProfileShapes(true, true, false, refs.out(), nullptr);
  if (n <= 0) {
    OK_Alert(int16_t(56), int16_t(15));
    RevertLastUndo();
    return 0;
  }
  // The size test keeps the copy of the first 8-byte reference from reading past an empty or short
  // handle.
  if (refs.get() && GetHandleSize(refs.get()) >= 8) {
    GeoRef first;
    std::memcpy(&first, *refs.get(), 8);
    double p[3];
    if (GetGeoStartInCS(first, GetCurCS(), p)) origin.z = p[2];
  }
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(33, 0);
    // The conversion waits until z is filled in, since all three coordinates are in part units up
    // to here. The axis is a pure direction and needs none.
    BiPointToModeller(origin);
    body = BiShapeRevolve(origin, axis, angleDegrees * PI / 180);
  }
  if (BiError() != 0 || body == 0) {
    RevertLastUndo();
    return 0;
  }
  const int32_t solid = StoreNewBody(body, 4);
  if (solid <= 0) {
    RevertLastUndo();
    return 0;
  }
  RecordRevolve(solid, refs.get(), axisFlag, offset, angleDegrees);
  ClearSelections(solid);
  return solid;
}
