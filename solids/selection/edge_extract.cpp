/*
 * Finds an edge or face of a solid's body by its id, has the modeller extract it as neutral
 * geometry and turns that into what the caller can use. An edge goes on to EdgeAsFeature and
 * becomes a path element. A face gives a region of its loops and a copy of its surface, which
 * WorldFrameMatrix and TransformUiSurfaceInModeller carry into the world frame. Both routes test
 * the solid, then the entity, then the conversion, and return at the first failure. The transforms
 * change their object in place and call themselves for nested geometry.
 */
#include "solids/selection/edge_extract.h"

#include <algorithm>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_features.h"
#include "solids/table/solid_table.h"

namespace {

// The sign is tested first, so zero or a negative number never reaches the geometry lookup.
bool SolidIsValid(int32_t solid) { return solid > 0 && IsValidGeo(GeoRef{solid, kGeoSolid}); }

// The entity of the solid's body with that id, or an empty view.
CBiEntity EntityOf(int32_t solid, CBiId id) {
  const CBiId body = GetSolidBiId(solid);
  if (body == 0 || id == 0) return CBiEntity();
  // The previous setting is kept and put back after the lookup, so an unknown id raises no
  // modeller error and the caller's own setting survives.
  const int silent = BiErrorSilent(1);
  CBiEntity e(body, id);
  BiErrorSilent(silent);
  return e;
}

void MovePoint(const trMatrix& m, double& x, double& y, double& z) {
  // The inputs are copied because x, y and z are also the outputs: each row needs all three old
  // values. Column 3 is the translation.
  const double p[3] = {x, y, z};
  double q[3];
  for (int r = 0; r < 3; ++r) q[r] = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3];
  x = q[0], y = q[1], z = q[2];
}
// Leaves out the translation column and does not normalise, so a unit direction stays a unit only
// when m is a rigid motion.
void TurnVector(const trMatrix& m, double& x, double& y, double& z) {
  const double p[3] = {x, y, z};
  double q[3];
  for (int r = 0; r < 3; ++r) q[r] = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2];
  x = q[0], y = q[1], z = q[2];
}
void Move(const trMatrix& m, CBiPoint& p) { MovePoint(m, p.x, p.y, p.z); }
void Turn(const trMatrix& m, CBiVector& v) { TurnVector(m, v.x, v.y, v.z); }
// Control points of `dimension` doubles: the first three (fewer taken with 0 for the missing ones
// and written back as many) move as a point; a weight after them stays.
bool MoveVertices(const trMatrix& m, std::vector<double>& v, int32_t dimension) {
  // A dimension of 0 would keep the loop below from advancing, and a negative one would wrap when
  // cast to size_t.
  if (dimension < 1) return false;
  const size_t used = size_t(std::min(dimension, 3));
  // Only whole groups move: with dimension 3 and 7 doubles, the points at 0 and 3 are carried and
  // the last double stays.
  for (size_t i = 0; i + size_t(dimension) <= v.size(); i += size_t(dimension)) {
    double p[3] = {0, 0, 0};
    std::copy_n(v.begin() + std::ptrdiff_t(i), used, p);
    MovePoint(m, p[0], p[1], p[2]);
    std::copy_n(p, used, v.begin() + std::ptrdiff_t(i));
  }
  return true;
}

}  // namespace

trMatrix WorldFrameMatrix(int16_t solidCS) {
  // Works on a copy, so the change to modeller units does not touch the matrix behind the pointer.
  // ClassifyMatrix comes last, on the entries that are returned.
  trMatrix m = *GetMatrixCSToCS(solidCS, WPStdCS(1, 0), false);
  MatrixToModeller(m);
  ClassifyMatrix(m);
  return m;
}

bool TransformUiCurveInModeller(CUiCurve& c, const trMatrix& m) {
  switch (c.curve_type()) {
    case kUiLine: {
      auto& l = static_cast<CUiLine&>(c);
      Move(m, l.origin);
      Turn(m, l.vector);
      return true;
    }
    case kUiEllipse: {
      auto& e = static_cast<CUiEllipse&>(c);
      Move(m, e.centre);
      // Only the position and the axes change. The major radius and the ratio are kept, which
      // holds for a rigid motion but not for a scaling one.
      Turn(m, e.x_axis);
      Turn(m, e.normal);
      return true;
    }
    case kUiBCurve: {
      auto& b = static_cast<CUiBCurve&>(c);
      return MoveVertices(m, b.vertices, b.dimension);
    }
    default:
      return false;
  }
}

bool TransformUiSurfaceInModeller(CUiSurface& s, const trMatrix& m) {
  // The parts that can refuse go first, so that a refusal leaves the surface as it was.
  switch (s.surface_type()) {
    case kUiBSurface: {
      auto& b = static_cast<CUiBSurface&>(s);
      if (!MoveVertices(m, b.vertices, b.dimension)) return false;
      break;
    }
    case kUiSpun:
    case kUiExtrude: {
      std::unique_ptr<CUiCurve>& profile = s.surface_type() == kUiSpun ? static_cast<CUiSpun&>(s).profile
                                                                      : static_cast<CUiExtrude&>(s).profile;
      if (profile) {
        // The profile is moved as a copy and swapped in only on success, so a curve kind that is
        // refused leaves the surface untouched. A missing profile is passed over.
        std::unique_ptr<CUiCurve> moved = profile->copy_geom();
        if (!TransformUiCurveInModeller(*moved, m)) return false;
        profile = std::move(moved);
      }
      break;
    }
    case kUiOffset: {
      auto& o = static_cast<CUiOffset&>(s);
      if (o.base) {
        std::unique_ptr<CUiSurface> moved = o.base->copy_geom();
        // An offset of an offset is carried down to its innermost base by this recursion.
        if (!TransformUiSurfaceInModeller(*moved, m)) return false;
        o.base = std::move(moved);
      }
      break;
    }
    case kUiPlane:
      Turn(m, static_cast<CUiPlane&>(s).x_dir);
      break;
    case kUiSphere:
      Turn(m, static_cast<CUiSphere&>(s).ref_dir);
      break;
    case kUiCone:
      Turn(m, static_cast<CUiCone&>(s).ref_dir);
      break;
    case kUiTorus:
      Turn(m, static_cast<CUiTorus&>(s).ref_dir);
      break;
    default:
      break;
  }
  // Shared by all the kinds that leave the switch, so the cases above turn only the extra
  // reference direction of their kind.
  Move(m, s.origin);
  Turn(m, s.direction);
  return true;
}

int32_t ExtractEdgeAsFeature(int32_t solid, CBiId edge, int extractFlag, CFeature& f) {
  f.clear();
  if (!SolidIsValid(solid)) return kExtractBadSolid;
  const CBiEdge e{EntityOf(solid, edge)};
  if (!e.is()) return kExtractNoSuchEntity;
  // The solid's CS serves as both source and target, so the element stays in that CS and only its
  // units change.
  const int16_t cs = GetSolidCS(solid);
  if (!EdgeAsFeature(e, cs, cs, extractFlag, f) || f.type == kFeatNothing) {
    f.clear();
    return kExtractNoConversion;
  }
  return 0;
}

int32_t ExtractFaceSurf(int32_t solid, CBiId face, std::unique_ptr<CUiSurface>* surface,
                        std::unique_ptr<CPathRgn>* region) {
  if (surface) surface->reset();
  if (region) region->reset();
  if (!SolidIsValid(solid)) return kExtractBadSolid;
  const CBiFace fc{EntityOf(solid, face)};
  if (!fc.is()) return kExtractNoSuchEntity;
  const int silent = BiErrorSilent(1);
  // The argument is 1 only when a region is wanted, the one case in which the loops are read
  // below.
  const std::unique_ptr<CUiFace> nf = fc.extract(region ? 1 : 0);
  BiErrorSilent(silent);
  if (!nf) return kExtractNoConversion;
  if (!nf->surface.get()) return kExtractNoSurface;
  if (region) {
    if (nf->loops.empty()) return kExtractNoLoops;
    auto r = std::make_unique<CPathRgn>();
    FaceParamRegion(*nf, *r);
    *region = std::move(r);
  }
  std::unique_ptr<CUiSurface> copy = nf->surface.get()->copy_geom();
  // The copy is made and moved even when the caller passes no surface pointer, so the answer is
  // the same whether or not the surface is asked for.
  if (!copy || !TransformUiSurfaceInModeller(*copy, WorldFrameMatrix(GetSolidCS(solid)))) return kExtractNoCopy;
  if (surface) *surface = std::move(copy);
  return 0;
}
