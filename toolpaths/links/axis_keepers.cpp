/*
 * Poses and reads the axes held in an interpolation set's fixed slots, and compares rotary angles.
 * The slot loops work on a bare array and a count; the whole-set versions run them over the three
 * linear slots, then the two rotary ones. Slots hold shared references to tree nodes, so setting a
 * value here changes the machine tree itself, and restoring it is left to a keeper held by the
 * caller.
 */
#include "toolpaths/links/axis_keepers.h"

#include <cmath>

#include "machine/def/mach_def.h"
#include "machine/interop/interop_buffer.h"

using MachTree::AxisNode;
using MachTree::NodePtr;

trMatrix& ZeroedRotaryFrame(const NodePtr& node, trMatrix& out) {
  if (!node) return out = trMatrix{};
  // The zeroer has to outlive the matrix call: out receives its copy while the rotary axes stand
  // at 0, and the values return when the zeroer goes at the return.
  MachTree::TempZeroer zero(node, MachTree::Up, MachTree::RotAxes{});
  out = node->GetInverseMatrix();
  return out;
}

namespace {
// Every index other than 0 and 1 lands on z, so callers test ValidIndex first.
double& At(TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
double At(const TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
bool ValidIndex(int i) { return i >= 0 && i <= 2; }
bool Chosen(const InterpSetAxis& s, int32_t mode) { return mode == 2 || s.side == mode; }
}  // namespace

bool InterpSetRotaryDiffers(const TPt3d& a, const TPt3d& b, const InterpSet& set) {
  const double tol = InterOpAngleTol();
  for (const InterpSetAxis& s : set.rotary) {
    // One differing axis is enough for true. The difference is plain, so values a full turn apart
    // count as different.
    if (!s.node || s.side != 0) continue;
    const int i = s.node->axis_index();
    if (ValidIndex(i) && std::fabs(At(a, i) - At(b, i)) > tol) return true;
  }
  return false;
}

bool RotAngleDiffers(int index, const MachRot& a, const MachRot& b) {
  if (!ValidIndex(index)) return false;
  return std::fabs(At(a.GetAngles(), index) - At(b.GetAngles(), index)) > 100 * InterOpAngleTol();
}

void CopyLinkPos(StepPoint& dst, const StepPoint& src) { dst = src; }

int FindAxisEntry(const InterpSetAxis* slots, int n, const NodePtr& node) {
  // An empty slot is passed over, so a null node is never found and gives -1.
  for (int i = 0; i < n; ++i)
    if (slots[i].node && slots[i].node == node) return i;
  return -1;
}

int FindAxisNotInSet(const InterpSetAxis* slots, int n, const CFlowAxisSet& axes) {
  for (int i = 0; i < n; ++i)
    if (slots[i].node && axes.find_axis(MTKString(slots[i].node->name())) < 0) return i;
  return -1;
}

void ReleaseAxisRefs(InterpSetAxis* slots, int n) {
  // Only the reference is dropped; the side stays in the slot.
  for (int i = 0; i < n; ++i) slots[i].node.reset();
}

void ZeroAxes(InterpSetAxis* slots, int n, int32_t mode) {
  for (int i = 0; i < n && slots[i].node; ++i)
    if (Chosen(slots[i], mode)) slots[i].node->set_state(0);
}

void CollectAxisIDs(const InterpSetAxis* slots, int n, std::vector<MachTree::NodeID>& out) {
  for (int i = 0; i < n && slots[i].node; ++i) out.push_back(slots[i].node->id());
}

void SetAxisValues(InterpSetAxis* slots, int n, int32_t mode, int32_t mask, const TPt3d& values) {
  for (int i = 0; i < n && slots[i].node; ++i) {
    AxisNode& a = *slots[i].node;
    const int k = a.axis_index();
    // ValidIndex comes before the shift, which a negative index would make undefined. An axis with
    // index 1 is held back by bit 4 (value 16).
    if (!Chosen(slots[i], mode) || !ValidIndex(k) || (mask & (1 << (3 + k)))) continue;
    a.set_state(At(values, k));
  }
}

void ReadAxisValues(const InterpSetAxis* slots, int n, int32_t mode, TPt3d& values) {
  for (int i = 0; i < n && slots[i].node; ++i) {
    const int k = slots[i].node->axis_index();
    if (Chosen(slots[i], mode) && ValidIndex(k)) At(values, k) = slots[i].node->state();
  }
}

void InsertAxisNodes(const InterpSetAxis* slots, int n, std::set<NodePtr>& out) {
  for (int i = 0; i < n && slots[i].node; ++i) out.insert(slots[i].node);
}

void ReleaseAllAxisRefs(InterpSet& set) {
  ReleaseAxisRefs(set.linear, 3);
  ReleaseAxisRefs(set.rotary, 2);
}

void ZeroAllAxes(InterpSet& set, int32_t mode) {
  ZeroAxes(set.linear, 3, mode);
  ZeroAxes(set.rotary, 2, mode);
}

void CollectAllAxisIDs(const InterpSet& set, std::vector<MachTree::NodeID>& out) {
  CollectAxisIDs(set.linear, 3, out);
  CollectAxisIDs(set.rotary, 2, out);
}

void InsertAllAxisNodes(const InterpSet& set, std::set<NodePtr>& out) {
  InsertAxisNodes(set.linear, 3, out);
  InsertAxisNodes(set.rotary, 2, out);
}
