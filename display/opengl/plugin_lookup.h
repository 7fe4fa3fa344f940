#pragma once
// How the renderer finds the preferences module among the loaded plug-ins: through the
// program's plug-in look-up (services/plugin_lookup.h), behind which the renderer keeps a
// stand-in that sees our own preferences module ("settingsui.dll") as the one loaded plug-in
// while the plug-in host has installed nothing.
#include "services/plugin_lookup.h"

// Puts the stand-in behind the look-up (again); the renderer does so before it looks.
void InstallPrefsModuleStandIn();
