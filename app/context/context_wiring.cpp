#include "app/context/context_wiring.h"

#include "app/context/current_cs_wg.h"
#include "app/context/machine_change.h"
#include "app/context/wg_settings_window.h"
#include "app/current_context.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "display/view/view_control.h"
#include "document/processes.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/machine_popups.h"

void WireCurrentContext() {
  CurrentContextHooks context = GetCurrentContextHooks();
  if (!context.changeCurCS) context.changeCurCS = ChangeCurrentCS;
  if (!context.changeCurWG) context.changeCurWG = ChangeCurrentWG;
  SetCurrentContextHooks(context);

  MachineSwitchHooks machine = GetMachineSwitchHooks();
  // A palette that was never made is made when it is first shown, in the new machine's kind.
  if (!machine.recreateCAMPalette)
    machine.recreateCAMPalette = [] {
      if (CurrentCAMPal()) ReopenCAMPalette();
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
  SetMachinePopUpHooks(popups);

  InstallContextWindowHandlers();
}
