#include "app/context/context_wiring.h"

#include "app/context/current_cs_wg.h"
#include "app/context/machine_change.h"
#include "app/context/tile_refresh.h"
#include "app/context/wg_settings_window.h"
#include "app/current_context.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "toolkit/dlog/cdlog.h"
#include "display/view/view_control.h"
#include "document/processes.h"
#include "ui/dialogs/cam_pal.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/framework/machine_popups.h"

void WireCurrentContext() {
  CurrentContextHooks context = GetCurrentContextHooks();
  if (!context.changeCurCS) context.changeCurCS = ChangeCurrentCS;
  if (!context.changeCurWG) context.changeCurWG = ChangeCurrentWG;
  SetCurrentContextHooks(context);

  MachineSwitchHooks machine = GetMachineSwitchHooks();
  // The palette is made again in the new machine's kind; one that is not there is made without
  // the lists, as with the actions palette's CAM item off.
  if (!machine.recreateCAMPalette)
    machine.recreateCAMPalette = [] {
      if (CurrentCAMPal()) {
        ReopenCAMPalette();
        return;
      }
      CloseWindowByNumber(kCamPalWindow);
      OpenNewDialog(new CCAMPal(false));
    };
  if (!machine.viewNormalAndFit)
    machine.viewNormalAndFit = [] {
      ViewCurrentCS(false);
      ZoomToFit(nullptr);
    };
  SetMachineSwitchHooks(machine);

  MachinePopUpHooks popups = GetMachinePopUpHooks();
  if (!popups.refreshProcessTiles)
    popups.refreshProcessTiles = [] {
      TileList& processes = GetTileList(5);
      for (int16_t p = 1; p <= 99; ++p)
        if (GetProcessStatus(p) != 0) RefreshTile(processes, p);
    };
  // A turret group pop-up that found no entry for the current tool moves the tool to group 1;
  // its tile and the tiles of what uses it show the group.
  if (!popups.setCurrentToolTurretGroup)
    popups.setCurrentToolTurretGroup = [](int32_t tg) {
      QVTools::QV_MarskTool* tool = QVTools::GetTool(GetCurToolFromSel());
      if (!tool || tool->GetTG() == tg) return;
      tool->SetTG(tg);
      RefreshCurrentToolTiles();
    };
  SetMachinePopUpHooks(popups);

  // The tool dialog's edits show on the tiles of the tool and of its users.
  ToolDlgBridgeHooks tools = GetToolDlgBridgeHooks();
  if (!tools.refreshToolTile)
    tools.refreshToolTile = [](int32_t tool) { RefreshTile(GetTileList(4), int16_t(tool)); };
  if (!tools.refreshOpTile) tools.refreshOpTile = [](int32_t op) { RefreshTile(GetTileList(3), int16_t(op)); };
  if (!tools.refreshProcessTile)
    tools.refreshProcessTile = [](int32_t p) { RefreshTile(GetTileList(5), int16_t(p)); };
  SetToolDlgBridgeHooks(tools);

  InstallContextWindowHandlers();
}
