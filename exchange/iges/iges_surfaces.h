#pragma once
// The readers of the IGES free-form surface entities into modeller sheets: 108 plane (its
// unbounded form only, which is an error), 118 ruled surface, 120 surface of revolution, 122
// tabulated cylinder and 128 rational B-spline surface. Control points and curves are put into
// part coordinates with the import transform while they are read.
#include <cstdint>
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "solids/bi/body_interface.h"
#include "solids/modeller/spline_sheets.h"

// Reads a 128 at its first Parameter line into def (part coordinates, cleaned up, closed and
// periodic flags set). 0: the data is not a surface this reader takes (wrong type, a degree below
// 1, counts the data cannot hold, falling knots, a weight not above 0) and nothing is to be
// reported; 1: def is ready for MakeSplineSheet; -1: fewer than two distinct knots are left in a
// direction (the modeller's collapsed-surface error).
int IgesReadBSplineSurfaceDef(SplineSurfDef& def);

// The parametric spline surface (114) at the current Parameter line as a bicubic Bezier
// definition over the file's breakpoints, its points placed; as IgesReadBSplineSurfaceDef.
int IgesReadParamSurfaceDef(SplineSurfDef& def);

// The curve at a Directory pointer (100, 104, 110, 112, 126, or a 102 of them) as one spline in
// part coordinates, with the curve entry's own matrix applied; empty when the entry is none of
// these, has no extent, or is a composite whose pieces do not chain.
void IgesReadSurfaceCurve(int32_t pointer, Geom::Spline& spline);

// ---- What the faces of a B-rep shell read through --------------------------------------------
// The placed model-space pieces of a boundary curve (one curve, or a composite of them with its
// own matrix); false when a piece is of another kind.
bool IgesReadModelCurves(int32_t pointer, std::vector<Geom::Spline>& out);
// The pieces of a parameter-space curve as the file gives them (no placement).
bool IgesReadParamCurves(int32_t pointer, std::vector<Geom::Spline>& out);
// The pieces as one modeller loop, model-space ones in modeller units; false when a piece cannot
// be written or there is none.
bool IgesLoopFromSplines(const std::vector<Geom::Spline>& pieces, bool modelSpace,
                         SBiSplineLoop2& loop);
// The surface types a face may lie on: 114, 118, 120, 122, 128, 140 and 190 to 198.
bool IgesFaceSurfaceType(int16_t type);
// The sheet of the surface at a Directory pointer trimmed by the loops (trim option 0: in the
// file's parameters of that surface; 1 and 2: in model space, 2 with the first loop the outer
// one). 0 with the entity failed when nothing was built; the base surface type is set.
uint64_t IgesReadFaceSheet(int32_t surface, std::vector<SBiSplineLoop2>& loops, int trimOption);
// The whole of the surface at a Directory pointer, within its own boundary; as above.
uint64_t IgesReadWholeFaceSheet(int32_t surface);
// A failure of an earlier try that a later one made good.
void IgesClearEntityFailure();

// Registers the readers of types 108, 114, 118, 120, 122, 128, 143 and 144 with the dispatcher.
void RegisterIgesSurfaceReaders();
