#include "app/api_support_wiring.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/tile_lists.h"
#include "display/geowindow/util_markers.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/hole/hole_groups_api.h"
#include "plugins/api/hole/hole_import_api.h"
#include "plugins/api/hole/hole_segment_text.h"
#include "plugins/api/hole/hole_type_api.h"
#include "toolkit/items/item_values.h"
#include "ui/processdlg/proc_popups.h"

void WireApiSupport() {
  ApiProcessHooks h;
  h.actionsItemOn = [](int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; };
  h.toggleActionsItem = ToggleActionsItem;
  // The marker owners fill their hooks later in the start-up: they are read at each call.
  h.utilMarkersOn = [] {
    const UtilMarkerHooks& m = GetUtilMarkerHooks();
    return m.markersOn && m.markersOn();
  };
  h.utilMarkersApply = [] {
    const ProcMarkerHooks& m = GetProcMarkerHooks();
    return m.utilMarkersApply && m.utilMarkersApply();
  };
  h.showAndUpdateUtilMarkers = [] {
    const ActionsPaletteHooks& a = GetActionsPaletteHooks();
    if (a.showUtilityMarkers) a.showUtilityMarkers(true);
    const ProcMarkerHooks& m = GetProcMarkerHooks();
    if (m.rebuildUtilMarkers) m.rebuildUtilMarkers();
  };
  // The interface's flag is the Do-It path's second argument; the first (a hole wizard's run) is
  // never the API's.
  h.createOpsForCurrentGroup = [](bool flag) { return CreateOpsForCurrentGroup(false, flag); };
  h.updateCamPaletteItems = UpdateCAMPaletteItems;
  h.invalidateProcessTiles = [] {
    const TileListHooks& tiles = GetTileListHooks();
    if (tiles.drawTileList) tiles.drawTileList(5);
    if (tiles.drawTileListNeighbours) tiles.drawTileListNeighbours(5);
  };
  SetApiProcessHooks(h);
  InstallApiFlowItrHooks();
  // The drilling code measures hole features through the interface's own depth functions.
  InstallHoleFeatureQueries();
  // The solid operations reach the hole recognition module through the interface's forwarders.
  InstallHoleModuleHooks();
  // The Import command and the import handlers set how a hole import meets the part's holes.
  InstallHoleImportOption();
  // The drilling dialog's hole tab titles its segment menus as plug-ins get the titles.
  InstallHoleSegmentMenuTitles();
}
