/*
 * Turns selected profiles into sheet bodies: a trimmed plane for each closed profile, a plane over
 * the stock when no profile is collected, or a single profile revolved about an axis. Each result
 * goes through the same sequence of commit to the solid table, history record and redraw of its
 * box. The stock box comes through a hook that must be set beforehand, otherwise the fallback
 * plane is not made. The undo state is pushed only after the selection and input checks, so a
 * refusal leaves no step behind.
 */
#include "solids/operations/profile_sheets.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/store/path_reader.h"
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
  // Starts null and is filled through its address by the collecting calls; the destructor then
  // frees it on the early returns as well.
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};

ProfileSheetHooks gHooks;

// The new sheet as a solid of the part (or into the solid being rebuilt) in CS cs; 0 when the
// table cannot take it, the body then destroyed.
int32_t CommitSheet(CBiId id, int16_t cs, int16_t nameIndex) {
  SolidRec r;
  r.bodyId = uint64_t(id);
  r.cs = cs;
  int32_t solid = 0;
  // Only a true result with a positive number counts as taken. Anything else falls through to a
  // new solid under a localized name.
  if (CommitSolidResult(r, &solid, -1, -1, -1, nullptr) && solid > 0) return solid;
  char name[256];
  getlocalresstr(name, 42, nameIndex);
  solid = AddSolidToList(r, name);
  if (solid <= 0) BiBodyDestroy(id);
  return solid;
}

}  // namespace

void SetProfileSheetHooks(const ProfileSheetHooks& hooks) { gHooks = hooks; }

void MakePlanarSheets() {
  ProgressScope progress = ProgressScope::ByKey(31, 0);
  std::vector<int16_t> cs;
  std::vector<CPath> paths;
  OwnedHandle refs;
  // The outputs run in step: paths[i], cs[i] and the 8 bytes at offset 8 * i in refs belong to the
  // same profile.
  const int16_t n = CollectProfilePaths(false, true, nullptr, false, &refs.h, cs, paths);
  const double f = ModellerToFactor();
  if (n > 0) {
    // One push ahead of the loop makes all the sheets of this command a single undo step.
    PushUndoState(10);
    // About 100 m either way: larger than any profile, so the trim alone bounds the sheet.
    const double reach = (PartUnitsInches() ? 4000.0 : 100000.0) * f;
    const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, -1};
    for (int16_t i = 0; i < n; ++i) {
      const CBiId plane = BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, -1), CBiVector(reach, 0, 0), 1);
      if (BiError() != 0 || plane == 0) continue;
      // The loop in the profile's own coordinates: the sheet lives in its CS.
      CPathReader r(&paths[size_t(i)]);
      SBiSplineLoop2 loop;
      MakeSplineLoop(r, true, true, true, 0, 0, true, loop);
      // The trimmed sheet is a body of its own, so the plane is destroyed right after, whether or
      // not the trim worked.
      const CBiId sheet = BiSheetTrim(plane, 1, std::vector<SBiSplineLoop2*>{&loop});
      BiBodyDestroy(plane);
      if (BiError() != 0 || sheet == 0) continue;
      const int32_t solid = CommitSheet(sheet, cs[size_t(i)], 2);
      if (solid <= 0) continue;
      Handle one = NewHandle(8);
      // Picks out this profile's reference alone: for i = 2 the handle must hold at least 24
      // bytes, and the copy starts at byte 16.
      if (one && refs.h && GetHandleSize(refs.h) >= 8 * (i + 1))
        std::memcpy(*one, *refs.h + 8 * size_t(i), 8);
      RecordPlanarSheet(solid, origin, normal, one);
      if (one) DisposeHandle(one);
      InvalSolidBox(solid);
    }
    for (CPath& p : paths) p.close();
    return;
  }
  CBox3d box;
  if (!gHooks.stockBox || !gHooks.stockBox(GetCSWorkpiece(GetCurCS()), box) || box.IsEmpty()) return;
  double z = 0;
  // Stock from -50 to -10 gives z = -10 and stock from 5 to 25 gives z = 5; stock that spans zero
  // keeps z = 0.
  if (box.max.z < 0) z = box.max.z;
  else if (box.min.z > 0) z = box.min.z;
  const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
  // Half the space diagonal is never less than the distance from the centre to a corner in plan,
  // so the plane covers the stock. A box of 30 by 40 by 0 gives 25.
  const double half = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
  const double centre[3] = {0.5 * (box.min.x + box.max.x) * f, 0.5 * (box.min.y + box.max.y) * f, z * f};
  const double up[3] = {0, 0, 1};
  const CBiId sheet = BiShapePlane({centre[0], centre[1], centre[2]}, CBiUnitVector(0, 0, 1),
                                   CBiVector(half * f, 0, 0), 1);
  if (BiError() != 0 || sheet == 0) return;
  PushUndoState(10);
  const int32_t solid = CommitSheet(sheet, GetCurCS(), 2);
  if (solid <= 0) {
    RevertLastUndo();
    return;
  }
  RecordPlanarSheet(solid, centre, up, nullptr);
  InvalSolidBox(solid);
}

int32_t RevolveSheetProfile(bool axisAlongX, double offset, double angle) {
  OwnedHandle refs;
  // Has to run before BiShapeRevolve2, which takes only the axis and the angle and no profile
  // argument.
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
  // The height of the axis comes from the start point of the first referenced entity. Without a
  // reference, or when its start cannot be read, the axis stays at Z 0.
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
    // The angle is in radians here: 90 degrees arrives as 90 * PI / 180, about 1.5708.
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
  // The history keeps the offset in part units and the angle in degrees, as the caller gave them,
  // not the converted values.
  RecordRevolvedSheet(solid, refs.h, axisAlongX ? 1 : 0, offset, angle);
  InvalSolidBox(solid);
  return solid;
}
