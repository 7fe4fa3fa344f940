#pragma once
// Posing the machine tree for a measurement and leaving it as it was: the scoped keepers of axis
// values and tool mounts, the angle comparisons that decide links, and small loops over the
// fixed axis slots of an interpolation set.
//
// A keeper is the tree's own AxisSaver: it reads the chosen axes when made and writes them back
// when it goes, so the values come back on every way out of a builder, exceptions included. A
// heap keeper lives in a std::unique_ptr; resetting the pointer replaces it, and the old one
// writes its values back as it goes.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

class CFlowAxisSet;
class MachRot;
struct StepPoint;

using AxisValueKeeper = MachTree::AxisSaver;

// Tool n mounted on turret-group node g for the keeper's lifetime; taken out again (with the
// tool-change and sub-position axes put back) when it goes.
class ToolMount : public MachTree::TempLoadedTool {
 public:
  ToolMount(const MachTree::NodePtr& g, int32_t n) { load(g, n); }
};

// The node's inverse matrix with every rotary axis on its way to the root at 0; the rotary values
// are back afterwards.
trMatrix& ZeroedRotaryFrame(const MachTree::NodePtr& node, trMatrix& out);

// For each rotary slot of the set with an axis on the tool side (side 0), the values at that
// axis's index in a and b differ by more than the angle tolerance. False for a set without such
// slots.
bool InterpSetRotaryDiffers(const TPt3d& a, const TPt3d& b, const InterpSet& set);
// The index-th angle of the two rotations differs by more than 100 angle tolerances.
bool RotAngleDiffers(int index, const MachRot& a, const MachRot& b);

// A link position copied with its axis block and flags.
void CopyLinkPos(StepPoint& dst, const StepPoint& src);

// ---- Loops over axis slots ----
// Over `n` slots starting at `slots` (the set's linear slots, n 3, or its rotary ones, n 2).
// The find and release loops look at every slot; the others stop at the first slot without an
// axis. A mode picks the slots of one side (0 tool, 1 part); mode 2 takes every slot.
int FindAxisEntry(const InterpSetAxis* slots, int n, const MachTree::NodePtr& node);
// The first slot whose axis the flow axis set does not list; -1 when none.
int FindAxisNotInSet(const InterpSetAxis* slots, int n, const CFlowAxisSet& axes);
void ReleaseAxisRefs(InterpSetAxis* slots, int n);
void ZeroAxes(InterpSetAxis* slots, int n, int32_t mode);
// The axes' identities in slot order.
void CollectAxisIDs(const InterpSetAxis* slots, int n, std::vector<MachTree::NodeID>& out);
// Each chosen axis takes values[its axis index] unless bit (3 + axis index) is set in mask.
void SetAxisValues(InterpSetAxis* slots, int n, int32_t mode, int32_t mask, const TPt3d& values);
// Each chosen axis's value goes to values[its axis index]; the other entries stay.
void ReadAxisValues(const InterpSetAxis* slots, int n, int32_t mode, TPt3d& values);
void InsertAxisNodes(const InterpSetAxis* slots, int n, std::set<MachTree::NodePtr>& out);

// The same over a whole set.
inline int FindLinearNotInSet(const InterpSet& s, const CFlowAxisSet& a) { return FindAxisNotInSet(s.linear, 3, a); }
inline int FindRotaryNotInSet(const InterpSet& s, const CFlowAxisSet& a) { return FindAxisNotInSet(s.rotary, 2, a); }
void ReleaseAllAxisRefs(InterpSet& set);
// Linear slots first, then rotary.
void ZeroAllAxes(InterpSet& set, int32_t mode);
void CollectAllAxisIDs(const InterpSet& set, std::vector<MachTree::NodeID>& out);
void InsertAllAxisNodes(const InterpSet& set, std::set<MachTree::NodePtr>& out);
