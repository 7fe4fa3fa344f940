#include "app/geo_click.h"

#include "app/cadpal_wiring.h"
#include "app/click_tests.h"
#include "app/selection_buttons.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/exploded_view.h"
#include "display/picking/hit_tests.h"
#include "display/picking/pick_records.h"
#include "display/picking/pick_scans.h"
#include "display/picking/solid_picks.h"
#include "display/view/view_matrices.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/geo_context_menu.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "pathdata/regions/selected_shapes.h"
#include "services/callback_lists.h"
#include "solids/bi/body_interface.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/modeller/edge_select.h"
#include "solids/selection/face_rules.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/place_on_face.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"

namespace {

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kCamPaletteWindow = 2;
constexpr int16_t kProcessDialogWindow = 1;
constexpr int32_t kSelectionUndoKind = 23;

GeoClickHooks gHooks;
// The entity the context menu was opened on, kept for the menu's commands after the click.
GeoRef gContextRef = kNoGeoRef;

bool CamPaletteOpen() {
  return gHooks.camPaletteOpen ? gHooks.camPaletteOpen() : GetWindowOfNumber(kCamPaletteWindow) != nullptr;
}
bool Ask(bool (*hook)()) { return hook && hook(); }
bool InCandidateState() { return GetPaletteState() == kCandidatePickState; }

void CloseInterrogationWindows() {
  CloseWindowByNumber(kInterrogationWindowA);
  CloseWindowByNumber(kInterrogationWindowB);
}

// The geometry window's context menu (menu 9) at the global point, for the entity its commands
// then act on.
void OpenGeoContextMenu(const GeoRef& ref, Point global) {
  gContextRef = ref;
  SetContextPickRef(&gContextRef);
  // The menu's items are built for, and its commands act on, this entity.
  SetContextMenuEntity(ref);
  if (gHooks.contextMenu) gHooks.contextMenu(global);
  else DoContextMenu(global, kGeoWindow, false, 0);
}

bool IsFaceKind(int32_t kind) { return kind == kPickKindSolid || kind == kPickKindFace; }

// The session tag of a solid pick's sub-id, the modeller id of a face or edge of the solid's
// body; 0 when the solid or the entity is gone.
UBiEntity Tag(const GeoRef& solid, int32_t subId) {
  const CBiId body = GetSolidBiId(solid.slot);
  if (subId == 0 || !CBiBody(body).is()) return 0;
  return CBiEntity(body, CBiId(uint64_t(uint32_t(subId)))).entity();
}
// An edge of the solid (faces and whole solids are listed otherwise).
bool IsEdgeTag(UBiEntity tag) { return tag != 0 && CBiEntity(tag).geometry_type() == 1; }


// After the solid menu of a face: the menu's face pick mode spreads the selection from the face,
// a placement request lays the solid on it, and otherwise the face is selected alone.
void AfterFaceMenu(const GeoRef& solid, int32_t face, uint32_t packedPoint) {
  if (GetFacePickMode() != 0) {
    SelectFacesByRule(solid.slot, Tag(solid, face), true);
  } else if (FacePlacementRequested()) {
    SelectPickedSolid(solid, face, packedPoint, false, false, true);
    PlaceSolidOnFace();
  } else {
    SelectPickedSolid(solid, face, packedPoint, false, false, false);
  }
  if (gHooks.refreshSolidPalette) gHooks.refreshSolidPalette();
  RefreshGeoWindow(false, nullptr);
}

// The parameter along the picked entity of the click, in the current coordinate system.
double ClickParam(const GeoRef& ref, uint32_t packedPoint) {
  TPt3d p{};
  ScreenToWorld(packedPoint, 0, &p);
  return GeoParamOfPoint(ref, p, GetCurCS(), false);
}

// The refreshes after a click that may have changed the selection.
void RefreshAfterClick(bool solidHit, bool context) {
  NotifySelectionChanged();
  UpdateSelectionPalettes();
  UpdateCAMPaletteItems();
  UpdateDeleteButton();
  if (InCandidateState() && GetWindowOfNumber(kCandidateWindow))
    TKEnableItem(kCandidateWindow, 1, !GetPostSelList().Empty());
  if (gHooks.refreshSolidPalette) gHooks.refreshSolidPalette();
  if (gHooks.refreshTransformDoIt) gHooks.refreshTransformDoIt();
  if (GetWindowOfNumber(kProcessDialogWindow)) {
    UpdateProcessTabsFromSelection();
    if (gHooks.refreshProcessDialog) gHooks.refreshProcessDialog();
  }
  if (gHooks.refreshBlendSweepDialogs) gHooks.refreshBlendSweepDialogs();
  if (solidHit && !context && gHooks.refreshSolidAttributes) gHooks.refreshSolidAttributes();
}

}  // namespace

Point GeoWindowToGlobal(Point local) {
  WindowPtr w = GetWindowOfNumber(kGeoWindow);
  return w ? WindowLocalToGlobal(w, local) : local;
}

void SetGeoClickHooks(const GeoClickHooks& hooks) { gHooks = hooks; }
const GeoClickHooks& GetGeoClickHooks() { return gHooks; }

void SelectPickedGeo(const GeoRef& ref, bool picked, bool extend, bool second, uint32_t packedPoint) {
  if (InCandidateState()) {
    CPostSelList& target = GetPostSelList();
    if (!extend) target.Clear(true);
    if (picked) target.Add(ref, true);
    return;
  }
  CSelectList& sel = GetGeoSelectList();
  const bool cam = CamPaletteOpen();
  const int32_t mode = GetGeoSelectionMode();
  // What was selected under the current mode before this click (with the CAM palette open a
  // second click on such an entity removes it even though the clearing below took it out).
  int32_t before = -1;
  const bool wasSelected = picked && sel.GetMode(ref, &before);
  if (!extend) {
    if (cam) {
      sel.RemoveAllOfMode(mode, true);
    } else {
      // A second click on the only selected entity toggles it off below (a hole feature's own
      // flag, which the toggle reads, is left for it too).
      const bool toggleOff = picked && wasSelected && sel.Count() == 1;
      if (!toggleOff) sel.Clear(true);
      GetSolidSelectList().Clear(true);
      if (gHooks.clearHoleSelection && !(toggleOff && ref.type == kGeoHole)) gHooks.clearHoleSelection();
    }
  }
  if (!picked) return;
  const double param = ClickParam(ref, packedPoint);
  if (!cam) {
    sel.ToggleWithParam(ref, param, true);
  } else if (wasSelected && before == mode) {
    sel.Remove(ref, true);
  } else {
    sel.AddEntry(ref, param, mode, true);
  }
  if (second) {
    if (extend) sel.ToggleWithParam(ref, param, true);
    DeselectChain(ref, true);
  }
}

void SelectPickedSolid(const GeoRef& solid, int32_t subId, uint32_t, bool extend, bool second, bool) {
  const UBiEntity tag = Tag(solid, subId);
  if (subId != 0 && tag == 0) return;  // the entity is no longer there
  // One undo step for the selection change, unless the caller's step is still open.
  if (!IsMultipleUndoOpen()) PushUndoState(kSelectionUndoKind);
  CSolidList& solids = GetSolidSelectList();
  if (!extend) {
    if (CamPaletteOpen()) GetGeoSelectList().RemoveAllOfMode(GetGeoSelectionMode(), true);
    else GetGeoSelectList().Clear(true);
  }
  const bool edge = IsEdgeTag(tag);
  const bool wasThere = subId == 0 ? solids.HasBody(solid.slot) : solids.Contains(solid.slot, tag);
  // A plain click starts a new solid selection unless the face-attribute picking keeps it; a
  // second plain click on what it held then leaves it off.
  const bool cleared = !extend && !Ask(gHooks.faceAttributeKeepsSelection);
  if (cleared) solids.Clear(true);
  if (subId == 0) {
    if (!wasThere) solids.AddBody(solid.slot, true);
    else if (!cleared) solids.RemoveBody(solid.slot, true);
  } else if (!wasThere) {
    solids.Add(solid.slot, tag, edge ? kSolidListEdge : kSolidListFace, true);
  } else if (!cleared) {
    solids.RemoveEntity(solid.slot, tag, true);
  }
  if (second && subId != 0 && !edge && gHooks.faceAttributePick) gHooks.faceAttributePick(solid, subId);
}

bool GeoWindowClick(GeoRef* out, int32_t* subId, uint32_t packedPoint, const GeoClickFlags& flags) {
  GeoRef result = kNoGeoRef;
  if (out) *out = kNoGeoRef;
  if (subId) *subId = 0;
  const Point local = UnpackPoint(packedPoint);
  bool extend = flags.extend;
  bool query = flags.query;
  if (!extend && !query && !flags.context) {
    if (gHooks.invalidateMarkerShapes) gHooks.invalidateMarkerShapes();
    if (!flags.pickOnly) CloseInterrogationWindows();
  }

  const bool cam = CamPaletteOpen();
  uint32_t kinds = (cam && (query || flags.context)) ? kGeoClickToolpathKinds : kGeoClickKinds;
  const bool solidsAllowed =
      (!InCandidateState() || flags.pickOnly) && IsDisplayBarItem6And7On() && flags.solids;
  if (solidsAllowed) kinds |= kGeoClickSolidKinds;

  SetPickAperture(local, -1);
  PickList hits;
  PickWithMemory(hits, local, 1, kinds);

  bool picked = false, solidHit = false, faceHit = false, taken = false;
  int32_t sub = 0;
  if (hits.Count() == 1) {
    const PickRec& hit = hits.picks.front();
    if (hit.kind & int32_t(kGeoClickKinds)) {
      result = hit.geo;
      picked = taken = true;
    } else if ((hit.kind & int32_t(kGeoClickSolidKinds)) && !(InCandidateState() && !flags.pickOnly)) {
      result = hit.geo;
      if (IsFaceKind(hit.kind)) {
        sub = hit.subId;
        faceHit = hit.kind == kPickKindFace || hit.subId != 0;
      } else if (hit.kind == kPickKindWire || (hit.kind == kPickKindEdge && IsDisplayBarItem11On())) {
        sub = hit.subId;
      }
      picked = taken = solidHit = true;
    } else if ((query || flags.context) && hit.kind == kPickKindToolPath) {
      taken = true;
      if (flags.context) {
        picked = true;
        result = hit.geo;
      } else if (query) {
        result = gHooks.toolpathElementRef ? gHooks.toolpathElementRef(hit.ownerA, hit.ownerB) : kNoGeoRef;
        picked = result.slot >= 0;
      }
    }
  }
  if (!taken && solidsAllowed) {
    int32_t solid = -1, face = 0;
    if (PickFaceAt(local, &solid, &face) && solid >= 0) {
      result = GeoRef{solid, kGeoSolid};
      sub = face;
      picked = solidHit = faceHit = true;
    }
  }
  if (subId) *subId = sub;
  if (out) *out = result;

  if (flags.pickOnly) return picked;
  if (!extend && gHooks.pickListeners) gHooks.pickListeners(result, extend);

  if (flags.markers && Ask(gHooks.utilityMarkersApply) && Ask(gHooks.markerShapesExist)) {
    if (gHooks.markerPick) gHooks.markerPick(local);
    return picked;
  }

  if (!query) {
    if (flags.context && solidHit) {
      if (!faceHit) {
        if (gHooks.solidContext) gHooks.solidContext(result, sub, local);
      } else {
        if (gHooks.faceContext) gHooks.faceContext(result, sub, local);
        AfterFaceMenu(result, sub, packedPoint);
      }
    } else if (flags.select && !flags.context) {
      if (solidHit) SelectPickedSolid(result, sub, packedPoint, extend, flags.second, false);
      else SelectPickedGeo(result, picked, extend, flags.second, packedPoint);
    }
    if (Ask(gHooks.utilityMarkersApply) && !flags.markers && !solidHit && !flags.context &&
        GetGeoSelectionMode() <= 3 && gHooks.rebuildSelectedShapes)
      gHooks.rebuildSelectedShapes(local);
  }

  if (flags.context) {
    Point global = local;
    LocalToGlobal(&global);
    const bool pickingOn = result.type == kGeoHole ? IsDisplayBarItem23On() : IsDisplayBarItem5On();
    const bool toolpath = picked && result.slot < 0;
    if (!solidHit && picked && (pickingOn || toolpath)) {
      OpenGeoContextMenu(result, global);
      return true;
    }
  }

  RefreshAfterClick(solidHit, flags.context);
  if (picked) {
    if (gHooks.tabOrderPicked) gHooks.tabOrderPicked(result);
    if (gHooks.mousePositionPicked) gHooks.mousePositionPicked(result, local);
  } else if (!Ask(gHooks.selectedShapesActive)) {
    CloseInterrogationWindows();
  }
  return picked;
}

namespace {

// After a hit the construction prompt comes forward, or the CAD palette with its prompt; then a
// palette tool that builds from the selection starts its prompt (not in the keyboard mode).
void PromptAfterHit() {
  if (WindowPtr prompt = GetWindowOfNumber(11)) {
    SelectWindow(prompt);
  } else if (WindowPtr palette = GetWindowOfNumber(10)) {
    SelectWindow(palette);
    BringPromptForward(10);
  }
  if (!IsKeyModeActive()) StartPromptFromPick();
}

}  // namespace

bool GeoEntityClick(EventRecord* event, int16_t windowNumber) {
  if (!event || event->what != mouseDown || windowNumber != kGeoWindow) return false;
  if (EventHasControlKey(event)) return false;  // the context-menu routing takes it
  Point local = event->where;
  GlobalToLocal(&local);
  // The chain markers and the dialogs' tool sets take the click first.
  if (gHooks.markerMouseDown && !IsKeyModeActive() &&
      gHooks.markerMouseDown(local, IsDoubleClick(*event), false))
    return true;
  // The arrows and circles round the start-entity marker lie off the geometry: before the pick,
  // which would clear the selection they belong to.
  if (gHooks.markerChoiceClick && !IsKeyModeActive() && gHooks.markerChoiceClick(local)) return true;
  GeoClickFlags flags;
  flags.extend = EventHasPrimaryModifier(event);
  flags.second = EventHasSecondaryModifier(event);
  flags.query = EventHasOptionOnly(event);
  flags.solids = true;
  flags.select = true;
  GeoRef ref = kNoGeoRef;
  int32_t sub = 0;
  const bool picked = GeoWindowClick(&ref, &sub, PackPoint(local), flags);
  // The second click of a double click on a solid edge: the edge stays selected with its chain.
  if (picked && !flags.query && ref.type == kGeoSolid && IsDoubleClick(*event)) {
    const UBiEntity edge = Tag(ref, sub);
    if (IsEdgeTag(edge)) {
      SelectSolidEdge(ref.slot, edge, false, true);
      SelectEdgeChain(edge, ref.slot, false, true);
    }
  }
  // A selecting pick of geometry while no tool waits is the shape spreadsheet's to follow.
  if (picked && !flags.query && ref.type != kGeoSolid && GetPaletteState() == kPaletteResting && gHooks.sheetPick)
    gHooks.sheetPick(ref, IsDoubleClick(*event));
  // A query goes to the front window's field: the prompt is not brought over it.
  if (picked && !flags.query) PromptAfterHit();
  // A query, or any pick while a palette tool waits for input, goes on to where it is wanted.
  if (picked && (flags.query || GetPaletteState() != kPaletteResting))
    DeliverEntityPick(ref, sub, flags.query, flags.extend, local);
  // A query on no entity hands its position to a field that takes one; then the click is used.
  else if (!picked && flags.query && GetPaletteState() == kPaletteResting && DeliverPositionPick(local))
    return true;
  return picked;
}

bool GeoContextClick(Point local, bool extend) {
  GeoClickFlags flags;
  flags.context = true;
  flags.extend = extend;
  flags.solids = true;
  flags.select = true;
  return GeoWindowClick(nullptr, nullptr, PackPoint(local), flags);
}

bool PickWithContextMenu(Point local, bool showMenu) {
  SetPickAperture(local, -1);
  PickList hits;
  const uint32_t kinds = CamPaletteOpen() ? kGeoClickToolpathKinds : kGeoClickKinds;
  if (!PickWithMemory(hits, local, 1, kinds) || hits.Empty()) return false;
  if (showMenu) OpenGeoContextMenu(hits.picks.front().geo, GeoWindowToGlobal(local));
  return true;
}

bool IsContextMenuKey(const EventRecord& event) {
  if (event.what != keyDown || uint8_t(event.message & charCodeMask) != kFunctionKeyChar) return false;
  const uint8_t code = uint8_t((event.message & keyCodeMask) >> 8);
  return code == kMenuKeyCode || (code == kF10KeyCode && (event.modifiers & shiftKey) != 0);
}

bool ContextMenuAtMouse() {
  WindowPtr geo = GetWindowOfNumber(kGeoWindow);
  if (!geo || !geo->visible) return false;
  Point where{};
  {
    GrafPtr saved = GetQDPort();
    SetPort(LMGetWMgrPort());
    GetMouse(&where);
    SetPort(saved);
  }
  WindowPtr under = nullptr;
  if (FindWindow(where, &under) != inContent || under != geo) return false;
  Point local = where;
  {
    GrafPtr saved = GetQDPort();
    SetPort(geo);
    GlobalToLocal(&local);
    SetPort(saved);
  }
  PickWithContextMenu(local, true);
  return true;
}

void WireGeoClick() {
  RegisterContentClickHandler(kGeoWindow, GeoEntityClick, kGeoClickEntityPick);
  GeoClickHooks hooks = GetGeoClickHooks();
  hooks.solidContext = [](const GeoRef& solid, int32_t edge, Point local) {
    const UBiEntity tag = Tag(solid, edge);
    if (IsEdgeTag(tag)) EdgeContextMenu(GeoWindowToGlobal(local), solid.slot, tag);
    else SolidContextMenu(GeoWindowToGlobal(local), solid.slot, 0);
  };
  hooks.faceContext = [](const GeoRef& solid, int32_t face, Point local) {
    SolidContextMenu(GeoWindowToGlobal(local), solid.slot, Tag(solid, face));
  };
  // A plain click starts a new selection of hole features too.
  hooks.clearHoleSelection = [] { DeselectAllHoles(); };
  SetGeoClickHooks(hooks);
}
