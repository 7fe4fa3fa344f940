#include "app/sim_bridge_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/startup.h"
#include "display/cutpart/render_slots.h"
#include "display/view/view_control.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/simbridge/sim_seams.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/prefs/graphics_prefs_window.h"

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
  // The render mode the display asks is the render item's simulation mode.
  MachSimRenderHooks render = GetMachSimRenderHooks();
  render.renderMode = GetSimModePref;
  SetMachSimRenderHooks(render);

  // The tool dialog's simulation preview is the module's preview message procedure.
  ToolDlgBridgeHooks dialog = GetToolDlgBridgeHooks();
  dialog.simPreview = [](int32_t message, int64_t a, int64_t b) -> int64_t {
    return qvi_SimPreviewMsgProc(nullptr, message, intptr_t(a), reinterpret_cast<void*>(intptr_t(b)));
  };
  SetToolDlgBridgeHooks(dialog);

  GraphicsPrefsHooks graphics = GetGraphicsPrefsHooks();
  graphics.controlMode = IsGeomWinControlMode;
  graphics.isMachSimExtraOn = IsMachSimExtraOn;
  SetGraphicsPrefsHooks(graphics);
}
