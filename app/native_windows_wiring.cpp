#include "app/native_windows_wiring.h"

#include "platform/oswin/oswin.h"
#include "services/run_mode.h"
#include "toolkit/native/native_controls.h"
#include "ui/framework/tile_plugin_api.h"

namespace {

bool IsSilentRun() { return qvi_GetSilent() != 0; }

int32_t ProductID() {
  int32_t id = 0;
  return qv_GetAppProductID(&id) == 0 ? id : 0;
}

}  // namespace

void WireNativeWindows() {
  OSWinSetSilentQuery(&IsSilentRun);
  CLogoPicture::SetProductQuery(&ProductID);
}
