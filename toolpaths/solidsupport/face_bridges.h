#pragma once
// Links between passes that stay on the faces: the cutter is driven straight from one point to
// the other; when that run is broken and wanders too far, the same run shifted sideways, then a
// route through a point beside the midpoint (raised once when it must), and last a plain link.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
class SurfaceModel;
class TessellationSet;
struct ChainPassContext;
struct SurfaceParams;
struct trOpInfo;

// The link start -> end into ctx.output. 0, -5261 (nothing to link between coinciding points),
// or the engine's code (the link is still completed).
int16_t BridgePasses(const TPt3d& start, const TPt3d& end, TessellationSet& tessel, SurfaceParams& params,
                     const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info, int32_t tool,
                     const TPt3d* side, const TPt3d* passDirection);
// The route through a point beside the midpoint; false without a side direction or when no try
// stays within the detour limit.
bool BridgeByMidpoint(const TPt3d& start, const TPt3d& end, TessellationSet& tessel, SurfaceParams& params,
                      const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info, int32_t tool,
                      const TPt3d* side);
// The path's moves do not run in contact and unbroken from start to end.
bool IsBrokenRun(const CPath& path, const TPt3d& start, const TPt3d& end);
// The length of start -> path -> end over the straight distance (no guard for coinciding ends).
double DetourRatio(const TPt3d& start, const TPt3d& end, const CPath& path);
