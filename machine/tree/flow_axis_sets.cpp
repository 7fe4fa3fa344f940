// Flow axis set look-ups for interpolation sets.
#include "machine/tree/flow_axis_sets.h"

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"

bool FindFlowAxisSet(const FlowAxisSetID& id, const CMachDef& def, CFlowAxisSet& out) {
  if (id.name.empty()) return false;
  // find_axis_set returns an index, negative when there is no such set.
  return def.find_axis_set(id, &out) >= 0;
}

void BuildFlowInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& part, const FlowAxisSetID& id,
                        InterpSet& out) {
  CFlowAxisSet set;
  if (!FindFlowAxisSet(id, the_machine_def, set)) {
    // A null name list means no restriction, so an empty or unknown set name gives every axis
    // between the two nodes; a set that is found but lists no axes passes an empty list instead.
    BuildFlowInterpSet(tool, part, nullptr, out);
    return;
  }
  std::vector<std::string> names;
  for (int i = 0; i < set.n_axes(); ++i) names.push_back(set.axis(i).str());
  BuildFlowInterpSet(tool, part, &names, out);
}

bool InterpSetInFlowAxisSet(const InterpSet& set, const FlowAxisSetID& id, const CMachDef& def) {
  CFlowAxisSet axes;
  if (!FindFlowAxisSet(id, def, axes)) return true;
  auto in = [&](const InterpSetAxis& s) { return axes.find_axis(MTKString(s.node->name())) >= 0; };
  for (const auto& s : set.linear) {
    // The first slot without a node is taken as the end of the used ones.
    if (!s.node) break;
    if (!in(s)) return false;
  }
  for (const auto& s : set.rotary) {
    if (!s.node) break;
    if (!in(s)) return false;
  }
  return true;
}
