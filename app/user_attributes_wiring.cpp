#include "app/user_attributes_wiring.h"

#include <algorithm>
#include <cstring>

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/script_wiring.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/opcreate/feature_groups.h"
#include "document/partio/part_document.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "geometry/attr_lists.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_services.h"
#include "solids/build/solid_copies.h"
#include "ui/framework/display_toolbar.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/tab_marks.h"
#include "display/geowindow/attr_color_scope.h"
#include "display/opengl/opengl_render.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "plugins/attributes/uatr_exports.h"

namespace {

// The edit menu's item that hands the attribute manager its own command.
constexpr int32_t kAttribMgrEditCommand = 145;
constexpr int32_t kAttribMgrMenuEvent = 8;

bool AttribMgrMenuTerm(const char* name, bool* state) {
  if (!name || std::strcmp(name, "AttribMgrAvailable") != 0) return false;
  *state = GetFeatureColorState().AttribMgrAvailable();
  return true;
}

bool AttribMgrMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "GetFeatureColorState") != 0 || command != kAttribMgrEditCommand) return false;
  GetFeatureColorState().NotifyAttribMgr(kAttribMgrMenuEvent, 0);
  return true;
}

// Menu 320's items 4 and 5 ("Hole Attributes...", "Hole Colours...") hand the module the
// requests 1 and 2.
constexpr int32_t kFeaturesMenu = 320;
constexpr int32_t kFeatureAttrsItem = 4, kFeatureColoursItem = 5;

bool FeaturesMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuItem") != 0 || ((command >> 16) & 0xFFFF) != kFeaturesMenu) return false;
  const int32_t item = command & 0xFFFF;
  if (item != kFeatureAttrsItem && item != kFeatureColoursItem) return false;
  GetFeatureColorState().NotifyAttribMgr(item == kFeatureAttrsItem ? 1 : 2, 0);
  return true;
}

// The CAM palette going off tells its plug-ins; message 5 is the attribute manager's, sent as its
// event 5. Whoever was told before keeps being told.
constexpr int32_t kCAMPaletteOffMessage = 5;
// Wired again after another chained hook (a second start-up in one process), each hook holds the
// other as the earlier one: a message that comes back here is already on its way.
void (*gEarlierTellPlugin)(int32_t message) = nullptr;
bool gTellingPlugins = false;
void TellPluginAndAttribMgr(int32_t message) {
  if (gTellingPlugins) return;
  gTellingPlugins = true;
  if (gEarlierTellPlugin) gEarlierTellPlugin(message);
  gTellingPlugins = false;
  if (message == kCAMPaletteOffMessage) GetFeatureColorState().NotifyAttribMgr(kCAMPaletteOffMessage, 0);
}

void OpenAttrEditor(int32_t wg, int32_t packedId, int32_t flags) {
  UATR::Geos g;
  if (wg >= 0) {
    g.owner = wg;
    g.id = packedId;
    g.kind = flags;
  }
  GetFeatureColorState().EditGeoAttrs(&g);
}

void GlobalAttrs(std::vector<UserAttr>* out) {
  if (!out) return;
  for (const UATR::Attr& a : UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskAll)) {
    UserAttr u;
    u.name = a.key;
    u.wideName = a.name;
    u.type = a.type;
    u.value = a.data;
    out->push_back(std::move(u));
  }
}

UserAttr ToUserAttr(const UATR::Attr& a) {
  UserAttr u;
  u.name = a.key;
  u.wideName = a.name;
  u.type = a.type;
  u.value = a.data;
  return u;
}

// The ids of the features that count as selected, ascending (the list is brought up to date
// first when the attribute tables changed).
void SelectedFeatureIds(std::vector<int32_t>* out) {
  if (!out) return;
  for (const auto& entry : GetFeatureColorState().GetSelSetFeatures(false, false)) out->push_back(entry.first);
}

// The features that count as selected, ascending by id, with their own attributes and their
// current geometry.
void SelectedFeatures(std::vector<UserAttrFeature>* out) {
  if (!out) return;
  for (const auto& [id, f] : GetFeatureColorState().GetSelSetFeatures(false, false)) {
    UserAttrFeature u;
    u.id = id;
    UATR::AttrTable own;
    UATR::GetAttrsFromFeature(id, own);
    for (const UATR::Attr& a : own) {
      UserAttr x;
      x.name = a.key;
      x.wideName = a.name;
      x.type = a.type;
      x.value = a.data;
      u.attrs.push_back(std::move(x));
    }
    std::vector<UATR::Geos> geos;
    UATR::GetFeatureGeoList(id, geos);
    for (const UATR::Geos& g : geos) {
      if (g.kind == UATR::GEOS_FEATURE) continue;
      u.geos.push_back(UserAttrGeo{g.owner, g.id, uint32_t(g.kind), g.entity});
    }
    out->push_back(std::move(u));
  }
}

}  // namespace

void WireUserAttributes() {
  // The attribute manager module binds to the UATR functions by name.
  (void)KeepUatrExports();

  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.featureColorStateNotify = [](int32_t what) { GetFeatureColorState().NotifyWorkgroupChanged(what); };
  SetGeoServiceHooks(geo);

  GeoCommandHooks commands = GetGeoCommandHooks();
  commands.attrManagerAvailable = [] { return GetFeatureColorState().AttribMgrAvailable(); };
  commands.openAttrEditor = OpenAttrEditor;
  SetGeoCommandHooks(commands);

  // An operation record copied or moved into another slot takes a copy of its attribute set,
  // so that the two records' attributes change apart.
  OpServiceHooks ops = GetOpServiceHooks();
  ops.dupAttrSet = [](int32_t id) { return id < 0 ? id : DupAttrSet(id); };
  SetOpServiceHooks(ops);

  OpKindHooks kinds = GetOpKindHooks();
  kinds.findAttOnFeature = [](const std::u16string& name, int32_t feature, double* value) {
    return UATR::FindAttOnFeature(name.c_str(), feature, value) == 1;
  };
  kinds.featureAttrList = SelectedFeatureIds;
  SetOpKindHooks(kinds);

  // The heights group's attribute links: the definitions by mask, the selected features and a
  // feature's own attributes.
  AttrLinkHooks links;
  links.globalAttrs = [](uint32_t mask, std::vector<UserAttr>* out) {
    if (!out) return;
    for (const UATR::Attr& a : UATR::GetGlobalAttrs(nullptr, UATR::EAttTypeMask(mask))) out->push_back(ToUserAttr(a));
  };
  links.featureList = SelectedFeatureIds;
  links.attrsFromFeature = [](int32_t feature, std::vector<UserAttr>* out) {
    if (!out) return;
    UATR::AttrTable own;
    UATR::GetAttrsFromFeature(feature, own);
    for (const UATR::Attr& a : own) out->push_back(ToUserAttr(a));
  };
  SetAttrLinkHooks(links);

  FeatureGroupHooks groups = GetFeatureGroupHooks();
  groups.globalAttrs = GlobalAttrs;
  groups.selectedFeatures = SelectedFeatures;
  SetFeatureGroupHooks(groups);

  SolidCopyHooks copies = GetSolidCopyHooks();
  copies.leaveFeatures = LeaveFeaturesOnCopy;
  SetSolidCopyHooks(copies);

  InstallSelSetHooks();

  // Item 21 of the display-options toolbar: a click steps through the colour modes, a long
  // press shows their menu; its picture follows the mode.
  DisplayToolbarHooks toolbar = GetDisplayToolbarHooks();
  toolbar.switchAttributeColours = [](bool interactive) { ShowDisplayModeMenu(interactive); };
  toolbar.attributeColourMode = [] { return GetFeatureColorState().displayMode; };
  SetDisplayToolbarHooks(toolbar);
  ColorDisplayHooks colours;
  colours.markSolidsForRedraw = [] {
    if (COpenGLRender* gl = GetOpenGLRender()) gl->InvalidateSolidColors(-1);
  };
  colours.partOpen = IsPartOpen;
  colours.stillDown = [] { return ScriptStillDown(nullptr, -1); };
  colours.updateProcessDialog = UpdateProcDlogItems;
  SetColorDisplayHooks(colours);
  AttrColorScopeHooks scope;
  scope.begin = [](int32_t index, int32_t type, int32_t wg) { BeginAttrColorScope(index, type, wg); };
  scope.end = [] { EndAttrColorScope(); };
  scope.scopedColor = ScopedAttrColor;
  SetAttrColorScopeHooks(scope);
  AttrSolidColourHooks solids;
  solids.active = [] { return GetFeatureColorState().displayMode != 0; };
  solids.faceColour = [](int32_t solid, int64_t faceId, uint8_t rgb[3]) {
    const bool whole = faceId == 0;
    const UATR::MaterialAttr* c = GetActiveColor(true, solid, faceId, whole, false, whole);
    if (!c) return false;
    const double parts[3] = {c->red, c->green, c->blue};
    for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(std::clamp(parts[i], 0.0, 1.0) * 255.0 + 0.5);
    return true;
  };
  solids.edgeColour = [](int32_t solid, int64_t edgeId, uint8_t rgb[3]) {
    const UATR::MaterialAttr* c = GetActiveColor(true, solid, edgeId, false, true, false);
    if (!c) return false;
    const double parts[3] = {c->red, c->green, c->blue};
    for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(std::clamp(parts[i], 0.0, 1.0) * 255.0 + 0.5);
    return true;
  };
  SetAttrSolidColourHooks(solids);

  RegisterMenuTermHandler(AttribMgrMenuTerm);
  RegisterMenuCommandHandler(AttribMgrMenuCommand);
  RegisterMenuCommandHandler(FeaturesMenuCommand);

  // Wired again (a second start-up in one process), the hook already is ours: keeping it as the
  // earlier one would make it call itself.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  if (actions.tellPlugin != TellPluginAndAttribMgr) gEarlierTellPlugin = actions.tellPlugin;
  actions.tellPlugin = TellPluginAndAttribMgr;
  SetActionsPaletteHooks(actions);

  // Pasted copies belong to no feature: the paste leaves them selected, and their feature
  // attributes go.
  GeoClipboardHooks clip = GetGeoClipboardHooks();
  clip.updateFeatureColors = [] { GetFeatureColorState().StripSelectedGeoAttrs(UATR::eAttMaskFeature); };
  SetGeoClipboardHooks(clip);


  RegisterPartFlowStep("NotifyPartLoaded", [] {
    GetFeatureColorState().NotifyPartLoaded();
    return true;
  });
  RegisterPartFlowStep("NotifyAttrsReloaded", [] {
    GetFeatureColorState().NotifyAttrsReloaded(false);
    return true;
  });
  // The part's features go with the part; the module fills the table again on the next load.
  RegisterPartFlowStep("ResetFeatureColorState", [] {
    GetFeatureColorState().ClearAllFeatures();
    GetFeatureColorState().globalTable.clear();
    GetFeatureColorState().namedTables.clear();
    return true;
  });
}
