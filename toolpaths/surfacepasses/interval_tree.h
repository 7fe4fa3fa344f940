#pragma once
// The interval tree of the surfacing cut processing: a complete binary tree of fixed depth over a
// range of doubles, each interval filed by its id in the deepest node whose closed range holds
// it. The ids are indices of the items of a cut list; the tree keeps only ids. Plain heap
// memory, reused between planes (ResetIntervalTree keeps every node's storage).
//
// A failed allocation is never left behind silently: a node whose id list cannot be had has no
// storage, and IdListPush grows a list without storage to 100 ids first; when even that fails
// the push answers -1 and the cut processing ends its run with -5262.
#include <cstddef>
#include <cstdint>

struct VSCutList;

struct IdList {
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t* ids = nullptr;
};

struct IntervalNode {
  double lower = 0;
  double upper = 0;
  IdList ids;
  IntervalNode* low = nullptr;   // [lower, mid]
  IntervalNode* high = nullptr;  // [mid, upper]
};

// 0, or -5262 with the list left without storage.
int32_t IdListInit(IdList* list, int32_t capacity);
// 0, or -1 when the list cannot grow (it keeps its ids; the id is not stored).
int32_t IdListPush(IdList* list, int32_t id);
void IdListRelease(IdList* list);
// The allocation id lists are made and grown with (realloc's contract); a test puts a refusing
// one in. Null restores the C library's. Returns the one replaced.
using IdListRealloc = void* (*)(void* block, size_t bytes);
IdListRealloc SetIdListRealloc(IdListRealloc grow);

// 0, or -5262 when the node cannot be allocated (*node null) or its list has no storage.
int32_t NewIntervalNode(IntervalNode** node, double lower, double upper);
// 0, or -5262 when a child could not be made.
int32_t SubdivideIntervalNode(IntervalNode* node, int32_t depth);
int32_t ResetIntervalTree(IntervalNode* node, double lower, double upper);
// 0 not filed in this subtree, 1 filed in this node, 2 filed in a descendant; -5262 when the
// list that should take the id cannot grow.
int32_t InsertInterval(IntervalNode* node, int32_t id, double lower, double upper, bool force);
// Appends the ids whose items in `cuts` meet [lo, hi] (range null: every id); the output list's
// count, or 0 when this node is pruned; -5262 when out cannot grow. The caller empties out first.
int32_t QueryIntervals(const IntervalNode* node, const double* range, const VSCutList& cuts, IdList* out);
using IntervalKeyProc = double (*)(int32_t id, const void* context);
// The id with the smallest key strictly above x: 1 found (key and id stored), 0 none.
int32_t FindNextAbove(const IntervalNode* node, double x, IntervalKeyProc key, const void* context,
                      double* outKey, int32_t* outId);
int32_t FreeIntervalTree(IntervalNode* node);
// Nodes of the tree (for the checks of its shape).
int32_t CountIntervalNodes(const IntervalNode* node);
