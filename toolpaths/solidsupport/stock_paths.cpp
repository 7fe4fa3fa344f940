#include "toolpaths/solidsupport/stock_paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/spun_outline.h"
#include "toolpaths/lathe/auto_clearances.h"

namespace {

StockPathHooks gHooks;

constexpr double kAngTolDeg = 2.6e-7 * 180.0 / M_PI;

bool Ready() { return machtables::PartIsOpen() && PathTablesLoaded(); }

int16_t OutlineIndex(int32_t w) {
  const int32_t i = WPStockOutlineIndex(w);
  return i < 0 ? int16_t(-1) : int16_t(i);
}

// A temporary path released on every way out.
struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

// Orientation of a closed loop: 1 counter-clockwise, 0 clockwise, 2 when it cannot be told.
int LoopOrientation(CPath& path) {
  CPathReader r(&path);
  int d = 2;
  if (!r.is_clockwise(d)) return 2;
  return d;
}

// The elements of from in the opposite order, each reversed, replacing to's contents.
void CopyReversed(CPath& from, CPath& to) {
  std::vector<CFeature> items;
  CFeature f;
  for (int32_t i = 0; i < from.count(); ++i)
    if (from.get(i, f)) items.push_back(f);
  to.clear();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CFeature g = *it;
    g.reverse();
    to.append(g);
  }
}

void ReverseInPlace(CPath& path) {
  TempPath t;
  CopyReversed(path, t.p);
  path.clear();
  CFeature f;
  for (int32_t i = 0; i < t.p.count(); ++i)
    if (t.p.get(i, f)) path.append(f);
}

// Every point, line, circle and curve of the current workgroup.
std::vector<GeoRef> CurrentWGEntities(int16_t wg) {
  std::vector<GeoRef> refs;
  const WGRec* rec = GetWGRec(wg);
  if (!rec) return refs;
  const int32_t types[] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};
  for (const int32_t type : types) {
    const int32_t n = WGArrayCount(*GetWGRec(wg), type);
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef ref = MakeGeoRef(slot, type);
      if (IsValidGeo(ref)) refs.push_back(ref);
    }
  }
  return refs;
}

// The shapes of every entity of the workgroup, traced as the selection tracer does; the
// selection flags of the entities are put back as they were.
std::vector<trShapeRec> WorkgroupShapes(int16_t wg) {
  std::vector<trShapeRec> shapes;
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, wg);
  const std::vector<GeoRef> refs = CurrentWGEntities(wg);
  std::vector<uint8_t> was(refs.size());
  for (size_t i = 0; i < refs.size(); ++i) {
    was[i] = IsGeoSelected(refs[i], false) ? 1 : 0;
    SetGeoSelected(refs[i], true, false);
  }
  ShapeTraceFlags flags;
  flags.closedWanted = true;
  Handle list = nullptr;
  if (!refs.empty() && BuildShapesFromRefs(refs, flags, &list) > 0 && list) shapes = ShapeListRecords(list);
  if (list) DisposeHandle(list);
  for (size_t i = 0; i < refs.size(); ++i)
    if (IsValidGeo(refs[i])) SetGeoSelected(refs[i], was[i] != 0, false);
  RestoreTempWG(temp);
  return shapes;
}

// A shape as a path in its own CS, resegmented with the machining tolerance.
void ShapeAsPath(const trShapeRec& shape, int16_t cs, CPath& path) {
  trShapeRec cursor = shape;
  ShapeToPath(path, cursor, cs);
  ResegmentPath(path, GetPartMachiningTol());
}

// One region at z 0 holding the loop (the lathe stock's stored form).
bool StoreLoopAsRegion(CPath& loop, int16_t kind, int16_t index) {
  CPathRgn region(1, 0);
  CPathReader r(&loop);
  if (!region.add_shape(r, true, true)) return false;
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, kind, index, 1, false);
  if (!c) return false;
  const bool added = RgnContainerAdd(c, region) != nullptr;
  CloseRgnPath(&c);
  return added;
}

// Deletes the operation stock paths of finished operations on w and forgets their history.
void DiscardOpStock(int32_t w) {
  for (int16_t op = 1; op < kMaxOps; ++op) {
    if (GetOpStatus(op) != 2 || StepSvc::GetOpWorkpiece(op) != w) continue;
    const int32_t after = OpSlotPathIndex(5, GetOpDataIndex(op));
    if (after >= 0 && StoredPathExists(5, int16_t(after))) DeleteStoredPath(5, int16_t(after));
    ClearOpStockHistory(op);
  }
}

}  // namespace

void SetStockPathHooks(const StockPathHooks& hooks) { gHooks = hooks; }
const StockPathHooks& GetStockPathHooks() { return gHooks; }

StockPathKeyRec StockPathKey(int32_t w, int16_t wg) {
  StockPathKeyRec key;
  if (IsLatheWP(w) && wg > 0 && !StockWorkgroupRevolved(wg)) {
    key.kind = 9;
    key.index = (w >= 1 && w <= 32768) ? int16_t(w - 1) : int16_t(-1);
    return key;
  }
  key.index = OutlineIndex(w);
  return key;
}

bool IsStockWorkgroup(int16_t wg) {
  const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
  return r && r->role == 1;
}

bool StockWorkgroupRevolved(int16_t wg) {
  const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
  return r && r->info3 != 0;
}

namespace {

// The CS of the workgroup's first shape; false when it has none.
bool FirstShapeCS(int16_t wg, int16_t& cs) {
  if (!Ready() || wg <= 0 || !GetWGRec(wg)) return false;
  const std::vector<trShapeRec> shapes = WorkgroupShapes(wg);
  if (shapes.empty()) return false;
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, wg);
  cs = GetShapeCS(shapes.front());
  RestoreTempWG(temp);
  return true;
}


// A closed outline of one element cannot be cut at two points into two pieces: it becomes two
// halves.
void SplitSingleElement(CPath& loop) {
  if (loop.count() != 1) return;
  CFeature a, b;
  if (!loop.get(0, a) || !a.split_at(0.5, nullptr, b)) return;
  loop.clear();
  loop.append(a);
  loop.append(b);
}

// The hits of a probe on the loop that cross it, nearest the probe's start first (a tangent
// touch makes no bridge end).
std::vector<LoopHit> Crossings(CPath& loop, const TPt3d& from, const TPt3d& to) {
  CPathReader reader(&loop);
  FeaturePair pair;
  pair.set_line_probe(from, to);
  pair.clear_carried();
  reader.collect_intersections(pair);
  std::vector<LoopHit> out;
  for (const LoopHit& h : pair.hits)
    if (!h.tangent) out.push_back(h);
  return out;
}

// The bridge ends of one probe: the inner outline's first crossing and the outer one's last
// crossing before it. An outer outline with a notch between its edge and the hole is met more
// than once on the way in; only its last crossing keeps the bridge inside the stock.
bool BridgeEnds(CPath& outer, CPath& inner, const TPt3d& from, const TPt3d& to, LoopHit& o, LoopHit& i) {
  const std::vector<LoopHit> in = Crossings(inner, from, to);
  if (in.empty()) return false;
  i = in.front();
  bool found = false;
  for (const LoopHit& h : Crossings(outer, from, to)) {
    if (h.distance >= i.distance) break;
    o = h;
    found = true;
  }
  return found;
}

// Appends f at depth z unless it has shrunk to a point.
void AppendAt(CFeature f, double z, CPath& out) {
  if (SamePoint2d(f.start(), f.end()) && !f.is_closed()) return;
  f.set_coord(2, z);
  out.append(f);
}

double HitParam(CPath& loop, const LoopHit& hit) {
  CFeature f;
  if (!loop.get(hit.index, f)) return 0;
  if (hit.place == 2) return 0;
  return std::clamp(f.param(hit.pt()), 0.0, 1.0);
}

// The loop from hit a forward to hit b, wrapping past its last element, at depth z.
void AppendBetween(CPath& loop, const LoopHit& a, const LoopHit& b, double z, CPath& out) {
  const int32_t n = loop.count();
  const double ta = HitParam(loop, a), tb = HitParam(loop, b);
  const TPt3d pa = a.pt(), pb = b.pt();
  // A piece that would shrink to a point is left out before it is trimmed: an arc trimmed to
  // no length would close into a full circle.
  constexpr double kNone = 1e-12;
  CFeature f;
  if (a.index == b.index && tb >= ta) {
    if (tb - ta > kNone && loop.get(a.index, f) && f.trim_to(ta, tb, &pa, &pb)) AppendAt(f, z, out);
    return;
  }
  if (ta < 1 - kNone && loop.get(a.index, f) && f.trim_to(ta, 1, &pa, nullptr)) AppendAt(f, z, out);
  for (int32_t i = (a.index + 1) % n; i != b.index; i = (i + 1) % n)
    if (loop.get(i, f)) AppendAt(f, z, out);
  if (tb > kNone && loop.get(b.index, f) && f.trim_to(0, tb, nullptr, &pb)) AppendAt(f, z, out);
}

void AppendLine(const TPt3d& from, const TPt3d& to, double z, CPath& out) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({from.x, from.y, z});
  line.set_end({to.x, to.y, z});
  line.set_nibble(0, 1, true);
  if (!SamePoint2d(from, to)) out.append(line);
}

// Two probes a little apart in Y across both outlines; the bridges between their hits join the
// outlines into one closed keyhole outline at depth z. False when a probe misses an outline.
bool MakeKeyhole(CPath& outer, CPath& inner, double z, CPath& keyhole) {
  CBox3d ob, ib;
  CPathReader ro(&outer), ri(&inner);
  if (!ro.bbox_2d(ob) || !ri.bbox_2d(ib)) return false;
  const double gap = 0.2 * xAccuracy;
  // The middle of the outer box, unless the hole lies wholly above or below it: a hole away
  // from the middle is bridged at its own middle, which always runs through both outlines.
  double y = 0.5 * (ob.min.y + ob.max.y);
  if (!(y > ib.min.y + gap && y + gap < ib.max.y - gap)) y = 0.5 * (ib.min.y + ib.max.y);
  const double x0 = ob.min.x - 10000, x1 = ob.min.x + 10000;
  LoopHit o1{}, i1{}, o2{}, i2{};
  if (!BridgeEnds(outer, inner, {x0, y, z}, {x1, y, z}, o1, i1) ||
      !BridgeEnds(outer, inner, {x0, y + gap, z}, {x1, y + gap, z}, o2, i2))
    return false;
  keyhole.clear();
  AppendLine(o1.pt(), i1.pt(), z, keyhole);
  AppendBetween(inner, i1, i2, z, keyhole);
  AppendLine(i2.pt(), o2.pt(), z, keyhole);
  AppendBetween(outer, o2, o1, z, keyhole);
  return keyhole.count() > 0;
}

// A stock of two nested outlines: a region table at the key whose first region, at the stock
// top or the outer outline's height, whichever is higher, holds one keyhole outline; when that
// height lies above the stock top, a second region there holds the inner outline alone.
bool StoreNestedOutlines(int32_t w, CPath& outer, CPath& inner, const StockPathKeyRec& key) {
  // The bridges run into the hole below and out of it above: the outer outline clockwise and
  // the inner one counter-clockwise make them one outline.
  if (LoopOrientation(inner) != 1) ReverseInPlace(inner);
  if (LoopOrientation(outer) != 0) ReverseInPlace(outer);
  SplitSingleElement(inner);
  SplitSingleElement(outer);
  TPt3d first{};
  CPathReader(&outer).first_point(&first, nullptr);
  const double b = GetWPStockMax(w, 2);
  const double u = std::max(b, first.z);
  TempPath keyhole;
  if (!MakeKeyhole(outer, inner, u, keyhole.p)) return false;
  // Outer loops of a region run in its direction: counter-clockwise for direction 1.
  if (LoopOrientation(keyhole.p) == 0) ReverseInPlace(keyhole.p);
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, key.kind, key.index, 1, false);
  if (!c) return false;
  CPathRgn top(1, u);
  CPathReader rk(&keyhole.p);
  top.add_shape(rk, true, true);
  RgnContainerAdd(c, top);
  if (u > b + xAccuracy) {
    TempPath hole;
    CFeature f;
    for (int32_t i = 0; i < inner.count(); ++i)
      if (inner.get(i, f)) AppendAt(f, b, hole.p);
    CPathRgn below(1, b);
    CPathReader rh(&hole.p);
    below.add_shape(rh, true, true);
    RgnContainerAdd(c, below);
  }
  CloseRgnPath(&c);
  return StoredPathExists(key.kind, key.index);
}

}  // namespace

int16_t WorkgroupShapeCS(int16_t wg) {
  int16_t cs = 0;
  return FirstShapeCS(wg, cs) ? cs : int16_t(0);
}

int16_t FindStockWorkgroup(int32_t w, int16_t* cs) {
  const int16_t index = OutlineIndex(w);
  if (!Ready() || index < 0 || !StoredPathExists(5, index)) return 0;
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (!IsStockWorkgroup(wg)) continue;
    int16_t shapeCS = 0;
    if (!FirstShapeCS(wg, shapeCS) || GetCSWorkpiece(shapeCS) != w) continue;
    if (cs) *cs = shapeCS;
    return wg;
  }
  return 0;
}

int16_t StockWorkgroupCS(int16_t wg, int32_t w) {
  const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
  const int32_t plane = r ? r->info1 : 2;
  if (plane == 0) return WPStdCS(w, kStdYZ);
  if (plane == 1) return WPStdCS(w, kStdZX);
  return WPStdCS(w, kStdXY);
}

int16_t StockWorkgroupExtent(int16_t wg, int32_t w, double* start, double* end) {
  const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
  const int32_t plane = r ? r->info1 : 2;
  const int axis = plane == 0 ? 0 : plane == 1 ? 1 : 2;
  if (start) *start = GetWPStockMin(w, axis);
  if (end) *end = GetWPStockMax(w, axis);
  return StockWorkgroupCS(wg, w);
}

bool BuildStockPathFromWorkgroup(int32_t w, int16_t wg) {
  if (!Ready() || !IsStockWorkgroup(wg)) return false;
  const std::vector<trShapeRec> shapes = WorkgroupShapes(wg);
  if (shapes.empty()) return false;
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, wg);
  const int16_t cs = GetShapeCS(shapes.front());
  if (GetCSWorkpiece(cs) != w) {
    RestoreTempWG(temp);
    return false;
  }
  const StockPathKeyRec key = StockPathKey(w, wg);
  if (key.index < 0) {
    RestoreTempWG(temp);
    return false;
  }
  if (StoredPathExists(key.kind, key.index)) DeleteStoredPath(key.kind, key.index);

  TempPath outer;
  ShapeAsPath(shapes[0], cs, outer.p);
  TempPath inner;
  bool nested = false;
  if (!IsLatheWP(w) && shapes.size() == 2) {
    ShapeAsPath(shapes[1], cs, inner.p);
    CPathReader a(&outer.p), b(&inner.p);
    if (!a.meets_loop(b)) {
      const int da = LoopOrientation(outer.p), db = LoopOrientation(inner.p);
      if (b.is_inside(a, db)) {
        nested = true;
      } else if (a.is_inside(b, da)) {
        // The second shape is the outer one.
        std::swap(outer.p, inner.p);
        nested = true;
      }
    }
  }
  RestoreTempWG(temp);
  if (outer.p.count() == 0) return false;

  if (nested) return StoreNestedOutlines(w, outer.p, inner.p, key);

  if (LoopOrientation(outer.p) != 1) ReverseInPlace(outer.p);
  if (IsLatheWP(w) && key.kind == 5) return StoreLoopAsRegion(outer.p, key.kind, key.index);
  CPath stored;
  if (!stored.open_ex(key.kind, key.index, false, 1, 0)) return false;
  CFeature f;
  for (int32_t i = 0; i < outer.p.count(); ++i)
    if (outer.p.get(i, f)) stored.append(f);
  stored.close();
  return StoredPathExists(key.kind, key.index);
}

bool BuildStockPathFromWorkgroups(int32_t w) {
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (IsStockWorkgroup(wg) && BuildStockPathFromWorkgroup(w, wg)) return true;
  }
  return false;
}

bool LatheStockProfileFromSolid(int32_t w) {
  const int32_t solid = FindWPStockSolid(w, false);
  const int16_t index = OutlineIndex(w);
  if (solid <= 0 || index < 0) return false;
  CPathRgn region;
  const PathBufParams options(0, 1, 1, 20 * xAccuracy, kAngTolDeg);
  if (!SpunOutlineForWP(solid, region, w, options) || region.shape_count() == 0) return false;
  // The outer boundary: the first outer shape the outline gives.
  int32_t pick = 0;
  for (int32_t s = 0; s < region.shape_count(); ++s)
    if (region.shapes()[size_t(s)].outer) {
      pick = s;
      break;
    }
  CPathRgn one(1, 0);
  one.append_shape(region, pick, false);
  if (one.shape_count() == 0) return false;
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, index, 1, false);
  if (!c) return false;
  const bool added = RgnContainerAdd(c, one) != nullptr;
  CloseRgnPath(&c);
  return added && StoredPathExists(5, index);
}

bool EnsureWPStockPath(int32_t w) {
  const int16_t index = OutlineIndex(w);
  if (index < 0 || !Ready() || !WPHasInitialStock(w)) return false;
  if (StoredPathExists(5, index)) return true;
  DiscardOpStock(w);
  if (IsLatheWP(w)) {
    LatheStockProfileFromSolid(w);
    if (!StoredPathExists(5, index)) BuildStockPathFromWorkgroups(w);
    // Without a solid or a stock workgroup the lathe stock is the bar of its stock box.
    if (!StoredPathExists(5, index)) EnsureWPStockOutline(w);
  } else {
    BuildStockPathFromWorkgroups(w);
  }
  return StoredPathExists(5, index);
}

void ResetWPStockPaths(int32_t w) {
  if (!Ready()) return;
  const int16_t index = OutlineIndex(w);
  if (index >= 0 && StoredPathExists(5, index)) DeleteStoredPath(5, index);
  if (w >= 1 && w <= 32768 && StoredPathExists(9, int16_t(w - 1))) DeleteStoredPath(9, int16_t(w - 1));
  TriggerClearanceRecalc(1);
  if (gHooks.setRenderCurrent) gHooks.setRenderCurrent(false, -1, true);
}

void ResetWorkpiecePaths() {
  if (!Ready()) return;
  const int32_t top = GetWPMaxID();
  for (int32_t w = 1; w <= top; ++w) {
    const int16_t index = OutlineIndex(w);
    if (index >= 0 && StoredPathExists(5, index)) DeleteStoredPath(5, index);
    if (w <= 32768 && StoredPathExists(9, int16_t(w - 1))) DeleteStoredPath(9, int16_t(w - 1));
  }
  TriggerClearanceRecalc(1);
  if (gHooks.setRenderCurrent) gHooks.setRenderCurrent(false, -1, true);
}

bool StockIsExtruded(int32_t w) {
  const int32_t owner = GetWPCount() == 1 ? w : FindInitialStockWP(w);
  if (owner <= 0) return false;
  EnsureWPStockPath(owner);
  const int16_t wg = FindStockWorkgroup(owner, nullptr);
  return wg > 0 && !StockWorkgroupRevolved(wg);
}

int32_t qv_StockIsExtruded(int32_t w, int32_t* out) {
  if (!out || !WPExists(w)) return -1;
  *out = StockIsExtruded(w) ? 1 : 0;
  return 0;
}
