#pragma once
// Judging a closed offset from outside the offsetter: every point of the result against the
// source taken as a Boost.Geometry polygon (arcs cut within a small chord error), and the area
// against Clipper1's offset of the same polygon. Used by the offset property tests and by
// bench/offsets; the measuring itself lives in offset_oracle.cpp, built optimised so that the
// tests stay quick under the sanitizers.
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"

namespace offsetoracle {

// What the points of one offset show: 4 points along each line, 8 along each arc, ends included.
struct PointReport {
  int points = 0;
  double lowest = 1e300, highest = -1e300;  // of (distance - d)
  int lowestElement = -1, highestElement = -1;
  int wrongSide = 0, wrongSideElement = -1;  // points off the part on the side the offset does not go to
};

// The source chain (closed, lines and arcs) as a polygon, its arcs cut within chord.
class SourceOracle {
 public:
  SourceOracle(const std::vector<CFeature>& chain, double chord);
  ~SourceOracle();
  SourceOracle(const SourceOracle&) = delete;
  SourceOracle& operator=(const SourceOracle&) = delete;

  // Boost.Geometry finds the polygon valid: a simple loop.
  bool valid() const;
  double distance(double x, double y) const;  // to the boundary
  bool inside(double x, double y) const;
  // The points of result against the polygon, for an offset by d inwards or outwards.
  PointReport measure(const std::vector<CFeature>& result, double d, bool inward) const;
  // The area of Clipper1's round-joined offset by d, inwards or outwards, with that arc tolerance,
  // of the source cut within chord (everything it encloses, holes counted negative).
  double clipper_offset_area(double d, bool inward, double arcTolerance, double chord) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The area a closed chain of lines and arcs encloses (shoelace plus the arcs' segments), positive
// counter-clockwise.
double EnclosedArea(const std::vector<CFeature>& chain);
double ChainLength(const std::vector<CFeature>& chain);

}  // namespace offsetoracle
