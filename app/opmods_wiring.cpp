#include "app/opmods_wiring.h"

#include "app/actions_palette.h"
#include "app/startup_hooks.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "plugins/opmods/opmods_install.h"
#include "plugins/opmods/tpt_manager.h"

namespace {

// The operation tile list is window 3.
constexpr int32_t kOpTileWindow = 3;
// Whoever was told the palette's plug-in messages before the manager was wired.
void (*gEarlierTellPlugin)(int32_t message) = nullptr;

// The CAM palette switched off: the module closes its window (the other plug-in messages of
// the palette belong to their own plug-ins).
void TellPluginAndModifierModule(int32_t message) {
  if (gEarlierTellPlugin) gEarlierTellPlugin(message);
  if (message == kTptModuleOpen) GetTptManager().SendModuleMsg(kTptModuleOpen, 0, 0);
}

}  // namespace

void WireOpModifiers() {
  InstallOpModifierHooks();

  TileFaceHooks faces = GetTileFaceHooks();
  faces.opHasModifier = [](int16_t op) { return GetTptManager().OpHasModifiers(op); };
  SetTileFaceHooks(faces);

  // Wired again (a second start-up in one process), the hook already is ours: keeping it as the
  // earlier one would make it call itself.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  if (actions.tellPlugin != TellPluginAndModifierModule) gEarlierTellPlugin = actions.tellPlugin;
  actions.tellPlugin = TellPluginAndModifierModule;
  SetActionsPaletteHooks(actions);

  // Modifier types live until their plug-in deletes them or the program ends.
  RegisterAppStep("ReleaseOpModifierTypes", [] {
    ResetTptManager();
    return true;
  });

  TptManagerHooks hooks;
  hooks.redrawOpTile = [](int16_t op) { InvalTile(GetTileList(kOpTileWindow), op, false, false); };
  SetTptManagerHooks(hooks);
}
