#include "app/opmods_wiring.h"

#include "app/actions_palette.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "plugins/opmods/opmods_install.h"
#include "plugins/opmods/tpt_manager.h"

namespace {

// The operation tile list is window 3.
constexpr int32_t kOpTileWindow = 3;
// Whoever was told the palette's plug-in messages before the manager was wired.
void (*gEarlierTellPlugin)(int32_t message) = nullptr;

}  // namespace

void WireOpModifiers() {
  InstallOpModifierHooks();

  TileFaceHooks faces = GetTileFaceHooks();
  faces.opHasModifier = [](int16_t op) { return GetTptManager().OpHasModifiers(op); };
  SetTileFaceHooks(faces);

  // The CAM palette switched off: the module closes its window (the other plug-in messages of
  // the palette belong to their own plug-ins).
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  gEarlierTellPlugin = actions.tellPlugin;
  actions.tellPlugin = [](int32_t message) {
    if (gEarlierTellPlugin) gEarlierTellPlugin(message);
    if (message == kTptModuleOpen) GetTptManager().SendModuleMsg(kTptModuleOpen, 0, 0);
  };
  SetActionsPaletteHooks(actions);

  TptManagerHooks hooks;
  hooks.redrawOpTile = [](int16_t op) { InvalTile(GetTileList(kOpTileWindow), op, false, false); };
  SetTptManagerHooks(hooks);
}
