#pragma once
// The outline of a solid seen along a CS's Z axis as closed paths of a region: the modeller's
// shadow boundary converted to elements, chained so that every element starts where the one
// before it ends, flattened onto one height and, with a tolerance above 1e-4, its splines
// simplified. Used by the outline of the chosen solid between the outline depth limits, by the
// profiler's silhouette mode and by the clear regions.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "solids/bi/body_interface.h"

class CPath;
class CPathRgn;

// Program-wide outline depth limits (the outline dialog and the plug-in setters change them).
struct OutlineDepthLimits {
  uint8_t useMaximum = 0;
  double maximum = 1.0;
  uint8_t useMinimum = 0;
  double minimum = -1.0;
};
OutlineDepthLimits& GetOutlineDepthLimits();

// The spun outline's writer of the same name (solids/selection/spun_outline.h) builds whole
// regions; this one writes one chain into a path, so it lives in a namespace of its own.
namespace outlines {

// Writes a chain of elements into one path so that each starts exactly where the one before it
// ends. Two ends that meet within the geometric tolerance are joined as the locations of the
// ends on the two elements say (at the midpoint of the ends, or projected onto the element that
// overlaps the other); across a larger gap (an edge that could not be converted) both elements
// keep their ends and a LINE bridges the gap, which is logged. The chain is always closed the
// same way at flush. A chain of one element is written unchanged.
class OutlineChainWriter {
 public:
  explicit OutlineChainWriter(CPath& target) : path_(target) {}
  ~OutlineChainWriter();
  OutlineChainWriter(const OutlineChainWriter&) = delete;
  OutlineChainWriter& operator=(const OutlineChainWriter&) = delete;

  void add(const CFeature& element);
  void flush();
  // How many gaps were bridged by a line since the writer was made.
  int bridged() const { return bridged_; }

 private:
  void bridge(const TPt3d& from, const TPt3d& to);

  CPath& path_;
  CFeature pending_;
  bool hasPending_ = false;
  int bridged_ = 0;
};

// The joint of element p's end and element n's start by where each lies on the other
// (tolerance t): the midpoint of the two ends when neither lies inside the other's span.
TPt3d OutlineJoint(const CFeature& p, const CFeature& n, double t);

}  // namespace outlines

// The outline loops of a body (in solid CS solidCS) seen along direction (the solid CS's
// vector of -Z of cs), as shapes of region in cs at the height. With tagFaces every element's
// reference is (the mark of the face it came from, 13).
void OutlineBodyLoops(CBiId body, int16_t solidCS, int16_t cs, const CBiUnitVector& direction, double tolerance,
                      double height, bool tagFaces, CPathRgn& region);

// The outline of the first solid of the current face selection, cut by the enabled depth
// limits, added to region (in cs, at the height).
void OutlineOfSolid(CPathRgn& region, int16_t cs, double tolerance, double height);
// The outline of the part of solid below the depth of cs, at that depth, each element naming
// the face it came from (the profiler's silhouette mode).
void OutlineAtDepth(int32_t solid, int16_t cs, double tolerance, double depth, CPathRgn& region);
