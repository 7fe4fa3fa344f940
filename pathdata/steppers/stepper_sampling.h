#pragma once
// Sampling a stepper: the axis states at the start and at the end of every step, and the sum of
// the step chords.
#include <vector>

#include "pathdata/steppers/axis_state_stepper.h"

class BasicStepper;

// A step's parameter value and its first three axes: a machine-axis stepper gives its machine
// axes, any other stepper the three coordinates of its tool point.
struct AxisSample {
  double value = 0;
  StepAxisState state;
};

// The three axes of the stepper's current step.
StepAxisState StepAxes(const BasicStepper& stepper);
// Empties out, then appends the start (the start value with the current step's axes), and for
// every step left the step's end value with its axes, stepping on; the stepper ends done.
// Answers whether it is done (a stepper done at once gives the start sample alone).
bool SampleAxisStates(BasicStepper& stepper, std::vector<AxisSample>& out);
// The sum of the distances between each step's two tool points, stepping to the end; 0 for a
// stepper that is done already.
double SumStepChords(BasicStepper& stepper);
