/*
 * Converts points, boxes and matrices between modeller coordinates and part units, and builds on
 * that the boxes of solids, faces and edges in a chosen CS. Nearly everything here depends on the
 * modeller scale, which SetUpPartModellerScale sets from the part's units when the registered
 * set-up step runs, so that step must come before the box queries. Ordinary boxes are taken in the
 * solid's own CS and then transformed, while precise ones have the modeller measure the entity
 * already transformed.
 */
#include "solids/table/modeller_boxes.h"

#include <algorithm>

#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "pathdata/extents/geo_extents.h"
#include "solids/table/solid_table.h"

namespace {

// Takes x, y and z as three doubles in a row, which is why callers pass the address of x.
void Scale(double* v, double f) {
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}

// A precise box, transformed from one CS to another when both are given and differ.
void PreciseBox(const CBiEntity& e, int16_t from, int16_t to, CBox3d& out) {
  CBiBBox b;
  if (from != 0 && to != 0 && from != to) {
    // The matrix is copied because MatrixToModeller changes it in place. Passing it to the
    // modeller keeps the box tight: a circle of radius 1 turned by 45 degrees in its plane still
    // gives half-widths of 1, where turning its finished box would give about 1.414.
    trMatrix m = *GetMatrixCSToCS(from, to, true);
    MatrixToModeller(m);
    b = e.precise_bbox(CBiTransform(m));
  } else {
    b = e.precise_bbox();
  }
  out = BiBBoxToBox3d(b);
  BoxFromModeller(out);
}

void Widen(CBiPoint& mx, CBiPoint& mn, const TPt3d& p) {
  mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
}

void WidenByStrips(const CBiFace& f, const trMatrix& m, CBiPoint& mx, CBiPoint& mn) {
  SBiFacetStrip* strips = nullptr;
  const int n = f.polygons(&strips);
  // The strips pointer is tested as well as the count, so a face without tessellation widens
  // nothing.
  for (int s = 0; s < n && strips; ++s)
    for (int32_t i = 0; i < strips[s].n; ++i) {
      const SBiFacetPoint& q = strips[s].points[i];
      TPt3d p{q.x, q.y, q.z};
      Widen(mx, mn, TransformPos(p, m));
    }
}

bool StepSetUp() {
  SetUpPartModellerScale();
  return true;
}

// The caller's box is written only on success; a solid that is not live or has an empty box leaves
// it as it was.
bool HookSolidBox(int32_t solid, int16_t cs, CBox3d* box) {
  if (!box || !IsSolidLive(solid)) return false;
  CBox3d b;
  GetSolidBox(solid, cs, b);
  if (b.IsEmpty()) return false;
  *box = b;
  return true;
}

}  // namespace

CBiPoint& BiPointToModeller(CBiPoint& p) {
  Scale(&p.x, ModellerToFactor());
  return p;
}
CBiVector& BiVectorToModeller(CBiVector& v) {
  Scale(&v.x, ModellerToFactor());
  return v;
}
CBiPoint& BiPointFromModeller(CBiPoint& p) {
  Scale(&p.x, ModellerFromFactor());
  return p;
}
CBiBBox& BiBoxToModeller(CBiBBox& box) {
  // An empty box has no real corners to scale and goes back unchanged.
  if (ModellerUnscaled() || box.empty()) return box;
  BiPointToModeller(box.minpnt);
  BiPointToModeller(box.maxpnt);
  return box;
}
CBiBBox& BiBoxFromModeller(CBiBBox& box) {
  if (ModellerUnscaled() || box.empty()) return box;
  BiPointFromModeller(box.minpnt);
  BiPointFromModeller(box.maxpnt);
  return box;
}

trMatrix& ModellerToCSMatrix(int16_t from, int16_t to, trMatrix& out) {
  out = *GetMatrixCSToCS(from, to, true);
  if (!ModellerUnscaled()) {
    trMatrix s;
    GetIdentityMatrix(s);
    ScaleMatrixUniform(s, ModellerFromFactor());
    ConcatMatrices(out, s);  // the modeller coordinates are brought to part units first
  }
  // The matrix is classified last, after the scale has gone into it.
  ClassifyMatrix(out);
  return out;
}

// Builds the opposite mapping, from b's modeller coordinates to a, and inverts it, which is why
// the arguments are swapped. The inverse is classified anew.
trMatrix& CSToModellerMatrix(int16_t a, int16_t b, trMatrix& out) {
  ModellerToCSMatrix(b, a, out);
  InvertMatrix(out);
  ClassifyMatrix(out);
  return out;
}

void GetEntityBox(const CBiEntity& entity, int16_t fromCS, int16_t toCS, CBox3d& out) {
  out = BiBBoxToBox3d(entity.bbox());
  BoxFromModeller(out);
  // It is the finished box that is transformed here, so in a rotated CS the result can be larger
  // than the precise box. An empty box is left alone.
  if (fromCS != 0 && toCS != 0 && !out.IsEmpty()) TransformBoxCS(out, fromCS, toCS);
}

void GetBodyPreciseBox(const CBiEntity& body, int16_t fromCS, int16_t toCS, CBox3d& out) {
  PreciseBox(body, fromCS, toCS, out);
}
void GetFacePreciseBox(const CBiEntity& face, int16_t fromCS, int16_t toCS, CBox3d& out) {
  PreciseBox(face, fromCS, toCS, out);
}
void GetEdgePreciseBox(const CBiEntity& edge, int16_t fromCS, int16_t toCS, CBox3d& out) {
  PreciseBox(edge, fromCS, toCS, out);
}

void GetSolidBox(int32_t solid, int16_t toCS, CBox3d& out) {
  GetEntityBox(CBiBody(GetSolidBiId(solid)), GetSolidCS(solid), toCS, out);
}

void GetSolidPreciseBox(int32_t solid, int16_t toCS, CBox3d& out) {
  GetBodyPreciseBox(CBiBody(GetSolidBiId(solid)), GetSolidCS(solid), toCS, out);
}

// The pair is written only after every check has passed. The extra value is widened as unsigned,
// so -2 names the id 4294967294 and is not sign-extended to 64 bits.
bool GetSolidPointPair(int32_t solid, const int32_t* extra, int16_t cs, TPt3d pair[2]) {
  if (!extra || !pair) return false;
  const CBiId body = GetSolidBiId(solid);
  if (!CBiBody(body).is()) return false;
  // The pick's sub-id is the entity's modeller id, 32 bits of it.
  const CBiEntity entity(body, CBiId(uint64_t(uint32_t(*extra))));
  if (!entity.is()) return false;
  CBox3d box;
  PreciseBox(entity, GetSolidCS(solid), cs, box);
  if (box.IsEmpty()) return false;
  pair[0] = box.min;
  pair[1] = box.max;
  return true;
}

bool GetAllSolidsBox(CBox3d& out) {
  CBox3d all;  // maximum corner at -3.4e38, minimum at 3.4e38
  const int16_t base = WPStdCS(1, kStdXY);
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    const SolidRec* r = GetSolidRecPtr(n);
    if (!r || IsDeletedStatus(r->status) || r->stashed) continue;
    CBox3d b;
    GetSolidBox(n, base, b);
    all.Extend(b);
  }
  // If no solid was added, the maximum is still -3.4e38 and the minimum 3.4e38, so the test holds
  // and out is not touched.
  if (all.max.x < all.min.x || all.min.y > all.max.y) return false;
  out = all;
  return true;
}

// When no points are found, both corners keep their starting limits, with the maximum below the
// minimum, so a caller has to test for that. The maximum comes first in the arguments.
void GetFacetBoxInCS(int32_t solid, CBiId entity, int16_t cs, CBiPoint& maxOut, CBiPoint& minOut) {
  CBiPoint mx{-kEmptyBoxLimit, -kEmptyBoxLimit, -kEmptyBoxLimit};
  CBiPoint mn{kEmptyBoxLimit, kEmptyBoxLimit, kEmptyBoxLimit};
  trMatrix m;
  // This matrix already contains the modeller scale, so the transformed points are in part units
  // and need no further conversion.
  ModellerToCSMatrix(GetSolidCS(solid), cs, m);
  const CBiId body = GetSolidBiId(solid);
  const CBiEntity e(body, entity);
  // Edges are dealt with before the facet test, so an edge of a facet body still gives its own
  // box. Any other entity of such a body gives the box of all the body's faces.
  if (e.geometry_type() == 1) {
    std::vector<CBiPoint> pts;
    CBiEdge(body, entity).points(&pts);
    for (const CBiPoint& q : pts) {
      // Edge points are single precision, as the tessellation hands them out.
      TPt3d p{double(float(q.x)), double(float(q.y)), double(float(q.z))};
      Widen(mx, mn, TransformPos(p, m));
    }
  } else if (IsFacetSolid(solid)) {
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) WidenByStrips(f, m, mx, mn);
  } else {
    WidenByStrips(CBiFace(body, entity), m, mx, mn);
  }
  maxOut = mx;
  minOut = mn;
}

// The scale must be set first, because the tolerances are computed from it.
void SetUpPartModellerScale() {
  SetModellerScale(PartUnitsInches());
  SetSplineTolerances();
}

void SetSplineTolerances() {
  // The system tolerance is in part units: 0.01 with a factor of 0.1 reaches the modeller as
  // 0.001. A later change of scale needs this call again.
  const double t = xAccuracy * ModellerToFactor();
  BiSplineSurfTolerance(t);
  BiSplineCurveTolerance(t);
}

void GetFaceBlendTolerance(double* out) {
  if (out) *out = GetBiFaceBlendTol() * ModellerFromFactor();
}

// Multiplies by the factor opposite to the one GetFaceBlendTolerance uses, so both sides deal in
// part units.
void SetFaceBlendTolerance(double tolerance) { SetBiFaceBlendTol(tolerance * ModellerToFactor()); }

void InstallSolidBoxHooks() {
  // Only the box hook is replaced; the other shrink-wrap hooks are carried over.
  ShrinkWrapHooks w = GetShrinkWrapHooks();
  w.solidBox = HookSolidBox;
  SetShrinkWrapHooks(w);
  RegisterPartFlowStep("SetUpSolidModeller", StepSetUp);
  // Closing: the table goes first, then the scale returns to its neutral state.
  RegisterPartFlowStep("CloseSolidTable", [] {
    DisposeSolidTable();
    ResetModellerScale();
    return true;
  });
}
