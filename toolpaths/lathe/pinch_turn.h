#pragma once
// The pinch-turn rewrite of a lathe roughing path, switched on by a plug-in for the next run.
#include <cstdint>

class CPath;
class CPathRgn;
struct trOpInfo;

// The pinch-turn switch: set by a plug-in before a roughing run it wants rewritten; every run
// clears it at its end.
void qvi_SetLRoughPinchTurnPlugin(int32_t on);
bool LRoughPinchTurnOn();

// Only while the pinch-turn switch is on: the path from its second-to-last StrokeEndCT on feeds
// out of the clearance region first. Fewer than two StrokeEndCT leave the path unchanged.
void PinchTurnAdjust(CPath& path, int32_t tool, bool match, const trOpInfo& info,
                     CPathRgn& clearance);
