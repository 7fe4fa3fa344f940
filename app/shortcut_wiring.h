#pragma once
// The keyboard shortcut reference put into the shell: the Help menu's command 106 opens it,
// window 162's update bracket redraws its list and category, and the menus' command tables give
// it the items of the commands it names.
void WireShortcutReference();
