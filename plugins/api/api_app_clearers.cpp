/*
 * Takes back plug-in registrations: Do-It callbacks straight from the plug-in registry, message
 * hooks through the remover the shell has installed.
 */
#include "plugins/api/api_app_clearers.h"

#include "services/plugin_registries.h"

namespace {
WinEventHookRemover gRemover = nullptr;
}  // namespace

void SetWinEventHookRemover(WinEventHookRemover remover) { gRemover = remover; }

extern "C" {

int32_t qv_ClearDoItButtonCallBack(int32_t phase, ApiDoItCallback callback) {
  if (phase < 0 || phase > 1) return -1;
  RemovePluginCallback(PluginRegistry::kDoItButton, phase, reinterpret_cast<PluginProc>(callback));
  return 0;
}

int32_t qv_ClearWinEventCallBack(int32_t kind, uint32_t message, ApiWinEventProc proc) {
  if (!gRemover) return 0;
  // Kinds other than 1 and 2 fold to row 0, so kind 7 removes there.
  return gRemover(kind == 1 || kind == 2 ? kind : 0, message, proc);
}

}  // extern "C"
