// Plug-ins remove attributes and whole attribute lists of coordinate systems, geometry entities,
// operations, solids, workgroups and tools. A removed list is emptied and its owner refers to no
// list any more; an owner without a list (or a part whose attributes are not loaded) answers -1
// and nothing changes. A solid's face or edge only loses the mark that names its list: the list
// itself stays, so that undoing the removal (recorded with the latest undo step) gives the entity
// back the same list.
#include <cstdint>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "solids/bi/body_interface.h"
#include "solids/table/attr_marks.h"

#include "geometry/attr_lists.h"
#include "geometry/georef.h"
#include "geometry/entity_access.h"
#include "plugins/api/qv_plugin.h"
#include "solids/table/solid_table.h"

namespace {

// -1 no such solid, -2 the body has no face (edge) of that id, -3 it carries no list, and for an
// edge -4 when the number it carries names no list of the part.
int32_t DeleteEntityAttList(int32_t solid, int64_t id, bool edge) {
  if (!IsSolidLive(solid)) return -1;
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return -2;
  const CBiEntity e(body, CBiId(uint64_t(id)));
  if (edge ? !CBiEdge(e).is() : !CBiFace(e).is()) return -2;
  int32_t number = -1;
  if (!GetAttrMark(e, &number)) return -3;
  if (edge && !GetAttrSet(number)) return -4;
  UndoAttributeEdit record;
  record.action = 1;
  record.entityClass = edge ? 1 : 0;
  record.value = number;
  record.entityTag = id;
  record.solid = solid;
  ApplyAttrMark(record);
  AttachAttributeEdit(record);
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_DeleteAttribute(void* list, int32_t definition) {
  if (!list) return -1;
  AttList* l = static_cast<AttList*>(list);
  if (definition < 0 || definition >= GetPartAttDefCount() || !FindAttrDef(l, definition)) return -2;
  return DeleteAttribute(l, definition) ? 0 : -2;
}

int32_t qv_DeleteCSAttList(int32_t cs) {
  if (!IsAttStoreActive() || cs < -32768 || cs > 32767) return -1;
  return DeleteCSAttList(int16_t(cs)) ? 0 : -1;
}

int32_t qv_DeleteGeoAttList(int32_t id) {
  if (!IsAttStoreActive()) return -1;
  const GeoRef ref = UnpackGeoId(id);
  if (ref.slot <= 0 || !IsValidGeo(ref) || !GetGeoAttrSet(ref)) return -1;
  return DeleteGeoAttList(ref) ? 0 : -1;
}

int32_t qv_DeleteOpAttList(int32_t op) {
  if (!IsAttStoreActive() || op < 0 || op > 32767) return -1;
  return DeleteOpAttList(int16_t(op)) ? 0 : -1;
}

int32_t qv_DeleteSolidAttList(int32_t solid) {
  if (!IsAttStoreActive() || !IsSolidLive(solid)) return -1;
  return DeleteSolidAttList(solid) ? 0 : -1;
}

int32_t qv_DeleteWGAttList(int32_t wg) {
  if (!IsAttStoreActive() || wg < 0 || wg > 32767) return -1;
  return DeleteWGAttList(int16_t(wg)) ? 0 : -1;
}

int32_t qv_DeleteToolAttList(int32_t tool) { return DeleteToolAttList(tool) ? 0 : -1; }

int32_t qv_DeleteFaceAttList(int32_t solid, int64_t face) { return DeleteEntityAttList(solid, face, false); }
int32_t qv_DeleteEdgeAttList(int32_t solid, int64_t edge) { return DeleteEntityAttList(solid, edge, true); }

}  // extern "C"
