#pragma once
// The managers module: a separate module of ours ("OperListView.so", found among the loaded
// plug-ins) with an Operation Manager (1), a Tool Manager (2) and a Process Manager (3) window.
// Its items go into the tile lists' menus, and its commands open, close and ask for the managers.
// Without the module no item is added and every command does nothing and answers false.
#include <cstdint>

#include "platform/menus.h"

constexpr const char* kManagersModule = "OperListView.so";

// 0 when the module of that file name (any letter case, any folder) is among the loaded
// plug-ins, with its index in *entry; -1 when it is not (entry untouched). The plug-ins' own
// look-up by name, title and command is the exported qv_FindPlugInEntry.
int32_t FindPlugInModuleEntry(const char* moduleName, int32_t* entry);

// which -1 appends all three items, 1, 2 or 3 one manager's: a separator, then as asked
// "Operation Manager..." (string 1071), "Tool Manager..." (1073), "Process Manager..." (1072),
// each remembered by its item number. Nothing without the module.
void AppendManagerItems(MenuHandle menu, int32_t which);
// The chosen item opens its manager when it is one of the remembered items that which allows
// (-1 any; in context 3 only the Tool Manager with which 2 or the Process Manager with 3).
bool ManagerMenuCommand(int32_t menuItem, int32_t context, int32_t which);
bool OpenManager(int32_t type);
bool CloseManager(int32_t type);
bool IsManagerFront(int32_t type);
// The item numbers the manager items received in the last menu (0 while none was appended).
int16_t ManagerItemNumber(int32_t type);
void ResetManagerItems();

// The module's get-info commands.
enum : int32_t { kManagerOpen = 1000, kManagerClose = 1001, kManagerWindow = 1002 };
