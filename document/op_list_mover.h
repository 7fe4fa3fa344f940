#pragma once
// The operations that must move together when the operation list moves a synchronised block:
// each with the selection state it had, kept in number order, and the block's move in the
// operation table. The move renumbers through MoveOp only, so records, comments, custom data
// and toolpaths stay with their operations (the same rule as a sort, document/op_reorder.h).
#include <cstdint>
#include <vector>

struct OpListMover {
  struct Entry {
    int16_t op = 0;
    bool selected = false;
  };
  std::vector<Entry> entries;

  void Clear() { entries.clear(); }
  bool Contains(int16_t op) const;
  // An operation already in the set keeps its first entry.
  void Add(int16_t op, bool selected);
  void Sort();
};

// Adds every existing operation not yet in the set that holds syncId in one of its
// synchronisation slots 0, 1, 4 or 5 (with its own selection bit), then, from each one added,
// the operations reached through its other non-zero slots of those four.
void CollectSyncedOps(OpListMover& mover, int32_t syncId);
// The set of a synchronised move: every existing, selected operation with the operations its
// slots 0, 1, 4 and 5 reach (slots 2 and 3 do not bind a move), sorted.
void CollectSelectedOpsWithSynced(OpListMover& mover);

// Gives the set's operations, in their order, the numbers target, target + 1, ... . False, the
// table unchanged, when a number would lie beyond the table or is held by an operation outside
// the set.
bool MoveOpListTo(const OpListMover& mover, int16_t target);
