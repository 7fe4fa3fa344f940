#pragma once
// Steps the machine itself from one axis state to another: every machine axis moves linearly
// between the two states, and each step reports the frame of one machine-tree node relative to
// another (for example the tool tip in the work piece). Steps are halved until the reported
// node's path deviates from a step's chord by no more than the tolerance at the step's middle.
#include <cstdint>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/mach_tree.h"

// One machine axis over a step: its value at the step's start (a) and at its end (b).
struct AxisStepValues {
  double a = 0;
  double b = 0;
};
// The first three machine axes (tree order) over a step; axes the machine lacks stay 0.
struct StepAxisState {
  AxisStepValues axes[3];
};

class AxisStateStepper : public BasicStepper {
 public:
  struct Pos {
    double value = 0;
    std::vector<double> axes;  // all machine axes in tree order
    trMatrix frame;
  };

  // Axis states are lists of (axis node identifier, value). Tool kinds (6, 8, 9) of from / to
  // are found through the tool's turret group. A node that is not found leaves no steps.
  AxisStateStepper(const MachTree::NamedAxisVals& from_state, const MachTree::NamedAxisVals& to_state,
                   const MachTree::NodePtr& machine, const MachTree::NodeID& from_id,
                   const MachTree::NodeID& to_id, double tolerance);
  AxisStateStepper(const AxisStateStepper&) = default;

  // The stepper is walked once; reset goes back to the state after construction by walking
  // nothing: it recomputes the first step from the two end states.
  void reset() override;
  bool at_end() const override { return start.value == 1.0; }
  AxisStateStepper* next() override;
  AxisStateStepper* clone() const override { return new AxisStateStepper(*this); }
  double start_value() const override { return start.value; }
  double end_value() const override { return end.value; }
  TPt3d start_pos() const override { return FrameOrigin(start.frame); }
  TPt3d end_pos() const override { return FrameOrigin(end.frame); }
  TPt3d start_axis() const override { return FrameZ(start.frame); }
  TPt3d end_axis() const override { return FrameZ(end.frame); }
  const trMatrix* start_frame() const override { return &start.frame; }
  const trMatrix* end_frame() const override { return &end.frame; }

  size_t pending_count() const { return pending.size(); }

  // The current step's first three axes; GetAuxPoint their values at the step's start,
  // GetStepPointA at its end.
  StepAxisState GetStartState() const;
  TPt3d GetAuxPoint() const;
  TPt3d GetStepPointA() const;

 private:
  MachTree::NodePtr find_node(const MachTree::NodeID& id) const;
  void compute_frame(Pos& p);
  void refine();

  MachTree::NodePtr machine;
  MachTree::NodePtr from_node;
  MachTree::NodePtr to_node;
  std::vector<Pos> pending;
  Pos start;
  Pos end;
  Pos mid;
  double tol_sq = 0;
  int32_t max_depth = 10;
  // The two end states, kept for reset.
  std::vector<double> first_axes;
  std::vector<double> last_axes;
};
