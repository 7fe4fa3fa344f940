#pragma once
// The user-attribute colour of the 2-D entity being drawn: the drawing code opens a scope around
// each entity or annotation, and the pen colour chooser asks for the scope's colour. The user
// attributes fill the hooks at start-up; without them no entity has an attribute colour.
#include <cstdint>

#include "geometry/georef.h"

struct AttrColorScopeHooks {
  void (*begin)(int32_t index, int32_t type, int32_t wg) = nullptr;  // wg -1: the scope's workgroup stays
  void (*end)() = nullptr;
  // The colour of the entity in the scope (components 0..65535); false for none.
  bool (*scopedColor)(uint16_t* red, uint16_t* green, uint16_t* blue) = nullptr;
};
void SetAttrColorScopeHooks(const AttrColorScopeHooks& hooks);
const AttrColorScopeHooks& GetAttrColorScopeHooks();

// Open for the drawing of one entity (slot or annotation index, type) of workgroup wg.
class AttrColorScope {
 public:
  AttrColorScope(int32_t index, int32_t type, int32_t wg);
  ~AttrColorScope();
  AttrColorScope(const AttrColorScope&) = delete;
  AttrColorScope& operator=(const AttrColorScope&) = delete;
};

// The user-attribute colours of the solids' faces in the OpenGL views, filled by the user
// attributes: without them every face takes its normal colour.
struct AttrSolidColourHooks {
  // Faces may take colours of their own (a colour mode is on).
  bool (*active)() = nullptr;
  // The colour of a face by its persistent id (0: the body drawn whole), 8-bit components.
  bool (*faceColour)(int32_t solid, int64_t faceId, uint8_t rgb[3]) = nullptr;
  // The colour of an edge by its persistent id; false: the edge keeps its normal colour.
  bool (*edgeColour)(int32_t solid, int64_t edgeId, uint8_t rgb[3]) = nullptr;
};
void SetAttrSolidColourHooks(const AttrSolidColourHooks& hooks);
const AttrSolidColourHooks& GetAttrSolidColourHooks();
