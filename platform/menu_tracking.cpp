#include "platform/menu_tracking.h"

#include <map>

namespace {
std::map<int32_t, ApplicationDelegateProc>& Delegates() {
  static std::map<int32_t, ApplicationDelegateProc> delegates;
  return delegates;
}

void Raise(const MenuTrackingInfo& info) {
  if (ApplicationDelegateProc proc = GetApplicationDelegate(kDelegateMenuTracking)) proc(info);
}
}  // namespace

void ZMKXApplicationDelegate(WindowRecord*, int32_t kind, ApplicationDelegateProc proc) {
  if (proc)
    Delegates()[kind] = proc;
  else
    Delegates().erase(kind);
}

ApplicationDelegateProc GetApplicationDelegate(int32_t kind) {
  const auto it = Delegates().find(kind);
  return it == Delegates().end() ? nullptr : it->second;
}

void RaiseMenuTrackingBegins() { Raise(MenuTrackingInfo{0, int32_t(uint32_t(kMenuTrackingBegins) << 16)}); }
void RaiseMenuTrackingEnds() { Raise(MenuTrackingInfo{0, int32_t(uint32_t(kMenuTrackingEnds) << 16)}); }
void RaiseMenuHighlight(int16_t menuID, int16_t item) { Raise(MenuTrackingInfo{menuID, item}); }
