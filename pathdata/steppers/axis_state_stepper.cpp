// Stepping machine axis states through the kinematic tree.
#include "pathdata/steppers/axis_state_stepper.h"

// Turns both states into plain axis vectors in tree order and looks up the two nodes before reset
// builds the first step from them. A tolerance of zero or less sets tol_sq to 0, which switches
// halving off.
AxisStateStepper::AxisStateStepper(const MachTree::NamedAxisVals& from_state,
                                   const MachTree::NamedAxisVals& to_state, const MachTree::NodePtr& m,
                                   const MachTree::NodeID& from_id, const MachTree::NodeID& to_id,
                                   double tolerance)
    : machine(m) {
  MachTree::NamedValsToVec(from_state, machine, first_axes);
  MachTree::NamedValsToVec(to_state, machine, last_axes);
  from_node = find_node(from_id);
  to_node = find_node(to_id);
  tol_sq = tolerance > 0 ? tolerance * tolerance : 0;
  max_depth = 10;
  reset();
}

MachTree::NodePtr AxisStateStepper::find_node(const MachTree::NodeID& id) const {
  if (!machine) return nullptr;
  return MachTree::FindNodeByID(id, machine, MachTree::Down);
}

void AxisStateStepper::compute_frame(Pos& p) {
  // The axis values are written into the machine tree itself, and the transform is then read from
  // it, so the order matters and the tree is left at the last state computed.
  MachTree::SetAxisVals(machine, MachTree::Down, MachTree::AllAxes(), p.axes);
  MachTree::GetNodeTransform(*from_node, *to_node, p.frame);
}

void AxisStateStepper::reset() {
  pending.clear();
  start = Pos{0, first_axes, trMatrix{}};
  end = Pos{1, last_axes, trMatrix{}};
  mid = Pos{};
  if (from_node && to_node) {
    compute_frame(start);
    compute_frame(end);
    refine();
  } else {
    // Gives start the value 1, so at_end holds at once.
    start = end;  // no steps
  }
}

void AxisStateStepper::refine() {
  for (;;) {
    mid.value = 0.5 * (start.value + end.value);
    mid.axes.resize(start.axes.size());
    for (size_t i = 0; i < mid.axes.size(); ++i) {
      const double b = i < end.axes.size() ? end.axes[i] : 0.0;
      mid.axes[i] = start.axes[i] + 0.5 * (b - start.axes[i]);
    }
    compute_frame(mid);
    // The limit counts waiting ends, not halvings. The first step can shrink to 1/2048, but a
    // right half taken off the list may be halved further, until the width reaches 1e-7.
    if (!(end.value - start.value > 1e-7 && pending.size() <= size_t(max_depth) && tol_sq > 0)) return;
    const TPt3d chordMid = (FrameOrigin(start.frame) + FrameOrigin(end.frame)) * 0.5;
    const TPt3d d = FrameOrigin(mid.frame) - chordMid;
    if (Dot(d, d) <= tol_sq) return;
    pending.push_back(end);
    end = mid;
  }
}

AxisStateStepper* AxisStateStepper::next() {
  if (at_end()) return this;
  start = end;
  // The last end pushed is the nearest one. Values come from halving between 0 and a literal 1, so
  // the exact comparison in at_end works.
  if (!pending.empty()) {
    end = std::move(pending.back());
    pending.pop_back();
  }
  if (!at_end()) refine();
  return this;
}

StepAxisState AxisStateStepper::GetStartState() const {
  StepAxisState s;
  for (size_t i = 0; i < 3; ++i) {
    s.axes[i].a = i < start.axes.size() ? start.axes[i] : 0.0;
    s.axes[i].b = i < end.axes.size() ? end.axes[i] : 0.0;
  }
  return s;
}

TPt3d AxisStateStepper::GetAuxPoint() const {
  const StepAxisState s = GetStartState();
  return {s.axes[0].a, s.axes[1].a, s.axes[2].a};
}

TPt3d AxisStateStepper::GetStepPointA() const {
  const StepAxisState s = GetStartState();
  return {s.axes[0].b, s.axes[1].b, s.axes[2].b};
}
