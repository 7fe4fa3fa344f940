#pragma once
// Boundary lines of four-sided blend faces in the parameter plane, between which the face
// classes lay their passes: the lines along the co-edge edges and the free sides, and the fan
// of a box face whose co-edges meet at a corner. Points are in parameter form: (u, v, 0) as the
// surface point, the same (u, v) as parameters, with the face's ids.
#include <list>

#include "toolpaths/surfacepasses/blend_face.h"

// The samples of the first edge of side `which` carried across the box to its opposite side, in
// reverse order; returns the carrying tolerance, 0 when nothing was carried.
double OppositeSide(const CUVBoxBlendFace& face, int32_t which, std::list<stUV>& out);
void BoundaryRulings(const CUVBoxBlendFace& face, BlendPassList& out);
// The start rail (the given points' parameters, or the start edge's samples), the end rail and
// the two free sides, appended to.
void FlowBoundaryLines(const CBlendFace& face, const BlendPass& given, BlendPass& start, BlendPass& end,
                       BlendPass& startSide, BlendPass& endSide);
// A point of the face in parameter form.
stBlendPassPoint BlendPointAt(const CBlendFace& face, double u, double v);
