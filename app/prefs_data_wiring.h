#pragma once
// The preferences module's place in the shell: its registration once the plug-ins are loaded,
// the Preferences command (menu 2, command 140) that opens it, the shutdown notice before the
// plug-ins are unloaded, and the services its pages and actions reach above the dialogs. Run
// once before start-up.
void WirePrefsData();
