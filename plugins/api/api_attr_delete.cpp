// Plug-ins remove attributes and whole attribute lists of coordinate systems, geometry entities,
// operations, solids, workgroups and tools. A removed list is emptied and its owner refers to no
// list any more; an owner without a list (or a part whose attributes are not loaded) answers -1
// and nothing changes.
#include <cstdint>

#include "geometry/attr_lists.h"
#include "geometry/georef.h"
#include "geometry/entity_access.h"
#include "plugins/api/qv_plugin.h"
#include "solids/table/solid_table.h"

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

}  // extern "C"
