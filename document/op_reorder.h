#pragma once
// Moving operations to other numbers, sorting the whole list and imposing an order. Records
// never move for a reorder: only the list entries, the tile flags and the per-operation tool
// sets change place, so slots, comments, custom data and toolpaths stay with their records.
#include <cstdint>

// What the reorder tells the windows and dialog modules once the list has its new order. The
// windows fill these at start-up; an empty hook does nothing.
struct OpReorderHooks {
  void (*invalOpTileWindow)() = nullptr;       // the whole operation tile window
  void (*drawTileListNeighbours)() = nullptr;  // the edge tiles of the list
  // A dialog module told about the new first selected operation: (module, message, op, 0).
  void (*callDlogModule)(int32_t module, int32_t message, int32_t op, int32_t arg) = nullptr;
  void (*redrawTiles)(int32_t which) = nullptr;  // qv_RedrawTiles
  void (*updateCAMPaletteItems)() = nullptr;
};
void SetOpReorderHooks(const OpReorderHooks& hooks);
const OpReorderHooks& GetOpReorderHooks();

// Sorts the operation list: by flow, then (within one flow and coordinate system) by tool
// number, operations of one process keeping their order. One undoable step. On a machine with
// several flows one empty number is left between consecutive flows.
void SortOps();
extern "C" int32_t qv_SortOps();  // 0

// Imposes the order of ops (count operation numbers; position i is rank i). Operations not
// listed move ahead of the listed ones, in their current order; numbers without an operation
// are ignored. With checkOnly nothing changes and the result tells whether every process keeps
// its operations in order: 0 yes, -2 in another order, -3 with another count. -1 without an
// operation list. Records no undo state.
int32_t ReorderOps(int32_t count, const int32_t* ops, bool checkOnly);
// Mode 1 checks (ReorderOps with checkOnly), any other mode applies; the values are operation
// numbers in both. -1 for an empty or missing list; after a successful reorder the tiles and
// palette are redrawn.
extern "C" int32_t qv_ReorderOps(int32_t count, const int32_t* ops, int32_t mode);

// One record of the tree list of ReslotOpsInTreeOrder.
struct OpTreeRecord {
  int16_t slot = 0;
  int16_t parent = -1;  // -1 none
  uint8_t flag = 0;
};
// After a creation that made several operations with parent links: the j-th operation of the
// group receives the record of the j-th one in depth-first order of the links, and process
// offset j. Nothing for fewer than two records, no flagged record or a negative slot.
void ReslotOpsInTreeOrder(OpTreeRecord* records, int32_t n);
