#pragma once
// Functions the milling cutter outlines share with the kinds' own rules. Outlines are drawn in
// part units, X along the tool axis from the tip, Y radial on both sides, clockwise.
#include "pathdata/elements/feature.h"

namespace QVTools {

// (a - cos(b)·c) / tan(b) - sin(b)·c + c, b in degrees.
double TaperCornerOffset(double a, double b, double c);
// (a - c) / tan(b), b in degrees.
double TaperLengthFromRadii(double a, double b, double c);

// One side (X <= 0) of a face mill's cutting edge in the frame X radial, Y axial: the bottom
// line, the corner arc, the lead element and the nose arc. Each output may be null; an element
// that is dropped comes back as type NOTHING. Returns the radius the edge reaches at the flute
// length.
double BuildFaceMillEdge(double noseRad, double cornerRad, double leadAngle, double fluteLen,
                         CFeature* bottom, CFeature* corner, CFeature* lead, CFeature* nose);

}  // namespace QVTools
