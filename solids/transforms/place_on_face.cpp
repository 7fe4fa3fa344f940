/*
 * Moves a solid so that its one selected face lies at the origin of the current CS with its
 * direction along +Z. FaceFrame takes a point and a direction from the face in modeller units;
 * PlaceSolidOnFace converts them to part units in the current CS, builds one matrix from them and
 * transforms the body with it. The result is stored as the source solid's image, and hole
 * features, attributes, type and selection are then carried over to it. The checks on the face run
 * before the undo state is pushed, since the steps after it change the selection and the solid
 * table.
 */
#include "solids/transforms/place_on_face.h"

#include <cmath>
#include <memory>

#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_step.h"

namespace {

constexpr int32_t kUndoGeometryChange = 10;
// Facets of a face of no known surface are flat when every normal lies within twice this angle
// of the first (radians: half a degree).
constexpr double kFacetAngleTol = 0.5 * 3.14159265358979323846 / 180.0;

// Surface classes whose direction is read straight from the surface; faces of other classes go
// through the facet test in FaceFrame.
enum : int32_t { kPlaneClass = 1, kConeClass = 3, kSpunClass = 6 };

// The face's reference point and direction in the solid's own CS, modeller units; false when the
// face gives none.
bool FaceFrame(const CBiFace& face, CBiPoint* p, CBiVector* n) {
  const int kind = face.surf_class();
  if (kind == kPlaneClass || kind == kConeClass || kind == kSpunClass) {
    const std::unique_ptr<CUiFace> neutral = face.extract();
    const CUiSurface* surf = neutral ? neutral->surface.get() : nullptr;
    if (!surf) return false;
    *n = surf->direction;
    // A cone or spun surface gives a point on its axis and the axis direction as stored; the
    // reversed flag is consulted for planes alone.
    if (kind != kPlaneClass) {
      *p = surf->origin;
      return true;
    }
    // A plane uses the middle of the face's parameter range: u from 0 to 10 and v from 0 to 4
    // evaluate at (5, 2).
    double u0, u1, v0, v1;
    if (!face.param_bounds(&u0, &u1, &v0, &v1) || !face.eval((u0 + u1) / 2, (v0 + v1) / 2, p)) return false;
    // The plane's normal is the face's outward one unless the face runs against it.
    if (neutral->reversed()) *n = CBiVector(-n->x, -n->y, -n->z);
    return true;
  }
  SBiFacetStrip* strips = nullptr;
  const int count = face.polygons(&strips);
  if (count <= 0 || !strips) return false;
  const SBiFacetStrip* first = nullptr;
  // The reference strip needs normals and at least three points, enough for one facet.
  for (int i = 0; i < count && !first; ++i)
    if (strips[i].n > 2 && strips[i].normals) first = &strips[i];
  if (!first) return false;
  const SBiFacetPoint& n0 = first->normals[0];
  const double len0 = std::sqrt(double(n0.x) * n0.x + double(n0.y) * n0.y + double(n0.z) * n0.z);
  if (!(len0 > 0)) return false;
  // The limit is cos 1°, about 0.99985: a normal 0.8° off the first (0.99990) passes, one 1.2° off
  // (0.99978) makes the face count as curved.
  const double flat = std::cos(2 * kFacetAngleTol);
  for (int i = 0; i < count; ++i) {
    if (!strips[i].normals) continue;
    for (int k = 0; k < strips[i].n; ++k) {
      const SBiFacetPoint& m = strips[i].normals[k];
      const double len = std::sqrt(double(m.x) * m.x + double(m.y) * m.y + double(m.z) * m.z);
      if (!(len > 0) || (double(m.x) * n0.x + double(m.y) * n0.y + double(m.z) * n0.z) / (len * len0) < flat)
        return false;
    }
  }
  *n = CBiVector(n0.x, n0.y, n0.z);
  *p = CBiPoint(first->points[0].x, first->points[0].y, first->points[0].z);
  return true;
}

}  // namespace

bool PlaceSolidOnFace() {
  CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListFace) != 1) return false;
  list.ResetIterator(kSolidListFace);
  int32_t source = 0;
  SolidListItem item;
  if (!list.NextEntity(&source, &item) || !IsSolidLive(source)) return false;
  const CBiFace face{UBiEntity(item.tag)};
  // The selected face must belong to the body the solid has now; a face of some other body is
  // refused.
  if (!face.is() || face.body_id() != GetSolidBiId(source)) return false;
  CBiPoint mp;
  CBiVector mn;
  if (!FaceFrame(face, &mp, &mn)) return false;
  // Into part units of the current CS.
  const int16_t own = GetSolidCS(source), cur = GetCurCS();
  TPt3d p{mp.x, mp.y, mp.z}, n{mn.x, mn.y, mn.z};
  // Only the point is scaled to part units. The direction needs no scaling because it is
  // normalised below, and between CSs it is transformed as a vector, so the offset between their
  // origins does not enter it.
  VectorFromModeller(p);
  if (own > 0 && cur > 0 && own != cur) {
    TransformPosCS(p, own, cur, true);
    TransformVecCS(n, own, cur);
  }
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The negated test refuses a NaN length as well as zero, and a NaN or infinite coordinate makes
  // the sum non-finite, so one check covers all three.
  if (!(len > 0) || !std::isfinite(len) || !std::isfinite(p.x + p.y + p.z)) return false;
  n = {n.x / len, n.y / len, n.z / len};

  PushUndoState(kUndoGeometryChange);
  list.RemoveKind(kSolidListFace, true);
  // p to the origin, then the frame whose Z is n turned onto the CS's axes.
  trMatrix m;
  MatrixFromAxes(m, n, nullptr, nullptr);
  // The frame matrix carries the Z axis onto n, so its inverse carries n onto Z. Combined with the
  // shift, a block from Z 0 to 10 placed by its top face ends up from Z -10 to 0.
  InvertMatrix(m);
  trMatrix shift;
  GetIdentityMatrix(shift);
  TranslateMatrix(shift, {-p.x, -p.y, -p.z});
  ConcatMatrices(m, shift);

  SolidRec rec;
  if (!GetSolidRec(rec, source)) return false;
  SolidSelectionCarry carry;
  // The carry starts while the source still has its old body, and each way out from here on has to
  // end it.
  carry.Begin(source);
  const CBiId body = TransformSolidBody(nullptr, source, cur, m, true);
  if (body == CBiId{}) {
    carry.End();
    return false;
  }
  rec.bodyId = uint64_t(body);
  const int32_t image = StoreOperationResult(rec, source, true);
  if (image <= 0) {
    // The new body was not taken into the solid table, so it has to be destroyed here.
    BiBodyDestroy(body);
    carry.End();
    return false;
  }
  TransformSolidHoleFeatures(source, image, m, false);
  const int32_t set = GetSolidAttrSet(source);
  // An image with its own number gets a copy of the attribute set, so that later edits to one
  // solid's set do not reach the other.
  if (set >= 0 && image != source) SetSolidAttrSet(image, DupAttrSet(set));
  RecordApiTransform(image);
  SetSolidType(image, SolidTypeOf(source));
  carry.Carry(image);
  carry.End();
  MarkWGListChanged(GetCurWG(), kGeoSolid);
  InvalSolidBox(image);
  return true;
}
