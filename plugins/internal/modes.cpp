// Program-wide modes and switches through the internal interface: the script flag, the stop
// polls, the AutoTrace folders, the modules' own switches, the usage statistics' flag, the key
// preference and the selection-change notice.
#include "plugins/internal/qvi.h"

#include <string>

#include "platform/events.h"
#include "platform/key_pref.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi_framing.h"
#include "services/plugin_registries.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "services/user_abort.h"

namespace {

constexpr size_t kCustomNameMax = qvi::kNameMax - 1;

struct InternalModes {
  std::string autoTraceIn;
  std::string autoTraceOut;
  uint8_t loadUtilOpDefaults = 1;
  std::string defaultCustomName;
};
InternalModes gModes;

int32_t StoreFolder(std::string& folder, const char* text) {
  if (!text) return qvi::kRefused;
  folder = text;
  return qvi::kOk;
}

// The stop checks take a 16-bit kind; a wider number would alias one of the named kinds (65536
// would empty the pending groups as kind 0 does), so every other kind goes in as one the check
// treats as "other".
int16_t StopCheckKind(int32_t kind) { return kind >= 0 && kind <= 3 ? int16_t(kind) : int16_t(4); }

// Kind 1 of a module's check: only a waiting stop key counts (a click is left for the event
// loop); the key is taken from the queue as every stop check takes it.
bool StopKeyWaiting() {
  EventRecord ev{};
  if (!EventAvail(kStopPollKeyMask, &ev) || !IsStopKeyEvent(ev)) return false;
  GetNextEvent(kStopPollKeyMask, &ev);
  return true;
}

}  // namespace

void ResetInternalModes() { gModes = InternalModes{}; }

extern "C" {

int32_t qvi_IsScript(void) { return IsScript() ? 1 : 0; }

int32_t qvi_GetInterrupt(int32_t kind, int32_t* out) {
  if (!out) return qvi::kRefused;
  bool stop = false;
  if (kind == 1)
    stop = StopKeyWaiting();
  else if (kind != 2)
    stop = CheckUserAbort(StopCheckKind(kind));
  *out = stop ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_GetAutoTraceInDir(char* buffer, int32_t length) {
  return qvi::CopyText(gModes.autoTraceIn, buffer, length);
}
int32_t qvi_GetAutoTraceOutDir(char* buffer, int32_t length) {
  return qvi::CopyText(gModes.autoTraceOut, buffer, length);
}
int32_t qvi_SetAutoTraceInDir(const char* folder) { return StoreFolder(gModes.autoTraceIn, folder); }
int32_t qvi_SetAutoTraceOutDir(const char* folder) { return StoreFolder(gModes.autoTraceOut, folder); }

int32_t qvi_GetLoadUtilOpDefaults(void) { return gModes.loadUtilOpDefaults; }
int32_t qvi_SetLoadUtilOpDefaults(int32_t flag) {
  gModes.loadUtilOpDefaults = flag != 0 ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_GetDefaultCustomName(char* buffer) {
  return qvi::CopyTextUpTo(gModes.defaultCustomName, buffer, qvi::kNameMax);
}
int32_t qvi_SetDefaultCustomName(const char* name) {
  if (!name) return qvi::kRefused;
  // Kept to what the getter's 256-byte buffer holds with its zero.
  gModes.defaultCustomName = std::string(name).substr(0, kCustomNameMax);
  return qvi::kOk;
}

int32_t qvi_SetUserStats(int32_t flag) {
  SetUsageRecording(flag != 0 ? 1 : 0);
  return qvi::kOk;
}

int32_t qvi_MarskGetKeyPref(void) { return MarskGetKeyPref() ? 1 : 0; }

int32_t qvi_CheckAllowSelected(void) {
  const InternalInterfaceHooks& hooks = GetInternalInterfaceHooks();
  if (hooks.selectionChanged)
    hooks.selectionChanged();
  else
    CallSelectionCallbacks(0, nullptr);
  return qvi::kOk;
}

}  // extern "C"
