#pragma once
// The move test of the controlled axes: which axis nodes of the main posting iterator's machine
// tree its interpolation set moves (a bit per axis node, in the tree's depth-first order, which
// is the order of the iterator's axis values), whether a step changed one of them, and whether
// any step from a position on does before the run's limit. And whether an AXIS MOVE element
// only indexes a turret.
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/stepper_events.h"

class PostProgItr;

using AxisControlVec = std::vector<bool>;

// Appends a bit per axis node it visits: set when the node is one of the set's three linear or
// two rotary axes. Construction empties the output.
class AxisControlVecGetter final : public MachTree::ConstNodeVisitor {
 public:
  AxisControlVecGetter(AxisControlVec& out, const InterpSet& set);
  void visit(const std::shared_ptr<const MachTree::Node>& node) override;

 private:
  AxisControlVec* out_;
  const InterpSet* set_;
};

void GetAxisControlVecFor(const MachTree::NodePtr& tree, const InterpSet& set, AxisControlVec& out);
// For the main iterator: its machine tree and the current flow's interpolation set (the next
// set before the iterator has started); empty without a main iterator.
AxisControlVec GetAxisControlVec();

// Whether a controlled axis (a set bit) has values in the two lists that differ by more than
// 1e-10; lists shorter than the vector count as no change for the missing axes.
bool ControlledAxesDiffer(const AxisControlVec& controlled, const MachTree::NamedAxisVals& before,
                          const MachTree::NamedAxisVals& after);

// The iterator test: the iterator's last step changed a controlled axis.
class DiffAxes {
 public:
  explicit DiffAxes(AxisControlVec controlled) : controlled_(std::move(controlled)) {}
  bool operator()(const PostProgItr& itr) const;

 private:
  AxisControlVec controlled_;
};

// Whether a step from pos on, before the run's limit, moves a controlled axis; searched on a copy
// of the main iterator, which is not moved. False at or after the limit, without stepping.
bool AnyMovesFrom(const FlowPos& pos);

// Whether one of the axis names of an AXIS MOVE element is a turret axis of the run.
bool MovesTurretAxis(const CFeature& axisMove);
