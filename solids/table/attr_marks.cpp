/*
 * Keeps one integer attribute on modeller entities and replays its creation and removal for undo
 * and redo. AddAttrSetUndo attaches a record to an undo step; on replay the undo manager calls
 * Replay, which picks ApplyAttrMark or RevertAttrMark, and both find the entity again by its id.
 * InstallAttrMarkReplay has to run before any replay can reach these functions.
 */
#include "solids/table/attr_marks.h"

#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "solids/table/solid_table.h"

namespace {

bool HasMark(const CBiEntity& entity, BiAttrDef def) { return def != 0 && entity.find_attribute(def) != 0; }

void PutMark(CBiEntity& entity, BiAttrDef def, int32_t value) {
  const int counts[1] = {1};
  const void* values[1] = {&value};
  entity.create_attribute(def, counts, values);
}

// The undo manager tells a replayed record apart only by whether it makes the mark: a redo makes
// it for an action 0, an undo for an action 1. Taking the mark off is the same either way.
void Replay(const UndoAttributeEdit& record, bool create) {
  // Undoing a removal arrives as create true with action 1: true == false fails, so the record is
  // reverted and the mark put back. Redoing it arrives as create false: false == false holds, so
  // it is applied and the mark taken off.
  if (create == (record.action == 0))
    ApplyAttrMark(record);
  else
    RevertAttrMark(record);
}

}  // namespace

BiAttrDef AttrMarkDef() {
  // The definition is looked up on each call and not cached, so it belongs to the database open
  // now.
  if (const BiAttrDef def = BiAttributeDefFind(kAttrMarkName)) return def;
  const int fieldTypes[1] = {1};  // one integer field
  return BiAttributeDefCreate(kAttrMarkName, 1, fieldTypes);
}

CBiGeometry AttrMarkEntity(const UndoAttributeEdit& record) {
  const CBiId id(uint64_t(record.entityTag));
  const CBiId body = GetSolidBiId(record.solid);
  if (uint64_t(body) != 0) {
    CBiGeometry g(body, id);
    if (g.valid()) return g;
  }
  return CBiGeometry(CBiEntity(id));
}

void ApplyAttrMark(const UndoAttributeEdit& record) {
  CBiGeometry entity = AttrMarkEntity(record);
  if (!entity.valid()) return;
  const BiAttrDef def = AttrMarkDef();
  if (def == 0) return;
  if (record.action == 0) {
    if (!HasMark(entity, def)) PutMark(entity, def, record.value);
  } else if (record.action == 1) {
    if (HasMark(entity, def)) entity.delete_attribute(def);
  }
}

void RevertAttrMark(const UndoAttributeEdit& record) {
  CBiGeometry entity = AttrMarkEntity(record);
  if (!entity.valid()) return;
  const BiAttrDef def = AttrMarkDef();
  if (def == 0) return;
  if (record.action == 0) {
    if (HasMark(entity, def)) entity.delete_attribute(def);
  } else if (record.action == 1) {
    PutMark(entity, def, record.value);
  }
}

bool GetAttrMark(const CBiEntity& entity, int32_t* value) {
  // Uses the plain lookup, so reading a mark does not create the definition. A null value pointer
  // just asks whether there is a mark.
  const BiAttrDef def = BiAttributeDefFind(kAttrMarkName);
  std::vector<int32_t> items;
  if (def == 0 || !entity.attribute_ints(def, 0, &items) || items.empty()) return false;
  if (value) *value = items[0];
  return true;
}

void AddAttrSetUndo(const UndoAttributeEdit& record) {
  UndoAttributeEdit created = record;
  // The action is forced to 0 on a copy, whatever the caller's record holds.
  created.action = 0;
  AttachAttributeEdit(created);
}

void InstallAttrMarkReplay() {
  // The current hooks are read first so that the others survive the update.
  UndoRefreshHooks hooks = GetUndoRefreshHooks();
  hooks.applyAttributeEdit = &Replay;
  SetUndoRefreshHooks(hooks);
}
