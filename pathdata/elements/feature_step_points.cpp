/*
 * Flattens an element into a chain of points by walking its stepper.
 */
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"

bool CFeature::step_points(double tol, std::vector<TPt3d>& out) const {
  out.clear();
  FeatStepper::SegParams limits;
  limits.tol = tol;
  const std::shared_ptr<FeatStepper> stepper = MakeFeatStepper(*this, limits);
  // The old contents of out are already gone, so failure leaves it empty.
  if (!stepper) return false;
  stepper->reset();
  out.push_back(stepper->start_pos());
  while (!stepper->at_end()) {
    out.push_back(stepper->end_pos());
    stepper->next();
  }
  return true;
}
