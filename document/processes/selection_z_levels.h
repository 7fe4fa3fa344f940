#pragma once
// Z levels from the selection: a mill process whose top or bottom mode is "from the selection"
// (3) takes the highest Z of the selected geometry and solid faces as its top and the lowest
// as its bottom, measured in the current operation CS; the clearances defined relative to the
// top follow.
#include "platform/vecmat.h"

#include <cstdint>

// The modes of the heights block (trFeatHeights, document/feat_heights.h) that the Z levels read:
// a top or bottom taken from the selection, and clearances relative to the top.
namespace ZLevelBlock {
constexpr int32_t kRelativeMode = 2;   // first clearance: top plus cp1Incr; second: equal to the first
constexpr int32_t kFromSelection = 3;  // top or bottom mode
}  // namespace ZLevelBlock

struct trOpInfo;

// What the Z levels need from subsystems that come later; empty entries give the neutral
// answer (no solid face contributes; the depth cuts are recounted with the process's tool).
struct SelectionZLevelHooks {
  // Grows the box by every vertex of the facets of the selected solid faces, in CS cs.
  void (*growBySolidFaces)(CBox3d& box, int16_t cs) = nullptr;
  // Recounts the depth cuts of a mill contour or pocket record for the tool.
  void (*calcNumCuts)(trOpInfo& info, int16_t tool) = nullptr;
};
void SetSelectionZLevelHooks(const SelectionZLevelHooks& hooks);

// Extends box by the selected solid faces and the selected lines, circles and curves, in cs.
void GrowBoxBySelection(CBox3d& box, int16_t cs);

// Recomputes the Z values of process n; with keep set only the relative clearances. A mode of
// 3 whose selection contributes nothing leaves that level as it was.
void ApplySelectionZLevels(int16_t n, bool keep);
