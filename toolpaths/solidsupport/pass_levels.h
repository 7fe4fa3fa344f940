#pragma once
// Depth levels of the surface passes: the number of levels and their step from the top Z down to
// the passes, and for every level a copy of the passes that it may cut, by slabs (clipped under
// the level above and flattened onto the level), by raised copies, or blended toward the top.
// Each level's copy is linked (LinkPasses, toolpaths/solidsupport/stock_top.h), top level first.
//
// Marker codes: StartEntryCT / EndEntryCT are dropped from the copies, a ConnectStartCT ..
// ConnectEndCT link region is dropped and a new link made across its gap, other markers stay.
#include <cstdint>

class CPath;
struct trOpInfo;

// lowest: the passes' smallest Z; count: levels (at least 1) over top Z down to the larger of
// lowest and floor + allowance; step: (top Z - lowest) / count. Any out may be null.
void GetLevelCount(const trOpInfo& info, double* lowest, int32_t* count, double* step, CPath& passes);

// stockTop may be null (no stock solids). Each returns 0 or the first link error.
int32_t CutLevelsSlab(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool);
int32_t CutLevelsOffset(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool);
int32_t CutLevelsBlend(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool);

// The passes raised by `raise`, with what lies above `limit` cut away and the gaps closed. 0 or a
// link error.
int32_t ClipPassesBelow(double raise, double limit, CPath& passes, CPath& out, bool simpleLinks,
                        const trOpInfo& info, int32_t tool);
// What lies below `level` flattened onto it.
void RaiseToLevel(double level, CPath& passes, CPath& out);
// Every LINE and SPLINE point moved the fraction of its way up to `top`. 0 or a link error.
int32_t BlendTowardTop(double fraction, double top, CPath& passes, CPath& out, bool relink, const trOpInfo& info,
                       int32_t tool);
