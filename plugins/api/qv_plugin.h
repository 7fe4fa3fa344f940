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

/* ---- Operation modifiers ---------------------------------------------------------------------
   Named steps attached to operations, run after the operation's toolpath is made. Records are
   little-endian with natural alignment and 64-bit pointers. Lists a function fills are the
   program's and are freed with qv_TPTDeleteAttrList / qv_TPTDeleteList. */
typedef struct OpModData {    /* 24 bytes */
  const char* name;           /* C string or null */
  int32_t size;
  void* data;                 /* null when size is below 1 */
} OpModData;
typedef struct OpModEntry {   /* 48 bytes */
  int32_t priority;           /* -1 unset */
  int32_t identifier;         /* -1 not yet assigned */
  char* name;
  uint8_t enabled;
  int32_t configSize;
  uint8_t* config;
  int32_t selectionSize;
  uint8_t* selection;
} OpModEntry;
typedef struct OpModAttrList { /* 16 bytes */
  int32_t count;
  OpModEntry* entries;
} OpModAttrList;
typedef struct OpModTypeEntry { /* 32 bytes */
  void* image;                /* a picture handle or null, released by qv_TPTDeleteList */
  char* name;
  char* text1;                /* 1,024 bytes, filled by message 0 */
  char* text2;                /* 1,024 bytes, filled by message 1 */
} OpModTypeEntry;
typedef struct OpModTypeList {
  int32_t count;
  OpModTypeEntry* entries;
} OpModTypeList;
/* A modifier type's callback: (context, message, argument, data). */
typedef int32_t (*OpModCallback)(void* context, int32_t message, intptr_t argument, void* data);
/* The host's callback handed to the modifier module with message 4096. */
typedef int32_t (*OpModHostCallback)(int32_t message, int32_t op, void* data);

int32_t qv_TPTAdd(const char* typeName, OpModCallback callback, void* context);
int32_t qv_TPTDelete(const char* typeName);
int32_t qv_TPTGetList(OpModTypeList* list);
int32_t qv_TPTDeleteList(OpModTypeList* list);
uint8_t qv_TPTAllowDoit(void);
int32_t qv_TPTCanEditModifier(const char* typeName, int32_t op, uint8_t* canEdit);
int32_t qv_TPTCanProcessOp(const char* typeName, int32_t op, uint8_t* canProcess);
int32_t qv_TPTDoMultipleInstances(const char* typeName, int32_t op, uint8_t* multiple);
int32_t qv_TPTAssignedToOp(const char* typeName, int32_t op, uint8_t* assigned);

int32_t qv_TPTGetNumOpMods(int32_t op, int32_t* count);
int32_t qv_TPTGetOpModName(int32_t op, int32_t index, char* name);
int32_t qv_TPTGetOpModSize(int32_t op, int32_t index, int32_t* size);
int32_t qv_TPTGetOpModData(int32_t op, int32_t index, void* buffer);
int32_t qv_TPTGetAttrList(int32_t op, OpModAttrList* list);
int32_t qv_TPTSetAttrList(int32_t op, const OpModAttrList* list, int32_t flag, int32_t notify);
int32_t qv_TPTCompareAttrList(int32_t op, const OpModAttrList* first, const OpModAttrList* second,
                              int32_t* capacity, int32_t* codes, int32_t notify);
int32_t qv_TPTDeleteAttrList(OpModAttrList* list);
int32_t qv_TPTAddOpMod(int32_t op, const char* typeName, uint8_t enabled, const void* config, int32_t size);
int32_t qv_TPTRemoveOpMod(int32_t op, int32_t index);
int32_t qv_TPTRemoveAllOpMods(int32_t op);
int32_t qv_TPTGetOpModAttrSize(int32_t op, int32_t* size);
int32_t qv_TPTGetOpModAttrData(int32_t op, void* buffer);
int32_t qv_TPTSetOpModAttrData(int32_t op, int32_t size, const void* bytes);

int32_t qv_TPTProcessOp(int32_t op, int32_t firstIndex);
int32_t qv_TPTGetNumProcessed(int32_t* count);
int32_t qv_TPTGetProcessedName(int32_t index, char* name);
int32_t qv_TPTGetProcessingPtr(int32_t* index);
int32_t qv_TPTGetErrorCode(void);
void qv_TPTSetErrorCode(int32_t code);
int32_t qv_TPTEndEdit(int32_t mode, int32_t size, const void* config, void* extra);
int32_t qv_TPTMgrSendMsg(int32_t message, intptr_t a, intptr_t b);
/* ---- Machine simulation --------------------------------------------------------------------- */
/* The machine-simulation callback of plug-ins: only kind 0 is kept (any other kind: -1). Set
   replaces and gives 0; clear gives 0, or -1 when none is stored; get gives 0 and the
   procedure, or -1. The program never calls the procedure: the simulation module asks for it. */
int32_t SetMachineSimCallback(int32_t kind, void* proc);
int32_t ClearMachineSimCallback(int32_t kind);
int32_t GetMachineSimCallback(int32_t kind, void** proc);

/* Passed to the machine-simulation module as they stand; -1 while no module is loaded. */
int32_t qvi_SetSimulationCallBack(int32_t kind, void* proc, intptr_t user);
int32_t qvi_ClearSimulationCallBack(int32_t kind, intptr_t user);
int32_t qvi_ManageCustMachComponent(void* data, int32_t code, int64_t value);
/* Code 1 also brings the render display into the simulation's render mode (a non-zero value)
   or out of it (0). */
int32_t qvi_SetSimulationData(void* data, int32_t code, int64_t value);
int32_t qvi_GetSimulationData(void* data, int32_t code, void* out);
/* The message procedure of the simulation preview window. */
int32_t qvi_SimPreviewMsgProc(void* window, int32_t message, intptr_t a, void* block);
/* A new stock profile record of work piece `workPiece` (plugins/simbridge/stock_profile.h), one
   malloc block the caller frees with free(); a tolerance of 0 means the default tolerance.
   -1 for a null record pointer, else 0. */
int32_t qvi_GetStockProfilePoints(int32_t flags, int32_t workPiece, double tolerance, int32_t option,
                                  void** record);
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

/* ---- Custom menu items ---------------------------------------------------------------------- */
/* Items of a plug-in's own in the attribute pop-up menus of the dialogs, by custom menu number.
   Every function but the two callback ones gives -1 for the numbers 14, 15, 19, 20, 22 and 24
   to 41, and -1 for a number that names no pop-up. Texts are cut at 254 characters. A position
   below 0 or past the end appends; for Set, Get and Del a negative position picks the first
   item with the command id. The callback is told the custom menu number, the chosen item
   counted from the separator above the plug-in items (0 the separator, 1 the first item) and
   its user data. */
typedef void (*qv_custom_menu_proc)(int32_t menu, int32_t item, int64_t userData);
int32_t qv_AddCustomMenuItem(int32_t menu, int32_t position, const char* text, int32_t command, uint8_t marked,
                             uint8_t enabled, int64_t userData);
int32_t qv_SetCustomMenuItem(int32_t menu, int32_t position, int32_t command, const char* text, uint8_t enabled,
                             uint8_t marked, int64_t userData);
/* text, when given, takes 255 bytes; with a negative position *command picks the item (a null
   command pointer: the id -1). */
int32_t qv_GetCustomMenuItem(int32_t menu, int32_t position, int32_t* command, char* text, uint8_t* enabled,
                             uint8_t* marked, int64_t* userData);
int32_t qv_GetCustomMenuItemCount(int32_t menu);
/* position -2 removes every item of the menu. */
int32_t qv_DelCustomMenuItem(int32_t menu, int32_t position, int32_t command);
/* Registering a function again moves it to the end with the new user data. */
int32_t qv_SetCustomMenuCallback(qv_custom_menu_proc proc, int64_t userData);
int32_t qv_RemoveCustomMenuCallback(qv_custom_menu_proc proc);

#ifdef __cplusplus
}
#endif

#endif
