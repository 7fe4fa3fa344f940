#pragma once
// Setting up a machine rotation state (MachRot): a private copy of the machine tree with the
// tool mounted and the part datum added, the interpolation set between them, the two rotary
// machine axes (from the set or from the machine definition) and the angles solved for a tool
// direction or a coordinate system. Also the process-wide cached tree the copies come from.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"

// A deep copy of the cached tree of the current machine definition (built without part datums
// and tools on first use, and again after it was dropped).
MachTree::NodePtr GetMachTreeCopy();
// Drops the cached tree: file events 1, 2, 5 and 10 and every change of the_machine_def.
void DropCachedMachTree();
bool HasCachedMachTree();

// A copy of the cached tree with the part datum of the work piece (when positive) and the tool
// (when positive) loaded on its turret group; the two nodes go to toolNode and partNode (empty
// when absent). systemAxes adds the six system axes.
MachTree::NodePtr MakeRotTree(int32_t tool, int32_t workpiece, bool systemAxes, MachTree::NodePtr& toolNode,
                              MachTree::NodePtr& partNode);

// The rotation state of an operation: from its saved end state when there is one (and it has a
// tool and a work piece), else for its tool and work piece alone.
void GetOpMachRot(const OpInstID& op, MachRot& rot);

// Solves the state's angles for direction d (part frame) or coordinate system c; mode 0
// positioning, 1 continuous. The tree's axes are as before afterwards.
void SolveMachRot(MachRot& rot, const TPt3d& d, int16_t c, int32_t mode, const trRotHint& hint, bool fromDirection);

// The rotary machine axes of a set, in the frame of W's part datum (W itself when it is not a
// work-piece node); defaults complete them to two. Returns the count written (2).
int BuildMachAxesFromSet(const MachTree::NodePtr& W, const MachTree::NodePtr& G, const InterpSet& set,
                         MachAxis out[3]);
// The rotary machine axes of work piece w and turret group g from the machine definition: the
// work piece's axes, then the group's (last first), parallel extras dropped, defaults up to two.
int BuildMachAxesFromDef(int32_t w, int32_t g, MachAxis out[3]);
// Whether a and b differ on an axis that turns the tool of the work piece's and tool's machine.
bool HeadAnglesDiffer(int32_t workpiece, int32_t tool, const TPt3d& a, const TPt3d& b);
// For each of the state's first two machine axes that turns the tool, target takes source's
// angle at its axis index.
TPt3d& TakeToolSideAngles(const MachRot& rot, TPt3d& target, const TPt3d& source);

// The remembered angles of a flow (the angle memory the operation sequence fills), asked by the
// flow set-up of a rotation state; none answered: an empty memory.
using FlowAngleMemoryFn = const InterpAngleMap* (*)(ProgItr* itr, int32_t flow);
void SetFlowAngleMemoryAccessor(FlowAngleMemoryFn fn);

// Points the rotation-state hooks of the steppers and of the moves between operations here.
void InstallMachRotServices();
// Takes the file-event listeners InstallMachRotServices added off again, for a caller that
// installed the services for a while (the stepper hooks are the caller's to restore).
void RemoveMachRotFileEvents();
