#pragma once
// The depth check the contour and pocket generators run before they make a toolpath: in the
// depth modes 2 and 3 a process whose cut would go deeper than its bottom and allowance allow is
// reported. The process itself is not changed.
#include <cstdint>

#include "platform/types.h"

class CPath;
struct trOpInfo;

// The contouring side's temporary start path at height z and one step of the bottom search
// along it (the found bottom Z into +402 of info; false when no step is left), and the shape
// list of the utility markers. Empty: no path is built and no marker shape is listed.
struct DepthCheckHooks {
  void (*buildEntryStartPath)(int16_t tool, const trOpInfo& info, double z, CPath& path) = nullptr;
  void (*buildEntryStartPath2)(int16_t tool, const trOpInfo& info, double z, bool pocket,
                               CPath& path) = nullptr;
  bool (*findEntryBottom)(int16_t tool, CPath& path, int32_t first, int32_t flag,
                          trOpInfo& info) = nullptr;
  Handle (*markerShapes)() = nullptr;
};
void SetDepthCheckHooks(const DepthCheckHooks& hooks);
const DepthCheckHooks& GetDepthCheckHooks();

// Alerts texts 121 and 122 of list 911 (a contour without an allowance below the bottom) or 119
// and 120 (deeper than the bottom allows); nothing otherwise. Answers the text shown first, 0
// when none.
int16_t CheckProcessDepth(int16_t n);
