/*
 * Answers one named menu command by opening the shortcut reference, and exchanges callbacks
 * between that reference and the shell.
 */
#include "app/shortcut_wiring.h"

#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/update_brackets.h"
#include "ui/dialogs/shortcut_ref.h"

#include <cstring>

namespace {


// Only the name decides; the command number is ignored, and false means not handled here.
bool ShortcutMenuCommand(const char* name, int32_t command) {
  if (std::strcmp(name, "CShortCut") == 0) {
    OpenShortcutReference();
    return true;
  }
  return false;
}

}  // namespace

void WireShortcutReference() {
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(ShortcutMenuCommand);
  SetEventPendingHooks(events);

  // Starting from the current record keeps the other bracket hooks already set.
  UpdateBracketHooks brackets = GetUpdateBracketHooks();
  brackets.refreshShortcutList = RefreshShortcutList;
  SetUpdateBracketHooks(brackets);

  ShortcutHooks hooks;
  hooks.commandToMenuItem = CommandToMenuItem;
  SetShortcutHooks(hooks);
}
