/*
 * Runs the sync item list through estimate, simulation and time update, then copies each item's
 * operation, syncs and times into one vector per flow.
 */
#include "document/sync_mover.h"
#include "ui/syncchart/sync_item_list.h"

bool BuildSyncPlacementList(int32_t timingSet, SyncPlacementList& out) {
  const bool schematic = timingSet == 1;
  SyncItemList list;
  list.BuildItems();
  list.RunEstimate();
  list.Simulate(schematic, false);
  list.UpdateTimes(schematic);
  out.flows.clear();
  for (int32_t f = 0; f < list.FlowCount(); ++f) {
    // The list holds the machine's flows in number order; the placement indexes them from 0.
    const size_t index = size_t(list.FlowNumber(f) - 1);
    // Flow numbers may leave gaps: flow 3 alone gives index 2 and three entries, the first two
    // empty.
    if (out.flows.size() <= index) out.flows.resize(index + 1);
    for (int32_t i = 0; i < list.ItemCount(f); ++i) {
      const SyncItem* it = list.Item(f, i);
      SyncListItem item;
      item.op = it->op;
      item.secondary = it->kind != kSyncItemOp || it->op <= 0;
      // An id of 0 counts as no sync: slot 5 then stands in for slot 4, and below, slot 0 for slot
      // 1.
      item.startSync = it->slots[4].id != 0 ? it->slots[4].id : it->slots[5].id;
      item.endSync = it->slots[1].id != 0 ? it->slots[1].id : it->slots[0].id;
      item.start = it->start;
      item.end = it->end;
      out.flows[index].push_back(item);
    }
  }
  return true;
}
