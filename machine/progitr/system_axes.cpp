/*
 * Carries the six system axes from one tree to another, either through their IDs or directly by
 * node name. Each axis keeps its index throughout, and an empty entry corresponds to the none ID
 * in both directions. The switch that hides the axes is one variable for the whole program, not
 * one per iterator.
 */
#include "machine/progitr/system_axes.h"

std::unique_ptr<SystemAxes> ResolveSystemAxes(const SystemAxisIDs& ids, const MachTree::NodePtr& node) {
  auto out = std::make_unique<SystemAxes>();
  // Without a tree the caller still gets an array, with six empty entries.
  if (!node) return out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == MachTree::kNoneID) continue;
    (*out)[i] = MachTree::AsAxis(MachTree::FindNodeByID(ids[i], node));
  }
  return out;
}

std::unique_ptr<SystemAxisIDs> SystemAxisIDsOf(const SystemAxes& axes) {
  auto out = std::make_unique<SystemAxisIDs>();
  for (size_t i = 0; i < axes.size(); ++i) (*out)[i] = axes[i] ? axes[i]->id() : MachTree::kNoneID;
  return out;
}

void RebindSystemAxes(SystemAxes& axes, const MachTree::NodePtr& tree) {
  for (auto& a : axes) {
    if (!a) continue;
    // A name that is not found empties the entry, and later rebinds then skip it.
    a = tree ? MachTree::AsAxis(MachTree::FindNodeByName(a->name(), tree)) : nullptr;
  }
}

bool IsSystemAxisName(const MachTree::Node& node) { return node.name().rfind("SystemAxis:", 0) == 0; }

bool BuildSystemAxes(CMachDef&, const MachTree::NodePtr&, FlowItrMaker&, SystemAxes&) { return false; }

SystemAxes& AddSystemAxisNodes(SystemAxes& out, const MachTree::NodePtr&) {
  out = SystemAxes{};
  return out;
}

namespace {
bool gHideFromApi = false;
}

void SetHideSystemAxesFromApi(bool on) { gHideFromApi = on; }
bool HideSystemAxesFromApi() { return gHideFromApi; }
bool IsAxisHiddenFromApi(const MachTree::Node& axis) { return gHideFromApi && IsSystemAxisName(axis); }
