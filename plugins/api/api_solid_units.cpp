/*
 * Carries points, directions and derivatives between a solid's modeller space and the coordinate
 * system current at the call. Points use a matrix that includes the modeller conversion, while
 * directions only change coordinate system.
 */
#include "plugins/api/api_solid_units.h"

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

TPt3d SolidPointOut(int32_t solid, const CBiVector& v) {
  trMatrix m;
  ModellerToCSMatrix(GetSolidCS(solid), GetCurCS(), m);
  TPt3d p{v.x, v.y, v.z};
  return TransformPos(p, m);
}

TPt3d SolidDirectionOut(int32_t solid, const CBiVector& v) {
  TPt3d d{v.x, v.y, v.z};
  return TransformVecCS(d, GetSolidCS(solid), GetCurCS());
}

TPt3d SolidDerivativeOut(int32_t solid, const CBiVector& v) {
  // A derivative's length counts, so a copy is converted from modeller values before it is turned
  // as a direction.
  CBiVector s = v;
  VectorFromModeller(&s.x);
  return SolidDirectionOut(solid, s);
}

CBiPoint SolidPointIn(int32_t solid, const TPt3d& p) {
  trMatrix m;
  CSToModellerMatrix(GetCurCS(), GetSolidCS(solid), m);
  // The transforms change their argument in place, hence the copy.
  TPt3d q = p;
  TransformPos(q, m);
  return CBiPoint(q);
}

CBiVector SolidDirectionIn(int32_t solid, const TPt3d& v) {
  TPt3d d = v;
  TransformVecCS(d, GetCurCS(), GetSolidCS(solid));
  return CBiVector(d.x, d.y, d.z);
}
