#pragma once
// Shapes as toolpath elements: one element per entity piece, in the direction of travel.
//
// A shape record is a cursor while it is turned into elements: NextShapeFeature rewrites its
// firstGeo, startPt, startParam, nextGeo, direction and endsOnFirst. Callers that must keep a
// record (list entries, stored shapes) pass a copy. The record's points are in the current
// operation CS; the elements come out in the CS the caller asks for.
#include <cstdint>

#include "pathdata/regions/selected_shapes.h"

class CFeature;
class CPath;

// Fills f with the piece of the current entity and advances the cursor. True when this was the
// last element (an empty curve piece, type NOTHING, also ends the traversal).
bool NextShapeFeature(CFeature& f, trShapeRec& rec, int16_t cs);

// Appends the shape's elements to the path. Empty pieces are skipped; inner elements not longer
// than 2.220446049250313e-15 are dropped; a first or last element whose ends coincide survives
// only as the first element of a shape that ends on it, a full circle or closed curve longer
// than xAccuracy. With the flat-arcs preference an arc lower than 2 × xAccuracy becomes a line.
void ShapeToPath(CPath& path, trShapeRec& rec, int16_t cs);

// Every arc (types 2 and 44) whose ends lie more than xAccuracy apart and whose height above
// its chord is below 2 x xAccuracy becomes a line.
void ReplaceTinyArcs(CPath& path);

// The CS of a shape: that of its first circle, else of its first entity, else the current CS.
int16_t GetShapeCS(trShapeRec rec);

// Appends the shape with curves, and arcs that leave the target CS's plane, as LINE elements
// within the chord tolerance. A line from a curve carries the curve parameters of its ends
// (single precision, at the element's curve-span slots).
void ShapeToLinePath(CPath& path, trShapeRec& rec, int16_t cs, double chordTol);

// Length of a motion element along its path (0 for kinds without one).
double ShapeFeatureLength(const CFeature& f);
