#pragma once
// What machining engines show while they work: one toolpath element drawn in the geometry
// window, or one point entity added, each after the window is made ready for it.
#include <cstdint>

#include "platform/vecmat.h"

struct trFeature;
class CFeature;

// The drawing layers above this area, filled at start-up (toolpath drawing, the geometry
// window's repaint). Empty members do nothing.
struct DebugMarkHooks {
  void (*setPortSlot)(int16_t window) = nullptr;
  void (*resetPathPen)() = nullptr;
  void (*setDisplayCS)(int16_t cs, int32_t flag) = nullptr;
  void (*drawPathFeature)(const CFeature& f, int penMode, int colour) = nullptr;
  // A quick repaint mark (full false) or a complete repaint (full true).
  void (*repaintGeoWindow)(bool full) = nullptr;
};
void SetDebugMarkHooks(const DebugMarkHooks& hooks);

inline constexpr int16_t kDebugMarkWindowSlot = 9;

// The element (its custom data left out) drawn in the toolpath pen in the current CS.
void DebugDrawFeature(const trFeature& raw, bool fullRedraw);
// A point entity at p, not connected, with the current operation CS as the display CS.
void DebugMarkPoint(const TPt3d& p, bool fullRedraw);
