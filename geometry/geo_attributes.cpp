/*
 * Reads and writes two named attributes on geometry entities and tells the machine simulation when
 * its data is stale. Getters only look up the definition and the entity's list, while setters go
 * through MakeNamed, which creates what is lacking. A definition name is first turned into a key,
 * and a negative key means the part does not define it.
 */
#include "geometry/geo_attributes.h"

#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "services/plugin_registries.h"

#include <cstring>

namespace {

// The entity's attribute of a named definition, or null.
Attribute* FindNamed(const GeoRef& ref, const char* name) {
  const int32_t key = FindAttrDefKey(name);
  if (key < 0) return nullptr;
  return FindAttrDef(GetGeoAttrSet(ref), key);
}

// The entity's attribute of a named definition, the definition and the list made as needed.
Attribute* MakeNamed(const GeoRef& ref, const char* name, int32_t kind) {
  // The entity first: a call that cannot succeed leaves the definitions as they were.
  const bool listOwner = ref.type == kGeoPoint || ref.type == kGeoLine ||
                         ref.type == kGeoCircle || ref.type == kGeoCurve;
  if (!IsAttStoreActive() || !listOwner || !IsValidGeo(ref)) return nullptr;
  if (FindAttrDefKey(name) < 0 && !DefineAttr(name, kind)) return nullptr;
  // The key is looked up again because the definition may have been made just above.
  const int32_t key = FindAttrDefKey(name);
  // The kind is checked before the list is created, so a name defined with another kind does not
  // leave the entity with a new empty list.
  if (key < 0 || GetPartAttDefType(key) != kind) return nullptr;
  AttList* list = GetOrCreateGeoAttrSet(ref);
  return list ? AddAttribute(list, key) : nullptr;
}

}  // namespace

bool GetGeoColourAttr(const GeoRef& ref, uint8_t out[kGeoColourAttrSize]) {
  if (!out) return false;
  const Attribute* att = FindNamed(ref, kGeoColourAttrName);
  // A stored value of another length returns false before anything is copied, leaving out
  // unchanged.
  if (AttrBinarySize(att) != kGeoColourAttrSize) return false;
  return GetAttrBinary(att, out, kGeoColourAttrSize);
}

bool GetGeoLayerAttr(const GeoRef& ref, char* out, size_t size) {
  if (!out || size == 0) return false;
  return GetAttrText(FindNamed(ref, kGeoLayerAttrName), out, size);
}

bool SetGeoColourAttr(const GeoRef& ref, const uint8_t value[kGeoColourAttrSize]) {
  if (!value) return false;
  Attribute* att = MakeNamed(ref, kGeoColourAttrName, kGeoColourAttrKind);
  return att && SetAttrBinary(att, value, kGeoColourAttrSize);
}

bool SetGeoLayerAttr(const GeoRef& ref, const char* value) {
  if (!value) return false;
  Attribute* att = MakeNamed(ref, kGeoLayerAttrName, kGeoLayerAttrKind);
  return att && SetAttrText(att, value);
}

void DeleteSolidAttr(int32_t solid, const char* name) {
  const int32_t key = FindAttrDefKey(name);
  if (key < 0) return;
  if (AttList* list = GetSolidAttList(solid)) DeleteAttribute(list, key);
}

void NotifySolidSimDirty(int32_t solid) {
  // The attribute goes first, so a plug-in that inspects the solid from the callback no longer
  // finds the old node.
  DeleteSolidAttr(solid, "mm_sim_node");
  NotifyMachineSimDirty();
}

void NotifyMachineSimDirty() {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbMachineManagerSimDirty", &proc) == 0 && proc) proc();
}
