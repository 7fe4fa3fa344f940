#pragma once
// Contour and pocket operations that follow the solids: the flat moves of the operations one
// process created become chains of points, and at every depth level the cutter is driven along
// them over the tessellated faces of the part, stock and fixture. The same chain writer serves
// runs that build their chains themselves.
#include <cstdint>

#include "toolpaths/solidsupport/point_lists.h"

class CPath;
class SurfaceModel;
struct SurfaceParams;
struct trOpInfo;

// Rebuilds op's toolpath over the solids. The caller's record (and op's own) end with one depth
// cut. 0, or a code of the -5251 .. -5283 family (-5264: op names no valid operation).
int16_t ProjectOpOnSolids(trOpInfo& info, int16_t op, int32_t tool);
// The chains driven over the prepared model into op's new toolpath.
int16_t RunChainPassesForOp(int16_t op, const SurfaceModel& model, SurfaceParams& params, PassChainList& chains,
                            CPath& source);
// The chains of every valid operation of op's process (op's own included), in operation order;
// the others are deleted.
void CollectProcessOpChains(int16_t op, PassChainList& chains, CPath& source);
// The chains of op's stored toolpath appended; its motion elements appended to source, the chain
// tags indexing them.
void AppendOpPathChains(int16_t op, PassChainList& chains, CPath& source);
// 0, or -5253 for a tool that is no mill tool.
int16_t FillProjectionParams(int32_t tool, const trOpInfo& info, SurfaceParams& params);
