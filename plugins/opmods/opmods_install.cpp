#include "plugins/opmods/opmods_install.h"

#include "document/op_kinds.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "plugins/opmods/tpt_manager.h"

void InstallOpModifierHooks() {
  OpKindHooks kinds = GetOpKindHooks();
  // The tile menu offers the item when the modifier module is installed.
  kinds.hasOpModifiers = [] { return GetTptManager().FindModule(); };
  kinds.opModifierManagerInfo = [](int32_t message, int32_t value, int32_t op) {
    return GetTptManager().SendModuleMsg(message, value, op);
  };
  SetOpKindHooks(kinds);

  // The modifiers of a finished group run once a modifier type is registered.
  ProcGroupQueueHooks queue = GetProcGroupQueueHooks();
  queue.modifierCallbacksEnabled = [] { return !GetTptManager().Types().empty(); };
  queue.applyOpModifiers = [](int16_t op, int32_t first) { return GetTptManager().ProcessOp(op, first); };
  SetProcGroupQueueHooks(queue);

  // Another current process ends the edit in progress, as the module's "end and notify".
  SetCurrentProcessListener([](int16_t, int16_t) { qv_TPTEndEdit(2, 0, nullptr, nullptr); });
}
