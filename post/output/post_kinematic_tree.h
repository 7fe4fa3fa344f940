#pragma once
// The post's own copy of the machine tree, and the named frames the post measures axis
// positions in. Frames the machine definition lacks (the part or tool "straight", with the
// rotary axes at zero; frames fixed to the machine base; the frames of an operation) are made
// on first request as datum nodes under a concrete name derived from the stepper state's
// operation context, and found by that name on every later request. Replacing the root
// discards them all.
#include <cstdint>
#include <memory>
#include <string>

#include "pathdata/steppers/mach_tree.h"
#include "post/engine/first_use.h"

struct AxisStateRecord;

// The operation context of a stepper state: the leading fields of its record.
struct AxisStateContext {
  OpInstID op;
  OpInstID nextOp;
  int32_t turretGroup = 0;
  int32_t station = 0;  // the low 16 bits are the tool number
  int32_t workPiece = 0;
};
AxisStateContext StateContextOf(const AxisStateRecord& r);
// The tool number a station value carries.
int16_t StationTool(int32_t station);

class CPostKinematicTree {
 public:
  // By reference: asked at every word, and a copy's count would be taken and given back each
  // time. A holder of the reference across SetRoot sees the new root.
  const MachTree::NodePtr& Root() const { return root; }
  void SetRoot(MachTree::NodePtr node) { root = std::move(node); }

  MachTree::NodePtr root;
};
// The tree of the running post: set at the run's start from the program iterator's tree, empty
// after the run.
// Asked at every word and measurement: the pointer made once is read in place, without a call.
[[gnu::always_inline]] inline CPostKinematicTree& PostKinematicTree() {
  static CPostKinematicTree* const tree = &MakeOnFirstUse<CPostKinematicTree>();
  return *tree;
}
// Makes the post's tree a deep copy of the given machine tree (empty for none) and resets the
// output mode, so that nothing the post does reaches the iterator's tree.
void TakePostKinematicTree(const MachTree::NodePtr& machineRoot);

// Sets every axis of the post's tree that the list names.
void SetAxisVals(const MachTree::NamedAxisVals& values);
// The named values of every axis of the post's tree.
void GetPostAxisVals(MachTree::NamedAxisVals& out);

// The frame of a name for a state: a table name gives its concrete node, made on first use
// when the name has a maker; any other name is looked up as a node name. Empty when none.
MachTree::NodePtr FindPostNode(const CPostKinematicTree& tree, const std::string& name, const AxisStateContext& c);
// The concrete node name of a frame name (other names unchanged); empty when the definition the
// name needs does not exist.
std::string GetPostNodeName(const std::string& name, const AxisStateContext& c);

// The node itself or its nearest ancestor that is a non-rotary, non-system axis; the topmost
// ancestor when there is none.
MachTree::NodePtr FixedAncestor(const MachTree::NodePtr& node);
// A datum node fixed to parent where source stands with every non-turret axis at zero
// (optionally followed by extra); the tree's axis values are put back afterwards, except the
// turret indexing done for a tool-side source. Empty when source or parent is missing.
MachTree::NodePtr MakeStraightFrame(const MachTree::NodePtr& source, const MachTree::NodePtr& parent,
                                    const std::string& name, const MachTree::NodePtr& root,
                                    const trMatrix* extra = nullptr);
// Indexes the turret (and the tool's sub-position axis) so that a tool-side node is in use.
void IndexTurretForNode(const MachTree::NodePtr& node);
// A datum node the post makes: the name, identifier {10, next serial} and a fixed matrix,
// added below parent.
MachTree::NodePtr AddPostDatum(const MachTree::NodePtr& parent, const std::string& name, const trMatrix& m);

namespace MachTree {
// Every axis except a rotary axis that indexes a turret.
struct NonTurretAxes final : AxisFilter {
  bool match(const AxisNode& axis) const override;
  std::unique_ptr<AxisFilter> clone() const override;
};
}  // namespace MachTree
