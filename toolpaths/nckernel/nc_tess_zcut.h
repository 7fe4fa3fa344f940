#pragma once
// A prepared tessellation sliced at every level a Z getter gives, top down, into one clean loop
// group per level. Levels whose loops break the nesting with their neighbours (checked through
// the loop tree of all levels) are sliced again in further passes at a nudged Z with a larger
// tolerance until the tree is consistent. A level whose Z repeats one already sliced shares its
// group.
#include <cstdint>
#include <memory>

#include "toolpaths/nckernel/nc_loop_group.h"

struct NC_Tess;
class ZGetter;

inline constexpr int32_t NC_StatusGetterFailed = -5265;

// 0 with one entry per level in out; -5256 on a user stop, -5265 when the getter fails (or a
// retry is needed under "NO_RETRY_SLICE"): out is then empty. An allocation that cannot be had
// raises std::bad_alloc, out empty and the current tessellation cleared.
int32_t NC_Tess_ZCut_2(NC_Tess* t, ZGetter& getter, NC_LoopGroups& out);

// The steps of one level.
std::shared_ptr<NC_LoopGroup> NC_Tess_SliceLevel(NC_Tess* t, double z, int32_t level,
                                                 const std::shared_ptr<NC_LoopGroup>& group, NC_Loop* raw,
                                                 NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB);
bool NC_Tess_CutLevel(NC_Tess* t, double z, NC_LoopGroup* group, NC_Loop* raw, NC_Loop* loopB, NC_LoopGroup* groupA,
                      NC_LoopGroup* groupB);
void NC_Tess_CutOffsetFacets(NC_Tess* t, double z, NC_Loop* raw);
void NC_Tess_BuildLoops(NC_Tess* t, NC_Loop* raw, NC_Loop* loopB, NC_LoopGroup* groupA, NC_LoopGroup* groupB,
                        NC_LoopGroup* out);
void NC_Tess_Smooth(NC_Tess* t, NC_LoopGroup** groups, int32_t n);
bool NC_Tess_CheckLevel(NC_Tess* t, int32_t level, NC_LoopGroup* group);
void NC_Tess_ResetOffsetFacets(NC_Tess* t);
