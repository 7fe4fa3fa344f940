/*
 * Gives the lower layers callbacks for what they have to ask the program: the silent flag, the
 * product, the geometry window's control mode and the native handle of a toolbox window. One
 * handle function serves both the tile lists and the no-part background.
 */
#include "app/native_windows_wiring.h"

#include "app/no_part_background.h"
#include "app/tile_list_windows.h"
#include "app/window_open_commands.h"
#include "display/geowindow/geo_repaint.h"
#include "platform/oswin/oswin.h"
#include "services/run_mode.h"
#include "toolkit/native/native_controls.h"
#include "ui/framework/tile_plugin_api.h"
#include "ui/framework/window_prefs.h"

namespace {

bool IsSilentRun() { return qvi_GetSilent() != 0; }

int32_t ProductID() {
  // Preset to 0, which is also the answer when the query fails.
  int32_t id = 0;
  return qv_GetAppProductID(&id) == 0 ? id : 0;
}

bool GeoWindowInControlMode() { return GetGeoWindowControlMode(false) != 0; }

// The native window of a toolbox window, made on first use.
void* NativeWindowOf(WindowPtr w) { return reinterpret_cast<void*>(ZMKXGetNativeWindowHandle(w)); }

bool MakeWindowPrefsDialog() { return CreateWindowPrefsDialog() != nullptr; }

}  // namespace

void WireNativeWindows() {
  OSWinSetSilentQuery(&IsSilentRun);
  CLogoPicture::SetProductQuery(&ProductID);
  SetGeomWinControlModeQuery(&GeoWindowInControlMode);
  SetTileListNativeHandleProc(&NativeWindowOf);
  SetNoPartNativeHandleProc(&NativeWindowOf);
  // Only the preferences-dialog entry is replaced; the other open commands keep their hooks.
  WindowOpenCommandHooks hooks = GetWindowOpenCommandHooks();
  hooks.makeWindowPrefsDialog = &MakeWindowPrefsDialog;
  SetWindowOpenCommandHooks(hooks);
}
