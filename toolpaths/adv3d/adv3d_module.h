#pragma once
// Loading of the advanced 3-D engine module and the sending of its commands. The module is
// "SurfMill3.so" in the program folder; without it, or without its entry, the program runs on
// and every sender finds no entry and sends nothing.
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <string>

// Loads the module of the program folder, takes its entry and sends command 0 with the host
// callback. The loaded flag is set once command 0 was sent, whatever it answered; the result
// is the engine's (0 when nothing was sent).
int32_t LoadAdv3DModule();
// The same for the module of that folder (a folder path ending in "/").
int32_t LoadAdv3DModuleIn(const std::string& folder);
// Frees the module; the entry and the loaded flag are cleared, so nothing is sent afterwards.
void UnloadAdv3DModule();
bool IsAdv3DModuleLoaded();

// Sends a command: the engine's result, or 0 without an entry. `callback` is the host callback
// for the commands that may call back and null for notifications.
int32_t SendAdv3DCommand(int32_t command, Adv3DCallback callback, void* argument);
bool HasAdv3DEntry();
