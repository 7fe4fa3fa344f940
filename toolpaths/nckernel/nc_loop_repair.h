#pragma once
// Repairs of single loops (short features, spikes, zig-zags, squiggles, gaps, tails running back
// over heads) and the loop-level edits the group passes build on: splitting a loop in two,
// joining two loops whose ends overlap, and carrying the selection attributes of one loop onto
// another that runs along it. Every operation does nothing, and answers false, for a removed
// loop. Repairs mark the features they rebuilt with a history code.
#include <cstdint>
#include <vector>

#include "toolpaths/nckernel/nc_loop.h"

// History codes of the repairs.
inline constexpr int32_t NC_Hist_DropShort = 30;
inline constexpr int32_t NC_Hist_Spike = 31;
inline constexpr int32_t NC_Hist_ZigZag = 32;
inline constexpr int32_t NC_Hist_Squiggle = 33;
inline constexpr int32_t NC_Hist_CloseGap = 34;
inline constexpr int32_t NC_Hist_Split = 36;

void NC_Loop_DropShort(NC_Loop* loop, double x);
bool NC_Loop_RemoveSpikes(NC_Loop* loop, int32_t a, int32_t b, double x, bool recompute_box);
bool NC_Loop_RemoveAllSpikes(NC_Loop* loop, double x, bool recompute_box);
bool NC_Loop_FixZigZags(NC_Loop* loop, double x);
void NC_Loop_RemoveSquiggles(NC_Loop* loop, int32_t mode, int32_t n, double x, bool recompute_box);
// True when the loop is closed afterwards (a gap below NC_TinyTol counts as closed).
bool NC_Loop_CloseGap(NC_Loop* loop, double x, bool recompute_box);
bool NC_Loop_CloseGap2(NC_Loop* loop, double x, double y, bool recompute_box);
bool NC_Loop_TrimEndOverlap(NC_Loop* loop, double x);

// Splits: A keeps the head, B (reset first) takes the tail. Splitting at index 0 or at the
// count is refused.
bool NC_Loop_SplitAtIndex(NC_Loop* a, int32_t s, NC_Loop* b);
bool NC_Loop_SplitAtPoint(NC_Loop* a, int32_t index, const double* p, double& tol, NC_Loop* b);
// B's head runs back along A's tail: A is extended by a bridge and the rest of B.
bool NC_Loop_BridgeAlong(NC_Loop* a, const NC_Loop* b, double x);
// The same situation resolved by trimming both; true when the two cut points are distinct.
bool NC_Loop_CutOverlap(NC_Loop* a, NC_Loop* b, double x);
// B lies along A; entry k of the lists gives the feature of A and the point on it where B's
// feature k starts (the last entry where B ends).
bool NC_Loop_TransferAttributes(NC_Loop* a, const NC_Loop* b, std::vector<int32_t> indices, std::vector<TPt3d> points,
                                double x);
