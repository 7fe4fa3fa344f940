/*
 * Builds meshes of a work piece's stock and slices one at mid height to get an outline.
 * BuildStockMesh first has the stored path made, then picks one source: stored regions become
 * slabs, or the profile of a stock workgroup is revolved or extruded. The profile builders read
 * the loop into a temporary path, turn it counter-clockwise, sweep it in a convenient frame and
 * move the result into the target CS. The mesh builders return nothing, so an empty mesh is their
 * sign of failure, and BuildStockMesh then falls back on the stock box.
 */
#include "toolpaths/solidsupport/stock_meshes.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/solidsupport/stock_sections.h"

namespace {

// Scratch path closed by its destructor, so the early returns in the builders need no cleanup of
// their own.
struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

trMatrix CSToCS(int16_t from, int16_t to) {
  const trMatrix* m = GetMatrixCSToCS(from, to, true);
  return m ? *m : trMatrix{};
}

// The Z axis of one CS as seen in another; it is transformed as a direction, so the distance
// between the origins plays no part.
TPt3d ZOf(int16_t from, int16_t to) {
  TPt3d z{0, 0, 1};
  TransformVecCS(z, from, to);
  return z;
}

// The limit is 0.00005 squared, so a unit vector may tilt about 0.003 degrees. The sign of z is
// not looked at: an opposite axis passes too, and the caller must deal with it.
bool Parallel(const TPt3d& z) { return z.x * z.x + z.y * z.y < 2.5e-9; }

void CopyInto(CPath& from, CPath& to) {
  CFeature f;
  for (int32_t i = 0; i < from.count(); ++i)
    if (from.get(i, f)) to.append(f);
}

int Orientation(CPath& p) {
  CPathReader r(&p);
  int d = 2;
  return r.is_clockwise(d) ? d : 2;
}

// The profile counter-clockwise (reversed unless its orientation is 1).
void MakeCounterClockwise(CPath& p) {
  if (Orientation(p) == 1) return;
  std::vector<CFeature> items;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) items.push_back(f);
  p.clear();
  // Both the order and each element are reversed, or the ends would no longer meet: A to B, B to C
  // becomes C to B, B to A.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CFeature g = *it;
    g.reverse();
    p.append(g);
  }
}

bool CylindricalStock(int32_t w) { return WPIsStockType1(w) || WPSpinsPart(w); }

}  // namespace

double StockDisplayTolerance() { return 0; }

// Appends to out, which must come in empty: success is judged by its count, so elements already
// there would pass for a profile.
bool ReadStockProfile(int32_t w, CPath& out) {
  const int32_t index = WPStockOutlineIndex(w);
  if (index < 0 || !StoredPathExists(5, int16_t(index))) return false;
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, int16_t(index), 0, false);
  bool ok = false;
  if (c && RgnContainerCount(c) > 0) {
    CPathRgn& r = *c->regions[0];
    if (r.shape_count() > 0) {
      const CPathShape& s = r.shapes()[0];
      CPathReader reader(r.path(), s.first, s.last);
      CFeature f;
      for (reader.reset(); !reader.at_end(); reader.next()) out.append(reader.current(f));
      ok = out.count() > 0;
    }
    CloseRgnPath(&c);
    return ok;
  }
  // A container without regions means the index may hold a plain path, so it is closed before the
  // same index is opened that way.
  if (c) CloseRgnPath(&c);
  CPath stored;
  if (!stored.open_ex(5, int16_t(index), false, 0, 0)) return false;
  CopyInto(stored, out);
  stored.close();
  return out.count() > 0;
}

void ExtrudedStockMesh(int16_t shapeCS, int16_t planeCS, int16_t targetCS, int32_t w, double start,
                       double height, double tolerance, StockMesh& mesh) {
  FreeStockMesh(mesh);
  TempPath profile;
  if (!ReadStockProfile(w, profile.p)) return;
  MakeCounterClockwise(profile.p);
  // Shape CS to plane CS, the profile's plane put at the plane CS's z 0, then moved to start.
  trMatrix m;
  const TPt3d z = ZOf(shapeCS, planeCS);
  if (Parallel(z)) {
    m = CSToCS(shapeCS, planeCS);
    // The shape's Z runs against the plane's, so the sign flips to keep the sweep on the plane's
    // positive side: start -20 and height 20 still fill -20 to 0.
    if (z.z < 0) height = -height;
    TPt3d o{0, 0, 0};
    TransformPos(o, m);
    trMatrix down;
    // The shift cancels the profile plane's own height: with o.z 5 and start -20 it is -25, which
    // puts the profile at -20.
    TranslationMatrix(down, TPt3d{0, 0, start - o.z});
    trMatrix t = down;
    ConcatMatrices(t, m);
    m = t;
  } else {
    TranslationMatrix(m, TPt3d{0, 0, start});
  }
  trMatrix toTarget = CSToCS(planeCS, targetCS);
  // The matrix given second acts first: profile to plane CS, then plane CS to target.
  ConcatMatrices(toTarget, m);
  ExtrudeProfileMesh(profile.p, height, tolerance, mesh);
  MeshTransform(mesh, toTarget);
}

void LatheRevolvedMesh(int16_t shapeCS, int16_t targetCS, int32_t w, double tolerance, StockMesh& mesh) {
  FreeStockMesh(mesh);
  TempPath profile;
  if (!ReadStockProfile(w, profile.p)) return;
  ResegmentPath(profile.p, 100 * xAccuracy);
  MakeCounterClockwise(profile.p);
  RevolveProfileMesh(profile.p, tolerance, mesh, TPt3d{1, 0, 0});
  MeshTransform(mesh, CSToCS(shapeCS, targetCS));
}

void RevolvedMesh(int16_t shapeCS, int16_t planeCS, int16_t targetCS, int32_t w, double tolerance,
                  StockMesh& mesh) {
  FreeStockMesh(mesh);
  TempPath profile;
  if (!ReadStockProfile(w, profile.p)) return;
  ResegmentPath(profile.p, 100 * xAccuracy);
  MakeCounterClockwise(profile.p);
  const TPt3d u = ZOf(planeCS, shapeCS);
  trMatrix back;  // from the frame the profile is turned in back to the shape CS
  // A near-zero z component means the axis runs along the profile's plane, which also keeps len
  // below away from zero.
  if (std::fabs(u.z) < 0.00005) {
    // The plane CS's Z lies in the profile's plane: it becomes the Y axis through the origin.
    TPt3d o{0, 0, 0};
    TransformPosCS(o, planeCS, shapeCS, true);
    const double len = std::hypot(u.x, u.y);
    // For u = (0.6, 0.8) this gives s 0.6 and c 0.8, and the turned vector is (0, 1).
    const double s = u.x / len, c = u.y / len;  // turns u onto +Y
    trMatrix rot;
    RotationMatrix(rot, s, c);
    trMatrix move;
    TranslationMatrix(move, TPt3d{-o.x, -o.y, 0});
    trMatrix toLocal = rot;
    // The move has to act before the rotation, so that the axis already passes through the origin
    // when it is turned.
    ConcatMatrices(toLocal, move);
    TempPath local;
    CFeature f;
    for (int32_t i = 0; i < profile.p.count(); ++i)
      if (profile.p.get(i, f)) {
        f.transform(toLocal);
        local.p.append(f);
      }
    MakeCounterClockwise(local.p);
    RevolveProfileMesh(local.p, tolerance, mesh, TPt3d{0, 1, 0});
    // The mesh is made in the turned frame; the inverse takes it back to the shape CS before the
    // step to the target.
    back = toLocal;
    InvertMatrix(back);
  } else {
    RevolveProfileMesh(profile.p, tolerance, mesh, TPt3d{0, 1, 0});
  }
  trMatrix all = CSToCS(shapeCS, targetCS);
  ConcatMatrices(all, back);
  MeshTransform(mesh, all);
}

void CylinderStockMesh(int16_t baseCS, int16_t targetCS, const TPt3d& centre, double radius, double height,
                       double tolerance, StockMesh& mesh) {
  FreeStockMesh(mesh);
  TempPath circle;
  FullCirclePath(TPt3d{centre.x, centre.y, 0}, 1, radius, circle.p);
  ExtrudeProfileMesh(circle.p, height, tolerance, mesh);
  trMatrix up;
  // The circle is drawn and extruded from z 0, so the centre's height is added here: centre z 50
  // with height -50 fills 50 down to 0.
  TranslationMatrix(up, TPt3d{0, 0, centre.z});
  trMatrix all = CSToCS(baseCS, targetCS);
  ConcatMatrices(all, up);
  MeshTransform(mesh, all);
}

void BoxStockMesh(int32_t w, const CBox3d& box, int16_t targetCS, StockMesh& mesh) {
  FreeStockMesh(mesh);
  if (!MeshFromBox(mesh, box)) return;
  MeshTransform(mesh, CSToCS(WPStdCS(w, kStdXY), targetCS));
}

void StoredRegionMesh(CRgnContainer& stored, int16_t targetCS, int32_t w, double tolerance, StockMesh& mesh) {
  FreeStockMesh(mesh);
  // Upper limit of the next slab. With the stock top at 30 and regions at 20 and 5, the slabs fill
  // 20 to 30 and 5 to 20, which relies on the regions being stored from the top down.
  double above = GetWPStockMax(w, 2);
  for (const auto& region : stored.regions) {
    CPathRgn& r = *region;
    // Skipping leaves the upper limit alone, so the next slab also fills the height of the empty
    // region.
    if (r.shape_count() == 0) continue;
    const double z = r.z();
    r.mark_all();
    for (int32_t s = 0; s < r.shape_count(); ++s) {
      const CPathShape& shape = r.shapes()[size_t(s)];
      if (!shape.outer) continue;
      TempPath loop;
      CPathReader reader(r.path(), shape.first, shape.last);
      CFeature f;
      for (reader.reset(); !reader.at_end(); reader.next()) loop.p.append(reader.current(f));
      MakeCounterClockwise(loop.p);
      StockMeshHolder piece;
      ExtrudeProfileMesh(loop.p, above - z, tolerance, piece.mesh);
      trMatrix at;
      TranslationMatrix(at, TPt3d{0, 0, z});
      MeshTransform(piece.mesh, at);
      MeshAppend(mesh, piece.mesh);
    }
    above = z;
  }
  const int16_t base = WPStdCS(w, kStdXY);
  if (base != targetCS) MeshTransform(mesh, CSToCS(base, targetCS));
}

void BuildStockMesh(int32_t w, int16_t targetCS, StockMesh& mesh) {
  FreeStockMesh(mesh);
  const double tolerance = GetPartMachiningTol();
  // Must come before the lookup below, as it may create the very path that is looked for.
  EnsureWPStockPath(w);
  const int32_t index = WPStockOutlineIndex(w);
  if (index >= 0 && StoredPathExists(5, int16_t(index))) {
    CRgnContainer* c = nullptr;
    OpenRgnPath(&c, 5, int16_t(index), 0, false);
    // A lathe's table holds a turning profile, not slabs, so it takes the workgroup branch, where
    // ReadStockProfile reads it.
    const bool regions = c && RgnContainerCount(c) > 0 && !IsLatheWP(w);
    if (regions) StoredRegionMesh(*c, targetCS, w, tolerance, mesh);
    if (c) CloseRgnPath(&c);
    if (!regions) {
      int16_t shapeCS = 0;
      const int16_t wg = FindStockWorkgroup(w, &shapeCS);
      if (wg > 0) {
        if (StockWorkgroupRevolved(wg) && CylindricalStock(w)) {
          LatheRevolvedMesh(shapeCS, targetCS, w, tolerance, mesh);
        } else if (StockWorkgroupRevolved(wg)) {
          RevolvedMesh(shapeCS, StockWorkgroupCS(wg, w), targetCS, w, tolerance, mesh);
        } else {
          double start = 0, end = 0;
          const int16_t planeCS = StockWorkgroupExtent(wg, w, &start, &end);
          ExtrudedStockMesh(shapeCS, planeCS, targetCS, w, start, end - start, tolerance, mesh);
        }
      }
    }
  }
  // Catches every miss above: no stored path, no stock workgroup, or a builder that left the mesh
  // empty.
  if (mesh.polygons.count > 0) return;
  BuildStockBoxMesh(w, targetCS, mesh);
}

void BuildStockBoxMesh(int32_t w, int16_t targetCS, StockMesh& mesh) {
  FreeStockMesh(mesh);
  CBox3d box;
  if (CylindricalStock(w)) {
    if (!GetWPStockBox(w, 0, box)) return;
    const double tol = std::max(0.02 * xAccuracy, StockDisplayTolerance());
    // The box's largest x serves as the radius and the height is negative, so the bar hangs from
    // the top: x up to 25 and z 0 to 100 give radius 25 from 100 down to 0.
    CylinderStockMesh(WPStdCS(w, kStdXY), targetCS, TPt3d{0, 0, box.max.z}, box.max.x, box.min.z - box.max.z,
                      tol, mesh);
    return;
  }
  const int32_t owner = GetCSWorkpiece(int16_t(GetCurCS()));
  if (GetWPStockBox(owner, 0, box)) BoxStockMesh(owner, box, targetCS, mesh);
}

bool GetWPStockPath(int32_t w, int16_t cs, CPath& path) {
  if (!machtables::PartIsOpen() || w < 1 || w > GetWPMaxID()) return false;
  StockMeshHolder stock;
  BuildStockMesh(w, cs, stock.mesh);
  CBox3d box;
  if (!GetWPStockBox(1, cs, box)) return false;
  const std::vector<double> depth{(box.max.z + box.min.z) / 2};
  CRgnContainer* temp = nullptr;
  OpenRgnPath(&temp, 2, -1, 1, true);
  if (!temp) return false;
  MeshSlices(stock.mesh, 1, depth, *temp);
  // When the mesh gives no section at this depth, the stock box is sliced instead.
  if (RgnContainerCount(temp) == 0) StockBoxSlices(cs, 1, depth, *temp);
  bool ok = false;
  if (RgnContainerCount(temp) > 0) {
    CPathRgn& r = *temp->regions[0];
    // Without shape limits the reader runs through the whole region, so all its loops are appended
    // one after another.
    CPathReader reader(r.path());
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) path.append(reader.current(f));
    ok = true;
  }
  CloseRgnPath(&temp);
  return ok;
}

int32_t WPStockPathForPlugin(int32_t w, int16_t cs, CPath& path) { return GetWPStockPath(w, cs, path) ? 0 : -1; }
