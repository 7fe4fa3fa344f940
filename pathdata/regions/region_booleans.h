#pragma once
// Region booleans: intersection, union and difference of two path regions. The loops of the two
// regions are crossed, the walk from crossing to crossing builds the new loops, loops that cross
// nothing are kept or dropped by where they lie, and the result is nested (each outer loop
// followed by its islands).
#include <cstdint>

#include "pathdata/loops/loop_intersect.h"

class CPathRgn;
struct CRgnContainer;

struct RgnBoolOptions {
  // Crossing filter of the loop-to-loop intersection: CutHitFilter for intersection and
  // difference, UnionHitFilter for union.
  LoopCrossingCallback filter = CutHitFilter;
  // xAccuracy while crossings are collected, and the tolerance for locating them on elements.
  double tolerance = 0;
  // 0: the generated flag is cleared on every element the walk writes.
  int32_t keep_marks = 0;
};

struct RgnBoolStatus {
  // 0 ok; 1 an odd number of crossings was found and all were discarded; 2 collecting or walking
  // the crossings failed (the result is then the fallback of the operation).
  int32_t error = 0;
  uint8_t crossed = 0;  // at least one crossing was used
};

// The options the region calls of the plug-in interface use: the filter of the operation and a
// thousandth of xAccuracy.
RgnBoolOptions PluginRgnBoolOptions(bool for_union);

// result = the area common to a and b (b's direction and z).
void RgnIntersect(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                  const RgnBoolOptions& options);
// result = the area of a or b (a's direction and z).
void RgnUnion(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
              const RgnBoolOptions& options);
// result = the area of a outside b (a's direction and z).
void RgnSubtract(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                 const RgnBoolOptions& options);

// The in-place forms are members of CPathRgn: intersect_with, subtract and unite_with.

// Cuts region along the line axis = value (axis 0: x, 1: y): high receives the part at or above
// the value, low the part below; the cut edges carry mark in attribute field 0. Both keep the
// region's direction and z.
void SplitRgnByPlane(CPathRgn& region, int axis, double value, int mark, CPathRgn& high,
                     CPathRgn& low);

// Container booleans, level by level; true when any level's boolean used a crossing.
bool RgnContainerIntersectInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                               double tolerance);
bool RgnContainerUnionInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                           double tolerance);
bool RgnContainerSubtractInto(CRgnContainer* first, CRgnContainer* second, CRgnContainer* result,
                              double tolerance);
void RgnContainerIntersect(CRgnContainer** container, CRgnContainer* other, double tolerance);
void RgnContainerUnion(CRgnContainer** container, CRgnContainer* other, double tolerance);
void RgnContainerSubtract(CRgnContainer** container, CRgnContainer* other, double tolerance);
