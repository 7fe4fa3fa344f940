#pragma once
// Points, vectors and boxes of the body interface across the part's modeller scale
// (pathdata/curves/modeller_units.h holds the scale and the part-unit conversions), the
// matrices from a solid's modeller coordinates into any coordinate system, and the boxes of
// solids, faces and edges in a coordinate system, in part units.
#include <cstdint>

#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"

CBiPoint& BiPointToModeller(CBiPoint& p);
CBiVector& BiVectorToModeller(CBiVector& v);
CBiPoint& BiPointFromModeller(CBiPoint& p);
CBiBBox& BiBoxToModeller(CBiBBox& box);  // nothing while unscaled
CBiBBox& BiBoxFromModeller(CBiBBox& box);

// Modeller coordinates of a body placed in CS from to part units in CS to.
trMatrix& ModellerToCSMatrix(int16_t from, int16_t to, trMatrix& out);
// Part units in CS a to modeller coordinates of a body placed in CS b.
trMatrix& CSToModellerMatrix(int16_t a, int16_t b, trMatrix& out);

// Boxes in part units; with both CS numbers non-zero, re-expressed from the first to the second.
void GetEntityBox(const CBiEntity& entity, int16_t fromCS, int16_t toCS, CBox3d& out);
void GetBodyPreciseBox(const CBiEntity& body, int16_t fromCS, int16_t toCS, CBox3d& out);
void GetFacePreciseBox(const CBiEntity& face, int16_t fromCS, int16_t toCS, CBox3d& out);
void GetEdgePreciseBox(const CBiEntity& edge, int16_t fromCS, int16_t toCS, CBox3d& out);
void GetSolidBox(int32_t solid, int16_t toCS, CBox3d& out);
void GetSolidPreciseBox(int32_t solid, int16_t toCS, CBox3d& out);
// The extra value of a solid pick that stands for the whole body (a pick that found no face or
// edge of it): its points are the solid's box (GetSolidBox).
inline constexpr int32_t kActiveBodyMarker = 0;
// The two points the solid model gives for an extra value: the lower and upper corners (pair[0],
// pair[1]) of the precise box, in CS cs, of the entity of the solid's body that the value names
// (a face's or an edge's modeller id, or the body's own). False, pair untouched, for a solid
// without a body, a null value or a value that names nothing of the body.
bool GetSolidPointPair(int32_t solid, const int32_t* extra, int16_t cs, TPt3d pair[2]);
// The union over the live solids outside the body bag, in the base CS of work piece 1; false
// (out untouched) when it is empty.
bool GetAllSolidsBox(CBox3d& out);
// Box of the tessellation points of an edge, a face, or (for a facet body) every face, in CS cs.
void GetFacetBoxInCS(int32_t solid, CBiId entity, int16_t cs, CBiPoint& maxOut, CBiPoint& minOut);

// The modeller's spline tolerances: the system tolerance in modeller units.
void SetSplineTolerances();
// The open part's modeller scale by its units, and the spline tolerances that follow it.
void SetUpPartModellerScale();

// The modeller's face blend tolerance in part units (nothing is written through a null out).
void GetFaceBlendTolerance(double* out);
void SetFaceBlendTolerance(double tolerance);

// Fills the shrink-wrap box hook and registers the part's modeller set-up steps.
void InstallSolidBoxHooks();
