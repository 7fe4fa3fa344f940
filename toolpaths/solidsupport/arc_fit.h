#pragma once
// The least-squares circle through points sampled along a curve: an algebraic (Kasa) fit refined
// by Gauss-Newton on the centre, accepted when every sample and every chord between samples stays
// within a tolerance of the circle. Each caller owns its fitter, so two fits never share samples
// or a result.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

// The arc of the last successful fit. The fit works in the XY plane: normal is always (0, 0, 1)
// and the centre's Z is the mean Z of the samples.
struct ArcFitResult {
  TPt3d centre;
  TPt3d normal{0, 0, 1};
  TPt3d startDir;      // unit, from the centre toward the first sample
  double sweep = 0;    // signed, counter-clockwise about normal positive
  double radius = 0;
};

class ArcFitter {
 public:
  // The points to fit, in order along the curve; at least three for a fit.
  std::vector<TPt3d>& samples() { return samples_; }
  const std::vector<TPt3d>& samples() const { return samples_; }
  // 0 when the samples fit an arc within tolerance with a radius in [0.001, 1000] (result() then
  // holds it), -1 otherwise; a failed fit may leave the result partly overwritten.
  int32_t FitArcToSamples(double tolerance);
  const ArcFitResult& result() const { return result_; }
  // The signed angle swept by the samples about the result's centre, from its start direction.
  double ArcFitSweep() const;
  // The largest distance of a sample from the result's plane or circle, or of a chord's middle
  // inside the circle.
  double ArcFitDeviation() const;

 private:
  std::vector<TPt3d> samples_;
  ArcFitResult result_;
};
