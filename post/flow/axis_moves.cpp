/*
 * Decides whether motion touches the axes that an interpolation set controls. A tree walk turns
 * the set into a bit vector in node order, which is then compared by index with the iterator's
 * previous and current axis values, so the two orders have to agree. The turret check stands apart
 * and works from the entries unpacked from an element.
 */
#include "post/flow/axis_moves.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/axis_records.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_markers.h"
#include "post/flow/post_prog_itr.h"

AxisControlVecGetter::AxisControlVecGetter(AxisControlVec& out, const InterpSet& set) : out_(&out), set_(&set) {
  out_->clear();
}

void AxisControlVecGetter::visit(const std::shared_ptr<const MachTree::Node>& node) {
  // Nodes that are not axes add no bit, so index i means the i-th axis node, not the i-th tree
  // node.
  const MachTree::AxisNode* axis = MachTree::AsAxis(node.get());
  if (!axis) return;
  bool controlled = false;
  for (const InterpSetAxis& a : set_->linear) controlled = controlled || a.node.get() == axis;
  for (const InterpSetAxis& a : set_->rotary) controlled = controlled || a.node.get() == axis;
  out_->push_back(controlled);
}

void GetAxisControlVecFor(const MachTree::NodePtr& tree, const InterpSet& set, AxisControlVec& out) {
  AxisControlVecGetter getter(out, set);
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(tree), getter, MachTree::Down);
}

AxisControlVec GetAxisControlVec() {
  AxisControlVec out;
  PostProgItr* main = PostMainItr();
  if (!main) return out;
  const FlowInfo* f = main->Itr().flow_info(PostCurrentFlow());
  if (!f) return out;
  GetAxisControlVecFor(main->Itr().GetTree(), main->Started() ? f->CurInterp : f->NextInterp, out);
  return out;
}

bool ControlledAxesDiffer(const AxisControlVec& controlled, const MachTree::NamedAxisVals& before,
                          const MachTree::NamedAxisVals& after) {
  for (size_t i = 0; i < controlled.size(); ++i) {
    if (!controlled[i] || i >= before.size() || i >= after.size()) continue;
    // A difference of exactly 1e-10 is no change: 10 against 10.0000000002 counts, 10 against
    // 10.00000000005 does not.
    if (std::fabs(after[i].value - before[i].value) > 1e-10) return true;
  }
  return false;
}

bool DiffAxes::operator()(const PostProgItr& itr) const {
  return ControlledAxesDiffer(controlled_, itr.Itr().GetPrevAxisVals(), itr.Itr().GetCurAxisVals());
}

bool AnyMovesFrom(const FlowPos& pos) {
  PostProgItr* main = PostMainItr();
  if (!main) return false;
  // The bits come from the main iterator's own state, not from the state at pos.
  const DiffAxes test(GetAxisControlVec());
  PostProgItr copy(*main);
  copy.SeekTo(pos);
  return copy.FindFirst([&test](const PostProgItr& itr) { return test(itr); }, GetPostLimit());
}

bool MovesTurretAxis(const CFeature& axisMove) {
  if (axisMove.type != kFeatAxisMove) return false;
  AxisMoveList list;
  if (!axisMove.unpack_custom(list)) return false;
  for (const AxisMoveEntry& e : list.entries) {
    std::string name;
    for (char16_t c : e.name) {
      // Characters after the first zero are ignored; narrowing to one byte keeps ASCII names
      // unchanged.
      if (!c) break;
      name.push_back(char(c));
    }
    if (IsTurretAxisName(name)) return true;
  }
  return false;
}
