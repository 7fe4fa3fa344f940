#pragma once
// Interpolation sets restricted to a flow axis set of the machine definition.
#include "pathdata/steppers/mach_tree.h"

class CMachDef;
class CFlowAxisSet;
struct FlowAxisSetID;

// The axis set of that id in def; false for an empty name or a set def does not have.
bool FindFlowAxisSet(const FlowAxisSetID& id, const CMachDef& def, CFlowAxisSet& out);
// The set between the two nodes, limited to the axes of the flow axis set of the current machine
// definition (every axis between them when the name is empty or unknown).
void BuildFlowInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& part, const FlowAxisSetID& id,
                        InterpSet& out);
// Every used slot's axis is in the axis set (true when the set is not found or its name is empty).
bool InterpSetInFlowAxisSet(const InterpSet& set, const FlowAxisSetID& id, const CMachDef& def);
