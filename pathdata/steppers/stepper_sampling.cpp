/*
 * Walks a stepper from its current step to the end, collecting axis states or adding up chord
 * lengths; both walks use the stepper up.
 */
#include "pathdata/steppers/stepper_sampling.h"

#include "pathdata/steppers/feat_stepper.h"

namespace {
// A stepper takes at most 32,000 steps; the bound only guards against a faulty one.
constexpr int kMaxSteps = 40000;
}  // namespace

StepAxisState StepAxes(const BasicStepper& stepper) {
  if (const auto* axes = dynamic_cast<const AxisStateStepper*>(&stepper)) return axes->GetStartState();
  const TPt3d a = stepper.start_pos(), b = stepper.end_pos();
  StepAxisState s;
  s.axes[0] = {a.x, b.x};
  s.axes[1] = {a.y, b.y};
  s.axes[2] = {a.z, b.z};
  return s;
}

bool SampleAxisStates(BasicStepper& stepper, std::vector<AxisSample>& out) {
  out.clear();
  out.push_back({stepper.start_value(), StepAxes(stepper)});
  for (int n = 0; !stepper.at_end() && n <= kMaxSteps; ++n) {
    // Read before next() moves on; three steps left give four samples, counting the start.
    out.push_back({stepper.end_value(), StepAxes(stepper)});
    stepper.next();
  }
  // False means the step bound cut the walk short, leaving a partial list.
  return stepper.at_end();
}

double SumStepChords(BasicStepper& stepper) {
  double sum = 0;
  for (int n = 0; !stepper.at_end() && n <= kMaxSteps; ++n) {
    sum += (stepper.end_pos() - stepper.start_pos()).length();
    stepper.next();
  }
  return sum;
}
