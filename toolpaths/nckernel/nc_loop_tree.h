#pragma once
// The loop tree nests the finished loops of all levels of one slicing run by containment. The
// root holds no loop; every other node holds one loop and the index of its level. Nodes are
// plain heap objects owned by their parent's child list; the loops stay in their groups, and a
// loop in the tree points back at its node. A level's loops are taken out of the tree before
// the group that holds them is rewritten.
//
// Levels are numbered so that the run's last level has the highest index and encloses all
// others. Counter-clockwise loops (direction 1) are outer boundaries, the others holes.
#include <cstdint>
#include <vector>

#include "toolpaths/nckernel/nc_loop.h"

inline constexpr int32_t NC_RootLevel = -9999;

struct NC_LoopNode {
  NC_Loop* loop = nullptr;
  int32_t level = NC_RootLevel;
  NC_LoopNode* parent = nullptr;
  std::vector<NC_LoopNode*> children;  // owned, in insertion order

  NC_LoopNode() = default;
  NC_LoopNode(const NC_LoopNode&) = delete;
  NC_LoopNode& operator=(const NC_LoopNode&) = delete;
  ~NC_LoopNode();
};

void NC_LoopNode_Create(NC_LoopNode* node);
void NC_LoopNode_Init(NC_LoopNode* node, int32_t level);
// Shares the source's children (does not copy them): the copy must not outlive the source's
// own clearing, nor be cleared itself.
void NC_LoopNode_Copy(NC_LoopNode* node, const NC_LoopNode* source);
void NC_LoopNode_Destroy(NC_LoopNode* node);
// Deletes every descendant and clears the node's own loop and that loop's back pointer.
void NC_LoopNode_Clear(NC_LoopNode* node);
bool NC_LoopNode_InsertLevel(NC_LoopNode* root, NC_Loop* loops, int32_t n, int32_t level, double tol);
bool NC_LoopNode_RemoveLevel(NC_LoopNode* root, NC_Loop* loops, int32_t n);
// -1 the new loop lies inside the node's loop, 0 the node's loop inside the new loop, other
// values unrelated.
int32_t NC_LoopNode_Compare(NC_Loop* a, int32_t levelA, NC_Loop* b, int32_t levelB, double tol);
// The bad-level list is ascending and holds every level of the run.
bool NC_LoopNode_CheckTop(const NC_LoopNode* root, int32_t level, int32_t* bad, int32_t* badCount);
bool NC_LoopNode_CheckLevels(const NC_LoopNode* node, int32_t* bad, int32_t* badCount);
// Appends the subtree to "TREESTUFF.txt" (debug mode, under "SHOW2_R" only).
void NC_LoopNode_Dump(const NC_LoopNode* node);

int32_t NC_IntList_Find(int32_t value, const int32_t* list, int32_t count);
void NC_IntList_Insert(int32_t value, int32_t* list, int32_t* count);
