#pragma once
// The last pass over a contour operation made by the solid engines or regenerated against the
// solids: its bare segments (lines and arcs between jump markers) are dropped below the floor,
// wrapped in their own entry and exit, alternated, ramped in where the record asks, and joined
// with link moves into the new toolpath.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;
struct ContourRegionSets;
struct trOpInfo;
struct trShape;

// What the entry and exit builders may link to: the part's region shapes at the segment's Z.
struct ContourLinkDesc {
  std::vector<std::shared_ptr<trShape>>* shapes = nullptr;
  int32_t first = 0;
  int32_t last = -1;
  CPath* shapePath = nullptr;
  int32_t extra = -1;
};

// Rebuilds op's toolpath from its segments. chainFlag: the operation came from chains of
// process, and its segments are cut on the side of the process geometry's first shape (when it
// has one). Returns 0, or -5256 when the user stopped it (the old toolpath is kept).
int16_t FinishContourToolpath(int16_t op, bool chainFlag, ContourRegionSets& sets, int16_t process = 0);

// Any of the four stock values lies outside the geometric tolerance.
bool HasStockValues(const trOpInfo& info);
// A lead extension: a motion feature, or a CTOOL of type 39 or 41, whose attribute nibble 1 is 1.
bool IsLeadExtension(const CFeature& f);
// The lead extensions at either end turned into direction references (see the .cpp).
void ExtendSegmentEnds(CPath& path, const trOpInfo& info);
// path without a leading and a trailing lead extension, into out.
void StripSegmentEnds(CPath& path, CPath& out);
// asin of the XY cross product of the two vectors made unit in XY, clamped to 1, signed by its
// Z; 0 when either has no XY length.
double SignedAngleBetween(const TPt3d& a, const TPt3d& b);
