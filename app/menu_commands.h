#pragma once
// Runs a menu choice: (menu id << 16) | item. The dynamic Process menus and the plug-in menus
// are offered the choice first; built-in menus map the item to its stable command number
// through the menu's command table (a few menus go by item number).
#include <cstdint>

// True only when the Quit command closed the part and the program is to end.
bool DoMenuCommand(int32_t menuChoice, bool optionKey, bool record, bool secondaryModifier);
// The option key of the menu choice being run: the named commands that take the option flag (the
// view commands 37 to 41 and 151) read it here. False outside a choice.
bool MenuChoiceOptionKey();
// The menu of the choice being run (0 outside a choice): the select and deselect submenus share
// their command numbers.
int16_t MenuChoiceMenuId();

// The dynamic Process menus and the plug-in menus (their subsystems are not built yet).
bool IsProcessMenuId(int16_t menuId);
bool IsPlugInMenuId(int16_t menuId);

// The Close command: journals the close and closes the open part (nothing when none is open).
void CloseCurrentPart(bool noQuestion, bool save);
