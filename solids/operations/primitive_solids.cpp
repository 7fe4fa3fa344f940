/*
 * Builds a block, a sphere or an imported facet body in the modeller and enters it in the solid
 * table. Dimensions are converted to modeller units for the call, while the history gets them in
 * part units. Block and sphere share one commit helper and differ in the name item and the history
 * callback they pass. The facet import commits by itself, since its solid has to exist before the
 * facets replace the block geometry, and that last step can still be refused.
 */
#include "solids/operations/primitive_solids.h"

#include <cstdint>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// Progress titles and the names of new solids (items of string list 41).
constexpr int32_t kBlockProgressKey = 2;
constexpr int32_t kSphereProgressKey = 42;
constexpr int16_t kSphereName = 1;
constexpr int16_t kBlockName = 2;
constexpr int16_t kFacetSolidName = 22;

// The new body goes into the solid being edited, or into a new solid of the current CS; its
// history step is recorded by `record`. The solid, 0 when the table could not take it.
template <class Record>
int32_t AddCreatedSolid(CBiId body, int16_t nameItem, Record record) {
  // Pushed before the table is touched, so that undo leads back to the state without the solid.
  PushUndoState(10);
  SolidRec rec;
  rec.status = 0;
  rec.bodyId = uint64_t(body);
  rec.cs = GetCurCS();
  int32_t solid = 0;
  if (!CommitSolidResult(rec, &solid, -1, -1, -1, nullptr)) {
    char name[256];
    getlocalresstr(name, 41, nameItem);
    solid = AddSolidToList(rec, name);
  }
  if (solid <= 0) {
    BiBodyDestroy(body);
    return 0;
  }
  // Runs only with a positive number, because the history step is filed under the number the table
  // gave out.
  record(solid);
  GetSolidSelectList().Clear(true);
  InvalSolidBox(solid);
  return solid;
}

}  // namespace

bool CreateBlockSolid(const CBiPoint& corner1, const CBiPoint& corner2) {
  // Copies, because the conversion works in place and the unscaled corners are still needed for
  // the history.
  CBiPoint a = corner1, b = corner2;
  BiPointToModeller(a);
  BiPointToModeller(b);
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(kBlockProgressKey, 1);
    body = BiPrimitiveBlock(a, b);
  }
  if (uint64_t(body) == 0 || BiError() != 0) return false;
  const double lo[3] = {corner1.x, corner1.y, corner1.z};
  const double hi[3] = {corner2.x, corner2.y, corner2.z};
  return AddCreatedSolid(body, kBlockName, [&](int32_t s) { RecordBlock(s, lo, hi); }) > 0;
}

bool CreateSphereSolid(const CBiPoint& centre, double radius) {
  CBiPoint c = centre;
  BiPointToModeller(c);
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(kSphereProgressKey, 1);
    // The radius is a plain length, so it is scaled by the factor itself; RecordSphere gets it
    // unscaled.
    body = BiPrimitiveSphere(c, radius * ModellerToFactor());
  }
  if (uint64_t(body) == 0 || BiError() != 0) return false;
  return AddCreatedSolid(body, kSphereName, [&](int32_t s) {
           RecordSphere(s, centre.x, centre.y, centre.z, radius);
         }) > 0;
}

bool CreateFacetImportSolid(int32_t pointCount, float* points, int32_t facetCount, int32_t* facetIndices,
                            float* facetData) {
  if (pointCount < 1 || !points || facetCount < 1 || !facetIndices) return false;
  const int16_t cur = GetCurCS();
  trMatrix m;
  // The matrix leads from the work piece's XY base CS straight to modeller coordinates in the
  // current CS, so the points need no separate unit conversion afterwards.
  CSToModellerMatrix(WPStdCS(GetCSWorkpiece(cur), kStdXY), cur, m);
  CBiBBox box;
  for (int32_t i = 0; i < pointCount; ++i) {
    TPt3d p{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    TransformPos(p, m);
    // Written back because facetImport reads this same array further down and must find modeller
    // coordinates in it.
    points[3 * i] = float(p.x), points[3 * i + 1] = float(p.y), points[3 * i + 2] = float(p.z);
    box.add(CBiPoint(p));
  }
  // Three numbers a facet: two facets use entries 0 to 5, and with 4 points the number 4 is
  // already refused. Neither a body nor an undo step exists yet, so there is nothing to take back.
  for (int32_t i = 0; i < 3 * facetCount; ++i)
    if (facetIndices[i] < 0 || facetIndices[i] >= pointCount) return false;
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(kBlockProgressKey, 1);
    body = BiPrimitiveBlock(box.minpnt, box.maxpnt);
  }
  if (uint64_t(body) == 0 || BiError() != 0) return false;
  // The box is in modeller units; these copies go back to part units for the history.
  CBiPoint lo = box.minpnt, hi = box.maxpnt;
  BiPointFromModeller(lo);
  BiPointFromModeller(hi);
  const double a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
  PushUndoState(10);
  SolidRec rec;
  rec.status = 0;
  rec.bodyId = uint64_t(body);
  rec.cs = cur;
  int32_t solid = 0;
  if (!CommitSolidResult(rec, &solid, -1, -1, -1, nullptr)) {
    char name[256];
    getlocalresstr(name, 41, kFacetSolidName);
    solid = AddSolidToList(rec, name);
  }
  if (solid <= 0) {
    RevertLastUndo();
    BiBodyDestroy(body);
    return false;
  }
  // Recorded before the import, so that the single revert below removes the solid and its history
  // together.
  SetSolidBlockHistory(solid, kOpFacetImport, GetCurWG(), cur, a, b);
  GetSolidSelectList().Clear(true);
  const CBiBBox made = CBiEntity(body).facetImport(pointCount, points, facetCount, facetIndices, facetData);
  if (made.empty() || BiError() != 0) {
    // A refused import leaves no plain block behind posing as the imported solid.
    RevertLastUndo();
    // After the revert the body may be gone already, or the solid number may still refer to it. It
    // is destroyed only when it exists and the table does not hold it under that number.
    if (CBiBody(body).is() && GetSolidBiId(solid) != body) BiBodyDestroy(body);
    return false;
  }
  InvalSolidBox(solid);
  return true;
}
