#pragma once
// Chaining the unordered features of one level head to tail into ordered loops. The result is a
// list of pointers into the loop's own feature array, grouped loop by loop, with the position of
// each loop's last feature; the loop must not grow, shrink or move while the result is in use.
//
// Mode 2 measures every distance in XY, any other mode in XYZ. The working arrays come from the
// kernel allocator; when one cannot be had the allocator's error passes on after everything the
// sort took is given back, so a level never comes out empty for want of memory.
#include <cstdint>

#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/sort_data.h"

struct NC_Dumpster;

inline constexpr int32_t NC_Tag_GetNextFeatureF = 7;
inline constexpr int32_t NC_Tag_GetNextFeatureB = 8;
inline constexpr int32_t NC_Tag_SortLoop = 9;

// The distance reported when the span search finds nothing.
inline constexpr double NC_NoGap = -9999999999.0;

// The outputs are kernel blocks (tag 9) owned by the caller: featureList holds the features of
// loop k from loopEnds[k-1] + 1 (0 for the first) to loopEnds[k]. Null, null, 0 when nothing was
// chained. Marks are clear afterwards; joints inside each loop are snapped when several chains
// were found; in mode 2 overlapping collinear lines are merged first (appended to the loop).
void NC_Loop_SortLoop(NC_Loop* loop, int32_t mode, double tol, NC_Feature*** featureList, int32_t** loopEnds,
                      int32_t* loopCount);

// The three outputs of NC_Loop_SortLoop held together, the two kernel blocks given back when the
// holder goes, so every exit of a caller (a raised allocator error included) frees them.
struct NC_SortedChains {
  NC_Feature** list = nullptr;
  int32_t* ends = nullptr;
  int32_t count = 0;
  NC_SortedChains() = default;
  NC_SortedChains(const NC_SortedChains&) = delete;
  NC_SortedChains& operator=(const NC_SortedChains&) = delete;
  ~NC_SortedChains();
};
// Debug marks on sorted chains: every feature drawn, an arrow on each chain's first feature and,
// with arrowAll, on every feature.
void NC_Chains_Draw(const NC_SortedChains& chains, bool arrowAll);
// The unmarked feature whose start meets the current feature's end (forward) or whose end meets
// its start (backward); the lists hold (feature index, x of the start / end) sorted ascending.
bool NC_Loop_GetNextFeature_F(const NC_Loop* loop, int32_t mode, const NC_SortData* startList,
                              const NC_SortData* endList, const NC_Feature* current, double tol, double tol2,
                              NC_Feature** next, double* gap);
bool NC_Loop_GetNextFeature_B(const NC_Loop* loop, int32_t mode, const NC_SortData* startList,
                              const NC_SortData* endList, const NC_Feature* current, double tol, double tol2,
                              NC_Feature** previous, double* gap);
// A look-ahead forward search over two bucket grids, one of feature starts and one of feature
// ends: the feature whose start meets the feature's end, unless another feature's end meets
// that start more closely. The walk flags it sets are cleared again.
bool NC_Loop_ChainNext(int32_t mode, NC_Dumpster* forward, NC_Dumpster* backward, NC_Feature* feature, double tol,
                       NC_Feature** found, double* gap);

// The scratch distance array shared by the two searches (one per program: the kernel runs on
// one thread). Released by every sort at its start and at every exit.
struct NC_SortScratch {
  double* values;
  int32_t count;
  int32_t capacity;
};
NC_SortScratch& NC_Loop_SortScratch();
void NC_Loop_ReleaseSortScratch();
