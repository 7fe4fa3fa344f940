#pragma once
// Z levels from the selection: a mill process whose top or bottom mode is "from the selection"
// (3) takes the highest Z of the selected geometry and solid faces as its top and the lowest
// as its bottom, measured in the current operation CS; the clearances defined relative to the
// top follow.
#include "platform/vecmat.h"

#include <cstdint>

// Places in the shared depth block of a mill record (at +492, +554 for a kind-4 record).
namespace ZLevelBlock {
constexpr int32_t kBottomOffset = 0;     // float64, added to the bottom when kUseOffset is set
constexpr int32_t kDepth = 8;            // float64: bottom less top
constexpr int32_t kUseOffset = 16;       // uint8
constexpr int32_t kBottomEntered = 17;   // float64
constexpr int32_t kClearanceHeight = 25; // float64 above the top
constexpr int32_t kClearance0Mode = 37;  // int32; 2: top plus kClearanceHeight
constexpr int32_t kClearance1Mode = 41;  // int32; 2: equal to clearance 0
constexpr int32_t kBottomMode = 45;      // int32; 3: from the selection
constexpr int32_t kTopMode = 49;         // int32; 3: from the selection
constexpr int32_t kRelativeMode = 2;
constexpr int32_t kFromSelection = 3;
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
