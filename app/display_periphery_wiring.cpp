#include "app/display_periphery_wiring.h"

#include "app/event_pending.h"
#include "services/plugin_registries.h"
#include "services/usage_stats.h"

void WireDisplayPeriphery() {
  // Usage statistics and the event loop ask the one named callback registry.
  UsageStatsHooks usage = GetUsageStatsHooks();
  usage.getNamedCallback = [](const char* name, void** proc) {
    NamedCallbackProc found = nullptr;
    const int32_t rc = qv_GetNamedCallback(name, &found);
    if (rc == 0) *proc = reinterpret_cast<void*>(found);
    return rc;
  };
  SetUsageStatsHooks(usage);

  EventPendingHooks events = GetEventPendingHooks();
  events.hasNamedCallback = [](const char* name) {
    NamedCallbackProc found = nullptr;
    return qv_GetNamedCallback(name, &found) == 0;
  };
  SetEventPendingHooks(events);
}
