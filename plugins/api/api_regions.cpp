/*
 * Offers plug-ins C calls for regions, the selected shapes, coordinate systems, precision,
 * connecting and redraw, working on untyped handles that are cast without a type check. Regions
 * handed out are heap objects that the plug-in gives back through qv_DeleteRegion. The selected
 * shapes sit in one shared list that the accessors read and the build, install and delete calls
 * replace or empty. A path pointer taken from an owned list is therefore dead after any of these
 * three succeeds.
 */
#include "plugins/api/api_regions.h"

#include <cmath>
#include <memory>

#include "display/geowindow/geo_repaint.h"
#include "document/operations.h"
#include "geometry/auto_connect.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "pathdata/convex/convex_polys_api.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "plugins/api/precision_types.h"
#include "toolkit/items/item_real.h"

namespace {

constexpr int16_t kOpRegionPathKind = 4;

// Created at first use and shared by everything below.
SelectedShapesList& Shapes() {
  static SelectedShapesList list;
  return list;
}

void FreePath(CPath* p) {
  if (!p) return;
  p->close();
  delete p;
}

// Borrowed paths belong to whoever installed them and are just forgotten, while owned ones are
// closed and freed. Either way the list ends up empty and marked as owned.
void ClearShapes(SelectedShapesList& l) {
  if (!l.borrowed)
    for (CPath* p : l.paths) FreePath(p);
  l.borrowed = false;
  l.paths.clear();
  l.orientation.clear();
  l.depth.clear();
  if (l.records) DisposeHandle(l.records);
  l.records = nullptr;
}

int32_t AddLoop(void* region, void* path, bool closed, bool outer) {
  if (!region) return -1;
  if (!path) return -2;
  auto& r = *static_cast<CPathRgn*>(region);
  CPathReader reader(static_cast<CPath*>(path));
  if (!r.add_shape(reader, closed, outer)) return -3;
  // A region is planar at its height: the new loop is put there, the other loops (which may
  // share the path with other regions) are left alone.
  const CPathShape& s = r.shapes().back();
  r.path()->set_coord(2, r.z(), s.first, s.last);
  return 0;
}

// 0 for a CS the transforms accept: any negative (machine) number, or a part CS in use.
int32_t CheckTransformCS(int32_t from, int32_t to) {
  if (GetCSCount() == 0) return -1;
  for (int32_t n : {from, to}) {
    if (n < INT16_MIN || n == 0) return -2;
    // The range is tested before the cast to 16 bits; otherwise 65537 would pass as CS 1.
    if (n > 0 && (n > INT16_MAX || !IsValidCS(int16_t(n)))) return -2;
  }
  return 0;
}

// Halves round upward, not away from zero: 1.236 with 2 decimals gives 123.6 + 0.5, floored to
// 124, so 1.24, while -2.5 with 0 decimals gives -2. Negative decimals round to tens, hundreds and
// so on.
double RoundToDecimals(double v, int32_t decimals) {
  const double step = std::pow(10.0, -decimals);
  return std::floor(v / step + 0.5) * step;
}

}  // namespace

const SelectedShapesList& GetSelectedShapesList() { return Shapes(); }
int32_t SelectedShapeCount() { return int32_t(Shapes().paths.size()); }
CPath* SelectedShapePath(int32_t i) {
  const SelectedShapesList& l = Shapes();
  return i >= 0 && size_t(i) < l.paths.size() ? l.paths[size_t(i)] : nullptr;
}

// Flips only the noted direction and leaves the path itself alone. An undecided direction (2)
// stays, and a borrowed list has no directions, so nothing happens there.
void NoteSelectedShapeReversed(int32_t i) {
  SelectedShapesList& l = Shapes();
  if (i < 0 || size_t(i) >= l.orientation.size()) return;
  int32_t& o = l.orientation[size_t(i)];
  if (o == 0 || o == 1) o = 1 - o;
}

// The paths must outlive the list, which keeps only the pointers. A null array installs an empty
// list.
void InstallBorrowedShapesList(int32_t count, CPath* const* paths) {
  ClearShapes(Shapes());
  SelectedShapesList& l = Shapes();
  l.borrowed = true;
  for (int32_t i = 0; paths && i < count; ++i) l.paths.push_back(paths[i]);
}

extern "C" {

// ---- Regions ----------------------------------------------------------------------------------

int32_t qv_AddRegionLoop(void* region, void* path, int32_t flag) { return AddLoop(region, path, true, flag != 0); }

int32_t qv_AddRegionLoopEx(void* region, void* path, int32_t flag, int32_t closedFlag) {
  return AddLoop(region, path, closedFlag != 0, flag != 0);
}

int32_t qv_AddRegionToContainer(void* region, void* container) {
  if (!region) return -1;
  if (!container) return -2;
  RgnContainerAddKeyed(static_cast<CRgnContainer*>(container), *static_cast<CPathRgn*>(region));
  return 0;
}

// The code -2 covers a number above kMaxOps, an operation that does not exist and one without a
// region path index. The container is not closed here and stays with the plug-in.
int32_t qv_AddRegionContainerToOp(void* container, int32_t op) {
  if (op < 1) return -1;
  if (op > kMaxOps || GetOpStatus(int16_t(op)) == 0) return -2;
  if (!container) return -3;
  auto* source = static_cast<CRgnContainer*>(container);
  bool any = false;
  for (const auto& r : source->regions) any = any || r->shape_count() > 0;
  if (!any) return 0;  // nothing to add: the operation's set is not touched
  const int32_t index = OpSlotPathIndex(kOpRegionPathKind, GetOpDataIndex(int16_t(op)));
  if (index < 0) return -2;
  CRgnContainer* target = nullptr;
  // Mode 2 opens the stored set (or makes it) for writing without clearing it first.
  OpenRgnPath(&target, kOpRegionPathKind, int16_t(index), 2, false);
  for (const auto& r : source->regions) RgnContainerAddKeyed(target, *r);
  CloseRgnPath(&target);
  return 0;
}

int32_t qv_CreateEmptyRegion(void** region, int32_t direction) { return qv_CreateEmptyRegionEx(region, direction, 0); }

int32_t qv_CreateEmptyRegionEx(void** region, int32_t direction, double z) {
  if (!region) return -1;
  *region = new CPathRgn(direction, z);
  return 0;
}

int32_t qv_CopyRegion(void* region, void** copy) {
  if (!region || !copy) return -1;
  auto* r = new CPathRgn();
  *r = *static_cast<CPathRgn*>(region);
  *copy = r;
  return 0;
}

int32_t qv_DeleteRegion(void* region) {
  if (!region) return -1;
  auto* r = static_cast<CPathRgn*>(region);
  // The path may be shared with other regions, so this region lets go of it first instead of
  // deleting it here.
  r->release_path();
  delete r;
  return 0;
}

int32_t qv_DeleteRegionContainer(void* container) {
  if (!container) return -1;
  auto* c = static_cast<CRgnContainer*>(container);
  // CloseRgnPath gets the address of a local copy, so the plug-in's handle keeps its old value and
  // must not be used again.
  CloseRgnPath(&c);
  return 0;
}

// Hands out a new region holding a minus b, with the direction and height of a. Regions with
// splines are refused with -4, and on any error the result pointer is not written.
int32_t qv_DiffRegions(void* a, void* b, void** result) {
  if (!a) return -1;
  if (!b) return -2;
  if (!result) return -3;
  auto& ra = *static_cast<CPathRgn*>(a);
  auto& rb = *static_cast<CPathRgn*>(b);
  if (ra.has_splines() || rb.has_splines()) return -4;
  auto out = std::make_unique<CPathRgn>(ra.direction(), ra.z());
  // A region minus itself is empty, which the new region already is.
  if (a != b) {
    RgnBoolStatus status;
    RgnSubtract(status, ra, rb, *out, PluginRgnBoolOptions(false));
  }
  *result = out.release();
  return 0;
}

int32_t qv_DeletePolyList(void* list) {
  if (!list) return -1;
  DeletePolyList(static_cast<PolyList*>(list));
  return 0;
}

// ---- Selected shapes --------------------------------------------------------------------------

int32_t qv_BuildSelectedShapesList(int32_t closedFlag, int32_t openFlag, int32_t* count) {
  // Everything is collected in a local list that replaces the shared one only at the end, so a
  // build that finds no shapes returns -1 and leaves the former list as it was.
  const uint16_t opCS = GetCurOpCS();
  const int16_t cs = GetCurCS();
  // The records are read in the operation CS: it is the current CS for the build.
  SetCurOpCS(uint16_t(cs));
  Handle records = nullptr;
  const int16_t n = BuildSelectedShapes(&records, closedFlag != 0, openFlag != 0, false, false, true, false,
                                        false, false);
  if (n <= 0 || !records) {
    // Records can come back even with a count of 0 and would leak if not disposed of here.
    if (records) DisposeHandle(records);
    SetCurOpCS(opCS);
    return -1;
  }
  SelectedShapesList built;
  built.records = records;
  for (const trShapeRec& rec : ShapeListRecords(records)) {
    CPath* p = NewOpenTempPath();
    // A record without a path is skipped in all three arrays, which keeps paths, directions and
    // depths on the same index.
    if (!p) continue;
    trShapeRec cursor = rec;  // the traversal rewrites its record
    ShapeToPath(*p, cursor, cs);
    // Directions are 0 for clockwise, 1 for counter-clockwise and 2 when it cannot be told.
    int dir = 2;
    CPathReader reader(p);
    if (!reader.is_clockwise(dir)) dir = 2;
    built.paths.push_back(p);
    built.orientation.push_back(dir);
    built.depth.push_back(0);
  }
  const size_t m = built.paths.size();
  // Only a closedFlag of exactly 1 sorts the loops; another nonzero value also asks for closed
  // shapes but leaves depths at 0 and directions as found.
  if (closedFlag == 1 && openFlag == 0) {
    for (size_t i = 0; i < m; ++i) {
      int32_t depth = 0;
      for (size_t j = 0; j < m; ++j) {
        if (j == i) continue;
        CPathReader inner(built.paths[i]), outer(built.paths[j]);
        bool undecided = false;
        // Depth is the number of other loops around this one, so three nested loops get 0, 1 and
        // 2. Undecided tests do not count.
        if (inner.is_inside(outer, built.orientation[i], &undecided) && !undecided) ++depth;
      }
      built.depth[i] = depth;
    }
    // Outer loops counter-clockwise, islands clockwise, by depth.
    for (size_t i = 0; i < m; ++i) {
      // A loop is turned when its direction equals the parity of its depth: clockwise (0) at depth
      // 0 becomes 1, counter-clockwise (1) at depth 1 becomes 0. Direction 2 matches neither and
      // stays.
      if (built.orientation[i] != (built.depth[i] & 1)) continue;
      CPath* reversed = NewOpenTempPath();
      // Without a new path the loop keeps its old direction, and the noted one still fits it.
      if (!reversed) continue;
      built.paths[i]->copy_reversed_to(*reversed);
      FreePath(built.paths[i]);
      built.paths[i] = reversed;
      built.orientation[i] = 1 - built.orientation[i];
    }
  }
  SetCurOpCS(opCS);
  // The old list must be cleared before the move, since overwriting its raw pointers would leak
  // the paths and records.
  ClearShapes(Shapes());
  Shapes() = std::move(built);
  if (count) *count = int32_t(m);
  return 0;
}

// Converts the stored record afresh, in the CS current now, into a path the caller owns. Any
// reversal made during the build is not in it.
int32_t qv_BuildSelShapePath(int32_t index, void** path) {
  if (!path) return -1;
  trShapeRec rec;
  // A negative index is outside the records as much as one past the end.
  if (index < 0 || !GetShapeListRec(Shapes().records, index, rec)) return -1;
  CPath* p = NewOpenTempPath();
  if (!p) return -1;
  ShapeToPath(*p, rec, GetCurCS());
  *path = p;
  return 0;
}

int32_t qv_DeleteSelectedShapesList(void) {
  SelectedShapesList& l = Shapes();
  if (l.paths.empty() && !l.records) return -1;
  ClearShapes(l);
  return 0;
}

// ---- Coordinate systems -----------------------------------------------------------------------

int32_t qv_CSTransformPosEx(int32_t from, int32_t to, int32_t mode, double* point3) {
  if (!point3) return -1;
  if (const int32_t r = CheckTransformCS(from, to)) return r;
  // Works on a copy, so the plug-in's point changes only after both CS numbers have passed.
  TPt3d p{point3[0], point3[1], point3[2]};
  TransformPosCS(p, int16_t(from), int16_t(to), mode != 0);
  point3[0] = p.x;
  point3[1] = p.y;
  point3[2] = p.z;
  return 0;
}

int32_t qv_CSTransformPos(int32_t from, int32_t to, double* point3) { return qv_CSTransformPosEx(from, to, 1, point3); }

int32_t qv_CSTransformVec(int32_t from, int32_t to, double* vector3) {
  if (!vector3) return -1;
  if (const int32_t r = CheckTransformCS(from, to)) return r;
  TPt3d v{vector3[0], vector3[1], vector3[2]};
  TransformVecCS(v, int16_t(from), int16_t(to));
  vector3[0] = v.x;
  vector3[1] = v.y;
  vector3[2] = v.z;
  return 0;
}

// ---- Precision, connection and redraw ---------------------------------------------------------

int32_t qv_ApplyPrecision(double* value) {
  if (!value) return -1;
  *value = RoundToDecimals(*value, GetRealPrecision());
  return 0;
}

int32_t qv_ApplyPrecisionType(double* value, int32_t type) {
  if (!value) return -1;
  *value = RoundToDecimals(*value, GetPrecisionForType(type));
  return 0;
}

int32_t qv_AutoConnectWG(int32_t wg, int32_t kind, int32_t option, double tolerance) {
  if (wg < 0 || wg > INT16_MAX || !IsValidWG(int16_t(wg))) return -1;
  const int16_t was = GetCurWG();
  // The work group is switched only when needed, and the former one is made current again
  // afterwards.
  const bool switched = was != wg;
  if (switched && !SetCurWG(int16_t(wg))) return -1;
  // Kinds 1, 2 and 3 pass true with settings 0, 1 and 2; a kind of 0 or below passes false with 0.
  const int32_t setting = kind == 2 ? 1 : kind == 3 ? 2 : 0;
  AutoConnectGeometry(-1, nullptr, kind > 0, setting, option, tolerance);
  if (switched) SetCurWG(was);
  return 0;
}

// The result is what SetRedrawAllowed answers, as 1 or 0, not an error code.
int32_t qv_AllowRedraw(int32_t flag) { return SetRedrawAllowed(flag != 0) ? 1 : 0; }

}  // extern "C"
