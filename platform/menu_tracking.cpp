#include "platform/menu_tracking.h"

namespace {

MenuTrackingProc gTracking = nullptr;

void Raise(const MenuTrackingInfo& info) {
  // The procedure may remove itself (a choice ends the preview): read it once per report.
  if (MenuTrackingProc proc = gTracking) proc(&info);
}

}  // namespace

void ZMKXApplicationDelegate(WindowRecord*, int16_t kind, MenuTrackingProc proc) {
  if (kind == kMenuTrackingDelegate) gTracking = proc;
}

MenuTrackingProc GetMenuTrackingDelegate() { return gTracking; }

void RaiseMenuTrackingItem(int16_t menuId, int16_t item) {
  MenuTrackingInfo info;
  info.menuId = menuId;
  info.item = item;
  Raise(info);
}

void RaiseMenuTrackingPhase(int16_t phase) {
  MenuTrackingInfo info;
  info.menuId = 0;
  info.item = int32_t(uint32_t(uint16_t(phase)) << 16);
  Raise(info);
}
