// Registrations of plug-in procedures in the registries the program raises: the geometry
// window's draw rows, the CAM palette's Do-It rows, the main window's message lists (through the
// shell's adder) and the machine-simulation slot (handed out to the simulation module, never
// called by the program).
#include "plugins/api/callbacks/callback_api.h"

#include "display/geowindow/geo_pass.h"
#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"

#include <vector>

namespace {

constexpr int32_t kDrawRows = 10;
constexpr int32_t kDoItRows = 2;

CallbackApiHooks gHooks;

struct PendingPair {
  int32_t list;
  uint32_t message;
  ApiWinMessageProc proc;
};
std::vector<PendingPair>& Pending() {
  static std::vector<PendingPair> pending;
  return pending;
}

}  // namespace

void SetCallbackApiHooks(const CallbackApiHooks& hooks) {
  gHooks = hooks;
  if (!gHooks.addWinMessageProc) return;
  std::vector<PendingPair> waiting;
  waiting.swap(Pending());
  for (const PendingPair& p : waiting) gHooks.addWinMessageProc(p.list, p.message, p.proc);
}

const CallbackApiHooks& GetCallbackApiHooks() { return gHooks; }

extern "C" {

int32_t qv_SetDrawCallBack(int32_t row, ApiDrawProc proc) {
  if (row < 0 || row >= kDrawRows) return -1;
  AddDrawCallback(row, proc);
  return 0;
}

int32_t qv_SetDoItButtonCallBack(int32_t row, ApiDoItProc proc) {
  if (row < 0 || row >= kDoItRows) return -1;
  return AddPluginCallback(PluginRegistry::kDoItButton, row, reinterpret_cast<PluginProc>(proc)) == 0 ? 0 : -1;
}

int32_t qv_SetWinEventCallBack(int32_t list, uint32_t message, ApiWinMessageProc proc) {
  if (!proc) return 0;
  const int32_t row = list == 1 || list == 2 ? list : 0;
  if (gHooks.addWinMessageProc) {
    gHooks.addWinMessageProc(row, message, proc);
    return 0;
  }
  for (const PendingPair& p : Pending())
    if (p.list == row && p.message == message && p.proc == proc) return 0;
  Pending().push_back(PendingPair{row, message, proc});
  return 0;
}

int32_t qv_SetMachineSimCallBack(int32_t type, void* proc) {
  // One slot, under type 0: any other type leaves what is stored.
  if (type != 0) return -1;
  return SetMachineSimCallback(0, proc);
}

}  // extern "C"
