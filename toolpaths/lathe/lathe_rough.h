#pragma once
// Lathe roughing: the toolpath of one roughing operation, from the material region (between the
// stock and the finished profile) and the cut region (the boundary the passes are cut against).
#include <cstdint>
#include <vector>

class CPath;
class CPathRgn;
struct trOpInfo;

// Writes the roughing passes of the operation into outputs (opened by the caller, one path per
// output) in part coordinates. side 0: levels are cut towards +X, any other value towards -X.
// Nothing is written when either region has no shapes or the record's frame is undefined.
void CalcLatheRough(CPathRgn& material, CPathRgn& cut, int16_t tool, int32_t side, trOpInfo* info,
                    std::vector<CPath>& outputs);

// The pinch-turn switch: set by a plug-in before a roughing run it wants rewritten; every run
// clears it at its end.
void qvi_SetLRoughPinchTurnPlugin(int32_t on);
bool LRoughPinchTurnOn();

// Only while the pinch-turn switch is on: the path from its second-to-last StrokeEndCT on feeds
// out of the clearance region first. Fewer than two StrokeEndCT leave the path unchanged.
void PinchTurnAdjust(CPath& path, int32_t tool, bool match, const trOpInfo& info,
                     CPathRgn& clearance);
