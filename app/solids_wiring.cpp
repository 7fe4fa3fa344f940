#include "app/solids_wiring.h"

#include <cstdio>
#include <string>

#include "ui/framework/display_toolbar.h"
#include "ui/processdlg/rapid_in.h"
#include "toolkit/draw/item_drawing.h"

#include <cstring>

#include "app/actions_palette.h"
#include "app/hook_chain.h"
#include "app/selection_buttons.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/toolpath_diagnostics_wiring.h"
#include "app/window_table.h"
#include "app/event_pending.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/util_markers.h"
#include "display/pathcache/path_pen.h"
#include "display/picking/pick_records.h"
#include "display/picking/pick_scans.h"
#include "display/view/view_matrices.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "app/click_tests.h"
#include "app/current_context.h"
#include "app/geo_click.h"
#include "app/window_helpers.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "ui/dialogs/context_menu.h"
#include "solids/windows/body_history_window.h"
#include "solids/windows/body_properties_window.h"
#include "solids/dialogs/stitch_dialog.h"
#include "solids/build/operation_edit.h"
#include "solids/build/rebuild.h"
#include "solids/table/screen_boxes.h"
#include "solids/build/solid_booleans.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "exchange/listings/toolpath_geometry.h"
#include "exchange/exchange_readers.h"
#include "exchange/exchange_writers.h"
#include "exchange/step/step_import.h"
#include "solids/build/solid_copies.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/dialogs/sweep_dialog.h"
#include "solids/dialogs/extend_surface_dialog.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/exchange/body_database.h"
#include "solids/exchange/export_command.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_progress.h"
#include "machine/workpieces/wp_table.h"
#include "toolkit/items/item_values.h"
#include "platform/window_slots.h"
#include "solids/dialogs/edge_geometry_dialog.h"
// Solid windows: scrolling of the body bag and body history windows.
#include "app/window_clicks.h"
#include "solids/windows/solid_scroll.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/solid_context_menus.h"
#include "solids/windows/bag_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "solids/bi/body_interface.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/solid_profile_seam.h"
#include "ui/framework/toolpath_pick.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/outline_dialog.h"
#include "solids/profiles/shadow_body.h"
// Sheets from profiles: the planar sheet over the stock reads the work piece's box.
#include "solids/operations/profile_sheets.h"
#include "solids/operations/sheet_ops.h"
#include "document/op_services.h"
#include "display/geowindow/geo_repaint.h"
#include "display/cutpart/poly_render.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "solids/selection/solid_list.h"
#include "solids/selection/visible_solids.h"
#include "solids/windows/multi_body_properties.h"
#include "document/undo/undo_seams.h"
#include "geometry/geo_services.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/body_bag.h"

namespace {
// File command 11, by its name; every other named command goes on down the chain.
bool ImportMenuCommand(const char* name, int32_t command) {
  if (name && std::strcmp(name, "ImportFile") == 0) {
    DoImportCommand();
    return true;
  }
  if (name && std::strcmp(name, "ExportFile") == 0) {  // File command 12
    DoExportCommand();
    return true;
  }
  return false;
}

// ---- Rebuild of dependent solids: item 1 of the Solids menu (menu 128) -----------------------
constexpr int16_t kSolidsMenu = 128;
constexpr int16_t kRebuildSolidsItem = 1;
// "SelSolid": a solid is selected (listed in the face-and-edge selection, or flagged), so that
// the Solids menu's Rebuild has something to work on.
bool SolidSelectionTerm(const char* name, bool* state) {
  if (!name || std::strcmp(name, "SelSolid") != 0) return false;
  *state = GetSolidSelectList().NthSolid(0) > 0 || AnyGeoSelected(kGeoSolid);
  return true;
}
bool RebuildMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuItem") != 0) return false;
  if (command != ((int32_t(kSolidsMenu) << 16) | kRebuildSolidsItem)) return false;
  RebuildSolidsCommand();
  return true;
}

// The status window of an import, entered in the window table while it is open.
void ImportProgressOpened(int16_t number, WindowPtr window, int16_t dialogId, int16_t resFile) {
  if (number < 0 || number >= kWindowCount) return;
  gWindowTable[number].window = window;
  gWindowTable[number].resourceId = dialogId;
  gWindowTable[number].resFile = resFile;
}
void ImportProgressClosed(int16_t number) {
  if (number < 0 || number >= kWindowCount) return;
  gWindowTable[number].window = nullptr;
  gWindowTable[number].resourceId = -1;
  gWindowTable[number].resFile = -1;
}

// Every window, visible or not, is drawn afresh: an import can touch what any of them shows.
void InvalidateAllWindows() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    Rect bounds{};
    GetPortBounds(GetWindowPort(w), &bounds);
    InvalWindowRect(w, &bounds);
  }
}
}  // namespace

// The profiler's draw callback through the geometry window's list 0.
int32_t (*gProfilerDraw)() = nullptr;
int32_t ProfilerDrawTrampoline(void*) { return gProfilerDraw ? gProfilerDraw() : 0; }

namespace {
// The port before the profiler's drawing began; the drawing is one pass of the geometry window,
// so that it lands in the window's image and survives the next copy of it.
GrafPtr gPortBeforeProfiler = nullptr;
// The profile paths go over everything a full repaint drew: list 1 runs once the pass is shown
// (list 0 runs before the background is painted, which would wipe them out).
int32_t ProfilerPathsOverlay(void*) {
  DrawProfilerPaths();
  return 0;
}
}  // namespace

bool ProfilerLineUnderPixel(Point pt, const TPt3d& p, const TPt3d& dir, TPt3d* out) {
  // The view is a parallel projection: the line's screen image is the image of p plus t times
  // the image of dir, so the nearest point of the image to the pixel gives t exactly.
  TPt3d a = p;
  TPt3d b{p.x + dir.x, p.y + dir.y, p.z + dir.z};
  WorldToView3d(&a);
  WorldToView3d(&b);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Seen end-on the line has no point under the mouse but the one it shows everywhere.
  if (!(len2 > 1e-12)) return false;
  const double t = ((pt.h - a.x) * dx + (pt.v - a.y) * dy) / len2;
  if (out) *out = TPt3d{p.x + t * dir.x, p.y + t * dir.y, p.z + t * dir.z};
  return true;
}

bool ProfilerPathSearch(Point local, PickList& list) {
  if (!IsProfilerActive()) return false;
  const int32_t before = list.Count();
  const int16_t cs = GetProfilerDisplayCS();
  const int32_t count = ProfilerPathListCount();
  for (int32_t i = 0; i < count && !list.IsFull(kPickKindProfilePath); ++i) {
    int32_t index = -1;
    double t = 0.5;
    PickPathElement(local, &index, &t, GetProfilerPath(i).path, cs, int16_t(i), true, &list);
  }
  return list.Count() > before;
}

void WireProfilerView() {
  ProfilerViewHooks v;
  v.setDisplayCS = [](int16_t cs) { SetDisplayCS(cs, false); };
  // A profile path picked or let go is a selection change like any other: the palettes and the
  // open process tabs (the contour solids tab's side radios among them) follow it.
  v.selectionChanged = [] {
    UpdateSelectionPalettes();
    NotifySelectionChanged();
  };
  v.screenToWorld = [](Point pt, double z, TPt3d* out) { return ScreenToWorld(PackPoint(pt), z, out); };
  v.worldToScreen = [](const TPt3d& p, Point* out) {
    TPt3d q = p;
    bool clamped = false;
    *out = UnpackPoint(WorldToScreenPt(&q, &clamped));
    return !clamped;
  };
  // Pens 7 and 8 are the geometry ports' draw kinds of a profile path and a selected one; the
  // colour is that of a move outside an operation's toolpath.
  v.drawFeature = [](const CFeature& f, int16_t pen, int32_t) { DrawPathFeature(f, pen, 2, false, 0); };
  v.drawLine = [](Point from, int16_t dh, int16_t dv) {
    GeoMoveTo(from.h, from.v);
    GeoLine(dh, dv);
  };
  v.beginDraw = [] {
    gPortBeforeProfiler = GetQDPort();
    BeginGeoUpdate(false);
  };
  v.endDraw = [] {
    EndGeoUpdate();
    SetPort(gPortBeforeProfiler);
  };
  v.geoSelectionMode = GetGeoSelectionMode;
  v.clearGeoSelection = [] {
    GetGeoSelectList().Clear(true);
    GetSolidSelectList().Clear(true);
  };
  // The path under a pixel is the one whose element the click tests find there.
  v.hitProfilePath = [](Point pt, int16_t* path) {
    int32_t index = -1;
    if (!ProfilerElementPick(pt, nullptr, &index, nullptr, nullptr) || index < 0) return false;
    *path = int16_t(index);
    return true;
  };
  v.contextMenu = [](Point pt) { DoContextMenu(GeoWindowToGlobal(pt), int16_t(9), false, 0); };
  v.nextMouse = [](Point* pt) {
    if (!StillDown()) return false;
    WindowPtr w = GetGeoWindow();
    GrafPtr saved = GetQDPort();
    if (w) SetPort(GetWindowPort(w));
    GetMouse(pt);
    SetPort(saved);
    return true;
  };
  v.lineUnderMouse = ProfilerLineUnderPixel;
  SetProfilerViewHooks(v);
  SetPickSearch(uint32_t(kPickKindProfilePath), ProfilerPathSearch);
  if (!HasDrawCallback(1, ProfilerPathsOverlay)) AddDrawCallback(1, ProfilerPathsOverlay);
}

void WireProfileDepthDialog() {
  ProfilerDisplayHooks h = GetProfilerDisplayHooks();
  h.depthDialogOpen = [] { return GetWindowOfNumber(kProfDepthWindow) != nullptr; };
  h.updateDepthDialog = [](double) { ReloadProfDepthDlog(); };
  SetProfilerDisplayHooks(h);
  // The solid list (114) has no opener of its own here.
  ProfilerCommandHooks commands;
  commands.showWindow = [](int16_t window) {
    if (window == kProfDepthWindow) OpenProfDepthDlog();
  };
  commands.toggleDisplayBarItem5 = ToggleDisplayBarItem5;
  SetProfilerCommandHooks(commands);
  // The edges-to-geometry dialog makes part geometry of the selected profiler paths too.
  SetProfilerPathsToGeometry([](double tolerance) { MakeGeometryFromProfilerPaths(tolerance); });
}

void WireProfiler() {
  WireProfilerView();
  ProfilerDisplayHooks h;
  h.partOpen = IsGeoPartOpen;
  h.stockZRange = [](int32_t wp, int16_t cs, double* bottom, double* top) {
    CBox3d box;
    if (!GetWPStockBox(wp, cs, box) || box.IsEmpty()) return false;
    *bottom = box.min.z, *top = box.max.z;
    return true;
  };
  h.addDrawCallback = [](int32_t (*proc)()) {
    gProfilerDraw = proc;
    AddDrawCallback(0, ProfilerDrawTrampoline);
  };
  h.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  h.redrawGeoWindow = [] { RedrawGeoWindow(9, true, false); };
  // The viewports' display states are not kept yet: every view shows the profiles.
  h.anyViewShowsProfiles = [] { return true; };
  h.setButton = [](int16_t picture, bool value) {
    if (!SlotWindow(121)) return;
    TKSetItemPicture(121, 16, picture, true);
    TKSetItemValue(121, 16, value ? 1 : 0, true);
  };
  h.closeDepthDialog = [] {
    if (SlotWindow(334)) CloseSlot(334);
  };
  h.showSolids = TurnOnDisplayBarItem6;
  SetProfilerDisplayHooks(h);
  WireProfileDepthDialog();
  InstallProfiler();
  InstallProfileComputation();
}

// ---- Shadow bodies and the outline dialog ----------------------------------------------------
namespace {
int32_t ShadowBoxCallback(void* params) {
  CBox3d box;
  if (GetShadowBodyBox(box) != 0) return -1;
  if (params) {
    double* b = static_cast<double*>(params);
    b[0] = box.min.x, b[1] = box.min.y, b[2] = box.min.z, b[3] = box.max.x, b[4] = box.max.y, b[5] = box.max.z;
  }
  return 0;
}
int32_t ShadowDrawCallback(void*) {
  DrawShadowBody(false);
  return 0;
}
int32_t ShadowPickCallback(void*) {
  DrawShadowBody(true);
  return 0;
}
int32_t ShadowClearCallback(void*) {
  ClearShadowSelection();
  return 0;
}
}  // namespace

static void WireShadowBody() {
  ShadowBodyHooks h;
  h.stockBox = [](int32_t wp, CBox3d& box) { return GetWPStockBox(wp, 0, box); };
  h.ensureStockPath = [](int32_t wp) { EnsureWPStockPath(wp); };
  h.setDrawingCS = [](int16_t cs) {
    int16_t was = 0;
    int32_t flag = 0;
    GetDisplayCS(was, flag);
    SetDisplayCS(cs, flag);
    return was;
  };
  h.viewCS = [] {
    int16_t cs = 0;
    int32_t flag = 0;
    GetDisplayCS(cs, flag);
    return cs;
  };
  h.invalidateBox = [](const CBox3d& box, int16_t cs) { InvalGeoBox(box, cs, 2); };
  h.faceMode = [] { return SlotWindow(121) != nullptr && TKGetItemValue(121, 4) != 0; };
  h.setCallbacks = [](bool install) {
    const std::pair<int32_t, GeoDrawCallback> lists[] = {
        {2, ShadowBoxCallback}, {3, ShadowDrawCallback}, {4, ShadowPickCallback}, {6, ShadowClearCallback}};
    for (const auto& [list, proc] : lists) {
      if (install && !HasDrawCallback(list, proc)) AddDrawCallback(list, proc);
      if (!install) RemoveDrawCallback(list, proc);
    }
  };
  h.setupRenderView = [](int16_t cs) { SetupRenderView(cs, false); };
  h.redrawItem = [](int16_t window, int16_t item) {
    if (WindowPtr w = GetWindowOfNumber(window)) TKDrawItem(w, window, item, nullptr);
  };
  SetShadowBodyHooks(h);
  OutlineDialogHooks o;
  o.paletteButtonOn = [] { return SlotWindow(10) != nullptr && TKGetItemValue(10, 13) != 0; };
  o.paletteButtonOff = [] {
    if (SlotWindow(10)) TKSetItemValue(10, 13, 0, true);
  };
  SetOutlineDialogHooks(o);
  OpServiceHooks ops = GetOpServiceHooks();
  // The 'pshd' face lists of a group are the shadow body's.
  SetOwnGroupResWriter(ops, FourCC("pshd"), SaveShadowFaceLists);
  // The process list cleared: no pocket process is left to show a shadow body for.
  ops.clearSolidOutlineState = ClearShadowBody;
  SetOpServiceHooks(ops);
  RegisterAppStep("RegisterShadowBodyCallbacks", [] {
    InstallShadowBodyListeners();
    return true;
  });
}

// ---- Edit of a recorded operation and rebuild of dependent solids -----------------------------
void WireSolidHistoryEdit() {
  RegisterMenuCommandHandler(RebuildMenuCommand);
  RegisterMenuTermHandler(SolidSelectionTerm);
  // The bag keeps its rows while a rebuild runs.
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.isRebuilding = IsRebuilding;
  SetBodyBagViewHooks(bag);
  InstallOperationEdit();
  OperationEditHooks edit;
  edit.changeCurWG = ChangeCurWG;
  edit.changeCurCS = ChangeCurCS;
  edit.invalWindow = InvalWindow;
  edit.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  edit.showDisplayBarItem5 = [] {
    if (const SolidViewHooks& v = GetSolidViewHooks(); v.showDisplayBarItem5) v.showDisplayBarItem5();
  };
  edit.turnOnDisplayBarItem11 = TurnOnDisplayBarItem11;
  // The palettes the edit brings up open as a click on their actions palette item opens them,
  // so that the item shows them open.
  edit.pressActionsItem = [](int16_t item) {
    if (TKGetItemValue(kActionsWindow, item) != 0) RehitActionsItem(item);
    else ToggleActionsItem(item);
  };
  SetOperationEditHooks(edit);
}

namespace {

// The multiple body properties dialog: the selection list tells it of solids that left, a solid
// selected while it is open joins its row, its row is redrawn at idle, and the dialogs tour opens
// it over the visible solids.
bool MultiBodyPropertiesIdleStep(const char* name) {
  if (!name || std::strcmp(name, "MultiSolidPropsIdle") != 0) return false;
  MulSolPropIdle();
  return true;
}

void WireMultiBodyProperties() {
  InstallMultiBodyProperties();
  static void (*earlier)(int16_t, int32_t, bool) = nullptr;
  static void (*const own)(int16_t, int32_t, bool) = [](int16_t sg, int32_t solid, bool on) {
    if (earlier) earlier(sg, solid, on);
    if (!MultiBodyProperties()) return;
    if (on) {
      ShowSolidInMulSolProp(solid);
    } else {
      // The row drops it at its next draw.
      SetMulSolPropStripState(true);
    }
  };
  GeoServiceHooks geo = GetGeoServiceHooks();
  ChainHook(geo.setSolidSelected, own, earlier);
  SetGeoServiceHooks(geo);
  RegisterIdleStepHandler(MultiBodyPropertiesIdleStep);
  // An undone or redone selection refills the row from the selection it brought back.
  SetUndoRefreshHandler("RefreshSolidSelWindow", [](int32_t, int32_t) { RebuildMulSolPropStrip(); });
  RegisterTourStep("SelectVisibleSolids", [](int32_t) { SelectAllVisibleSolids(); });
  RegisterTourStep("MultipleBodyPropertiesDialog", [](int32_t) { OpenMultiBodyProperties(); });
  RegisterTourStep("ClearSolidSelection", [](int32_t) { GetSolidSelectList().Clear(true); });
}

}  // namespace

void WireSolidMenuAttributes() {
  SolidMenuHooks menus = GetSolidMenuHooks();
  menus.attribMgrAvailable = [] { return GetFeatureColorState().AttribMgrAvailable(); };
  // The manager keeps a face's or an edge's attributes under its persistent id, and is given
  // the running tag beside it.
  menus.attribRequest = [](int32_t solid, uint64_t entity, int32_t code) {
    UATR::Geos g;
    g.owner = solid;
    g.kind = code;
    if (entity != 0) {
      const CBiEntity e{UBiEntity(entity)};
      if (!e.valid()) return;  // a face or edge gone since the click
      g.id = int64_t(uint64_t(e.id()));
      g.entity = int32_t(e.entity());
    }
    GetFeatureColorState().EditGeoAttrs(&g);
  };
  SetSolidMenuHooks(menus);
}

void WireSolids() {
  // The program's silent flag quiets the modeller's own reports too, from the first setting on.
  FollowProgramSilence();
  // Foreign files: the Import command, their opening as new parts and the readers above solids.
  InstallExchangeReaders();
  InstallExchangeWriters();
  InstallStepImport();
  // Toolpath readers and machining engines below show elements as geometry through this.
  InstallToolpathGeometry();
  WireToolpathDiagnostics();
  SetForeignFileOpener(OpenForeignFileAsNew);
  // The Open dialog lists the built-in import kinds and opens a chosen one through the importer.
  SetOpenDialogImportHooks({DescribeImportKindFilter, OpenFileOfKindAsNew});
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(ImportMenuCommand);
  SetEventPendingHooks(events);
  // An import into a part made for the file lets the window updates through before it reads.
  RegisterPartFlowStep("ProcessPendingUpdates", [] {
    ProcessPendingUpdates();
    return true;
  });
  // After the geometry window's own refresh: the imported things' feature and attribute
  // colours are gathered again at the next colour lookup.
  RegisterPartFlowStep("RefreshAfterImport", [] {
    GetFeatureColorState().MarkFeatureListDirty();
    InvalidateAllWindows();
    return true;
  });
  SetImportProgressWindowHooks({&ImportProgressOpened, &ImportProgressClosed});

  InstallBodyBag();
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.displayBarSolidsOn = IsDisplayBarItem6And7On;
  SetBodyBagViewHooks(bag);
  // The body bag window, then its plug-in: looked for among the loaded plug-ins at the bag's
  // first message.
  WireBodyBagWindow();
  InstallBagPlugin();
  InstallSolidCopies();
  // Solid windows: the properties window lets go of a body that is deleted or replaced.
  InstallBodyProperties();
  BodyPropertiesHooks props;
  props.resetWorkpiecePaths = ResetWPStockPaths;
  props.workpieceCount = [] { return GetWPCount(); };
  props.workpieceName = [](int32_t wp, char* buffer) {
    std::string name;
    GetWPName(wp, &name);
    std::snprintf(buffer, 256, "%s", name.c_str());
  };
  // The part CS like the work piece's base machine CS (its standard XY).
  props.workpieceCS = [](int32_t wp) -> int16_t {
    const int16_t base = WPStdCS(wp, kStdXY);
    if (base == 0) return -1;
    CSMatchRec found;
    FindCSLikeCS(found, base, 1);
    return found.cs > 0 ? found.cs : int16_t(-1);
  };
  props.renderOutOfDate = [] { SetRenderCurrent(false, -1, false); };
  SetBodyPropertiesHooks(props);
  RegisterTourStep("BodyPropertyDialog", [](int32_t solid) { ShowSolidProperties(solid); });
  // The body history window: the palette's reference changes reopen it, the selection moves it,
  // its context menu's entries are its commands.
  InstallBodyHistoryWindow();
  RegisterTourStep("BodyHistoryDialog", [](int32_t solid) { ShowSolidHistory(solid); });
  ContextMenuOwner history = GetContextMenuOwner(kBodyHistoryWindow, false);
  history.choose = [](int16_t entry) { HistoryWindowCommand(entry); };
  SetContextMenuOwner(kBodyHistoryWindow, false, history);
  InstallBodyDatabaseCheck();
  SolidOpViewHooks view;
  view.drawSolid = [](int32_t solid, int32_t mode) {
    DrawGeoEntity(MakeGeoRef(solid, kGeoSolid), false, mode);
  };
  view.userInterruptEnabled = [] {
    // The window keeps the mode behind a setter only: read it by putting it back.
    const int32_t on = SetUserInterruptEnabled(0);
    SetUserInterruptEnabled(on);
    return on != 0;
  };
  SetSolidOpViewHooks(view);
  // The blend dialog: the solid table's status changes, the operations' marker clearing and the
  // undo states' markers reach it.
  InstallBlendDialog();
  // The sweep dialogs: their palette items, the workgroup's forgetting of their rails and the
  // undo states' rails reach them.
  InstallSweepDialogs();
  {
    // Their rail markers are drawn with the geometry window's markers, after what drew there.
    static void (*earlier)() = nullptr;
    static void (*const own)() = [] {
      if (earlier) earlier();
      DrawSweepRails();
    };
    UtilMarkerHooks markers = GetUtilMarkerHooks();
    ChainHook(markers.drawDialogPreviews, own, earlier);
    SetUtilMarkerHooks(markers);
  }
  WireSolidHistoryEdit();
  WireProfiler();
  WireShadowBody();
  // Solid context menus: the display bar's face item and the user-attribute manager's module.
  SolidMenuHooks solidMenus = GetSolidMenuHooks();
  solidMenus.displayBarItem4On = IsDisplayBarItem4On;
  // The properties and history windows the menus show a solid in.
  solidMenus.propertiesOpen = [] { return OpenBodyProperties() != nullptr; };
  solidMenus.showSolidProperties = ShowSolidProperties;
  solidMenus.closeProperties = CloseSolidProperties;
  solidMenus.showSolidHistory = ShowSolidHistory;
  // Entry 5 with several solids selected: the multiple body properties dialog (window 226).
  solidMenus.openMultiProperties = OpenMultiBodyProperties;
  solidMenus.closeMultiProperties = CloseMultiBodyProperties;
  SetSolidMenuHooks(solidMenus);
  WireSolidMenuAttributes();
  // The part's edge selection record sets the edge chain mode when a part is opened.
  InstallEdgeSelDefaults();
  WireMultiBodyProperties();
  // A right click on a history row shows the row's solid's menu.
  BodyHistoryWindowHooks historyRows;
  historyRows.solidContextMenu = [](int32_t solid, Point global) { SolidContextMenu(global, solid, 0); };
  // A brought-back operand zooms from its row to the geometry window, when that one is open.
  historyRows.zoomToGeometryWindow = [](const Rect* from) {
    constexpr int16_t kGeometryWindow = 9;
    WindowPtr geo = GetWindowOfNumber(kGeometryWindow);
    if (!geo) return;
    Point tl{geo->portRect.top, geo->portRect.left}, br{geo->portRect.bottom, geo->portRect.right};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(geo);
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    SetPort(saved);
    const Rect to{tl.v, tl.h, br.v, br.h};
    ZoomRects(from, &to);
  };
  SetBodyHistoryWindowHooks(historyRows);
  // Sheets from profiles: the planar sheet with no profile lies over the work piece's stock.
  SetProfileSheetHooks(ProfileSheetHooks{[](int32_t wp, CBox3d& box) { return GetWPStockBox(wp, 0, box); }});
  // Sheet extension and untrimming: the untrimmed sheet is clipped to its work piece's stock,
  // seen from the sheet's own CS.
  SetSheetOpsHooks(SheetOpsHooks{[](int32_t wp, int16_t cs, CBox3d& box) { return GetWPStockBox(wp, cs, box); }});
  // The extend-surface dialog (window 224) in the dialogs tour: opened here, closed by the tour.
  RegisterTourStep("ExtendSurfaceDialog", [](int32_t) { ToggleExtendSurfaceDialog(true); });
  // A missing module is no reason to stop: the program runs without solids.
  RegisterAppStep("LoadSolidModeller", [] {
    LoadModellerLibrary();
    return true;
  });
  // The stitch dialog's record, which the solid drawing reads, before any part opens.
  RegisterAppStep("InitSweepSliceDefaults", [] {
    InitStitchDefaults();
    return true;
  });
  RegisterAppStep("InitSolids", [] {
    InitSolids();
    return true;
  });
  RegisterAppStep("ShutDownSolidModeller", [] {
    UnloadModeller();
    return true;
  });
  // The current selection of faces and edges lives for the whole run.
  RegisterAppStep("CreateSolidSelectList", [] {
    CreateSolidSelectList();
    return true;
  });
  RegisterAppStep("InitGraphicsPrefs", [] {
    InitGraphicsPrefs();
    return true;
  });
  // Solid windows: the scrolled windows are invalidated and drawn by the shell.
  SolidScrollHooks scroll = GetSolidScrollHooks();
  scroll.invalWindow = InvalWindow;
  scroll.drawWindowNow = [](int16_t window) {
    if (WindowPtr w = GetWindowOfNumber(window)) DoUpdate(w);
  };
  SetSolidScrollHooks(scroll);
}
