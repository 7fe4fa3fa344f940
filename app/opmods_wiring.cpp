#include "app/opmods_wiring.h"

#include "app/actions_palette.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "document/op_kinds.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "plugins/opmods/tpt_manager.h"

namespace {

// The operation tile list is window 3.
constexpr int32_t kOpTileWindow = 3;

}  // namespace

void WireOpModifiers() {
  OpKindHooks kinds = GetOpKindHooks();
  // The tile menu offers the item when the modifier module is installed.
  kinds.hasOpModifiers = [] { return GetTptManager().FindModule(); };
  kinds.opModifierManagerInfo = [](int32_t message, int32_t value, int32_t op) {
    return GetTptManager().SendModuleMsg(message, value, op);
  };
  SetOpKindHooks(kinds);

  ProcGroupQueueHooks queue = GetProcGroupQueueHooks();
  queue.modifierCallbacksEnabled = [] { return !GetTptManager().Types().empty(); };
  queue.applyOpModifiers = [](int16_t op, int32_t first) { return GetTptManager().ProcessOp(op, first); };
  SetProcGroupQueueHooks(queue);

  TileFaceHooks faces = GetTileFaceHooks();
  faces.opHasModifier = [](int16_t op) { return GetTptManager().OpHasModifiers(op); };
  SetTileFaceHooks(faces);

  // Another current process ends the edit in progress, as the module's "end and notify".
  SetCurrentProcessListener([](int16_t, int16_t) { qv_TPTEndEdit(2, 0, nullptr, nullptr); });

  // The CAM palette switched off: the module closes its window (the other plug-in messages of
  // the palette belong to their own plug-ins).
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  void (*const before)(int32_t) = actions.tellPlugin;
  static void (*gBefore)(int32_t) = nullptr;
  gBefore = before;
  actions.tellPlugin = [](int32_t message) {
    if (gBefore) gBefore(message);
    if (message == kTptModuleOpen) GetTptManager().SendModuleMsg(kTptModuleOpen, 0, 0);
  };
  SetActionsPaletteHooks(actions);

  TptManagerHooks hooks;
  hooks.redrawOpTile = [](int16_t op) { InvalTile(GetTileList(kOpTileWindow), op, false, false); };
  SetTptManagerHooks(hooks);
}
