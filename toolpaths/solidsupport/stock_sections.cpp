/*
 * Computes the outline of a work piece's stock at a list of depths in a given CS and collects it
 * as regions in a container. GetStockSlices is the main entry: it tries the descriptions of the
 * stock in a fixed order (stock solid, stored path, stock workgroup, lathe bar or stock box) and
 * stops at the first that answers. Descriptions whose axis lies along the CS's Z are mostly sliced
 * directly by copying a profile; tilted ones are turned into a mesh and cut by MeshSlices.
 * StockSectionPolygon gives a single section as points instead, and the two install functions hook
 * these results into the face milling and solid profile layers. The global tolerance xAccuracy
 * scales nearly every comparison and is lowered for a while during polygon unions.
 */
#include "toolpaths/solidsupport/stock_sections.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_ready.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/convex/convex_pieces.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "solids/profiles/body_slices.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/profiles/solid_roles.h"
#include "solids/table/solid_table.h"
#include "toolpaths/adv3d/adv3d_slice.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/solidsupport/solid_level_regions.h"
#include "toolpaths/solidsupport/stock_meshes.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/solidsupport/stock_bodies.h"

namespace {

// An angle of 2.6e-7 radians, converted to degrees for the path buffers.
constexpr double kAngTolDeg = 2.6e-7 * 180.0 / M_PI;
// Returned by GetStockSlices when not even the bar or the box gives a section.
constexpr int16_t kNoStockSection = -5271;
constexpr int16_t kUserStop = -5256;

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

// Box faces as corner quadruples and the faces met at each corner, in walking order.
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {4, 7, 6, 5}};
// Row i lists the three faces that contain corner i. Corners 0 to 3 are the box's smallest Z and 4
// to 7 its largest, as fill() numbers them, so these tables and the corner list there must stay in
// step.
constexpr int kCornerFaces[8][3] = {{0, 4, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4},
                                    {5, 1, 4}, {5, 2, 1}, {5, 3, 2}, {5, 4, 3}};

// Highest first: height, then x, then y.
bool Higher(const TPt3d& a, const TPt3d& b) {
  // Ties in height are broken by X and Y so that a box lying flat, with four equally high corners,
  // still has one definite top corner.
  if (a.z != b.z) return a.z > b.z;
  if (a.x != b.x) return a.x > b.x;
  return a.y > b.y;
}

TPt3d LevelCrossing(const TPt3d& a, const TPt3d& b) {
  // Finds where the edge meets level 0. The callers pass one end above 0 and the other at or below
  // it, so the divisor is not zero; heights 2 and -2 give t = 0.5, the middle of the edge.
  const double t = (0 - a.z) / (b.z - a.z);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0};
}

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  f.set_nibble(0, 1, true);
  return f;
}

TPt3d ZOf(int16_t from, int16_t to) {
  TPt3d z{0, 0, 1};
  TransformVecCS(z, from, to);
  return z;
}

// For a unit vector this is a tilt whose sine is below 0.00005, since 2.5e-9 is its square. Either
// sense along Z passes, so callers test the sign of z themselves.
bool Parallel(const TPt3d& z) { return z.x * z.x + z.y * z.y < 2.5e-9; }

double DepthIn(double depth, int16_t from, int16_t to) {
  // Converts the point on the Z axis at this depth. The result stands for the whole plane only
  // when both Z axes are parallel; otherwise it depends on the point, so callers use it only after
  // that test.
  TPt3d p{0, 0, depth};
  TransformPosCS(p, from, to, true);
  return p.z;
}

int16_t BaseCSOf(int32_t w) { return WPStdCS(w, kStdXY); }

// A region of one closed loop of the path, at depth, inserted when it holds the loop.
void InsertLoop(CRgnContainer& set, CPath& loop, int32_t direction, double depth) {
  CPathRgn region(direction, depth);
  if (loop.count() > 0) {
    CPathReader r(&loop);
    region.add_shape(r, true, true);
  }
  if (region.shape_count() > 0) RgnContainerAdd(&set, region);
}

// The lowest region of the set copied to this depth (a depth that meets nothing after the first).
void RepeatLowest(CRgnContainer& set, double depth) {
  if (set.regions.empty()) return;
  CPathRgn copy = *set.regions.back();
  copy.set_z(depth);
  RgnContainerAdd(&set, copy);
}

// The polygon's order key: y and bisector X at the first turn from going down to not going down.
struct PolyKey {
  // The default bx of 1 also serves polygons whose bisector cannot be computed.
  double y = 0, bx = 1;
  int32_t index = 0;
};

PolyKey KeyOf(const std::vector<TPt3d>& p, int32_t index) {
  PolyKey k;
  k.index = index;
  const size_t n = p.size();
  // The last vertex stands in when no such turn is found. For the square (0,0), (1,0), (1,1),
  // (0,1) the first vertex qualifies: the walk comes down from y = 1 and leaves level, giving y =
  // 0 and a bisector X of about 0.707.
  size_t at = n - 1;
  for (size_t i = 0; i < n; ++i) {
    const TPt3d& prev = p[(i + n - 1) % n];
    const TPt3d& cur = p[i];
    const TPt3d& next = p[(i + 1) % n];
    if (cur.y - prev.y < 0 && next.y - cur.y >= 0) {
      at = i;
      break;
    }
  }
  const TPt3d& prev = p[(at + n - 1) % n];
  const TPt3d& cur = p[at];
  const TPt3d& next = p[(at + 1) % n];
  k.y = cur.y;
  double ox = next.x - cur.x, oy = next.y - cur.y, ix = prev.x - cur.x, iy = prev.y - cur.y;
  const double lo = std::hypot(ox, oy), li = std::hypot(ix, iy);
  if (lo < 1e-15 || li < 1e-15) return k;
  const double sx = ox / lo + ix / li, sy = oy / lo + iy / li;
  const double ls = std::hypot(sx, sy);
  k.bx = ls < 1e-15 ? 1 : sx / ls;
  return k;
}

void OrderSectionPolygons(const std::vector<std::vector<TPt3d>>& polys, std::vector<int32_t>& order) {
  std::vector<PolyKey> keys;
  for (size_t i = 0; i < polys.size(); ++i) keys.push_back(KeyOf(polys[i], int32_t(i)));
  const double e = 0.001 * xAccuracy;
  // Larger y comes first. Values of y closer than e count as equal, and then the smaller bisector
  // X decides.
  std::sort(keys.begin(), keys.end(), [e](const PolyKey& a, const PolyKey& b) {
    if (a.y > b.y + e) return true;
    if (b.y > a.y + e) return false;
    return a.bx < b.bx;
  });
  order.clear();
  for (const PolyKey& k : keys) order.push_back(k.index);
}

// Restores the global geometric tolerance on every way out.
struct ToleranceScope {
  double saved;
  explicit ToleranceScope(double factor) : saved(xAccuracy) { xAccuracy *= factor; }
  ~ToleranceScope() { xAccuracy = saved; }
};

// Unites the polygon (a closed loop in loop) into the region.
void AddPolygonToRegion(CPathRgn& region, CPath& loop) {
  // The union below works at a thousandth of the usual tolerance, because options.tolerance is
  // read from xAccuracy while this object lives. The old value returns on the early exits as well.
  ToleranceScope lowered(0.001);
  CPathReader probe(&loop);
  int o = 2;
  if (!probe.is_clockwise(o)) return;
  CPathRgn poly(region.direction(), region.z());
  CPathReader r(&loop);
  poly.add_shape(r, true, true);
  // The region's shapes have to share one direction, so a polygon running the other way is turned
  // before the union. A polygon whose direction cannot be determined has already been dropped.
  if (o != region.direction()) poly.reverse(true);
  if (poly.shape_count() == 0) return;
  // The first polygon simply becomes the region; there is nothing to unite it with yet.
  if (region.shape_count() == 0) {
    region.swap(poly);
    return;
  }
  RgnBoolOptions options;
  options.filter = UnionHitFilter;
  options.tolerance = xAccuracy;
  RgnBoolStatus status;
  CPathRgn result(region.direction(), region.z());
  RgnUnion(status, region, poly, result, options);
  if (status.error == 2) {
    // Shape by shape from the polygon: the region's shapes one at a time.
    CPathRgn acc = poly;
    for (int32_t s = 0; s < region.shape_count(); ++s) {
      CPathRgn one(region.direction(), region.z());
      one.append_shape(region, s, false);
      CPathRgn next(region.direction(), region.z());
      RgnBoolStatus st;
      RgnUnion(st, acc, one, next, options);
      acc.swap(next);
    }
    result.swap(acc);
  }
  region.swap(result);
}

void CleanRegionShapes(CPathRgn& region) {
  CPathRgn clean(region.direction(), region.z());
  // Each shape is rebuilt through a buffer with a fifth of the geometric tolerance, while its
  // closed and outer flags are carried over, so holes stay holes.
  const PathBufParams params(0, 1, 1, 0.2 * xAccuracy, kAngTolDeg);
  for (int32_t s = 0; s < region.shape_count(); ++s) {
    const CPathShape& shape = region.shapes()[size_t(s)];
    CPathReader r(region.path(), shape.first, shape.last);
    clean.add_shape_clean(r, params, shape.closed != 0, shape.outer != 0);
  }
  region.swap(clean);
}

// Each region of src offset by twice the geometric tolerance into set.
void InsertOffset(CRgnContainer& set, CPathRgn& region) {
  const CIndexStamper stamper;
  // The region is changed in place, so callers hand in a copy and never a region of the stored
  // path. One that vanishes in the offset is not inserted.
  region.offset(2 * xAccuracy, 0, nullptr, &stamper);
  if (region.shape_count() > 0) RgnContainerAdd(&set, region);
}

bool CylindricalStock(int32_t w) { return WPIsStockType1(w) || WPSpinsPart(w); }

}  // namespace

// ---- Box outline ------------------------------------------------------------------------------

StockBoxSection::StockBoxSection(int16_t cs, bool forward) : reverse_(forward ? 0 : 1), cs_(cs) {
  const int32_t w = GetCSWorkpiece(cs);
  CBox3d box;
  // Without a stock box all eight corners fall on one point. Every outline edge then has zero
  // length and is dropped by write_level, which leaves the path empty.
  if (!GetWPStockBox(w, 0, box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  fill(box, BaseCSOf(w));
}

StockBoxSection::StockBoxSection(int16_t cs, bool forward, const CBox3d& box, int16_t baseCS)
    : reverse_(forward ? 0 : 1), cs_(cs) {
  fill(box, baseCS);
}

void StockBoxSection::fill(const CBox3d& b, int16_t baseCS) {
  const double x1 = b.min.x, y1 = b.min.y, z1 = b.min.z, x2 = b.max.x, y2 = b.max.y, z2 = b.max.z;
  const TPt3d c[8] = {{x1, y1, z1}, {x2, y1, z1}, {x2, y2, z1}, {x1, y2, z1},
                      {x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}};
  for (int i = 0; i < 8; ++i) {
    corners_[i] = c[i];
    // Corners are kept in the section's own CS, so a rotated box needs no special case later:
    // write_level only compares their heights.
    if (baseCS != cs_) TransformPosCS(corners_[i], baseCS, cs_, true);
  }
  z_ = 0;
}

bool StockBoxSection::write_level(double z, CPath& path) {
  // Corner heights are kept relative to the current level, so the cutting plane is always at 0. A
  // corner at 10 becomes 6 for level 4 and then 3 for level 7; z_ remembers the level last
  // applied, which lets levels come in any order.
  for (TPt3d& c : corners_) c.z += z_ - z;
  z_ = z;
  int top = 0;
  for (int i = 1; i < 8; ++i)
    if (Higher(corners_[i], corners_[top])) top = i;
  // Nothing of the box lies above this level, so the path is left untouched.
  if (!(corners_[top].z > 0)) return false;
  std::vector<TPt3d> pts;
  // Walks round the top corner's three faces and collects the outline, seen along Z, of the part
  // of the box above the level. On each face P is the top corner, Q and R its neighbours and S the
  // opposite corner. Corners above the level are projected onto it; edges that pass through it
  // give a crossing point. With a level below the whole box this yields the six outer corners of
  // its projection.
  for (const int face : kCornerFaces[top]) {
    const int* f = kFaces[face];
    int pi = 0;
    for (int i = 1; i < 4; ++i)
      if (Higher(corners_[f[i]], corners_[f[pi]])) pi = i;
    const TPt3d& P = corners_[f[pi]];
    const TPt3d& Q = corners_[f[(pi + 1) % 4]];
    const TPt3d& S = corners_[f[(pi + 2) % 4]];
    const TPt3d& R = corners_[f[(pi + 3) % 4]];
    if (!(P.z > 0)) continue;
    if (!(Q.z > 0)) {
      pts.push_back(LevelCrossing(P, Q));
    } else {
      pts.push_back({Q.x, Q.y, 0});
      if (!(S.z > 0)) pts.push_back(LevelCrossing(Q, S));
      else pts.push_back({S.x, S.y, 0});
    }
    if (!(R.z > 0)) {
      pts.push_back(LevelCrossing(P, R));
    } else {
      if (!(S.z > 0)) pts.push_back(LevelCrossing(S, R));
      pts.push_back({R.x, R.y, 0});
    }
  }
  for (TPt3d& p : pts) p.z = z;
  PathBuffer buffer(&path, PathBufParams(0, 1, 1, 0.2 * xAccuracy, kAngTolDeg));
  // Neighbouring faces share an edge from the top corner, so the last point of one face repeats as
  // the first of the next. Skipping near-zero lengths removes these doubles.
  auto add = [&](const TPt3d& a, const TPt3d& b) {
    if (std::hypot(b.x - a.x, b.y - a.y) > 1e-12) buffer.add(Line(a, b));
  };
  const size_t n = pts.size();
  // Both walks start at the point that closes the loop, so the outline is closed without a
  // separate last edge.
  if (reverse_ == 0) {
    TPt3d at = pts[n - 1];
    for (size_t i = 0; i < n; ++i) {
      add(at, pts[i]);
      at = pts[i];
    }
  } else {
    TPt3d at = pts[0];
    for (size_t i = n; i-- > 0;) {
      add(at, pts[i]);
      at = pts[i];
    }
  }
  buffer.flush();
  return true;
}

void WritePolygonLines(const std::vector<TPt3d>& points, CPath& path) {
  if (points.empty()) return;
  // The closing edge is written first: points A, B, C give the lines C-A, A-B and B-C, so the path
  // starts and ends at the last point.
  path.append(Line(points.back(), points.front()));
  for (size_t i = 0; i + 1 < points.size(); ++i) path.append(Line(points[i], points[i + 1]));
}

void FullCirclePath(const TPt3d& centre, int32_t direction, double radius, CPath& path) {
  CFeature f;
  f.set_type(kFeatCircle);
  // Start and end coincide at the circle's largest X, so the centre, radius and direction set
  // below are what describe the full turn.
  const TPt3d s{centre.x + radius, centre.y, centre.z};
  f.set_start(s);
  f.set_end(s);
  SetArcGeometry(f, centre, radius, direction);
  f.set_nibble(0, 1, true);
  path.append(f);
}

void ExpandBox(CBox3d& box, double fraction) {
  if (!(fraction > 0)) return;
  // The margin is a share of the smaller of the X and Y extents and is added on all six sides, Z
  // included. A box of 100 by 40 by 10 with fraction 0.1 grows by 4 per side, to 108 by 48 by 18.
  const double g = fraction * std::min(box.max.x - box.min.x, box.max.y - box.min.y);
  box.min.x -= g, box.min.y -= g, box.min.z -= g;
  box.max.x += g, box.max.y += g, box.max.z += g;
}

int32_t UniteRegions(CPathRgn& a, CPathRgn& b, CPathRgn& out) {
  RgnBoolOptions options;
  options.filter = UnionHitFilter;
  options.tolerance = xAccuracy;
  RgnBoolStatus status;
  RgnUnion(status, a, b, out, options);
  return status.error;
}

// ---- Descriptions of the stock ------------------------------------------------------------------

bool StockBoxSlices(int16_t cs, int32_t direction, const std::vector<double>& depths, CRgnContainer& set) {
  CBox3d box;
  if (!GetWPStockBox(GetCSWorkpiece(cs), 0, box)) return false;
  // A box that is flat in any axis is refused before anything is inserted, so the caller can
  // report that there is no section.
  if (!(box.max.x > box.min.x && box.max.y > box.min.y && box.max.z > box.min.z)) return false;
  StockBoxSection section(cs, direction != 0);
  for (const double d : depths) {
    TempPath loop;
    // The result can be ignored: for a level above the box the loop stays empty and InsertLoop
    // adds nothing.
    section.write_level(d, loop.p);
    InsertLoop(set, loop.p, direction, d);
  }
  return true;
}

bool LatheStockSlices(int16_t cs, double tolerance, bool strict, int32_t direction,
                      const std::vector<double>& depths, CRgnContainer& set) {
  const int32_t w = GetCSWorkpiece(cs);
  const int16_t base = BaseCSOf(w);
  CBox3d box;
  if (!GetWPStockBox(w, 0, box)) return false;
  // The bar's radius is the box's largest X and its length runs along the base CS's Z.
  const double radius = box.max.x;
  // A bar without radius or length is no stock.
  if (!(radius > 0) || !(box.max.z > box.min.z)) return false;
  const TPt3d spindle = ZOf(base, cs);
  TPt3d origin{0, 0, 0};
  TransformPosCS(origin, base, cs, true);
  if (Parallel(spindle)) {
    const bool same = spindle.z > 0;
    for (const double d : depths) {
      const double z = DepthIn(d, cs, base);
      // Only depths beyond the end facing the viewer are skipped. Depths past the far end still
      // get the full circle, as the material above them casts the same outline.
      if (same ? z > box.max.z : z < box.min.z) continue;
      TempPath loop;
      FullCirclePath(TPt3d{origin.x, origin.y, d}, direction, radius, loop.p);
      InsertLoop(set, loop.p, direction, d);
    }
    return true;
  }
  // The spindle lies in the section plane, so the outline is a rectangle along it.
  if (std::fabs(spindle.z) < 0.00005) {
    const double len = std::hypot(spindle.x, spindle.y);
    const TPt3d along{spindle.x / len, spindle.y / len, 0};
    const TPt3d across{-along.y, along.x, 0};
    const double l = origin.z;
    for (const double v : depths) {
      if (v >= radius + l) continue;
      const double h = v - l;
      // Above the axis the bar is cut to a chord; at or below it the widest part lies above the
      // level, so the full radius counts. With radius 5, a level 3 above the axis gives half width
      // 4 and a level 2 below gives 5. The skip just before keeps the root's argument positive.
      const double half = h > 0 ? std::sqrt(radius * radius - h * h) : radius;
      auto corner = [&](double t, double s) {
        return TPt3d{origin.x + along.x * t + across.x * s, origin.y + along.y * t + across.y * s, v};
      };
      std::vector<TPt3d> rect{corner(box.min.z, -half), corner(box.max.z, -half), corner(box.max.z, half),
                              corner(box.min.z, half)};
      // Counter-clockwise for direction 1, clockwise for 0.
      double area = 0;
      for (size_t i = 0; i < 4; ++i) area += rect[i].x * rect[(i + 1) % 4].y - rect[(i + 1) % 4].x * rect[i].y;
      if ((area > 0) != (direction != 0)) std::reverse(rect.begin(), rect.end());
      TempPath loop;
      WritePolygonLines(rect, loop.p);
      InsertLoop(set, loop.p, direction, v);
    }
    return true;
  }
  // For a slanted spindle only a mesh is left. A strict caller gets false with nothing inserted,
  // so that it can try a solid body first.
  if (strict) return false;
  StockMeshHolder bar;
  CylinderStockMesh(base, cs, TPt3d{0, 0, box.max.z}, radius, box.min.z - box.max.z, tolerance, bar.mesh);
  MeshSlices(bar.mesh, direction, depths, set);
  return true;
}

void ProfileStockSlices(int16_t wg, int16_t cs, int32_t w, double tolerance, int32_t direction,
                        const std::vector<double>& depths, CRgnContainer& set) {
  double start = 0, end = 0;
  // The extent runs along the axis of profileCS, while the shapes themselves lie in shapeCS; the
  // two are looked up separately and both are needed.
  const int16_t profileCS = StockWorkgroupExtent(wg, w, &start, &end);
  const TPt3d z = ZOf(profileCS, cs);
  int16_t shapeCS = 0;
  FindStockWorkgroup(w, &shapeCS);
  if (!Parallel(z)) {
    StockMeshHolder mesh;
    ExtrudedStockMesh(shapeCS, profileCS, cs, w, start, end - start, tolerance, mesh.mesh);
    MeshSlices(mesh.mesh, direction, depths, set);
    return;
  }
  TempPath profile;
  if (!ReadStockProfile(w, profile.p)) return;
  CPathReader probe(&profile.p);
  int o = 2;
  if (!probe.is_clockwise(o)) o = 2;
  const bool same = z.z > 0;
  // Seen from the opposite side a profile's direction appears turned round. A profile of direction
  // 1 asked for as 1 is therefore kept when the axes agree and reversed when they oppose.
  const bool reverse = (direction == o && !same) || (direction != o && same);
  for (const double d : depths) {
    const double zp = DepthIn(d, cs, profileCS);
    // Material lies between the extent's ends; a depth above the top of it meets nothing.
    if (same ? zp > end : zp < start) continue;
    // The profile is copied afresh for each depth, since transforming and resegmenting change the
    // features and the original is needed for the next depth.
    TempPath loop;
    CFeature f;
    const trMatrix* m = GetMatrixCSToCS(shapeCS, cs, true);
    const trMatrix toCS = m ? *m : trMatrix{};
    for (int32_t i = 0; i < profile.p.count(); ++i)
      if (profile.p.get(i, f)) {
        f.transform(toCS);
        loop.p.append(f);
      }
    ResegmentPath(loop.p, 100 * xAccuracy);
    CPathRgn region(direction, d);
    CPathReader r(&loop.p);
    region.add_shape(r, true, true);
    if (region.shape_count() == 0) continue;
    if (reverse) region.reverse(true);
    region.set_z(d);
    region.mark_all();
    RgnContainerAdd(&set, region);
  }
}

void RevolvedStockSlices(int16_t wg, int16_t profileCS, int16_t cs, int32_t w, double tolerance,
                         int32_t direction, const std::vector<double>& depths, CRgnContainer& set) {
  (void)wg;
  int16_t shapeCS = 0;
  FindStockWorkgroup(w, &shapeCS);
  StockMeshHolder mesh;
  // Both ways end in a mesh, whatever the section's orientation. A mill work piece also needs
  // profileCS, which the lathe mesh does without.
  if (IsLatheWP(w)) LatheRevolvedMesh(shapeCS, cs, w, tolerance, mesh.mesh);
  else RevolvedMesh(shapeCS, profileCS, cs, w, tolerance, mesh.mesh);
  MeshSlices(mesh.mesh, direction, depths, set);
}

bool StoredStockSlices(CRgnContainer& stored, int16_t cs, int32_t w, double tolerance, int32_t direction,
                       const std::vector<double>& depths, CRgnContainer& set) {
  const int16_t base = BaseCSOf(w);
  const TPt3d z = ZOf(base, cs);
  // An empty container counts as answered, with no section at any depth.
  if (stored.regions.empty()) return true;
  if (Parallel(z)) {
    const bool same = z.z > 0;
    const double top = GetWPStockMax(w, 2);
    const trMatrix* mp = GetMatrixCSToCS(base, cs, true);
    const trMatrix toCS = mp ? *mp : trMatrix{};
    for (const double d : depths) {
      const double zp = DepthIn(d, cs, base);
      CPathRgn* use = nullptr;
      // With opposing axes the lowest stored region serves each depth that reaches it; depths
      // beyond it are skipped.
      if (!same) {
        if (stored.regions.back()->z() > zp) continue;
        use = stored.regions.back().get();
      } else {
        if (zp > top) continue;
        // The slab that holds the depth: the level at it, else the first below it.
        use = stored.find_level(zp);
        if (!use) use = stored.level_below(zp);
        if (!use) use = stored.regions.back().get();
      }
      // The stored region belongs to the cache and must stay as it is, so the transform, reversal
      // and offset work on a copy.
      CPathRgn copy = *use;
      copy.mark_all();
      if (base != cs) copy.transform(toCS);
      copy.set_z(d);
      if (copy.direction() != direction) copy.reverse(true);
      InsertOffset(set, copy);
    }
    return true;
  }
  StockMeshHolder mesh;
  StoredRegionMesh(stored, cs, w, tolerance, mesh.mesh);
  // The slices go into a container of their own first. MeshSlices may repeat its lowest region for
  // a later depth, and copying one that was already offset would widen it twice.
  CRgnContainer* temp = nullptr;
  OpenRgnPath(&temp, 2, -1, 1, true);
  if (!temp) return true;
  MeshSlices(mesh.mesh, direction, depths, *temp);
  for (const auto& r : temp->regions) {
    CPathRgn copy = *r;
    InsertOffset(set, copy);
  }
  CloseRgnPath(&temp);
  return true;
}

void MeshSlices(const StockMesh& mesh, int32_t direction, const std::vector<double>& depths, CRgnContainer& set) {
  // An empty first depth adds nothing, while a later empty one repeats the lowest region found so
  // far. Depths 10 (above the mesh), 5 (through it) and -5 (below it) thus give regions at 5 and
  // -5. This relies on depths running from top to bottom.
  bool first = true;
  for (const double d : depths) {
    std::vector<std::vector<TPt3d>> polys;
    MeshSliceAtDepth(mesh, d, polys);
    if (polys.empty()) {
      if (!first) RepeatLowest(set, d);
      first = false;
      continue;
    }
    first = false;
    std::vector<int32_t> order;
    OrderSectionPolygons(polys, order);
    CPathRgn region(direction, d);
    for (const int32_t i : order) {
      TempPath loop;
      WritePolygonLines(polys[size_t(i)], loop.p);
      AddPolygonToRegion(region, loop.p);
    }
    // Fewer shapes than polygons means that some were merged, so the joined outlines are rebuilt
    // to tidy their seams.
    if (region.shape_count() < int32_t(polys.size())) CleanRegionShapes(region);
    if (region.shape_count() > 0) RgnContainerAdd(&set, region);
  }
}

int16_t BodyStockSlices(int32_t solid, int32_t tool, const trOpInfo& info, int32_t direction,
                        const std::vector<double>& depths, CRgnContainer& set) {
  // Both engines return 0 for success and take the same levels; the operation's info alone decides
  // between them.
  if (UsesDuz3Engine(info)) {
    CRgnContainer* out = &set;
    return Duz3SolidOutline(solid, int16_t(tool), info, direction, depths, &out);
  }
  return BodyOutlinesAtLevels(solid, tool, info, direction, depths, set);
}

bool ProfileSolidStockSlices(int32_t tool, const trOpInfo& info, int32_t w, int32_t direction,
                             const std::vector<double>& depths, CRgnContainer& set) {
  // The solid lives for the slicing only: it leaves the part with the holder.
  const std::shared_ptr<AuxSolid> stock = MakeProfileStockBody(w);
  if (!stock) return false;
  return BodyStockSlices(stock->Solid(), tool, info, direction, depths, set) == 0;
}

int16_t GetStockSlices(int16_t cs, int32_t tool, const trOpInfo& info, int32_t direction,
                       const std::vector<double>& depths, CRgnContainer& set) {
  const int32_t w = GetCSWorkpiece(cs);
  const double tolerance = GetPartMachiningTol();
  RgnContainerClear(&set);
  const bool duz3 = UsesDuz3Engine(info);
  // Strict callers are kept away from the approximate answers: plain body slices and, at first,
  // the meshed slanted bar.
  const bool strict = duz3 || !OpInfoOptionBit(info, 4);

  std::vector<int32_t> solids;
  GetStockSolids(solids, true);
  if (!solids.empty()) {
    // Only the first stock solid is sliced, even when there are more.
    const int32_t solid = solids.front();
    if (IsFacetSolid(solid)) {
      // The engine hears a user stop through its progress requests and then fails the run: the
      // stock's other descriptions answer in its place, as for any other failure.
      Adv3DSliceJob job;
      job.solid = solid;
      job.cs = cs;
      job.tool = int16_t(tool);
      job.info = &info;
      job.kind = direction;
      job.output = &set;
      job.depths = &depths;
      if (RunAdv3DSlice(job, 1) == 0) return 0;
    } else if (!strict) {
      GetBodySlices(solid, cs, tolerance, direction, depths, set);
      return 0;
    } else {
      const int16_t r = BodyStockSlices(solid, tool, info, direction, depths, set);
      // A user stop is passed on at once; any other failure falls through to the next description.
      if (r == 0 || r == kUserStop) return r;
    }
    // The failed run may have left some regions behind, and they must not mix with those of the
    // next description.
    RgnContainerClear(&set);
  }

  // The path has to be built before the lookups below, because FindStockWorkgroup returns 0 while
  // it does not exist.
  EnsureWPStockPath(w);
  const int32_t index = WPStockOutlineIndex(w);
  // A lathe work piece keeps its outline in its turning plane: it is read by the bar rules below.
  if (index >= 0 && StoredPathExists(5, int16_t(index)) && !IsLatheWP(w)) {
    CRgnContainer* stored = nullptr;
    OpenRgnPath(&stored, 5, int16_t(index), 0, false);
    if (stored && RgnContainerCount(stored) > 0) {
      StoredStockSlices(*stored, cs, w, tolerance, direction, depths, set);
      CloseRgnPath(&stored);
      return 0;
    }
    // A stored path without regions is a plain profile: it is closed here and the stock workgroup
    // is used instead.
    if (stored) CloseRgnPath(&stored);
  }
  if (index >= 0 && StoredPathExists(5, int16_t(index))) {
    int16_t shapeCS = 0;
    const int16_t wg = FindStockWorkgroup(w, &shapeCS);
    if (wg > 0) {
      if (StockWorkgroupRevolved(wg)) RevolvedStockSlices(wg, StockWorkgroupCS(wg, w), cs, w, tolerance, direction, depths, set);
      else ProfileStockSlices(wg, cs, w, tolerance, direction, depths, set);
      return 0;
    }
  }
  if (IsLatheWP(w)) {
    // A strict call fails here for a slanted spindle. The profile solid is tried next, and the
    // meshed bar is accepted only as the last resort.
    if (LatheStockSlices(cs, tolerance, strict, direction, depths, set)) return 0;
    if (ProfileSolidStockSlices(tool, info, w, direction, depths, set)) return 0;
    return LatheStockSlices(cs, tolerance, false, direction, depths, set) ? 0 : kNoStockSection;
  }
  return StockBoxSlices(cs, direction, depths, set) ? 0 : kNoStockSection;
}

int32_t StockSectionPolygon(int32_t w, int16_t cs, double depth, std::vector<TPt3d>& points, double growth) {
  points.clear();
  CBox3d box;
  if (!GetWPStockBox(w, 0, box)) return 0;
  ExpandBox(box, growth);
  const int16_t base = BaseCSOf(w);
  StockMeshHolder mesh;
  if (CylindricalStock(w)) {
    const double tol = std::max(0.02 * xAccuracy, StockDisplayTolerance());
    const TPt3d z = ZOf(base, cs);
    const double zb = DepthIn(depth, cs, base);
    // A depth on either end face would cut the mesh exactly along a flat side, so the end circle
    // is turned into a polygon directly.
    if (Parallel(z) && (std::fabs(zb - box.max.z) <= xAccuracy || std::fabs(zb - box.min.z) <= xAccuracy)) {
      TPt3d centre{0, 0, 0};
      TransformPosCS(centre, base, cs, true);
      TempPath circle;
      FullCirclePath(TPt3d{centre.x, centre.y, depth}, 1, box.max.x, circle.p);
      CPathReader r(&circle.p);
      Polygon poly;
      PathToPolygon(r, 1, tol, poly);
      for (const PolyVertex& v : poly) points.push_back({v.x, v.y, depth});
      return int32_t(points.size());
    }
    CylinderStockMesh(base, cs, TPt3d{0, 0, box.max.z}, box.max.x, box.min.z - box.max.z, tol, mesh.mesh);
  } else {
    MeshFromBox(mesh.mesh, box);
    const trMatrix* m = GetMatrixCSToCS(base, cs, true);
    if (m) MeshTransform(mesh.mesh, *m);
    const CSRec* rec = cs > 0 ? GetCSRec(cs) : nullptr;
    if (rec && rec->planeKind != 5) {
      std::vector<TPt3d> c;
      // Collects the mesh points lying in the section plane, each position once. Exactly four mean
      // that the plane holds a face of the box, which is returned without slicing.
      for (int32_t i = 0; i < mesh.mesh.points.count; ++i) {
        const TPt3d& p = mesh.mesh.points.items[i];
        if (std::fabs(p.z - depth) > xAccuracy) continue;
        bool dup = false;
        for (const TPt3d& q : c) dup = dup || (std::fabs(q.x - p.x) <= xAccuracy && std::fabs(q.y - p.y) <= xAccuracy);
        if (!dup) c.push_back(p);
      }
      if (c.size() == 4) {
        auto unit = [](const TPt3d& a, const TPt3d& b) {
          const double l = std::hypot(b.x - a.x, b.y - a.y);
          return l > 0 ? TPt3d{(b.x - a.x) / l, (b.y - a.y) / l, 0} : TPt3d{0, 0, 0};
        };
        const TPt3d d12 = unit(c[1], c[2]);
        // The four corners come in mesh order and may cross over. Neighbouring sides must be
        // perpendicular, so a slanted pair is swapped: (0,0), (1,1), (1,0), (0,1) has a diagonal
        // first side and becomes (0,0), (1,0), (1,1), (0,1). The winding is not fixed by this.
        if (std::fabs(unit(c[0], c[1]).x * d12.x + unit(c[0], c[1]).y * d12.y) > 0.00005) std::swap(c[1], c[2]);
        const TPt3d d23 = unit(c[2], c[3]);
        if (std::fabs(d23.x * d12.x + d23.y * d12.y) > 0.00005) std::swap(c[2], c[3]);
        points = c;
        return 4;
      }
    }
  }
  std::vector<std::vector<TPt3d>> polys;
  // Only the first polygon is returned; when nothing is cut, points stays empty and the count is
  // 0.
  if (MeshSliceAtDepth(mesh.mesh, depth, polys) > 0) points = polys.front();
  return int32_t(points.size());
}

void InstallStockSections() {
  // The current hooks are read first and only this one replaced, so entries installed by others
  // survive.
  FaceSourceHooks hooks = GetFaceSourceHooks();
  hooks.buildFaceRegions = [](int32_t firstBody, int32_t tool, const trOpInfo& info, int32_t flag,
                              const std::vector<double>& levels, CRgnContainer* regions) -> int32_t {
    // A missing container or a negative body number counts as success with nothing added.
    if (!regions || firstBody < 0) return 0;
    return BodyStockSlices(firstBody, tool, info, flag, levels, *regions);
  };
  SetFaceSourceHooks(hooks);
}

void InstallStockProfile() {
  SolidProfileHooks profile = GetSolidProfileHooks();
  // Sections for solid profiles use the stock box without growth; a null out pointer gives 0
  // points.
  profile.computeProfile = [](int32_t wp, int16_t cs, double depth, std::vector<TPt3d>* out) -> int32_t {
    return out ? StockSectionPolygon(wp, cs, depth, *out, 0) : 0;
  };
  SetSolidProfileHooks(profile);
}
