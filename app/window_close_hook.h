#pragma once
// The toolbox library's event hook of kind 3 (the front window changed): a dialog module's
// window (numbers 234 to 333) that comes to the front is brought back from its collapsed size and
// its dialog closed.
#include <cstdint>

#include "platform/events.h"

int32_t WindowCloseHook(int32_t kind, EventRecord* event);
// Installs it for kind 3; the hook it replaces is called first from it.
void InstallWindowCloseHook();
