/* The program's interface for native plug-ins: the entry points a plug-in exports and the
   functions of the program it may call. Plain C, so that plug-ins written in C or C++ build
   against it alike. Every function declared here is in the program's dynamic symbol table
   (see plugins/api/qv_exports.cpp); a plug-in resolves them when it is loaded. */
#ifndef KV_QV_PLUGIN_H
#define KV_QV_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Entry points a plug-in exports (looked up by these names) ------------------------------
   int32_t init_plugin(char* title80);        required: fill at most 79 characters and a NUL;
                                              0 keeps the plug-in loaded
   int32_t dispatch(int32_t command);
   int32_t getinfo(int32_t dispatchId, int32_t code, intptr_t a, intptr_t b);
   int32_t unload(int32_t dispatchId);
   int32_t GetPluginString(int32_t code, char* buffer512);   (or "getpluginstring")
*/
typedef int32_t (*qv_init_plugin_proc)(char* title80);
typedef int32_t (*qv_dispatch_proc)(int32_t command);
typedef int32_t (*qv_getinfo_proc)(int32_t dispatchId, int32_t code, intptr_t a, intptr_t b);
typedef int32_t (*qv_unload_proc)(int32_t dispatchId);
typedef int32_t (*qv_plugin_string_proc)(int32_t code, char* buffer512);

/* A command's own functions for qv_AddPlugInMenuItem: the dispatch gets the dispatch id, the
   unload (called once when the program ends) the dispatch id too. */
typedef int32_t (*qv_menu_item_proc)(int32_t value);

/* ---- Menus ---------------------------------------------------------------------------------- */
/* The id of the menu with that title (letter case ignored): the Plug-ins menu (139), then the
   menus made for plug-ins; otherwise a new menu in the menu bar. -1 when no id is free. */
int32_t qv_AddPlugInMenu(const char* title);
/* During init_plugin: one command of the plug-in (its dispatch code and item name, under 80
   characters). The commands go into a sub-menu titled by the plug-in's title. 0, or -1. */
int32_t qv_AddPlugInMenuEntry(int32_t command, const char* name);
/* An item of an existing menu. kind 1: a sub-menu, its id returned; kind 2: a separator; other
   kinds: a command item with its own functions (either may be null). 0, a sub-menu id or -1. */
int32_t qv_AddPlugInMenuItem(int32_t dispatchId, int32_t menuId, const char* name, int32_t kind,
                             qv_menu_item_proc dispatchProc, qv_menu_item_proc unloadProc);
int32_t qv_RemovePlugInMenu(int32_t menuId);
int32_t qv_RemovePlugInMenuEntry(int32_t index, int32_t menuId, int32_t item);
/* The item of plug-in entry `index`: -1 for a bad index, -2 when its menu is gone, else 0. */
int32_t qv_GetMenuEntryCheck(int32_t index, int32_t* checked);
int32_t qv_GetMenuEntryName(int32_t index, char* name256);
int32_t qv_SetMenuEntryCheck(int32_t index, int32_t checked);
int32_t qv_SetMenuEntryName(int32_t index, const char* name);

/* ---- Calls and look-ups --------------------------------------------------------------------- */
/* Runs entry `index` with its own dispatch id; -1 for a bad index. */
int32_t qv_CallPlugInEntry(int32_t index);
/* The entry's getinfo with (code, a, b); -1 for a bad index. */
int32_t qv_CallPlugInGetInfoEntry(int32_t index, int32_t code, intptr_t a, intptr_t b);
/* The first entry matching every criterion given (null: not tested); -1 when none, else 0 and
   its number in *index. */
int32_t qv_FindPlugInEntry(const char* name, const char* title, const int32_t* dispatchId,
                           int32_t* index);
/* The number of the entry whose code is running; -1 (and a negative number) outside any call. */
int32_t qv_GetCurPlugInEntry(int32_t* index);

/* ---- Hole wizard ----------------------------------------------------------------------------- */
/* The automatic wizard options, seven int32: automatic, two flags, create tools, chamfer tool
   (1 to 5, else 1), counterbore tool (11 to 13, else 11), mill tool (12 or 13, else 12). 0, or -1
   for a null pointer. */
int32_t qvi_SetAutoWizOptions(const int32_t* options);
int32_t qvi_GetAutoWizOptions(int32_t* options);
/* The 272-byte hole record into the hole wizard at `page` (steps: show the steps; changed: the
   tables changed); a tapped hole with its rigid flag set comes back with its tap step on. With
   the automatic options and tool creation both on, its processes are made and Do It pressed.
   -1 for a record whose version is not 3 (nothing changed) or without an open part, else 0. */
int32_t qvi_MakeHWHole(void* record, int32_t page, int32_t steps, int32_t changed);

#ifdef __cplusplus
}
#endif

#endif
