#pragma once
// Display by feature and by colour attribute: the display mode (0 normal colours, 1 feature
// colours, m >= 2 the value of colour layer m - 1), the caches every per-entity colour question
// is answered from (rebuilt only after attributes change), the 2-D drawing scope, and the mode
// button of the display-options toolbar.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/georef.h"
#include "plugins/attributes/uatr.hpp"

struct EntityColorKey {
  int32_t kind = 0;  // 0 2-D entity, 1 face or edge, 2 a solid as owner, 3 a solid body's own attribute
  int32_t owner = 0;
  int64_t entity = 0;
  int32_t layer = 0;  // -1 the feature layer, k >= 1 colour layer k
  bool operator<(const EntityColorKey& o) const {
    return std::tie(kind, owner, entity, layer) < std::tie(o.kind, o.owner, o.entity, o.layer);
  }
};

namespace UATR {
using ColorValue = std::array<uint8_t, 32>;
struct ColorSlot {
  int32_t slot = 0;
  int32_t count = 0;
};
struct ColorTable {
  std::map<ColorValue, ColorSlot> values;
  std::set<int32_t> slots;
};
using AttrColorTableMap = std::map<std::string, ColorTable>;

// The display functions of the module interface. GetDisplayMode: the current mode.
// SetDisplayMode: the previous mode; the mode is set as SetMode does (out of range, negative
// too: 0). GetGlobalColorTableMap: the colour tables of the caches, rebuilt first when stale
// (markDirty makes them stale). GetGeosActiveColor: the display's colour of the thing, 0, or
// -1 (out unchanged) when it has none in the current mode or is of no colourable kind.
int32_t GetDisplayMode();
int32_t SetDisplayMode(int32_t mode);
const AttrColorTableMap& GetGlobalColorTableMap(bool markDirty);
int32_t GetGeosActiveColor(const Geos& g, MaterialAttr& out);
}  // namespace UATR

// The colour attributes of the global table in layer order: the flagged ones (readOnly), then
// the others, each group in table order. Layer k is entry k - 1.
UATR::AttrTable ColorLayers();
// A value as four components: 32 bytes as they stand, 24 bytes with a zero fourth, else zeros.
UATR::ColorValue ColorValueOf(const UATR::Attr& a);
// Bytes 0..3 red, green, blue, fourth component, each truncated from x 255, modulo 256.
int32_t PackColor(const UATR::Attr& a);

void RebuildColorCaches();
const std::map<EntityColorKey, int32_t>& EntityColorMap();
const std::vector<bool>& LayerUseBits();
const UATR::AttrColorTableMap& ColorTables();
void AddColorValues(const UATR::AttrTable& t, UATR::AttrColorTableMap& tables);

// Null: the normal colour applies. A colour layer's answer is a shared buffer the next lookup
// overwrites.
const UATR::MaterialAttr* GetActiveColor(bool isSolid, int32_t owner, int64_t entity, bool isBody, bool isEdge,
                                         bool subEntityBody);
int32_t FeatureOfEntity(bool isSolid, int32_t owner, int64_t entity, bool isBody);

// The current mode; a mode of 0 or more is set first (above the last mode: 0).
int32_t SetMode(int32_t mode);
int32_t ModeCount();
// The picture of the toolbar's item 21 for a mode.
int16_t ModePicture(int32_t mode);
// A click goes to the next usable mode, a long press shows the menu of modes.
void ShowDisplayModeMenu(bool interactive);
// The menu's command for a mode is mode + 3.
constexpr int16_t kDisplayModeMenuId = 31325;

// What the colour display reaches in the program; empty members do nothing (a part counts as
// open).
struct ColorDisplayHooks {
  void (*markSolidsForRedraw)() = nullptr;  // the cached graphics of every solid
  bool (*partOpen)() = nullptr;
  // Whether the mouse button is still down: a playing script answers for its own button, the
  // program's event layer otherwise (empty: the event layer).
  bool (*stillDown)() = nullptr;
  void (*updateProcessDialog)() = nullptr;
};
void SetColorDisplayHooks(const ColorDisplayHooks& hooks);

// The 2-D drawing scope: the entity being drawn and its workgroup.
void BeginAttrColorScope(int32_t index, int32_t type, int32_t wg);
void BeginAttrColorScope(const GeoRef* ref, int32_t wg);
void EndAttrColorScope();
// The pen colour of the entity in the scope (components 0..65535); false outside a scope, in
// mode 0 and for an entity without a colour.
bool ScopedAttrColor(uint16_t* red, uint16_t* green, uint16_t* blue);
