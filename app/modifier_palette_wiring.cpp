/*
 * Ties the modifier palette to the shell with function pointers in both directions: menu commands,
 * the preference page and start-up call into the palette, and the palette sets its check mark
 * through CheckMenuCommand.
 */
#include "app/modifier_palette_wiring.h"

#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/startup_hooks.h"
#include "platform/menus.h"
#include "ui/prefs/prefs_data.h"
#include "ui/wizards/modifier_palette.h"

#include <cstring>

namespace {

bool ModifierPaletteCommand(const char* name, int32_t) {
  if (std::strcmp(name, "CModBTs") != 0) return false;
  ToggleModifierPalette();
  return true;
}

void CheckMenuCommand(int16_t menuId, int32_t command, bool on) {
  const int16_t item = CommandToMenuItem(menuId, command);
  // A menu that is not found, or a command without a positive item number, changes nothing.
  if (MenuHandle m = GetMenuHandle(menuId); m && item > 0) CheckItem(m, item, on);
}

}  // namespace

void WireModifierPalette() {
  InstallModifierPalette();
  ModifierPaletteHooks hooks;
  hooks.checkMenuCommand = CheckMenuCommand;
  SetModifierPaletteHooks(hooks);
  RegisterMenuCommandHandler(ModifierPaletteCommand);
  // Copied, changed in one field and written back, so the other preference hooks stay as they
  // were.
  PrefsDataHooks prefs = GetPrefsDataHooks();
  prefs.relayoutModBTs = RebuildModifierPaletteItems;
  SetPrefsDataHooks(prefs);
  RegisterAppStep("OpenModifierPaletteAtStart", OpenModifierPaletteAtStart);
}
