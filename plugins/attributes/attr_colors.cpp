/*
 * Works out the colour an entity is drawn in under the current display mode, and moves between the
 * modes. RebuildColorCaches walks the attributed things after a change and files a feature id or a
 * packed colour under kind, owner, entity and layer; GetActiveColor and FeatureOfEntity answer
 * from that map. For 2-D drawing, BeginAttrColorScope names the entity, ScopedAttrColor gives its
 * pen colour and EndAttrColorScope closes the scope. The mode lives in the shared
 * FeatureColorState, where SetMode and ShowDisplayModeMenu change it and have the solids redrawn.
 */
#include "plugins/attributes/attr_colors.h"

#include <cstring>

#include "display/geowindow/geo_repaint.h"
#include "geometry/workgroups.h"
#include "platform/toolbox_util.h"
#include "platform/codepage.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/oswin/oswin.h"
#include "platform/quickdraw.h"
#include "plugins/attributes/feature_state.h"
#include "services/res_access.h"
#include "solids/table/solid_table.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

FeatureColorState& S() { return GetFeatureColorState(); }

constexpr int16_t kToolbarWindow = 121;
constexpr int16_t kModeItem = 21;
constexpr int32_t kNormalColoursText = 19;   // "Display Korvanex Colors"
constexpr int32_t kFeatureColoursText = 18;  // "Display Feature Colors"

// The meaning of a value depends on the layer in its key: a feature id for layer -1, a colour
// packed by PackColor for layers from 1 up.
std::map<EntityColorKey, int32_t> gEntityColorMap;
// Entry 0 tells whether a feature is in use, entry k whether colour layer k is. It starts with one
// false entry so that entry 0 can be read before the first rebuild.
std::vector<bool> gLayerUse(1, false);
UATR::AttrColorTableMap gColorTables;
UATR::MaterialAttr gShared;  // the answer of a colour layer; the next lookup overwrites it
int32_t gScopeKey = -1;
// Stays -1 until a scope names a workgroup; GetActiveColor then takes the current one.
int32_t gScopeWG = -1;
// Solid-graphics invalidation and the item's picture go through the hooks of those owners.
ColorDisplayHooks gHooks;

void MarkSolidsForRedraw() {
  if (gHooks.markSolidsForRedraw) gHooks.markSolidsForRedraw();
}

void ShowModePicture() {
  TKSetItemPicture(kToolbarWindow, kModeItem, ModePicture(S().displayMode), true);
}

bool PartOpen() { return gHooks.partOpen ? gHooks.partOpen() : true; }
bool ButtonStillDown() { return gHooks.stillDown ? gHooks.stillDown() : StillDown(); }

// Refills just the map from feature id to colour, without walking the entities, for a lookup that
// finds it empty although the caches are not stale.
void FillFeatureColors() {
  for (const UATR::Attr& f : UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature)) {
    const FeatureRecord r = DecodeFeatureRecord(f, false);
    S().featureColorMap[r.id] = r.color;
  }
}

std::string Text(int32_t id, const char* fallback) {
  char buf[256];
  if (LoadStringA(GetModuleHandleA(nullptr), UINT(id), buf, int32_t(sizeof buf)) > 0) return buf;
  return fallback;
}

void AppendItem(MenuHandle menu, const std::string& text) {
  // A literal text: the item is appended first and its text set afterwards, so that characters
  // with a meaning to AppendMenu stay as they are.
  appendmenu(menu, "x");
  setmenuitemtext(menu, CountMItems(menu), text.substr(0, 255).c_str());
}

// Mode 1 needs a feature in use. Mode m from 2 up stands for layer k = m - 1: a flagged layer must
// be in use, while the others may be chosen before anything carries them. The use bits must be
// current when this is called.
bool ModeUsable(int32_t m, const UATR::AttrTable& layers) {
  if (m == 1) return LayerUseBits()[0];
  const size_t k = size_t(m - 1);
  if (k == 0 || k > layers.size()) return false;
  return !layers[k - 1].readOnly || (k < LayerUseBits().size() && LayerUseBits()[k]);
}

}  // namespace

void SetColorDisplayHooks(const ColorDisplayHooks& hooks) { gHooks = hooks; }

// Two passes keep the table order within each group. A table of A (not flagged), B (flagged), C
// (not flagged) gives B, A, C, so A is layer 2 and is shown by mode 3. The caches and the menu
// must both number layers this way, or a mode would show another layer's colours.
UATR::AttrTable ColorLayers() {
  const UATR::AttrTable colours = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskColor);
  UATR::AttrTable out;
  for (const UATR::Attr& a : colours)
    if (a.readOnly) out.push_back(a);
  for (const UATR::Attr& a : colours)
    if (!a.readOnly) out.push_back(a);
  return out;
}

UATR::ColorValue ColorValueOf(const UATR::Attr& a) {
  UATR::ColorValue v{};
  if (a.data.size() == 32 || a.data.size() == 24) std::memcpy(v.data(), a.data.data(), a.data.size());
  return v;
}

// Red 1.0, green 0.5, blue 0 and fourth 0 give the bytes 255, 127, 0, 0, packed as 0x00007FFF.
int32_t PackColor(const UATR::Attr& a) {
  const UATR::ColorValue v = ColorValueOf(a);
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    double c = 0;
    std::memcpy(&c, v.data() + 8 * i, 8);
    // Going through a 64-bit integer lets a component above 1 wrap: 1.5 becomes 382 and then 126.
    const int64_t byte = int64_t(c * 255.0);
    packed |= uint32_t(uint8_t(byte & 0xFF)) << (8 * i);
  }
  return int32_t(packed);
}

void AddColorValues(const UATR::AttrTable& t, UATR::AttrColorTableMap& tables) {
  for (const UATR::Attr& a : t) {
    // Feature attributes come through here from RebuildColorCaches too and have no colour value to
    // count.
    if (a.type != UATR::eAttColor) continue;
    UATR::ColorTable& table = tables[a.key];
    const UATR::ColorValue v = ColorValueOf(a);
    auto it = table.values.find(v);
    if (it != table.values.end()) {
      ++it->second.count;
      continue;
    }
    // A new value takes the lowest free slot: with 0, 1 and 3 taken it gets 2. Values already in
    // the table keep theirs.
    int32_t slot = 0;
    while (table.slots.count(slot)) ++slot;
    table.values[v] = UATR::ColorSlot{slot, 1};
    table.slots.insert(slot);
  }
}

// Does nothing until colorCacheStale is set, so each lookup can afford to call it first.
void RebuildColorCaches() {
  FeatureColorState& s = S();
  if (!s.colorCacheStale) return;
  s.colorCacheStale = false;
  gEntityColorMap.clear();
  s.featureColorMap.clear();
  UATR::AttrTable L = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature);
  const size_t c = L.size();
  std::vector<int32_t> ids;
  for (const UATR::Attr& f : L) {
    const FeatureRecord r = DecodeFeatureRecord(f, false);
    s.featureColorMap[r.id] = r.color;
    ids.push_back(r.id);
  }
  const UATR::AttrTable layers = ColorLayers();
  // Features come first in L and layers after them, so index j below c is a feature and any other
  // j is layer j - c + 1. With 3 features, j = 4 is layer 2.
  L.insert(L.end(), layers.begin(), layers.end());
  gLayerUse.assign(layers.size() + 1, false);
  UATR::AttrColorTableMap tables;
  if (!L.empty()) {
    UATR::GeoListFilter filter;
    filter.flags = UATR::GLF_HAS_ATTRS;
    for (const UATR::Geos& g : UATR::GetGeoss(filter, L)) {
      for (size_t j = 0; j < L.size(); ++j) {
        const UATR::Attr* own = nullptr;
        for (const UATR::Attr& a : g.attrs)
          if (a.key == L[j].key) {
            own = &a;
            break;
          }
        if (!own) continue;
        // An entity's attribute with more than one byte of data carries its own value; otherwise
        // the value in the global table applies.
        const UATR::Attr& effective = own->data.size() > 1 ? *own : L[j];
        AddColorValues({effective}, tables);
        const bool feature = j < c;
        const int32_t value = feature ? ids[j] : PackColor(effective);
        const int32_t layer = feature ? -1 : int32_t(j - c + 1);
        if (g.kind & UATR::GEOS_GEOMETRY && (g.kind & UATR::GEOS_SOLID_CLASS) == 0) {
          gEntityColorMap[{0, g.owner, g.id, layer}] = value;
        } else if (g.kind == UATR::GEOS_BODY) {
          gEntityColorMap[{3, g.owner, 0, layer}] = value;
          // The kind 2 entry stands for the solid as a whole and is written by its body, faces and
          // edges alike, so the last one walked decides it.
          gEntityColorMap[{2, g.owner, 0, layer}] = value;
        } else if (g.kind & UATR::GEOS_SOLID_CLASS) {
          gEntityColorMap[{1, g.owner, g.id, layer}] = value;
          gEntityColorMap[{2, g.owner, 0, layer}] = value;
        }
        gLayerUse[feature ? 0 : size_t(layer)] = true;
      }
    }
  }
  // Built aside and moved in at the end, also when there is nothing to walk, so that old tables do
  // not outlive a rebuild.
  gColorTables = std::move(tables);
  MarkSolidsForRedraw();
}

const std::map<EntityColorKey, int32_t>& EntityColorMap() { return gEntityColorMap; }
const std::vector<bool>& LayerUseBits() { return gLayerUse; }
const UATR::AttrColorTableMap& ColorTables() { return gColorTables; }

const UATR::MaterialAttr* GetActiveColor(bool isSolid, int32_t owner, int64_t entity, bool isBody, bool isEdge,
                                         bool subEntityBody) {
  FeatureColorState& s = S();
  if (s.attrTableChanged) {
    if (gHooks.updateProcessDialog) gHooks.updateProcessDialog();
    s.attrTableChanged = false;
  }
  const int32_t mode = s.displayMode;
  if (mode == 0) return nullptr;
  RebuildColorCaches();
  // Must choose the same kinds as RebuildColorCaches files: a nonzero entity id means a face or
  // edge, and without one isBody separates the body's own attribute (3) from the solid as owner
  // (2).
  const int32_t kind = !isSolid ? 0 : entity != 0 ? 1 : isBody ? 3 : 2;
  if (!isSolid && owner == -1) owner = GetCurWG();
  if (mode == 1) {
    // Feature mode takes the exact entry and has no fallback to the body, unlike the colour layers
    // below.
    const auto it = gEntityColorMap.find({kind, owner, entity, -1});
    const int32_t f = it == gEntityColorMap.end() ? -1 : it->second;
    if (s.featureColorMap.empty()) FillFeatureColors();
    const auto c = s.featureColorMap.find(f);
    return c == s.featureColorMap.end() ? nullptr : &c->second;
  }
  const int32_t k = mode - 1;
  auto it = gEntityColorMap.find({kind, owner, entity, k});
  // A face without a colour of its own takes its body's; an edge does not.
  if (it == gEntityColorMap.end() && kind != 0 && !isEdge) it = gEntityColorMap.find({3, owner, 0, k});
  // A body asked for with subEntityBody may finally take the solid's kind 2 entry, which a
  // coloured face can have set.
  if (it == gEntityColorMap.end() && entity == 0 && isBody && subEntityBody) it = gEntityColorMap.find({2, owner, 0, k});
  if (it == gEntityColorMap.end()) return nullptr;
  const uint32_t packed = uint32_t(it->second);
  gShared = UATR::MaterialAttr();
  double* parts[] = {&gShared.red, &gShared.green, &gShared.blue, &gShared.alpha};
  for (int i = 0; i < 4; ++i) *parts[i] = double((packed >> (8 * i)) & 0xFF) / 255.0;
  return &gShared;
}

// Answers in any display mode, since the mode is not consulted; -1 means no feature.
int32_t FeatureOfEntity(bool isSolid, int32_t owner, int64_t entity, bool isBody) {
  RebuildColorCaches();
  const int32_t kind = !isSolid ? 0 : entity != 0 ? 1 : isBody ? 3 : 2;
  if (!isSolid && owner == -1) owner = GetCurWG();
  const auto it = gEntityColorMap.find({kind, owner, entity, -1});
  return it == gEntityColorMap.end() ? -1 : it->second;
}

int32_t ModeCount() { return 2 + int32_t(UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskColor).size()); }

int16_t ModePicture(int32_t mode) { return mode == 0 ? 31325 : mode == 1 ? 31326 : 31327; }

// A negative mode changes nothing and serves as a query. With three colour attributes the modes
// run from 0 to 4, and 5 falls back to 0.
int32_t SetMode(int32_t mode) {
  FeatureColorState& s = S();
  if (mode >= 0) {
    s.displayMode = mode >= ModeCount() ? 0 : mode;
    MarkSolidsForRedraw();
    ShowModePicture();
  }
  return s.displayMode;
}

// Without interactive it just brings the button's picture in line with the mode.
void ShowDisplayModeMenu(bool interactive) {
  FeatureColorState& s = S();
  if (!PartOpen()) return;
  const UATR::AttrTable layers = ColorLayers();
  const int32_t n = int32_t(layers.size());
  if (interactive) {
    FlushEvents(everyEvent, 0);
    const uint32_t start = TickCount();
    const uint32_t dbl = GetDblTime();
    Point mouse{};
    GetGlobalMouse(&mouse);
    Rect r = TKGetItemRectInSlot(kToolbarWindow, kModeItem);
    // The item's rectangle in screen coordinates.
    if (WindowPtr w = GetWindowOfNumber(kToolbarWindow)) {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPort(GrafPtr(w));
      Point tl{r.top, r.left}, br{r.bottom, r.right};
      LocalToGlobal(&tl);
      LocalToGlobal(&br);
      r = Rect{tl.v, tl.h, br.v, br.h};
      SetPort(saved);
    }
    // A press in the bottom quarter opens the menu at once: for an item from 100 to 120, below
    // 115. Elsewhere the button must stay down longer than the double-click time.
    bool longPress = mouse.v > r.top + (r.bottom - r.top) * 3 / 4;
    while (!longPress && ButtonStillDown()) {
      if (TickCount() - start > dbl) longPress = true;
    }
    // The use bits read below, for the menu and by ModeUsable, must be current.
    RebuildColorCaches();
    int32_t chosen = -1;
    if (!longPress) {
      chosen = s.displayMode + 1 >= n + 2 ? 0 : s.displayMode + 1;
    } else {
      MenuHandle menu = newmenu(kDisplayModeMenuId, "");
      AppendItem(menu, Text(kNormalColoursText, "Display Korvanex Colors"));
      CheckItem(menu, 1, s.displayMode == 0);
      AppendItem(menu, Text(kFeatureColoursText, "Display Feature Colors"));
      CheckItem(menu, 2, s.displayMode == 1);
      if (!LayerUseBits()[0]) DisableItem(menu, 2);
      // One command per menu item, so the item number finds its mode. The first two are modes 0
      // and 1; the separator takes a 0 to keep later items aligned.
      std::vector<int32_t> commands = {3, 4};
      auto addLayer = [&](int32_t k) {
        const std::string name = WideCharToMultiByte(0, layers[size_t(k - 1)].name, false);
        AppendItem(menu, name);
        const int16_t item = CountMItems(menu);
        commands.push_back(k + 1 + 3);
        CheckItem(menu, item, s.displayMode == k + 1);
        if (layers[size_t(k - 1)].readOnly && !(size_t(k) < LayerUseBits().size() && LayerUseBits()[size_t(k)]))
          DisableItem(menu, item);
      };
      int32_t k = 1;
      for (; k <= n && layers[size_t(k - 1)].readOnly; ++k) addLayer(k);
      if (k <= n) {
        appendmenu(menu, "-");
        commands.push_back(0);
        for (; k <= n; ++k) addLayer(k);
      }
      InsertMenu(menu, hierMenu);
      const int32_t result = PopUpMenuSelect(menu, int16_t(r.bottom + 1), r.left, 1);
      DeleteMenu(kDisplayModeMenuId);
      DisposeMenu(menu);
      const int16_t item = int16_t(result & 0xFFFF);
      // A menu left without a choice keeps chosen at -1, and the mode stays.
      if ((result >> 16) == kDisplayModeMenuId && item >= 1 && size_t(item) <= commands.size() && commands[size_t(item - 1)] >= 3)
        chosen = commands[size_t(item - 1)] - 3;
    }
    if (chosen >= 0) {
      // Skips unusable modes and wraps past the last one; it ends at the latest at mode 0, which
      // needs no test.
      int32_t m = chosen;
      while (m > 0 && !ModeUsable(m, layers)) m = m + 1 >= n + 2 ? 0 : m + 1;
      s.displayMode = m;
      MarkSolidsForRedraw();
      RefreshGeoWindowIfPartOpen();
    }
  }
  ShowModePicture();
}

// Packs the entity as index * 20 + type, so index 7 of type 3 is 143; this must equal the id the
// caches hold for it. A wg of -1 keeps the workgroup of the previous scope.
void BeginAttrColorScope(int32_t index, int32_t type, int32_t wg) {
  gScopeKey = index * 20 + type;
  if (wg != -1) gScopeWG = wg;
}

void BeginAttrColorScope(const GeoRef* ref, int32_t wg) {
  gScopeKey = ref ? PackGeoId(*ref) : -1;
  if (wg != -1) gScopeWG = wg;
}

// The workgroup stays for a later scope that passes -1.
void EndAttrColorScope() { gScopeKey = -1; }

bool ScopedAttrColor(uint16_t* red, uint16_t* green, uint16_t* blue) {
  if (gScopeKey == -1) return false;
  const UATR::MaterialAttr* c = GetActiveColor(false, gScopeWG, gScopeKey, false, false, false);
  if (!c) return false;
  *red = uint16_t(c->red * 65535.0);
  *green = uint16_t(c->green * 65535.0);
  *blue = uint16_t(c->blue * 65535.0);
  return true;
}
