/*
 * Gives access to the attribute lists of 2-D entities, solids, faces and edges, checking that the
 * thing is live or the pointer is not null before the part's attribute library is called. Faces
 * and edges have no list of their own to ask for: their mark holds a list number, which MarkedList
 * turns into the list. EnsureEntityAttList makes list and mark together when an entity has none.
 */
#include "plugins/attributes/attr_lists_adapter.h"

#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "plugins/api/qv_plugin.h"
#include "solids/table/attr_marks.h"
#include "solids/table/solid_table.h"

namespace uatr_lists {

namespace {

// The slot is tested first, so an id that unpacks to slot 0 or below never reaches IsValidGeo.
bool LiveGeo(int32_t packedId) {
  const GeoRef ref = UnpackGeoId(packedId);
  return ref.slot > 0 && IsValidGeo(ref);
}

// The face (kind 0) or edge of the solid's body with that persistent id; not valid otherwise.
CBiGeometry SolidEntity(int32_t solid, int64_t id, int32_t kind) {
  if (!IsSolidLive(solid)) return CBiGeometry();
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return CBiGeometry();
  const CBiEntity e(body, CBiId(uint64_t(id)));
  const int wanted = kind == 0 ? 2 : 1;  // geometry types: 2 face, 1 edge
  if (!e.valid() || e.entity_type() != 2 || e.geometry_type() != wanted) return CBiGeometry();
  return CBiGeometry(e);
}

// Null both for an entity without a mark and for one that is not valid.
AttList* MarkedList(const CBiEntity& e) {
  int32_t number = -1;
  if (!e.valid() || !GetAttrMark(e, &number)) return nullptr;
  return GetAttrSet(number);
}

}  // namespace

AttList* GetGeoAttList(int32_t packedId) { return LiveGeo(packedId) ? GetGeoAttrSet(UnpackGeoId(packedId)) : nullptr; }
AttList* AddGeoAttList(int32_t packedId) { return LiveGeo(packedId) ? ::AddGeoAttList(UnpackGeoId(packedId)) : nullptr; }
AttList* GetSolidAttList(int32_t solid) { return IsSolidLive(solid) ? ::GetSolidAttList(solid) : nullptr; }
// The :: is needed: without it the call would find this function again and recurse without end.
AttList* AddSolidAttList(int32_t solid) { return IsSolidLive(solid) ? ::AddSolidAttList(solid) : nullptr; }

AttList* GetEntityAttListById(int32_t solid, int64_t id, int32_t kind) { return MarkedList(SolidEntity(solid, id, kind)); }

AttList* AddEntityAttListById(int32_t solid, int64_t id, int32_t kind) {
  // Stays null when the call below stores no list, so a failure reaches the caller as null.
  void* list = nullptr;
  if (kind == 0)
    qv_AddFaceAttList(solid, id, &list);
  else
    qv_AddEdgeAttList(solid, id, &list);
  return static_cast<AttList*>(list);
}

AttList* GetEntityAttList(int32_t entity) { return MarkedList(CBiEntity(UBiEntity(entity))); }

// An entity that already has a mark just gets its list returned, with no new list and no undo
// record. On every early return out is null.
void EnsureEntityAttList(int32_t entity, bool recordUndo, int32_t kind, int32_t solid, int64_t id, AttList** out) {
  if (out) *out = nullptr;
  const CBiEntity e{UBiEntity(entity)};
  if (!e.valid()) return;
  int32_t number = -1;
  if (!GetAttrMark(e, &number)) {
    number = NewAttList();
    if (number < 0) return;
    UndoAttributeEdit record;
    record.action = 0;
    record.entityClass = kind;
    record.value = number;
    // The persistent id is read from the entity itself, not taken from the id argument.
    record.entityTag = int64_t(uint64_t(e.id()));
    record.solid = solid;
    // The same record makes the mark and is then kept for undo, so both describe one edit.
    ApplyAttrMark(record);
    if (recordUndo) AddAttrSetUndo(record);
    // Reading the mark back confirms that it was made; if not, the caller gets null instead of a
    // list the entity does not refer to.
    if (!GetAttrMark(e, &number)) return;
  }
  (void)id;
  if (out) *out = GetAttrSet(number);
}

int32_t GetPartAttDef(const char* name) { return name ? FindAttrDefKey(name) : -1; }
bool InstallAttDef(const char* name, int32_t type) { return name && ::InstallAttDef(name, type); }
Attribute* GetAttribute(AttList* list, int32_t def) { return list ? FindAttrDef(list, def) : nullptr; }
Attribute* AddAttribute(AttList* list, int32_t def) { return list ? ::AddAttribute(list, def) : nullptr; }
bool SetAttributeBinary(Attribute* att, const void* bytes, size_t size) { return att && SetAttrBinary(att, bytes, size); }
bool DeleteAttribute(AttList* list, int32_t def) { return list && ::DeleteAttribute(list, def); }

}  // namespace uatr_lists
