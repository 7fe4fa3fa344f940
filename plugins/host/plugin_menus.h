#pragma once
// The Plug-ins menu (139), the ids of the menus plug-ins get, the menu stack the loader nests
// its sub-menus with, and the operations behind the exported menu functions. Menus are the
// toolbox layer's, addressed by id and 1-based item.
#include "platform/menus.h"

#include <cstdint>
#include <string>

constexpr int16_t kPlugInsMenuId = 139;

// 6000 to 6999 until the plug-in start-up sets the range (149 to 199 without native menus).
void SetPlugInMenuIdRange(int16_t first, int16_t last);
void GetPlugInMenuIdRange(int16_t* first, int16_t* last);
bool IsPlugInMenuRangeId(int16_t menuId);

// The item text of an item that opens sub-menu `id`: the title, "/", 27, "!", 255 and the id in
// four lower-case hexadecimal digits.
std::string PlugInHierItemText(const char* title, int16_t id);

// The Plug-ins menu, titled by string 48 of list 5, in the bar before menu 150 (else 12).
MenuHandle CreatePlugInsMenu();

// The first id of the range with no menu, or -1.
int16_t NewPlugInMenuID();

void PushPluginMenuID(int16_t menuId);
MenuHandle GetTopPlugInMenu(int16_t* menuId);  // -1 and null for an empty stack
int32_t PopPluginMenu();                       // -1 when only the root (or nothing) is left
void ClearPluginMenuStack();
int32_t PluginMenuStackDepth();

// A sub-menu item for a layout folder in the top menu: the new id, -1 when the range is used up
// (then nothing is made).
int16_t AddPluginMenuItem(const char* title);

int32_t AddPlugInMenuImpl(const char* title);
int32_t AddPlugInMenuEntryImpl(int32_t command, const char* name);
int32_t AddPlugInMenuItemImpl(int32_t dispatchId, int32_t menuId, const char* name, int32_t kind,
                              int32_t (*dispatchProc)(int32_t), int32_t (*unloadProc)(int32_t));
int32_t RemovePlugInMenuImpl(int32_t menuId);
int32_t RemovePlugInMenuEntryImpl(int32_t n, int32_t menuId, int32_t item);
int32_t GetMenuEntryCheckImpl(int32_t n, int32_t* checked);
int32_t GetMenuEntryNameImpl(int32_t n, char* name256);
int32_t SetMenuEntryCheckImpl(int32_t n, int32_t checked);
int32_t SetMenuEntryNameImpl(int32_t n, const char* name);

// Back to the state at program start (tests): range 6000 to 6999, empty stack.
void ResetPlugInMenus();
