/*
 * Walks the entries of a selection list by kind and hands those that still belong to the solid's
 * modeller body either to an id handle or to the modeller's own selection. The list functions
 * rewind the list and repeat this for each body.
 */
#include "solids/modeller/solid_selection.h"

#include "solids/modeller/handle_array.h"
#include "solids/table/solid_table.h"

bool CSolidListBody::CollectBiIds(int32_t kind, int32_t* count, Handle* ids) {
  const CBiBody body(GetSolidBiId(Solid()));
  if (!body.is() || !count || !ids) return false;
  ResetByKind(kind);
  SolidListItem item;
  bool all = true;
  while (NextMatch(&item)) {
    const CBiGeometry g{UBiEntity(item.tag)};
    if (!g.is() || g.body_id() != body.id()) continue;  // an entity the body no longer has
    // The append stands before the && so that entities after a failed one are still tried; one
    // failure is enough to return false.
    all = AppendBiId(ids, count, g.id()) && all;
  }
  return all;
}

void CSolidListBody::SelectInModeller(int32_t kind) {
  CBiBody body(GetSolidBiId(Solid()));
  if (!body.is()) return;
  // The body's earlier selection is cleared first, so that just the matching entities end up
  // selected.
  body.deselect(1);
  ResetByKind(kind);
  SolidListItem item;
  while (NextMatch(&item)) {
    CBiEntity e{UBiEntity(item.tag)};
    if (e.is() && e.body_id() == body.id()) e.select(0);
  }
}

bool CollectSolidListBiIds(CSolidList& list, int32_t kind, int32_t* count, Handle* ids) {
  list.ResetIterator(0);
  int32_t solid = 0;
  CSolidListBody* entry = nullptr;
  // Ids of successive bodies are appended to the same handle, so count runs on from the caller's
  // value.
  while (list.NextBody(&solid, &entry))
    if (entry) entry->CollectBiIds(kind, count, ids);
  return false;
}

bool SelectSolidListInModeller(CSolidList& list, int32_t kind) {
  list.ResetIterator(0);
  int32_t solid = 0;
  CSolidListBody* entry = nullptr;
  while (list.NextBody(&solid, &entry))
    if (entry) entry->SelectInModeller(kind);
  return false;
}
