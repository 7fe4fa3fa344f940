/*
 * Builds the stock of a work piece as a modeller body and wraps it in a solid that its handle
 * owns. The stored profile is tried first and leads to a revolve, an extrusion or a stack of
 * region slabs; the stock box serves when that gives nothing. Profile builders work on copies of
 * the stored data, move them into the plane they need, fill the modeller's shape list and sweep
 * it. That list is shared state, so a sweep must directly follow the filling of its own list.
 * Lengths stay in part units until they are handed to the modeller.
 */
#include "toolpaths/solidsupport/stock_bodies.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/stock_paths.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A profile's loops meet within the system's linear tolerance.
constexpr double kLinearTol = 5e-5;

// Closes the path on every way out, which the builders' many early returns rely on.
struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

// Work piece 1 gives 0, 2 gives 3 and 10923 gives 32766, the last that fits in 16 bits. The -1 for
// other numbers is read by the callers as no stored path.
int16_t StockIndex(int32_t wp) { return wp >= 1 && wp <= 10923 ? int16_t(3 * wp - 3) : int16_t(-1); }

int32_t WorkgroupPlane(int16_t wg) {
  const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
  // A missing record counts as plane 2, which makes Z the turning axis.
  return r ? r->info1 : 2;
}

// The stored path copied whole into a temporary path; false when it does not exist.
bool CopyStored(int16_t kind, int16_t index, CPath& to) {
  if (index < 0 || !StoredPathExists(kind, index)) return false;
  CPath from;
  if (!from.open_ex(kind, index, false, 0, 0)) return false;
  // An empty path counts as a failure, and the source is closed whether or not the copy worked.
  const bool ok = from.count() > 0 && from.copy_to(to);
  from.close();
  return ok;
}

// The matrix that takes a profile drawn in CS s to the plane z = depth of CS c: the move from s
// to c first when their Z axes coincide.
trMatrix FlattenInto(int16_t s, int16_t c, double depth) {
  trMatrix m;
  GetIdentityMatrix(m);
  if (s != c && CSZAxesCoincide(s, c)) m = *GetMatrixCSToCS(s, c, true);
  // The depth is forced after the CS move, which would otherwise bring its own Z offset, and the
  // matrix is classified last, once its entries are final.
  ForceDepthMatrix(m, depth);
  ClassifyMatrix(m);
  return m;
}

bool OnAxis(const TPt3d& p, const AxisLine& axis) {
  const TPt3d d{p.x - axis.point.x, p.y - axis.point.y, p.z - axis.point.z};
  const TPt3d& u = axis.direction;
  const double t = d.x * u.x + d.y * u.y + d.z * u.z;
  // Squared distance by Pythagoras, valid only for a unit direction: an offset of (3, 0, 4) from a
  // Z axis gives 25 - 16 = 9, a distance of 3.
  const double dd = d.x * d.x + d.y * d.y + d.z * d.z - t * t;
  return dd < axis.toleranceSq;
}

// A body the builder made but the modeller flagged, or one that encloses nothing (an open
// profile swept into a sheet), is not taken.
StockBody Checked(StockBody b) {
  if (b.body != 0 && (BiError() || CBiBody(b.body).type() < 9)) {
    BiBodyDestroy(b.body);
    // Zeroed after the destruction, so that AsStockSolid sees no body and not a dead id.
    b.body = CBiId{};
  }
  return b;
}

std::shared_ptr<AuxSolid> AsStockSolid(const StockBody& b) {
  if (b.body == 0) return nullptr;
  std::shared_ptr<AuxSolid> solid = AddAuxiliarySolid(b.body, b.cs, true);
  if (solid) SetSolidType(solid->Solid(), 1);
  return solid;
}

}  // namespace

// ---- Holders --------------------------------------------------------------------------------

AuxSolid::~AuxSolid() {
  if (owner_ && solid_ > 0) FreeSolidSlot(solid_, destroyBody_);
}

std::shared_ptr<AuxSolid> AddAuxiliarySolid(CBiId body, int16_t cs, bool destroyBody) {
  SolidRec r;
  r.bodyId = uint64_t(body);
  r.cs = cs;
  const int32_t solid = AddSolidToList(r, "");
  if (solid <= 0) {
    // With destroyBody false the body still belongs to the caller after a failure.
    if (destroyBody) BiBodyDestroy(body);
    return nullptr;
  }
  RecordAuxiliarySolid(solid);
  return std::make_shared<AuxSolid>(solid, destroyBody);
}

// Scopes may nest: StackStockRegions calls RegionSlab, whose inner scope saves the silent state
// and puts that back, so reports stay off until the outer one ends.
ModellerQuiet::ModellerQuiet() : error_(BiErrorSilent(1)), progress_(BiProgressSilent(1)) {}
ModellerQuiet::~ModellerQuiet() {
  BiProgressSilent(progress_);
  BiErrorSilent(error_);
}

// ---- Modeller steps -------------------------------------------------------------------------

CBiId BooleanAndDestroy(int op, CBiId target, CBiId tool) {
  const CBiId out = BiBoolean(target, tool, op, CBiTransform());
  // Both inputs are gone even when the result is 0, so a caller must not go on using its old
  // target.
  BiBodyDestroy(target);
  BiBodyDestroy(tool);
  return out;
}

CBiId ExtrudeShapeList(double length, int shapes) {
  if (shapes < 1) return CBiId{};
  // The sign of length gives the side: the stock profile lies at the top and is swept with a
  // negative length. The unit factor is applied here, so callers pass the length unscaled.
  return BiShapeExtrude(shapes, CBiVector(0, 0, length * ModellerToFactor()), 0, 1);
}

// Each loop of the range is a shape of its own: a motion whose start leaves the last end begins
// the next one, so that a profile stored with its holes in one path keeps them as holes.
int AddShapeList(CPathReader& reader, int16_t cs) {
  BiShapeListBegin();
  CPath* path = reader.path();
  const int32_t last = reader.last();
  int32_t first = reader.first();
  bool started = false;
  int shapes = 0;
  TPt3d end{};
  CFeature f;
  for (int32_t i = reader.first(); i <= last; ++i) {
    if (!path->get(i, f) || !IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start();
    // With an outline in elements 0 to 3 and a circle elsewhere as element 4, the jump is seen at
    // i = 4: 0 to 3 become one shape and first moves to 4. The started flag keeps the first motion
    // from being compared with an unset end.
    if (started && (std::fabs(s.x - end.x) > kLinearTol || std::fabs(s.y - end.y) > kLinearTol ||
                    std::fabs(s.z - end.z) > kLinearTol)) {
      CPathReader loop(path, first, i - 1);
      AddShapeEdges(loop, cs, cs);
      ++shapes;
      first = i;
    }
    started = true;
    end = f.end();
  }
  // The last loop has no jump after it and is added here; a range without motions gives 0 shapes.
  if (started) {
    CPathReader loop(path, first, last);
    AddShapeEdges(loop, cs, cs);
    ++shapes;
  }
  BiShapeListEnd();
  return shapes;
}

void TrimProfileToAxis(CPath& path, const AxisLine& axis) {
  CPathReader reader(&path);
  if (!reader.is_closed()) return;
  const int32_t n = path.count();
  CFeature f;
  int32_t i = 0;
  while (i < n && !(path.get(i, f) && OnAxis(f.end(), axis))) ++i;
  if (i >= n) return;
  ++i;
  while (i < n && path.get(i, f) && OnAxis(f.end(), axis)) ++i;
  if (i >= n) return;
  // Gathered aside because path is still being read; it is cleared only once the chain is
  // complete.
  TempPath chain;
  for (; i < n; ++i) {
    if (!path.get(i, f)) continue;
    chain.p.append(f);
    if (OnAxis(f.end(), axis)) break;
  }
  path.clear();
  chain.p.copy_to(path);
}

// ---- Body builders --------------------------------------------------------------------------

StockBody MakeBlockStock(int32_t wp) {
  ModellerQuiet quiet;
  CBox3d box;
  if (!GetWPStockBox(wp, 0, box)) return {};
  Box3dToModeller(box);
  StockBody b;
  b.cs = WPStdCS(wp, kStdXY);
  b.body = BiPrimitiveBlock(CBiPoint(box.min.x, box.min.y, box.min.z), CBiPoint(box.max.x, box.max.y, box.max.z));
  return Checked(b);
}

StockBody MakeCylinderStock(int32_t wp) {
  ModellerQuiet quiet;
  CBox3d box;
  if (!GetWPStockBox(wp, 0, box)) return {};
  const double f = ModellerToFactor();
  BiShapeListBegin();
  BiShapeBegin();
  // The radius is the box's max.x and the centre lies on the Z axis. A box with max.x 25 and Z
  // from -40 to 0 gives a circle of radius 25 at -40, extruded by 40.
  BiShapeEdgeEllipse(CBiPoint(0, 0, box.min.z * f), CBiUnitVector(0, 0, 1), CBiVector(box.max.x * f, 0, 0), 1, 0,
                     kTwoPi);
  BiShapeEnd();
  BiShapeListEnd();
  StockBody b;
  b.cs = WPStdCS(wp, kStdXY);
  b.body = ExtrudeShapeList(box.max.z - box.min.z, 1);
  return Checked(b);
}

StockBody ExtrudeStockProfile(int16_t wg, int16_t profileCS, int32_t wp) {
  ModellerQuiet quiet;
  const StockPathKeyRec key = StockPathKey(wp, wg);
  TempPath profile;
  if (!CopyStored(key.kind, key.index, profile.p)) return {};
  const int16_t c = StockWorkgroupCS(wg, wp);
  CBox3d box;
  if (!GetWPStockBox(wp, c, box)) return {};
  // The profile is laid on the top of the stock box and swept down to its bottom: Z from -20 to 0
  // puts it at 0 with length -20.
  profile.p.transform(FlattenInto(profileCS, c, box.max.z));
  CPathReader reader(&profile.p);
  const int shapes = AddShapeList(reader, c);
  StockBody b;
  b.cs = c;
  b.body = ExtrudeShapeList(box.min.z - box.max.z, shapes);
  return Checked(b);
}

StockBody RevolveStockProfile(int16_t wg, int16_t profileCS, int32_t wp) {
  ModellerQuiet quiet;
  TempPath profile;
  if (!CopyStored(5, StockIndex(wp), profile.p)) return {};
  trMatrix flat;
  GetIdentityMatrix(flat);
  ForceDepthMatrix(flat, 0);
  ClassifyMatrix(flat);
  profile.p.transform(flat);

  const int32_t plane = WorkgroupPlane(wg);
  const int axis = plane == 0 ? 0 : plane == 1 ? 1 : 2;
  AxisLine line;
  TPt3d dir{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
  // The turning axis starts as a base axis through the origin; the inverse matrix brings it into
  // the profile's CS, where the path's coordinates are.
  const trMatrix& toCS = *GetCSInvMatrix(profileCS);
  TransformPos(line.point, toCS);
  TransformNorm(dir, toCS);
  int16_t cs = profileCS;
  // The profile was flattened to z = 0, so a Z component in the direction means that the axis is
  // not parallel to that plane. Each branch below sets direction and CS together, because the
  // revolve reads one in terms of the other.
  if (std::fabs(dir.z) > kLinearTol) {
    // The axis leaves the profile's plane: the profile is taken as drawn in the work piece's
    // turning plane instead.
    line.point = TPt3d{0, 0, 0};
    if (plane == 0) {
      trMatrix turn;
      GetIdentityMatrix(turn);
      RotationMatrix(turn, -1.0, 0.0);
      ClassifyMatrix(turn);
      profile.p.transform(turn);
      dir = TPt3d{1, 0, 0};
      cs = WPStdCS(wp, kStdXY);
    } else if (plane == 1) {
      dir = TPt3d{0, 1, 0};
      cs = WPStdCS(wp, kStdXY);
    } else {
      dir = TPt3d{0, 1, 0};
      cs = WPStdCS(wp, kStdXZ);
    }
  }
  line.direction = dir;
  // Trimmed only now, when axis and profile are in the same coordinates; an edge along the axis
  // would sweep no surface.
  TrimProfileToAxis(profile.p, line);
  CPathReader reader(&profile.p);
  AddShapeList(reader, cs);
  CBiPoint origin(line.point.x, line.point.y, line.point.z);
  // Only the point is scaled to modeller units; a direction has no length unit.
  BiPointToModeller(origin);
  StockBody b;
  b.cs = cs;
  b.body = BiShapeRevolve(origin, CBiUnitVector(dir.x, dir.y, dir.z), kTwoPi);
  return Checked(b);
}

bool RegionSlab(CBiId* out, CPathRgn& region, int16_t profileCS, int16_t stockCS, double base) {
  ModellerQuiet quiet;
  *out = CBiId{};
  const double height = region.z();
  CPathRgn copy = region;
  // Laid at base and swept by height - base: from base 0 to a region at -5 the length is -5.
  copy.transform(FlattenInto(profileCS, stockCS, base));
  CBiId slab{};
  for (int32_t s = 0; s < copy.shape_count(); ++s) {
    CPathShapeReader reader(copy, s);
    const CBiId body = ExtrudeShapeList(height - base, AddShapeList(reader, stockCS));
    if (body == 0 || BiError()) {
      if (body != 0) BiBodyDestroy(body);
      // Without the outline there is nothing to cut from, so the slab is given up; a later shape
      // that gives no body is passed over and the slab stays as it is.
      if (s == 0) return false;  // no outline, no slab
      continue;
    }
    slab = s == 0 ? body : BooleanAndDestroy(kBiSubtraction, slab, body);
    // Nothing is left to destroy here, as the Boolean has used up both bodies.
    if (slab == 0) return false;
  }
  *out = slab;
  return slab != 0;
}

StockBody StackStockRegions(int16_t wg, int16_t profileCS, int32_t wp, CRgnContainer& set) {
  ModellerQuiet quiet;
  const int16_t c = StockWorkgroupCS(wg, wp);
  CBox3d box;
  if (!GetWPStockBox(wp, c, box)) return {};
  // Slabs are chained from the top of the box: with the top at 0 and regions at -5 and -20 they
  // run from 0 to -5 and from -5 to -20. The result therefore depends on the order of the regions
  // in the set.
  double base = box.max.z;
  StockBody b;
  b.cs = c;
  for (const auto& r : set.regions) {
    if (!r || r->shape_count() == 0) continue;
    CPathRgn region = *r;
    CBiId slab{};
    // base stays where it was, so the next slab starts at the last one that was built and covers
    // this height too.
    if (!RegionSlab(&slab, region, profileCS, c, base)) continue;
    b.body = b.body == 0 ? slab : BooleanAndDestroy(kBiUnion, b.body, slab);
    if (b.body == 0) return {};
    base = r->z();
  }
  return Checked(b);
}

StockBody StockProfileBody(int32_t wp) {
  const int16_t index = StockIndex(wp);
  if (index < 0 || !StoredPathExists(5, index)) return {};
  int16_t profileCS = 0;
  const int16_t wg = FindStockWorkgroup(wp, &profileCS);
  if (wg == 0) return {};
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 5, index, 0, false);
  StockBody b;
  // A turned stock is one profile, whichever form its path was stored in.
  if (!set || RgnContainerCount(set) == 0 || StockWorkgroupRevolved(wg))
    b = StockWorkgroupRevolved(wg) ? RevolveStockProfile(wg, profileCS, wp) : ExtrudeStockProfile(wg, profileCS, wp);
  else
    b = StackStockRegions(wg, profileCS, wp, *set);
  // Closed only after the builder is done, since StackStockRegions reads the regions in place.
  if (set) CloseRgnPath(&set);
  return b;
}

std::shared_ptr<AuxSolid> MakeDefaultStock(int32_t wp) {
  return AsStockSolid(WPIsStockType1(wp) ? MakeCylinderStock(wp) : MakeBlockStock(wp));
}

std::shared_ptr<AuxSolid> MakeProfileStockBody(int32_t wp) {
  // Has to come first, because StockProfileBody gives up when no path is stored.
  EnsureWPStockPath(wp);
  return AsStockSolid(StockProfileBody(wp));
}

std::shared_ptr<AuxSolid> MakeStockBody(int32_t wp) {
  // A profile that is missing and one that fails to build look the same here; both lead to the
  // stock box.
  if (std::shared_ptr<AuxSolid> s = MakeProfileStockBody(wp)) return s;
  return MakeDefaultStock(wp);
}

// ---- Plug-in forms --------------------------------------------------------------------------

int32_t MakeDefaultStockBody(int32_t wp, std::shared_ptr<AuxSolid>** out) {
  if (!out) return -1;
  *out = nullptr;
  if (!WPExists(wp)) return -2;
  std::shared_ptr<AuxSolid> s = MakeStockBody(wp);
  if (!s) return 253;
  *out = new std::shared_ptr<AuxSolid>(std::move(s));
  return 0;
}

int32_t StockBodyFromProfile(int32_t wp, int32_t* solid) {
  // MakeStockBody also falls back to the stock box, so a result of 0 does not prove that a profile
  // was used.
  std::shared_ptr<AuxSolid> s = WPExists(wp) ? MakeStockBody(wp) : nullptr;
  if (!s) return -1;
  // Without this the handle would free the slot on return and the number given out would name a
  // solid that is gone. The solid is kept even when the caller passes no place for its number.
  s->Keep();
  if (solid) *solid = s->Solid();
  return 0;
}
