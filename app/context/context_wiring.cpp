#include "app/context/context_wiring.h"

#include "app/context/current_cs_wg.h"
#include "app/context/machine_change.h"
#include "app/current_context.h"
#include "display/view/view_control.h"
#include "ui/dialogs/cam_pal.h"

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
}
