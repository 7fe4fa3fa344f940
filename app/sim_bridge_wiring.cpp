#include "app/sim_bridge_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/startup.h"
#include "display/view/view_control.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/simbridge/sim_seams.h"
#include "ui/dialogs/actions_pal.h"

void WireSimBridge() {
  SimBridgeHooks h = GetSimBridgeHooks();
  h.isMiniAppMode = IsMiniAppMode;
  h.hideBalloonHelp = [] { ShowBalloonHelp(0); };
  // Render mode 4 is the simulation mode of the actions palette's render item (item 6).
  h.inRenderMode4 = [] { return GetActiveSimMode() == 4; };
  h.setRenderMode4 = [] { SetSimModePref(4); };
  h.toggleActionsItem6 = [] { ToggleActionsItem(6); };
  h.fitViewToPart = [] { ZoomToFit(nullptr); };
  SetSimBridgeHooks(h);
  InstallSimBridgeSeams();
}
