#pragma once
// The named colour and layer attributes of geometry entities, and the attribute and simulation
// notifications of solids.
#include "geometry/georef.h"

#include <cstddef>
#include <cstdint>

// Colour: a 24-byte binary value (definition kind 4). Layer: a text (definition kind 3).
constexpr char kGeoColourAttrName[] = "ZOV/TYSA_COLOUR";
constexpr char kGeoLayerAttrName[] = "PXA/TYSA_LAYER";
constexpr int32_t kGeoColourAttrKind = 4;
constexpr int32_t kGeoLayerAttrKind = 3;
constexpr int32_t kGeoColourAttrSize = 24;

// False for a null output, an undefined name, an entity without attribute list or without the
// attribute (or one whose stored colour is not 24 bytes); otherwise the value is copied out. The
// layer text is cut to size - 1 bytes and terminated.
bool GetGeoColourAttr(const GeoRef& ref, uint8_t out[kGeoColourAttrSize]);
bool GetGeoLayerAttr(const GeoRef& ref, char* out, size_t size);
// False for a null value; the definition is made when the name is not defined yet and the
// entity's attribute list when it has none. False, with nothing changed, when either cannot be
// made (no part attributes loaded, an invalid entity, a name defined with another kind).
bool SetGeoColourAttr(const GeoRef& ref, const uint8_t value[kGeoColourAttrSize]);
bool SetGeoLayerAttr(const GeoRef& ref, const char* value);

// When the part defines an attribute of that name and the solid has an attribute list, the
// attribute is taken off the solid.
void DeleteSolidAttr(int32_t solid, const char* name);
// The machine simulation's node of the solid is stale: its "mm_sim_node" attribute goes and the
// named callback "cbMachineManagerSimDirty" is called when a plug-in registered it.
void NotifySolidSimDirty(int32_t solid);
// The machine simulation's picture of the part is stale: the named callback
// "cbMachineManagerSimDirty" is called, without arguments, when a plug-in registered it.
void NotifyMachineSimDirty();
