/*
 * Converts points, directions and derivatives between a solid's modeller values and the plug-in's,
 * and gathers boxes over facets. Points go through a matrix built for the pair of systems,
 * directions are only turned, and a derivative is scaled first and then takes the direction path.
 * The box functions share one scheme: start from an inverted box and grow it by each transformed
 * facet point.
 */
#include "plugins/api/solid/api_solid_units.h"

#include <algorithm>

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
  CBiVector s = v;
  // Scales the copy, since v is const; the turn that follows keeps the length, so the factor
  // survives it.
  VectorFromModeller(&s.x);
  return SolidDirectionOut(solid, s);
}

CBiPoint SolidPointIn(int32_t solid, const TPt3d& p) {
  trMatrix m;
  CSToModellerMatrix(GetCurCS(), GetSolidCS(solid), m);
  TPt3d q = p;
  TransformPos(q, m);
  return CBiPoint(q);
}

CBiVector SolidDirectionIn(int32_t solid, const TPt3d& v) {
  TPt3d d = v;
  TransformVecCS(d, GetCurCS(), GetSolidCS(solid));
  return CBiVector(d.x, d.y, d.z);
}

namespace {

void EmptyBox(double b[6]) {
  constexpr double big = 3.4e38;
  // Min above max lets the first point set both ends: 5 gives min(3.4e38, 5) = 5 and max(-3.4e38,
  // 5) = 5.
  for (int k = 0; k < 3; ++k) b[k] = big, b[k + 3] = -big;
}
void Grow(double b[6], const trMatrix& m, const SBiFacetPoint& p) {
  TPt3d q{p.x, p.y, p.z};
  TransformPos(q, m);
  const double c[3] = {q.x, q.y, q.z};
  for (int k = 0; k < 3; ++k) b[k] = std::min(b[k], c[k]), b[k + 3] = std::max(b[k + 3], c[k]);
}
void GrowByFace(double b[6], const trMatrix& m, const CBiFace& f) {
  SBiFacetStrip* strips = nullptr;
  const int n = f.polygons(&strips);
  for (int s = 0; s < n && strips; ++s)
    for (int32_t i = 0; i < strips[s].n; ++i) Grow(b, m, strips[s].points[i]);
}

}  // namespace

void FaceFacetBoxInOpCS(int32_t solid, const CBiBody& body, const CBiFace& face, double box[6]) {
  trMatrix m;
  ModellerToCSMatrix(GetSolidCS(solid), int16_t(GetCurOpCS()), m);
  EmptyBox(box);
  if (body.is_facet_body()) {
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) GrowByFace(box, m, f);
  } else {
    // Only here does the face argument matter; the facet-body branch never reads it.
    GrowByFace(box, m, face);
  }
}

void EdgeFacetBoxInOpCS(int32_t solid, const CBiEdge& edge, double box[6]) {
  trMatrix m;
  ModellerToCSMatrix(GetSolidCS(solid), int16_t(GetCurOpCS()), m);
  EmptyBox(box);
  const SBiFacetPoint* pts = nullptr;
  const int n = edge.points(&pts);
  for (int i = 0; i < n && pts; ++i) Grow(box, m, pts[i]);
}
