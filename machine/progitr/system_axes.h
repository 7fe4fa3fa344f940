#pragma once
// The six system axes of an iterator's tree (three linear, three rotary), held by node, and their
// identities, so that a copied iterator or a stored state finds them again in another tree.
#include <array>
#include <memory>

#include "pathdata/steppers/mach_tree.h"

using SystemAxes = std::array<MachTree::AxisNodePtr, 6>;
using SystemAxisIDs = std::array<MachTree::NodeID, 6>;

// Each of the six IDs found downward from node; an ID not found (or the none ID) stays empty.
std::unique_ptr<SystemAxes> ResolveSystemAxes(const SystemAxisIDs& ids, const MachTree::NodePtr& node);
// The IDs of the six nodes, the none ID for an empty entry.
std::unique_ptr<SystemAxisIDs> SystemAxisIDsOf(const SystemAxes& axes);
// Points each entry at the node of the same name in tree (empty when the tree has none).
void RebindSystemAxes(SystemAxes& axes, const MachTree::NodePtr& tree);
// The node's name begins with "SystemAxis:".
bool IsSystemAxisName(const MachTree::Node& node);

class CMachDef;
class FlowItrMaker;
// The system axes the synchronisation code adds to the iterator's tree. Not built yet: false,
// no axes added.
bool BuildSystemAxes(CMachDef& def, const MachTree::NodePtr& tree, FlowItrMaker& maker, SystemAxes& out);
// Adds the system linear and rotary axis nodes to tree (the display's tree of a simple
// machine). Not built yet, as BuildSystemAxes: no axes added, out empty.
SystemAxes& AddSystemAxisNodes(SystemAxes& out, const MachTree::NodePtr& tree);

// The system axes belong to the synchronisation code: while the hiding switch is on (off at
// start) the lists the plug-ins read leave them out.
void SetHideSystemAxesFromApi(bool on);
bool HideSystemAxesFromApi();
// True for a system axis while the switch is on.
bool IsAxisHiddenFromApi(const MachTree::Node& axis);
