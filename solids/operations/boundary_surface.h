#pragma once
// Boundary (Coons) sheets: a bilinearly blended patch bounded by three or four selected open
// curves, or by one closed profile split at its corners (or joints).
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "solids/bi/body_interface.h"
#include "solids/modeller/spline_sheets.h"

// Four curves ordered and turned for the patch: 0 and 1 the first and last rows, 2 from the
// start of 0 to the start of 1, 3 from the end of 0 to the end of 1. False when they do not
// close into a quadrilateral.
bool ArrangeFourBoundaryCurves(std::vector<Geom::Spline>& curves);
// Three curves meeting in three corners: curve 3 becomes a point at the corner farthest from
// the line through the other two, and the three are arranged about it.
bool ArrangeThreeBoundaryCurves(std::vector<Geom::Spline>& curves);
// The net's boundary from the four curves (made compatible pairwise), the interior unset.
void InitCoonsNet(SplineSurfDef& def, const std::vector<Geom::Spline>& curves);
// The interior control points blended from the boundary ones at their Greville parameters.
void FillCoonsInterior(SplineSurfDef& def);
// The sheet of the four arranged curves (in part units); 0 when they cannot be matched or the
// modeller refuses the patch.
CBiId BuildCoonsSheet(std::vector<Geom::Spline>& curves);
// The command: the selected three or four open profiles, or one closed profile of three or four
// corners (or joints); alerts 27 and 28 of list 56 when the selection does not fit.
void MakeBoundarySurface(bool withUndo);
