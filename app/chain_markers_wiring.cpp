#include "app/chain_markers_wiring.h"

#include "app/actions_palette.h"
#include "app/geo_click.h"
#include "app/startup_hooks.h"
#include "document/processes/process_depth_check.h"
#include "document/processes/process_files.h"
#include "geometry/geo_commands.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/framework/machine_popups.h"
#include "display/opengl/opengl_render.h"
#include "display/picking/pick_scans.h"
#include "pathdata/regions/selected_shapes.h"
#include "toolpaths/contour/contour_utils.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/dialogs/context_menu.h"
#include "ui/markers/marker_interaction.h"
#include "ui/markers/marker_offset_dialog.h"
#include "ui/markers/util_markers.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/proc_popups.h"

void WireChainMarkers() {
  RegisterAppStep("ResetUtilMarkers", [] {
    ResetUtilMarkers();
    return true;
  });
  // The table's first entry, and with it the markers' cursors and pictures.
  RegisterAppStep("ResizeUtilMarkerTable", [] {
    ResizeUtilMarkerTable(1);
    InitUtilMarkerResources();
    return true;
  });

  UtilMarkerServiceHooks service;
  // Item 4 of the actions palette is the marker display.
  service.markerDisplayOn = [] { return TKGetItemValue(kActionsWindow, 4) != 0; };
  service.processDialogOpen = [] { return GetWindowOfNumber(131) != nullptr; };
  // A rebuild from the selection tells the contour main tab's checks and the solids tab's side
  // radios, which depend on whether the markers apply.
  service.refreshMainTabChecks = [] {
    RefreshMainTabChecks();
    EnableSolidsSideRadios();
  };
  service.tellLatheContourModule = [] { CallDlogModule(kTurnContourModule, 4, 0, 0); };
  service.inGLDrawSection = IsInGLDrawSection;
  SetUtilMarkerServiceHooks(service);
  InstallUtilMarkerDrawHooks();
  InstallUtilMarkerSnapshotHooks();

  ProcMarkerHooks proc = GetProcMarkerHooks();
  proc.utilMarkersApply = UtilMarkersApply;
  proc.rebuildUtilMarkers = RebuildUtilMarkers;
  proc.releaseUtilMarkers = [] {
    HideUtilMarkers(true);
    ResizeUtilMarkerTable(0);
  };
  proc.adoptChainCS = AdoptChainCS;
  SetProcMarkerHooks(proc);

  MachinePopUpHooks popups = GetMachinePopUpHooks();
  popups.rebuildUtilMarkers = RebuildUtilMarkers;
  SetMachinePopUpHooks(popups);

  ProcessFileHooks files = GetProcessFileHooks();
  files.utilityMarkersApply = UtilMarkersApply;
  files.utilityMarkersChanged = [](bool now) {
    if (now) RebuildUtilMarkers();
    else HideUtilMarkers(true);
  };
  SetProcessFileHooks(files);

  DepthCheckHooks depth = GetDepthCheckHooks();
  depth.markerShapes = UtilMarkerShapes;
  SetDepthCheckHooks(depth);

  GeoClickHooks clicks = GetGeoClickHooks();
  clicks.utilityMarkersApply = UtilMarkersApply;
  clicks.markerShapesExist = [] { return UtilMarkerShapeCount() > 0; };
  clicks.markerMouseDown = HandleUtilMarkerMouseDown;
  clicks.markerChoiceClick = HandleStartMarkerChoiceClick;
  // A modified click moves the chain's end there.
  clicks.markerPick = MoveChainEndToClick;
  clicks.selectedShapesActive = [] { return UtilMarkerShapeCount() > 0 && UtilMarkersShown(); };
  clicks.rebuildSelectedShapes = [](Point local) {
    Handle shapes = nullptr;
    BuildSelectedShapes(&shapes, true, true, false, ShapeLatheMode(), true, false, false, false);
    SetUtilMarkerShapes(shapes);
    GeoRef picked = kNoGeoRef;
    if (!PickChainEntityAt(local, &picked)) PickPointAt(local, &picked, false);
    PlaceStartMarkerAtClick(local, picked);
    ResizeUtilMarkerTable(1);
    ShowUtilMarkers(true);
    if (!UseMultiChainContour(nullptr)) UpdateUtilMarkers(UtilMarkerShapeCount() == 1, true);
    CallDlogModule(kTurnContourModule, 4, 0, 0);
  };
  SetGeoClickHooks(clicks);

  // The marker context menu ('MENU' 318): the slot comes first as the context kind.
  ContextMenuOwner menu = GetContextMenuOwner(kMarkerContextMenu, false);
  menu.takeExtra = [](int32_t slot) { SetMarkerContextKind(slot); };
  menu.prepare = [](MenuHandle m, int16_t, int16_t) { MarkerMenuFill(m); };
  menu.choose = [](int16_t entry) { MarkerMenuAnswer(entry); };
  SetContextMenuOwner(kMarkerContextMenu, false, menu);
  InstallMarkerOffsetViewHooks();
  InstallGeoToolServices();

  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.utilityMarkersExist = [] { return UtilMarkerShapeCount() > 0; };
  actions.showUtilityMarkers = [](bool show) {
    if (show) {
      ShowUtilMarkers(true);
      UpdateUtilMarkers(UtilMarkerShapeCount() == 1, false);
    } else {
      HideUtilMarkers(true);
    }
  };
  SetActionsPaletteHooks(actions);

  GeoCommandHooks geo = GetGeoCommandHooks();
  geo.utilMarkersApply = [] { return UtilMarkersApply() && UtilMarkerShapeCount() == 1; };
  // The two chain items: form 1 moves the start-entity marker, form 2 the end-entity marker, to
  // the menu's point (local to the geometry window, vertical in the high half).
  geo.utilMarkerCommand = [](int32_t form, int32_t point) {
    MoveChainEndMarker(form == 1, Point{int16_t(point >> 16), int16_t(point & 0xFFFF)});
  };
  SetGeoCommandHooks(geo);

  // Balloon help names the marker or arrow under the mouse and points at it.
  HelpBalloonHooks help = GetHelpBalloonHooks();
  help.geoMarkerAt = UtilMarkerHelpItemAt;
  help.geoMarkerRect = UtilMarkerHelpRect;
  SetHelpBalloonHooks(help);
}
