#pragma once
// The shell's keyboard commands: what DoKeyDown does with a key that the dialog key filter and
// the front window's object did not take. For now the Delete key alone; the shortcuts of the
// menus, the actions palette, the views, default buttons and the windows' own keys are listed in
// docs/pending.md.
#include "platform/events.h"

// Delete (character 127): when the front window has no current edit item and is neither the
// workgroup list (52) nor the CS list (57), the selection of the front work window is deleted
// (DeleteSelected). True when the key was the Delete key and the command ran.
bool RunDeleteKey(const EventRecord& event);

// DoKeyDown's routing: the front window's object first (RouteKeyDown), then the commands above.
// Run after WireToolkit.
void WireKeyCommands();
