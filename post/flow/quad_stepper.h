#pragma once
// The quadrant stepper: an arc cut at its quadrant points (where it crosses the axis directions
// of its plane), one piece per quadrant it passes through, in the machine context of a
// three-axis stepper. An arc inside one quadrant is one piece; a move without quadrant points
// (any move that is not an arc) likewise.
#include <cstddef>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"

// The parameters (0 < t < 1 along the arc) of the points of a CIRCLE or ARC THREAD element at
// 0, 90, 180 and 270 degrees about its centre that lie inside the arc, ascending; empty for
// another element.
std::vector<double> ArcQuadrantParams(const CFeature& arc);

class QuadStepper : public C3AxisFeatStepper {
 public:
  // quadrants: ascending parameters strictly between 0 and 1 (ArcQuadrantParams, less any the
  // caller drops); the first piece is current.
  QuadStepper(const CFeature& move, std::vector<double> quadrants, const C3AxisFeatStepper::Params& p);
  QuadStepper(const QuadStepper&) = default;

  void reset() override;
  bool at_end() const override { return start.value > 0.9999999; }
  QuadStepper* next() override;
  QuadStepper* clone() const override { return new QuadStepper(*this); }
  const std::vector<double>& quadrants() const { return quads_; }

 private:
  // The end of the piece that the quadrant at index i ends (1 past the list).
  void set_end(size_t i);

  CFeature move_;
  std::vector<double> quads_;
  size_t piece_ = 0;
};
