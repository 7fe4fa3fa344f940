/* The program's interface for native plug-ins: the entry points a plug-in exports and the
   functions of the program it may call. Plain C, so that plug-ins written in C or C++ build
   against it alike. Every function declared here is in the program's dynamic symbol table
   (see plugins/api/qv_exports.cpp); a plug-in resolves them when it is loaded. */
#ifndef KV_QV_PLUGIN_H
#define KV_QV_PLUGIN_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t: the UTF-16 unit of the wide texts */
#endif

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

/* ---- Records of the code tables and element conversions -------------------------------------
   Shared by layout: natural alignment, little-endian, 64-bit pointers. */
/* One axis of an AXIS MOVE or INIT AXIS STATE element (80 bytes). */
typedef struct qv_AxisMoveRec2 {
  char name[32];          /* at most 31 characters and a NUL */
  int32_t mode;           /* 0 absolute, 1 relative, 2 the short way round, 3 a node's value */
  int32_t reserved1;
  double value;           /* at 40 */
  int32_t nodeType;       /* at 48: node types 0 to 9, 10 for any other */
  int32_t nodeId;         /* at 52 */
  int32_t nodeValue;      /* at 56 */
  int32_t reserved2;
  double extra[2];        /* at 64: the step the iterator may take, and a second value */
} qv_AxisMoveRec2;
/* A machine-tree node named by its identification: type 0 to 9 (10 none), two numbers. */
typedef struct qv_kNodeID {
  int32_t type;
  int32_t id;
  int32_t value;
} qv_kNodeID;
/* A SET NODE POS / INIT NODE POS element's position (176 bytes). */
typedef struct qv_kNodePos {
  int32_t kind;           /* 1, 2 or 3; 0 for any other */
  int32_t reserved;
  double points[3][3];    /* at 8, 32 and 56 */
  qv_kNodeID nodes[7];    /* at 80: the two end nodes, three linear axes, two rotary axes */
  int32_t states[2];      /* at 164: 1 or 2; 0 for any other */
} qv_kNodePos;
/* Where a flow of the program iterator (or the render's playback) stands (56 bytes). */
typedef struct ProgItrFlowState {
  int32_t flow;           /* from 1 */
  int32_t op;             /* current operation number */
  int32_t nextOp;
  int32_t reserved;       /* always -1 */
  int32_t rotationIndex;
  int32_t originIndex;
  int32_t zPassIndex;
  int32_t posKind;        /* 0 toolpath, 1 after, 2 link, 3 before, 4 to 12 the changes between */
  int32_t featIndex;      /* at 32 */
  int32_t reserved2;
  double stepEnd;         /* at 40: end parameter of the step on its element */
  double runTime;         /* at 48: minutes, -1.0 when the run keeps no time */
} ProgItrFlowState;
/* The value of a CSSChangeCT control: version must be 1 on the way in and out. */
typedef struct qv_CSSChange {
  int32_t version;
  int32_t value;          /* at 4 */
  uint8_t flag;           /* at 8 */
  uint8_t reserved[7];
  double first;           /* at 16 */
  double second;          /* at 24 */
} qv_CSSChange;
/* The value of a CTOOL control element (32 bytes); its form follows the control code. */
typedef union qv_CToolValue {
  uint8_t bytes[32];
  int32_t ints[2];        /* AngMinPrefCT, IntraOpConnectCT, TCPModeCT: ints[0]; SyncPoint,
                             the spindle links: both */
  double reals[2];        /* RLevelCT: retract and end levels; most codes: reals[0] */
  qv_CSSChange css;       /* CSSChangeCT */
} qv_CToolValue;

/* ---- Operation instances ---------------------------------------------------------------------
   The record a plug-in fills for one operation instance (natural alignment, 64-bit pointers):
   the operation (id) and its instance (second), the placement flag and matrix (3 x 4, row by
   row, the last column the translation), the data flag and pointer, and the coordinate system
   (value; 0: the operation's own). A fresh record has id 0, second 1 and every flag 0. */
typedef struct QV_OpInstance { /* 128 bytes */
  int16_t id;          /* +0 */
  int16_t second;      /* +2 */
  uint8_t placement;   /* +4 */
  double matrix[12];   /* +8 */
  uint8_t csFlag;      /* +104: the data pointer is passed on */
  void* data;          /* +112 */
  int32_t value;       /* +120 */
} QV_OpInstance;
/* The plug-in function of an operation-instance scheme: (op, first-call flag, record, user
   value); the record it fills becomes the instance. */
typedef void (*qv_op_instance_proc)(int32_t op, uint8_t flag, QV_OpInstance* record, intptr_t userData);

/* ---- Post callbacks ---------------------------------------------------------------------------
   Functions for the numbered post events 0 to 12, called in the order of registration with one
   argument (event 2: the text; 6: a qv_post_line; 12: the value; the others: none). A function
   is listed once per event. Set and clear give -1 for an event above 12 (taken as unsigned),
   else 0 (also when nothing was removed). Events: 0 a run starts (a negative answer cancels
   it), 1 it finished, 3 before and 4 after each post-program record, 5 it ends, 6 an NC line
   written through the post command's output, 7 and 8 the posting dialog asks whether posting
   the selected operations / several parts is allowed (1 refuses), 10 a posting error, 11 the
   actions palette's posting item (anything but 0 stops it), 12 a post value for plug-ins. */
#ifndef __cplusplus
#include <stdbool.h>
#endif
typedef struct qv_post_line {
  const char* text;
  int32_t flag;
} qv_post_line;
typedef int32_t (*qv_post_callback_proc)(void* argument);
int32_t qv_SetPostCallBack(int32_t event, qv_post_callback_proc proc);
int32_t qv_ClearPostCallBack(int32_t event, qv_post_callback_proc proc);
/* Functions a post program calls by name (in any letter case, 255 characters at most), each
   with the text of its record; a string function fills a cleared 256-byte buffer. Set: -2 for a
   null or longer name or a null function, -1 when the name is taken (nothing replaced), else 0.
   Clear: -2 for a null or longer name, -1 when the name has no function, else 0. */
typedef bool (*qv_post_boolean_proc)(const char* text);
typedef int32_t (*qv_post_command_proc)(const char* text);
typedef double (*qv_post_number_proc)(const char* text);
typedef void (*qv_post_string_proc)(const char* text, char* result256);
int32_t qv_SetPostBooleanCallBack(const char* name, qv_post_boolean_proc proc);
int32_t qv_SetPostCommandCallBack(const char* name, qv_post_command_proc proc);
int32_t qv_SetPostNumberCallBack(const char* name, qv_post_number_proc proc);
int32_t qv_SetPostStringCallBack(const char* name, qv_post_string_proc proc);
int32_t qv_ClearPostBooleanCallBack(const char* name);
int32_t qv_ClearPostCommandCallBack(const char* name);
int32_t qv_ClearPostNumberCallBack(const char* name);
int32_t qv_ClearPostStringCallBack(const char* name);
/* ---- Registration and application queries ----------------------------------------------------
   Results: 0 for success, -1 for the first failed check, -2 for the second. Texts written into
   buffers without a size hold at most 255 characters and a NUL (256 bytes of room). */
typedef void (*qv_named_callback_proc)(void);
/* -1 for a null or empty name, -2 for a null function, -3 when the name is taken (the first
   function stays). */
int32_t qv_AddNamedCallback(const char* name, qv_named_callback_proc proc);
/* -1 for a null or empty name or one not registered, -2 for a null output. */
int32_t qv_GetNamedCallback(const char* name, qv_named_callback_proc* proc);
/* Texts left for other plug-ins, 64 lists (0 to 63); another list gives -1 and stores nothing. */
int32_t qv_AddAPIStr(int32_t list, const char* text);
int32_t qv_CountAPIStrs(int32_t list, int32_t* count);
int32_t qv_GetAPIStr(int32_t list, int32_t index, char* text256);
/* Data-change lists, kinds 0 to 7: 1 after the part's units changed, 2 after the extents of the
   part geometry were computed. Adding gives 0, or 1 when the list holds the function already;
   -1 for another kind. */
typedef void (*qv_zur_data_proc)(void);
int32_t qv_AddZURDataCB(int32_t kind, qv_zur_data_proc proc);
int32_t qv_CallZURDataCallbacks(int32_t kind);
/* The render callbacks of row 0 to 5, each with (data, its position in the row). */
int32_t qv_CallRenderCallBacks(int32_t row, void* data);
/* File-dialog filters: a description and a pattern (each cut at 255 characters). kind -1 and
   flag 1 unless given; the acceptance test is asked whether the filter takes a file. */
typedef int32_t (*qv_import_filter_proc)(const char* path);
typedef int32_t (*qv_import_accept_proc)(const char* path);
typedef int32_t (*qv_export_filter_proc)(const char* path);
typedef int32_t (*qv_post_filter_proc)(const char* postPath, const char* outputPath);
int32_t qv_AddImportFilter(const char* description, const char* pattern, qv_import_filter_proc proc);
int32_t qv_AddImportFilterEx(const char* description, const char* pattern, qv_import_filter_proc proc,
                             int32_t kind);
int32_t qv_AddImportFilterEx2(const char* description, const char* pattern, qv_import_filter_proc proc,
                              int32_t kind, qv_import_accept_proc accept);
int32_t qv_AddImportFilterEx3(const char* description, const char* pattern, qv_import_filter_proc proc,
                              int32_t kind, qv_import_accept_proc accept, int32_t flag);
int32_t qv_AddExportFilter(const char* description, const char* pattern, qv_export_filter_proc proc);
/* -1 (nothing added) for a null description or pattern. */
int32_t qv_AddPostFilter(const char* description, const char* pattern, qv_post_filter_proc proc);
/* One line more in the posting dialog's output; -1 for a null text. */
int32_t qv_AddPostOutputText(const char* text);
/* Tasks for the process manager ("ProcessBook.so"): nothing without it, nothing for a task
   number outside -32768 to 32767. The Ex form adds the first `count` items (none for a null
   array). The request is the module's own record. */
typedef struct TaskManagerEvent TaskManagerEvent;
typedef uint8_t (*qv_task_callback)(int32_t message, TaskManagerEvent* request, int64_t a, int64_t b);
void qv_AddTaskManager(int32_t task, const char* name, uint8_t flag, qv_task_callback callback,
                       void* data);
void qv_AddTaskManagerEx(int32_t task, int32_t count, const int16_t* items, const char* name,
                         uint8_t flag, qv_task_callback callback, void* data);
/* Free and last numbers: operations 1 to 16,000, processes 1 to 99. The free ones give -1 when
   none is free; the last operation counts only operations with their toolpath while the
   only-complete-operations switch is on; 0 written when there is none. */
int32_t qv_GetFreeOp(int32_t* op);
int32_t qv_GetFreeProcess(int32_t* process);
int32_t qv_GetLastOp(int32_t* op);
int32_t qv_GetLastProcess(int32_t* process);
/* The resource id of the part's n-th process resource (from 1): -1 written first; -1 without a
   part, -2 for n out of range, -3 when it cannot be read. */
int32_t qv_GetIndexedPGroupID(int32_t n, int32_t* id);
/* The API's switches: handle facet bodies (off at start), only complete operations (on). */
int32_t qv_GetHandleFacetBodies(uint8_t* flag);
int32_t qv_GetHandleOnlyCompleteOps(uint8_t* flag);
/* Sets the only-complete switch for the rest of the run (not 0: on): while it is on, functions
   that read an existing operation refuse one that has no toolpath yet. */
void qv_HandleOnlyCompleteOps(int32_t on);
int32_t qv_GetImportFilterCount(int32_t* count);
/* -1 for an index outside the filters; each output may be null. */
int32_t qv_GetImportFilter(int32_t index, char* description256, char* pattern256,
                           qv_import_filter_proc* proc);
int32_t qv_GetInstalledAttDefCount(int32_t* count);
int32_t qv_GetInstalledAttDefName(int32_t index, char* name256);
/* 0 English, 1 French, 2 Spanish, 3 Japanese, 4 Chinese, 5 Korean, 6 Italian, 7 German,
   8 Swedish, 9 Polish, 10 Portuguese, 11 Russian, 12 Turkish, 13 Czech, 14 Dutch, 200 other. */
int32_t qv_GetLanguage(int32_t* code);
/* 12 doubles, 3 rows of 4: from coordinates of CS `from` into CS `to` (-1: the current CS),
   work pieces taken into account. */
int32_t qv_GetMatrixFromCSToCS(int32_t from, int32_t to, double* matrix12);
/* 1 while a group of undo steps is open. */
int32_t qv_GetMultiUndo(uint8_t* flag);
/* The decimals shown for values of a kind (not a status). */
int32_t qv_GetNETPrecision(int32_t kind);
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
/* ---- Curve data of curve entities ------------------------------------------------------------ */
/* A curve entity's B-spline in the interface's arrays, sized by the caller from the counts of
   qv_GetGeoCurve, with end tangents, or of qv_GetGeoBaseCurve, without: one 32-bit multiplicity
   and one double value per distinct knot, the first and last multiplicity those of a clamped
   curve, degree + 1, and four doubles x, y, z, w per control point. cs: -1 the current CS, 0 the
   curve's own. 0; -1 for an id that is not a live curve of the current workgroup or a CS that
   does not exist; -2 for a null array. */
int32_t qv_GetGeoCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                           double* controlPoints);
int32_t qv_GetGeoBaseCurveData(int32_t id, int32_t cs, int32_t* multiplicities, double* knotValues,
                               double* controlPoints);
/* The degree and the knot and control-point counts of a curve's spline with its end tangents
   (qv_GetGeoCurve) or without (qv_GetGeoBaseCurve): the sizes of the arrays the data queries
   above fill. Each output may be null. 0; -1 for an id that is not a live curve. */
int32_t qv_GetGeoCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetGeoBaseCurve(int32_t id, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
/* The curve's start and end parameter (either output may be null): -1 for a missing entity, -2
   for one that is not a curve. */
int32_t qv_GetGeoCurveParams(int32_t id, double* start, double* end);

/* ---- Operations made by plug-ins, and the geometry entity queries ------------------------ */
/* Operation numbers 1 to 16,000. The creators return -1 (nothing made, the process list
   untouched) for a number outside that range or in use, and for a null array with a count above
   0; otherwise they close the process list, make the operation (complete, the current CS and
   workgroup, the tool as given) and 0. Points: three doubles (x, y, z) in part units of the
   current CS; six (x, y, z, i, j, k) for qv_CreateMillOp with a negative count. Shape points:
   three doubles (x, y, bulge), a positive bulge running counter-clockwise to the next point.
   The drill operation has one POINT per point; the mill operation count - 1 moves, a LINE where
   the flag of the move's first point is non-zero, a RAPID where it is 0 (with a negative count,
   |count| - 1 LINE XYZIJK moves; below two points no moves). `path` is a path handle of the path
   functions. */
typedef struct QV_OpNumberVec QV_OpNumberVec;     /* a list of 16-bit operation numbers */
typedef struct QV_MatRemovedVec QV_MatRemovedVec; /* a list of removed-material regions */
int32_t qv_CreateDrillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* points);
int32_t qv_CreateMillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* points,
                        const int32_t* flags);
int32_t qv_CreatePathMillOp(int32_t op, int32_t tool, double depth, void* path);
int32_t qv_CreateShapeMillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* shape,
                             double z);
int32_t qv_CreateShapeLatheOp(int32_t op, int32_t tool, double depth, int32_t count, const double* shape);
int32_t qv_CreateLUtilOp(int32_t op, int32_t tool, int32_t value);
/* -1 when the source (either, for the info record) does not exist or, under the complete
   operations switch, is not complete; the target of qv_CopyOp is replaced. */
int32_t qv_CopyOp(int32_t source, int32_t target);
int32_t qv_CloneOpInfo(int32_t source, int32_t target);
/* -1 when a plug-in answers operation event 32 with a non-zero value (the operation stays). */
int32_t qv_DeleteOp(int32_t op);
int32_t qv_CreateOpPatternPath(int32_t op);
int32_t qv_ClearOpPathAttrs(int32_t op);
/* -1 for an operation number of 0 or less, -2 unless the operation is complete. */
int32_t qv_ClearOpRegionContainer(int32_t op);
/* The lists belong to the plug-in; the delete functions give -1 for null. */
int32_t qv_CreateMatRemovedOpVec(QV_OpNumberVec** list);
int32_t qv_CreatePredrillOpVec(QV_OpNumberVec** list);
int32_t qv_CreateMatRemovedVec(QV_MatRemovedVec** list);
int32_t qv_DeleteMatRemovedOpVec(QV_OpNumberVec* list);
int32_t qv_DeletePredrillOpVec(QV_OpNumberVec* list);
int32_t qv_DeleteMatRemovedVec(QV_MatRemovedVec* list);
/* Coolant code to 0-based menu index of the machine's coolants (0 for an unknown code) and
   back (0 outside the list). */
int32_t qv_CoolFun2Men2(int32_t code);
int32_t qv_CoolMen2Fun2(int32_t index);
/* Geometry ids: index x 20 + type (0 point, 1 line, 2 circle, 5 curve, 13 solid ...) of the
   current workgroup. cs -1: the current CS; for circles 0: the circle's own. -1 for a missing
   entity or one of the wrong type unless said otherwise. Types: 1 point, 2 line, 3 circle,
   4 curve, 5 dimension, 6 text, 31 hole feature (the id alone answers). */
int32_t qv_GetGeoType(int32_t id, int32_t* type);
int32_t qv_GetGeoCS(int32_t id, int32_t* cs);
int32_t qv_GetGeoColor(int32_t id, int32_t* colour);
/* The 24 bytes of the colour attribute, the layer attribute's text (256 bytes); -2 when the
   entity has no such attribute. */
int32_t qv_GetGeoAttrColor(int32_t id, uint8_t* colour24);
int32_t qv_GetGeoAttrLayer(int32_t id, char* text256);
/* The entity's attribute list (null when none); always 0. */
int32_t qv_GetGeoAttList(int32_t id, void** list);
int32_t qv_GetGeoHidden(int32_t id, uint8_t* flag);
int32_t qv_GetGeoAir(int32_t id, uint8_t* flag);
int32_t qv_GetGeoLabel(int32_t id, char* text256);
int32_t qv_GetGeoPoint(int32_t id, int32_t cs, double* point3);
int32_t qv_GetGeoLine(int32_t id, int32_t cs, double* start3, double* end3);
/* Degrees 0 to 360 in the XY plane of cs; -2 unreadable, -3 missing reference point, -4 not a
   line at an angle. */
int32_t qv_GetGeoLineConAngle(int32_t id, int32_t cs, double* angle);
/* -2 for an entity that is not a line. */
int32_t qv_GetGeoLineFeedStatus(int32_t id, uint8_t* flag);
int32_t qv_GetGeoCircle(int32_t id, int32_t cs, double* centre3, double* radius);
/* -1 not a circle, -2 missing, -3 unreadable; 1 counter-clockwise. */
int32_t qv_GetGeoCircleDir(int32_t id, int32_t cs, uint8_t* ccw);
/* -2 unreadable, -3 a full circle. */
int32_t qv_GetGeoArcEnds(int32_t id, int32_t cs, double* start3, double* end3, uint8_t* ccw);
/* Degrees; the end minus the start is the signed sweep. -4 for a radius below the part
   tolerance. */
int32_t qv_GetGeoArcAngles(int32_t id, int32_t cs, double* start, double* end);
/* The centre and the point one radius along the circle's normal. */
int32_t qv_GetGeoCircleNorm(int32_t id, int32_t cs, double* centre3, double* point3);
int32_t qv_GetGeoLength(int32_t id, double* length);
/* The entities joined at the start and at the end (-1 for none); -2 for types other than point,
   line, circle and curve. */
int32_t qv_GetGeoConnect(int32_t id, int32_t* start, int32_t* end);
/* Chains through the entity: count is the capacity on entry and the number of entities on
   return (also above the capacity). qv_GetGeoList runs from one free end to the other (a closed
   chain from the entity round); qv_GetGeoConnectList takes closed chains only (-2 otherwise, -3
   for an entity that cannot be read). */
int32_t qv_GetGeoConnectList(int32_t id, int32_t* count, int32_t* list);
int32_t qv_GetGeoList(int32_t id, int32_t* count, int32_t* list);
int32_t qv_GetGeoSelectionMode(int32_t* mode);
/* -1 when the entity is not selected. */
int32_t qv_GetGeoRefSelectionMode(int32_t id, int32_t* mode);
/* -1 when the geometry window is not open. */
int32_t qv_GetGeoWindowHandle(int32_t* handle);
/* The ids of every live line in slot order; the array holds as many as there are lines. */
int32_t qv_GetLineList(int32_t* ids);
/* -1 when the solid of that index does not exist; name256. */
int32_t qv_GetFullSolName(int32_t solid, int32_t withId, int32_t withKind, char* name256);

/* ---- Processes, operations, feeds, materials and utility tools -----------------------------
   Processes are numbered 1 to 99 (a number outside gives -1 from the creators and the copy);
   operations 1 to 16,000. A process is in use when its status is 2. */
/* Fill the process slot with a process of the kind, loaded with the program's defaults for it:
   0, or -1 (nothing changed) when the tool check fails. Drill, pocket, mill contour and surface
   and the lathe kinds but the utility take 0 (or below) as no tool and need a tool number above 0
   to exist; the thread mill needs its tool to exist; the lathe utility process never fails and
   takes the tool only when it exists. An existing process is overwritten in its slot. */
int32_t qv_CreateDrillProcess(int32_t process, int32_t tool);
int32_t qv_CreateMContourProcess(int32_t process, int32_t tool);
int32_t qv_CreatePocketProcess(int32_t process, int32_t tool);
int32_t qv_CreateMThreadProcess(int32_t process, int32_t tool);
int32_t qv_CreateMSurfaceProcess(int32_t process, int32_t tool);
int32_t qv_CreateLContourProcess(int32_t process, int32_t tool);
int32_t qv_CreateLRoughProcess(int32_t process, int32_t tool);
int32_t qv_CreateLThreadProcess(int32_t process, int32_t tool);
int32_t qv_CreateLDrillProcess(int32_t process, int32_t tool);
int32_t qv_CreateLUtilityProcess(int32_t process, int32_t tool);
/* -1 when the source does not exist or the target is in use (both untouched); 0. */
int32_t qv_CopyProcess(int32_t source, int32_t target);
/* -1 for a negative number; 0 (a custom process type may keep its process through event 25). */
int32_t qv_DeleteProcess(int32_t process);
/* The process list emptied: every process reported with operation event 25, a new process group. */
int32_t qv_ClearProcessList(void);
/* Closes the process dialog; a process number above 0 becomes the one the next close reports. */
int32_t qv_CloseProcessDialogs(int32_t process);
/* Lock bits 0 to 28 of operation parameters (only bits 0 to 29 are kept on a write): -1 for a
   lock type that is not accepted (and for type 0 when its parameter cannot be read for the
   operation), -2 when the parameter of another type cannot be read, else 0. */
int32_t QV_GetLockVal(int32_t lockType, int32_t op, const uint32_t* word, uint8_t* value);
int32_t QV_SetLockVal(int32_t lockType, int32_t op, uint32_t* word, int32_t value);
/* The predrill depth of the operation (the first argument is not used); -1 for an operation not
   in use or a null pointer. */
int32_t qv_AdjustPredrillDepth(int32_t unused, int32_t op, double* depth);
/* The process manager's answers; true without it. */
bool qv_AllOpsFinished(void);
bool qv_AllProcGroupOpsFinished(int16_t group);
/* The operations of the current process group made as the Do-It button makes them: 0, or -1.
   The asynchronous form has finished when it returns. */
int32_t qv_CalcProcess(void);
int32_t qv_CalcProcessAsync(void);
/* 1 in *spins when a work piece spins the part, else 0; 0 (-1 for a null pointer). */
int32_t qv_AnyPartStationSpins(int32_t* spins);
/* Spindle speed and feeds of the process from the material database: -1 when all three pointers
   are null or no cutting data applies, -4 for a negative process, -3 for a process not in use
   (or outside 1 to 99) or of no machine; 0. */
int32_t qv_CalcFeeds(int32_t process, double* speed, double* feed1, double* feed2, int32_t computeSpeed);
/* count parameters from 0 to 1 for count points (three doubles each): kind 1 chord length, 2 and
   3 centripetal, others uniform. -1 for a count below 1 (nothing written) or when the points
   give no length; 0. */
int32_t qv_CalcParams(int32_t count, const double* points, int32_t kind, double* params);
/* A row of the built-in material database; -5 while a plug-in serves the database. */
int32_t qv_AddNewMaterial(const char* family, const char* alloy, const char* kindName, const char* hardness,
                          const char* label2, double depth, const char* toolMaterialName, double diameter,
                          double speed, double chipLoad, int32_t withComment, const char* comment,
                          const char* alloyComment);
/* A utility tool of kind 0 to 8 added to the operation's ("flow's") set at (number, first value):
   -10 while the utility markers dialog is open, -1 for another kind; 0 and its position. */
int32_t qv_AddUtilToolEx(int32_t flow, int32_t kind, int32_t subKind, int32_t number, double first,
                         double second, int32_t option, const char* text, int32_t* position);
/* A feed-rate utility tool; its position among the listed utility items, or -1. */
int32_t qv_AddUtilTool(int32_t flow, int32_t subKind, int32_t number, double first, double second,
                       int32_t* position);
int32_t qv_CheckAllowSortProcess(void);
/* -1 while the material window is not open. */
int32_t qv_CheckAllowMaterialItems(void);
/* Always -1. */
int32_t qv_AllowedToInitiatePosting(void);
int32_t qv_CheckAllowedToInitiatePosting(void);

/* ---- Feature queries -------------------------------------------------------------------------
   A toolpath element handed to a plug-in is a pointer to an API_Feature, a feature object of the
   program: the 133-byte element record at its start, then the element's context. These functions
   only read it, in part units and in the element's own CS as stored. 0 for success, -1 for a null
   feature, -3 for an element of a type the query does not answer; unless said otherwise a null
   output is skipped. Texts are written with at most 255 characters and a NUL (buffers of 256).
   Motion elements: POINT, LINE, CIRCLE, RAPID, curve spans, THREAD, SPLINE, CUBIC, LINE and
   RAPID XYZABC, the XYZIJK kinds, ARC3D, SPIRAL and ARC THREAD. */
#ifndef KV_QV_API_FEATURE_TYPE
#define KV_QV_API_FEATURE_TYPE
typedef struct API_Feature API_Feature;
#endif
/* The type in the interface's numbering; -2 for a null output, -3 for a type without a code. */
int32_t qv_GetFeatType(const API_Feature* feat, int32_t* type);
/* "LINE", "CIRCLE", ...; a marker its own name; "UNKNOWN" for other codes. -2 for null. */
int32_t qv_GetFeatName(const API_Feature* feat, char* name256);
int32_t qv_GetFeatLength(const API_Feature* feat, double* length);
/* The parameter of the element at its point nearest point3; -2 unless both pointers are given. */
int32_t qv_GetFeatParam(const API_Feature* feat, const double* point3, double* t);
/* Attribute field n (0 to 7) of a motion, AXIS MOVE or SET NODE POS element with attributes;
   -1 in *value otherwise (still 0). -2 for a null output. */
int32_t qv_GetFeatAtt(const API_Feature* feat, int32_t n, int32_t* value);
/* Motion elements only. */
int32_t qv_GetFeatEnds(const API_Feature* feat, double* start3, double* end3);
int32_t qv_GetFeatSP(const API_Feature* feat, double* start3);
int32_t qv_GetFeatEP(const API_Feature* feat, double* end3);
/* CIRCLE and ARC THREAD only; *ccw 1 when the direction field is 1. */
int32_t qv_GetFeatCircle(const API_Feature* feat, double* centre3, double* radius, int32_t* ccw);
/* CIRCLE and ARC THREAD only, degrees in the XY plane: a counter-clockwise arc ends above its
   start, a clockwise one below (a full circle 0 and 360, or 0 and -360). -2 unless both given. */
int32_t qv_GetFeatArcAngles(const API_Feature* feat, double* startAngle, double* endAngle);
/* The arc's 88 bytes: centre (3 doubles), centre-to-start vector, unit axis, sweep in degrees,
   rise along the axis. -2 for null, -3 when the element gives no 3-D arc. */
int32_t qv_GetFeatArc3D(const API_Feature* feat, void* arc88);
/* The spiral's 128 bytes: centre, unit axis, unit start direction (3 doubles each), radius at
   angle 0, radius and rise per turn, side offset at 0 and per turn, start and end angle. */
int32_t qv_GetFeatSpiral(const API_Feature* feat, void* spiral128);
/* SPLINE and SPLINE XYZIJK: the stored order field, distinct knots and control points, to size
   the arrays of qv_GetFeatCurveData. -2 unless all three are given. */
int32_t qv_GetFeatCurve(const API_Feature* feat, int32_t* order, int32_t* knotCount, int32_t* pointCount);
/* Per distinct knot its multiplicity and value, the first and last multiplicity one larger than
   stored; the control points as x, y, z, w. -3 when the element has no spline, or its block
   disagrees with the element's data length (nothing written). */
int32_t qv_GetFeatCurveData(const API_Feature* feat, int32_t* mults, double* knots, double* points4);
/* The element as a position spline and a tool-axis spline (the LINE, RAPID, ARC and SPIRAL XYZIJK
   kinds: -3), each in a new SPLINE feature object with the element's context. The plug-in owns
   them: free each with qv_DeleteFeat, as every feature object the program makes for it. A null
   output makes no object. */
int32_t qv_GetFeatCurveIJK(const API_Feature* feat, API_Feature** posFeat, API_Feature** axisFeat);
/* Crossings with the plane through point3 with normal3 of the straight and circle kinds: 0 in
   *count first, then the number of crossings, and the parameters of the first min(count,
   maxCount). 0 also without crossings; -2 when the plane is not given. */
int32_t qv_GetFeatSliceParams(const API_Feature* feat, const double* point3, const double* normal3,
                              int32_t* count, double* params, int32_t maxCount);
/* Named markers only: the name, the parameter pair, the two values and the data length. */
int32_t qv_GetFeatCustom(const API_Feature* feat, char* name256, double* pair2, double* value1,
                         double* value2, int32_t* length);
/* The marker's data block (its length bytes). -2 for null. */
int32_t qv_GetFeatCustomData(const API_Feature* feat, void* buffer);
/* A field of the data block by the description registered under the marker's name (field names
   without regard to case): -3 when the marker has no data or the description no such field, or
   the field does not lie inside the block. */
int32_t qv_GetFeatCustomFieldData(const API_Feature* feat, const char* field, void* buffer);
int32_t qv_GetFeatCustomFieldInfo(const API_Feature* feat, const char* field, int32_t* type,
                                  int32_t* offset, int32_t* length);
/* Registered custom data descriptions: -1 (count 0) when there is none of that name (exact);
   -2 for a field number outside. */
int32_t qv_GetCustomDataDescFieldCount(const char* name, int32_t* count);
int32_t qv_GetCustomDataDescField(const char* name, int32_t i, char* fieldName256, int32_t* type,
                                  int32_t* offset, int32_t* hasLength);
/* LINE XYZABC and RAPID XYZABC only. Masks: bits 0-2 X, Y, Z unknown, bits 3-5 A, B, C. The
   start tests take bit axis (linear) or axis + 3 (rotary) modulo 32 unchecked; the end tests
   give -2 for an axis outside 0 to 2, before the type test. The mask queries need the output. */
int32_t qv_GetFeatABCEnds(const API_Feature* feat, double* startAbc3, double* endAbc3);
int32_t qv_GetFeatABCContext(const API_Feature* feat, int32_t* tool, int32_t* workPiece, int32_t* flag);
int32_t qv_GetFeatABCStartUnknownAxes(const API_Feature* feat, int32_t* mask);
int32_t qv_GetFeatABCEndUnknownAxes(const API_Feature* feat, int32_t* mask);
int32_t qv_GetFeatABCLinAxisStartUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown);
int32_t qv_GetFeatABCRotAxisStartUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown);
int32_t qv_GetFeatABCLinAxisEndUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown);
int32_t qv_GetFeatABCRotAxisEndUnknown(const API_Feature* feat, int32_t axis, int32_t* unknown);
/* AXIS MOVE and INIT AXIS STATE: the block's head value and number of axes (size the records
   of qv_GetFeatAxisMoveData2 from it; -2 there for null). -3 also for a damaged block. */
int32_t qv_GetFeatAxisMove(const API_Feature* feat, double* value, int32_t* count);
int32_t qv_GetFeatAxisMoveData2(const API_Feature* feat, qv_AxisMoveRec2* records);
/* AXIS SYNCH: the kind (0 to 2, 3 for any other) and its two names. */
int32_t qv_GetFeatAxisSynch(const API_Feature* feat, int32_t* kind, char* text1_256, char* text2_256);
/* A CTOOL sync point (code 9): the 8 bytes at 42 as one value, the byte at 50. */
int32_t qv_GetFeatSync(const API_Feature* feat, int64_t* syncId, uint8_t* flag);
/* CTOOL: code, position and value; -2 when the value has no interface form (set data->css.version
   to 1 before asking a CSSChangeCT value). */
int32_t qv_GetFeatCTool(const API_Feature* feat, int32_t* subKind, double* position3, qv_CToolValue* data);
int32_t qv_GetFeatDwell(const API_Feature* feat, int32_t* flag, double* time);
int32_t qv_GetFeatPartMove(const API_Feature* feat, int32_t* a, int32_t* b, double* p1, double* p2, double* p3);
/* SET NODE POS only (INIT NODE POS and every other kind: -3, nothing written). */
int32_t qv_GetFeatSetNodePos(const API_Feature* feat, qv_kNodePos* pos);
/* The element's CS: 0 in *cs and -3 without one; -3 (after writing it) for CS 0. -2 for null. */
int32_t qv_GetFeatCS(const API_Feature* feat, int32_t* cs);
int32_t qv_GetFeatPolar(const API_Feature* feat, int32_t* a, int32_t* b);
/* The wrap flag; both values the wrap value when set, else 0.0. */
int32_t qv_GetFeatWrapped(const API_Feature* feat, int32_t* wrapped, double* value1, double* value2);
/* Motion elements only (else -2): the source geometry id (index x 20 + type; a source of type 4
   its index alone) and the source flag. */
int32_t qv_GetFeatRef(const API_Feature* feat, int32_t* geometry, int32_t* flag);
/* ---- Feature objects, the path combiner and feature point lists ------------------------------
   A feature object is one toolpath element with its context (CS, operation, polar and wrap
   state); the plug-in owns those it makes here and frees each with qv_DeleteFeat. Paths are the
   program's CPath objects, passed as void*. */
#ifndef KV_QV_API_FEATURE_TYPE
#define KV_QV_API_FEATURE_TYPE
typedef struct API_Feature API_Feature;
#endif
/* The combiner: appends features to a target path, joining collinear lines and continuing arcs
   within the tolerances; the plug-in deletes it with qv_CombinerDelete. */
typedef struct qv_FeatCombiner qv_FeatCombiner;
typedef struct qv_CombinerOptions { /* 24 bytes */
  int32_t version;     /* must be 1 */
  int32_t join;        /* not 0: only elements with equal attributes are joined */
  double tolerance;    /* 0 or less: 0.00005 inch, 0.00127 mm */
  double coincidence;  /* degrees; 0 or less: 2.6e-7 radians (about 1.48969e-5 degrees) */
} qv_CombinerOptions;
/* Points spaced along an element, each with the tool's frame; the plug-in frees the list with
   qv_FeatPointsDelete. */
typedef struct FeatPointList FeatPointList;

/* A new NOTHING feature (null when memory is short); 0 (-1 for a null out-pointer). */
int32_t qv_CreateEmptyFeat(API_Feature** feature);
/* A new feature with a copy of the element and its context: -1 and a null copy for a null
   feature; 0. */
int32_t qv_CopyFeat(const API_Feature* feature, API_Feature** copy);
/* The feature made empty (NOTHING, no custom data, no context): -1 for null; 0. */
int32_t qv_ClearFeat(API_Feature* feature);
/* Frees the feature and what it holds: -1 for null; 0. */
int32_t qv_DeleteFeat(API_Feature* feature);
/* The feature becomes a SPLINE (a SPLINE stays as it is): -1 for null, -2 for an element
   without a spline form (POINT, NOTHING, controls, ...); 0. */
int32_t qv_ConvertFeatToCurve(API_Feature* feature);
/* Part geometry of the current workgroup from the path's motion: the geometry number of the
   first new entity, 0 when none. */
int32_t qv_ConvPath2Geom(void* path, int32_t connect);
/* A combiner on the target path (which may be null): -1 (and no combiner) unless the options'
   version is 1; 0. */
int32_t qv_CombinerCreate(void* target, const qv_CombinerOptions* options, qv_FeatCombiner** combiner);
/* -1 for a null combiner, -2 for a null feature; 0. */
int32_t qv_CombinerAddFeat(qv_FeatCombiner* combiner, const API_Feature* feature);
/* Writes the pending feature: -1 for null; 0. */
int32_t qv_CombinerFlush(qv_FeatCombiner* combiner);
/* The end point (three doubles) of what was added: -1 for a null combiner, -2 for a null point,
   -3 when there is none; 0. */
int32_t qv_CombinerEP(qv_FeatCombiner* combiner, double* point);
/* 1 when nothing is pending and the target path is missing or empty, else 0: -1 for a null
   combiner, -2 for a null out-pointer; 0. */
int32_t qv_CombinerEmpty(qv_FeatCombiner* combiner, int32_t* empty);
/* Writes the pending feature and frees the combiner: -1 for null; 0. */
int32_t qv_CombinerDelete(qv_FeatCombiner* combiner);
/* Every feature of the source through a combiner into the target: -1 for a null path, -2 unless
   the options' version is 1; 0. */
int32_t qv_CombinePath(void* source, void* target, const qv_CombinerOptions* options);

/* Point lists. A spacing of 0 or less is the element's default: the spline tolerance of a mill
   surface operation for its SPLINE elements, else the part's machining tolerance. Every creator
   sets *list to null first; -1 for a null feature or list pointer. A program iterator is passed
   as its handle: the address of the plug-in's pointer to the iterator. */
/* -3 for an element without motion (or that cannot be stepped); 0. */
int32_t qv_CreateFeatPoints(const API_Feature* feature, double spacing, FeatPointList** list);
/* The same stepped with the operation's tool orientation. */
int32_t qv_CreateFeatPoints2(const API_Feature* feature, double spacing, FeatPointList** list);
/* Element `index` (from 0) of the operation's toolpath: -1 unless the operation is in use and
   the index names an element; else as qv_CreateFeatPoints. */
int32_t qv_CreateOpFeatPoints(int32_t op, int32_t index, double spacing, FeatPointList** list);
/* Element `index` of a path: -1 for a null path or an index outside it. */
int32_t qv_CreatePathFeatPoints(void* path, int32_t index, double spacing, FeatPointList** list);
/* The current element of flow `flow` (from 1): -1 for a null handle, -2 when the flow has no
   current element; else as qv_CreateFeatPoints. qv_CreateProgFeatPoints: flow 1. */
int32_t qv_CreateProgItrFeatPoints(void* progItr, int32_t flow, double spacing, FeatPointList** list);
int32_t qv_CreateProgFeatPoints(void* progItr, double spacing, FeatPointList** list);
/* As qv_CreateProgItrFeatPoints with tool orientation; an AXIS MOVE is stepped through the
   machine (the flow's tool in its work piece): -3 when the flow has no operation or work piece. */
int32_t qv_CreateProgItrFeatPoints2(void* progItr, int32_t flow, double spacing, FeatPointList** list);
/* -1 for a null list, -2 for a null count; 0. */
int32_t qv_FeatPointsCount(const FeatPointList* list, int32_t* count);
/* Entry i: its position (three doubles) and 8-byte value (the parameter on the element); with
   the tool axis and the frame's X axis. -1 for a null list, -2 when i is negative or not below
   the count; outputs that are null are skipped. 0. */
int32_t qv_GetFeatPoint(const FeatPointList* list, int32_t i, double* position, double* value);
int32_t qv_GetFeatPoint2(const FeatPointList* list, int32_t i, double* position, double* value, double* zAxis,
                         double* xAxis);
/* Frees the list: -1 for null; 0. */
int32_t qv_FeatPointsDelete(FeatPointList* list);
/* ---- Operation information by field number -------------------------------------------------
   op: an operation number in the low 16 bits (1 to 16,000); the operation must exist and, while
   only complete operations are handled (qv_HandleOnlyCompleteOps), be complete: else -1. The
   number, integer and text fields share one numbering; a field that does not apply to the
   operation answers -2 (machine type), -3 (kind or mode) or -4 (a mode switches it off), a
   field the functions do not know -1. A setter that fails leaves the operation unchanged.
   qv_GetOpInfoD writes 0.0 into out[0] first; fields of two or three values use out[0..2].
   qv_GetOpInfoI writes nothing on failure. */
int32_t qv_GetOpInfoD(int32_t op, int32_t field, double* out);
int32_t qv_SetOpInfoD(int32_t op, int32_t field, const double* in);
int32_t qv_GetOpInfoI(int32_t op, int32_t field, int32_t* out);
int32_t qv_SetOpInfoI(int32_t op, int32_t field, const int32_t* in);
/* Texts: 0 the comment, 27 and 28 the utility texts (at most 255 characters and a NUL), 511,
   513 and 514 the same texts whole with CR LF line ends (room: twice the length of integer
   fields 496 to 498), 512 the coolant's name (getter only). Code page 0. Other fields -1. */
int32_t qv_GetOpInfoS(int32_t op, int32_t field, char* out);
int32_t qv_SetOpInfoS(int32_t op, int32_t field, const char* text);
/* UTF-16: 511, 513, 514 as above (room: the length of fields 496 to 498); 466 to 470 the five
   named texts of mill records other than thread mills (256 units; -3 otherwise, -5 when the
   text is not in use, -6 for a text of 256 units or more given to the setter). Other fields
   -99. */
int32_t qv_GetOpInfoWS(int32_t op, int32_t field, char16_t* out);
int32_t qv_SetOpInfoWS(int32_t op, int32_t field, const char16_t* text);

/* ---- Process information by field number (the process numbering) ---------------------------
   process: 1 to 99 in the low 16 bits, complete (else -1). qv_GetProcInfoI field 20 (the tool)
   and 430 (usable) answer for any process; qv_SetProcInfoI field 20 sets the tool (0 clears
   it; a number without a tool -1). The codes of the parameter numbering otherwise. */
int32_t qv_GetProcInfoD(int32_t process, int32_t field, double* out);
int32_t qv_GetProcInfoI(int32_t process, int32_t field, int32_t* out);
int32_t qv_GetProcInfoS(int32_t process, int32_t field, char* out);
int32_t qv_GetProcInfoWS(int32_t process, int32_t field, char16_t* out);
int32_t qv_SetProcInfoD(int32_t process, int32_t field, const double* in);
int32_t qv_SetProcInfoI(int32_t process, int32_t field, const int32_t* in);
int32_t qv_SetProcInfoS(int32_t process, int32_t field, const char* text);
int32_t qv_SetProcInfoWS(int32_t process, int32_t field, const char16_t* text);
/* An operation's process in the process numbering. source (low byte): 0 the operation's own
   record, else the stored process item it was made from (-11 no part, -12 no stored process,
   -13 no item for the operation); a change to the item is what the next regeneration uses.
   qv_GetOpProcInfoI field 20 is the operation's tool, 402 the class of the process list. */
int32_t qv_GetOpProcInfoD(int32_t op, int32_t source, int32_t field, double* out);
int32_t qv_GetOpProcInfoI(int32_t op, int32_t source, int32_t field, int32_t* out);
int32_t qv_GetOpProcInfoS(int32_t op, int32_t source, int32_t field, char* out);
int32_t qv_GetOpProcInfoWS(int32_t op, int32_t source, int32_t field, char16_t* out);
int32_t qv_SetOpProcInfoD(int32_t op, int32_t source, int32_t field, const double* in);
int32_t qv_SetOpProcInfoI(int32_t op, int32_t source, int32_t field, const int32_t* in);
int32_t qv_SetOpProcInfoS(int32_t op, int32_t source, int32_t field, const char* text);
int32_t qv_SetOpProcInfoWS(int32_t op, int32_t source, int32_t field, const char16_t* text);
/* The named values of a five-axis drill operation: -1 for another operation, -3 for a field of
   the other type or none, -2 when the value is not stored. */
int32_t qv_GetOp5AxisDrillInfoD(int32_t op, int32_t field, double* out);
int32_t qv_GetOp5AxisDrillInfoI(int32_t op, int32_t field, int32_t* out);
/* The machine's coolant at index 0 to count - 1: its code and name (63 characters and a NUL).
   -1 without a part, -2 for an index outside the list. */
int32_t qv_GetMTKCoolant(int32_t index, int32_t* code, char* name);
/* ---- Regions, shapes, coordinate transforms and precision; feature, path and geometry
   evaluation ------------------------------------------------------------------------------------
   A region, a region container, a path, a feature object and a program-iterator handle are the
   program's objects, passed as untyped pointers. Points and vectors are three doubles in part
   units. A geometry number is index x 20 + type (0 point, 1 line, 2 circle, 5 curve). */
/* The whole path as a new shape of the region (closed, outer = flag != 0): -1 null region, -2 null
   path, -3 when the shape stayed empty (the region gains nothing), else 0. The Ex form takes
   the closed flag as its fourth argument. Shapes lie at the region's height. */
int32_t qv_AddRegionLoop(void* region, void* path, int32_t flag);
int32_t qv_AddRegionLoopEx(void* region, void* path, int32_t flag, int32_t closedFlag);
/* A copy of the region's shapes joins the container's region of the same direction and height
   (made when absent): -1 null region, -2 null container, else 0. */
int32_t qv_AddRegionToContainer(void* region, void* container);
/* Every region of the container added to the operation's region set: -1 operation below 1, -2 an
   operation not in use, -3 null container, else 0. */
int32_t qv_AddRegionContainerToOp(void* container, int32_t op);
/* A new empty region that owns its path (none yet), of the direction and at z (0 for the plain
   form): 0, -1 for a null out-pointer. */
int32_t qv_CreateEmptyRegion(void** region, int32_t direction);
int32_t qv_CreateEmptyRegionEx(void** region, int32_t direction, double z);
/* -1 for a null region or out-pointer; 0 and a copy with its own path and shapes. */
int32_t qv_CopyRegion(void* region, void** copy);
int32_t qv_DeleteRegion(void* region);
/* Closes the container (its region table written back) and frees it; -1 for null. */
int32_t qv_DeleteRegionContainer(void* container);
/* A new region of a minus b: -1 null a, -2 null b, -3 null out-pointer, -4 when either holds a
   spline (nothing made); a minus itself is empty. */
int32_t qv_DiffRegions(void* a, void* b, void** result);
/* Frees a polygon list of the polygon functions; -1 for null. */
int32_t qv_DeletePolyList(void* list);

/* The shapes of the current selection in the current CS as the selected-shapes list: -1 (the
   list left as it was) when there are none, else 0 and the count. With flags (1, 0) each
   shape's nesting depth is counted and outer loops run counter-clockwise, islands clockwise;
   other flags keep every shape as chained. */
int32_t qv_BuildSelectedShapesList(int32_t closedFlag, int32_t openFlag, int32_t* count);
/* A new temporary path of shape record `index` of the last shape build, in the current CS: -1
   for an index outside the records (negative too) or a null out-pointer. */
int32_t qv_BuildSelShapePath(int32_t index, void** path);
/* -1 when there is no list or it is empty; 0 and the list freed. */
int32_t qv_DeleteSelectedShapesList(void);

/* From CS `from` into CS `to` (negative numbers: machine CSs): -1 no part open or a null
   point, -2 for 0 or a positive number that is not a CS in use, else 0. The Ex form passes its
   mode (non-zero: the work-piece frame) to the transform; the plain form passes 1. */
int32_t qv_CSTransformPos(int32_t from, int32_t to, double* point3);
int32_t qv_CSTransformPosEx(int32_t from, int32_t to, int32_t mode, double* point3);
int32_t qv_CSTransformVec(int32_t from, int32_t to, double* vector3);
/* Rounds to the program's decimals for real values, or of the value type; 0 (-1 for null). */
int32_t qv_ApplyPrecision(double* value);
int32_t qv_ApplyPrecisionType(double* value, int32_t type);
/* Joins the ends of the workgroup's geometry within the tolerance through shared points: -1 for
   a workgroup not in use, else 0. */
int32_t qv_AutoConnectWG(int32_t wg, int32_t kind, int32_t option, double tolerance);
/* Redrawing of the geometry window on (non-zero) or off; the previous setting. */
int32_t qv_AllowRedraw(int32_t flag);

/* Feature objects at t: -1 null feature, -2 not a motion element (nothing written). Null
   outputs are skipped. */
int32_t qv_EvalFeat2(void* feature, double t, double* point3, double* toolAxis3, double* refAxis3);
int32_t qv_EvalFeat(void* feature, double t, double* point3, double* toolAxis3);
int32_t qv_EvalFeatPoint(void* feature, double t, double* point3);
int32_t qv_EvalFeatTlAxis(void* feature, double t, double* toolAxis3);
int32_t qv_EvalFeatTlHAxis(void* feature, double t, double* refAxis3);
/* -1 null feature, -2 null tangent, -3 no tangent at t. */
int32_t qv_EvalFeatTangent(void* feature, double t, double* tangent3);
/* The current element of flow (from 1) of a program iterator: -1 null handle, -2 no motion
   element there. */
int32_t qv_EvalProgItrFeat(void* itr, int32_t flow, double t, double* point3, double* toolAxis3);
int32_t qv_EvalProgItrPoint(void* itr, int32_t flow, double t, double* point3);
int32_t qv_EvalProgItrTlAxis(void* itr, int32_t flow, double t, double* toolAxis3);
/* Element i (from 0) of a path: -1 null path or output, i outside the elements; -2 when the
   element does not evaluate. */
int32_t qv_EvalPathPoint(void* path, int32_t i, double t, double* point3);
int32_t qv_EvalPathTangent(void* path, int32_t i, double t, double* tangent3);
/* Element i of selected shape `shape`: -1 for any index outside or a failed evaluation. The
   third argument is not used. */
int32_t qv_EvalSelShapePoint(int32_t shape, int32_t i, int32_t reserved, double t, double* point3);
int32_t qv_EvalSelShapeTangent(int32_t shape, int32_t i, int32_t reserved, double t, double* tangent3);
/* An entity of the current workgroup at t (a curve over its own parameter range) in CS cs (-1:
   the current CS): -1 for a number that names no point, line, circle or curve (and for a point
   in the tangent form) or a null output. */
int32_t qv_EvalGeoPoint(int32_t geometry, int32_t cs, double t, double* point3);
int32_t qv_EvalGeoTangent(int32_t geometry, int32_t cs, double t, double* tangent3);
/* The chain a 48-byte descriptor names (version 1 at 0, start number at 8, start parameter at
   16, end number at 24, end parameter at 32, direction at 40) as a new temporary path in cs (0:
   the current CS): -1 null out-pointer (set null first), -2 a positive cs that is no CS, -3 a
   version above 1, -4 a start or end that names no entity (a descriptor of another version
   names none). */
int32_t qv_GeoShapeToPath(const void* descriptor48, int32_t cs, void** path);
/* A mill drill operation's holes as drill-cycle moves: -1 operation not generated, -2 not a mill
   drill operation, -3 a null path (or record), -4 a record without its output path. */
int32_t qv_ExpandMDrillPath(void* path, void* outPath, int32_t flag, int32_t op);
int32_t qv_ExpandMDrillPos(int32_t op, void* positionRecord72);
/* ---- Creating, editing and deleting geometry; selection and attribute lists; attribute,
   curve and geometry-list queries ------------------------------------------------------------ */
/* Points are three doubles in part units in the current CS; geometry numbers index x 20 + type.
   The creation functions answer -1 without an open part and the type alone (index 0) when
   nothing was made. */
int32_t qv_CreatePoint(const double* point, int32_t draw);
/* orient set: the ends may be exchanged so that the line keeps its direction in its work piece. */
int32_t qv_CreateLineEx(const double* start, const double* end, int32_t orient, int32_t draw);
int32_t qv_CreateLine(const double* start, const double* end, int32_t draw);
int32_t qv_CreateCircle(const double* centre, double radius, int32_t draw);
/* The spline arrays of qv_GetGeoCurveData. */
int32_t qv_CreateCurve(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                       const double* knots, const double* points);
/* Joined lines through count points (closed when the last is the first); 0, -1 below 2 points. */
int32_t qv_CreatePolyLine(int32_t count, const double* points);
/* Lines and arcs through (x, y, bulge) points at z 0, or (x, y, z, bulge) points: the geometry
   number of the first new entity, 0 when nothing was made. */
int32_t qv_CreateShape(int32_t count, const double* points);
int32_t qv_CreateShape3d(int32_t count, const double* points);
/* -1 for a number that is not above 0, of another type or out of range, -2 for a deleted
   entity; the entity takes the current CS; a redraw flag of exactly 1 redraws. */
int32_t qv_EditPoint(int32_t id, const double* position, int32_t redraw);
int32_t qv_EditLine(int32_t id, const double* start, const double* end, int32_t redraw);
int32_t qv_EditCircle(int32_t id, const double* centre, double radius, int32_t redraw);
int32_t qv_EditCurve(int32_t id, int32_t degree, int32_t knotCount, int32_t pointCount,
                     const int32_t* multiplicities, const double* knots, const double* points, int32_t redraw);
/* -1 for a number naming no entity, -2 for one that is no curve. */
int32_t qv_CurveElevateDegree(int32_t id, int32_t degree);
int32_t qv_CurveInsertKnot(int32_t id, double t, double tolerance);
/* -3 when no curve could be interpolated through the points. */
int32_t qv_CurveReInterpolate(int32_t id, int32_t count, const double* points, int32_t closed, int32_t type);
/* The parameter of the curve under a screen point (x, y): -3 to -6 when the curve or the
   temporary feature cannot be had, -7 when the curve passes more than the pixel tolerance away;
   *param is 0 on every failure. */
int32_t qv_CurveParam(int32_t id, const double* point, double* param, int32_t tolerance);
/* -1, -2, -3 for an invalid first, second or point number, -4 when they cannot be joined. */
int32_t qv_ConnectFeats(int32_t first, int32_t second, int32_t point);
/* -1 for an entity that does not exist or is deleted. */
int32_t qv_DeleteGeo(int32_t id);
/* -1 / -2 for a source / target workgroup that is not in use. */
int32_t qv_DupSelFeats(int32_t source, int32_t target);
/* -1 without a part, -2 for a workgroup not in use; the last workgroup is never deleted. */
int32_t qv_DeleteWG(int32_t wg);
/* -1 without a part, -2 for a CS that is negative, beyond the table or not in use, -3 when it
   cannot be made current. */
int32_t qv_DeleteCS(int32_t cs);
/* Kinds 0 operations, 1 tools, 2 processes, 3 material, 4 workgroup, 5 CS, 6 geometry; -1 for
   others. */
int32_t qv_DeleteWithUndo(int32_t kind);
int32_t qv_ClearGeoSel(int32_t notify);
int32_t qv_ClearGeoSelEx(int32_t type, int32_t redraw);
/* -1 for an empty text, one above 255 characters or a failed conversion. */
int32_t qv_EngraveText(const char* text);
/* -1 for an id naming no entity of the current workgroup that the selection holds. */
int32_t qv_AddGeoSel(int32_t id, int32_t draw);
int32_t qv_AddGeoSelEx(int32_t id, int32_t mode, int32_t draw);
/* The closed chain through the entity: -1 / -2 when it cannot be counted / listed. */
int32_t qv_AddGeoConnectListSel(int32_t id, int32_t redraw);
/* -1 for a solid that does not exist; 0 otherwise, also when the face or edge does not. Face
   and edge ids: 32-bit packed, or whole 64-bit in the LM forms; LM2 gives the mark value. */
int32_t qv_AddSolSel(int32_t solid, int32_t draw);
int32_t qv_AddSolFaceSel(int32_t solid, int32_t face, int32_t draw);
int32_t qv_AddSolFaceSelLM(int32_t solid, int64_t face, int32_t draw);
int32_t qv_AddSolFaceSelLM2(int32_t solid, int64_t face, int32_t value, int32_t draw);
int32_t qv_AddSolEdgeSel(int32_t solid, int32_t edge, int32_t draw);
int32_t qv_AddSolEdgeSelLM(int32_t solid, int64_t edge, int32_t draw);
int32_t qv_AddSolEdgeSelLM2(int32_t solid, int64_t edge, int32_t value, int32_t draw);
/* The owner's attribute list, made when it has none; null for an invalid owner or while user
   attributes are off. 0. */
int32_t qv_AddCSAttList(int32_t cs, void** list);
int32_t qv_AddGeoAttList(int32_t id, void** list);
int32_t qv_AddOpAttList(int32_t op, void** list);
int32_t qv_AddSolidAttList(int32_t solid, void** list);
int32_t qv_AddToolAttList(int32_t tool, void** list);
int32_t qv_AddWGAttList(int32_t wg, void** list);
/* -1 for an invalid solid, -2 for a face or edge it lacks; a new list is an undo step. */
int32_t qv_AddFaceAttList(int32_t solid, int64_t face, void** list);
int32_t qv_AddEdgeAttList(int32_t solid, int64_t edge, void** list);
/* -1 for a null list; the list's value of the definition, made when missing. */
int32_t qv_AddAttribute(void* list, int32_t definition, void** attribute);
/* -1 for a null list or attribute; the typed getters -2 for another type. */
int32_t qv_GetAttListCount(void* list, int32_t* count);
int32_t qv_GetAttListAtts(void* list, void** attributes, int32_t* definitions);
int32_t qv_GetAttribute(void* list, int32_t definition, void** attribute);
int32_t qv_GetAttributeDef(void* attribute, int32_t* definition);
int32_t qv_GetAttributeName(void* attribute, char* name);
int32_t qv_GetAttributeType(void* attribute, int32_t* type);
int32_t qv_GetAttributeInt(void* attribute, int32_t* value);
int32_t qv_GetAttributeDouble(void* attribute, double* value);
int32_t qv_GetAttributePoint(void* attribute, double* point);
int32_t qv_GetAttributeText(void* attribute, char* text);
int32_t qv_GetAttributeBinary(void* attribute, void* buffer);
int32_t qv_GetAttributeTextSize(void* attribute, int32_t* size);
int32_t qv_GetAttributeBinarySize(void* attribute, int32_t* size);
int32_t qv_GetAttribTransformCallBack(const char* name, void** callback);
/* Neutral curves: -1 for a null curve, -2 for another kind; lengths in part units, positions
   in the current CS. Types 0 line, 1 circle, 2 ellipse, 3 B-spline. */
int32_t qv_GetCurveType(void* curve, int32_t* type);
int32_t qv_GetCurveLine(void* curve, double* point, double* direction);
int32_t qv_GetCurveCircle(void* curve, double* radius, double* centre, double* normal, double* majorAxis);
int32_t qv_GetCurveEllipse(void* curve, double* majorRadius, double* minorRadius, double* centre, double* normal,
                           double* majorAxis);
int32_t qv_GetCurveBSpline(void* curve, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetCurveBSplineData(void* curve, int32_t* multiplicities, double* knots, double* points);
/* The live circles / curves of the current workgroup in slot order. */
int32_t qv_GetCircleList(int32_t* ids);
int32_t qv_GetCurveList(int32_t* ids);
/* -1 for an id naming no entity, -2 for one that is no curve. */
int32_t qv_GetCurveConnectors(int32_t id, int32_t* start, int32_t* end, double* startParam, double* endParam);
/* The new curve's geometry number; 5 (index 0) when the fit failed and nothing was made. */
int32_t qv_FitCurve(int32_t count, const double* points, double fit, int32_t closed, int32_t endCondition);
int32_t qv_FitCurve2(int32_t count, const double* points, const double* params, double fit, int32_t closed);
/* -1 for a zero bulge or coinciding points. */
int32_t qv_GetBulgeToCR(const double* point1, const double* point2, double bulge, double* centre, double* radius);
/* Kinds 0 all, 1 points, 2 lines, 3 circles, 4 curves, 5 dimensions, 6 texts, 31 hole features. */
int32_t qv_GeoSelAll(int32_t kind, int32_t redraw);

/* ---- The secondary instance ----------------------------------------------------------------
   A window-less second copy of the program that opens a part or process file without touching
   the open part; its tools, holder solids, processes and custom data are pulled across and
   copied into the open part. 0 on success, negative otherwise; every function but the first
   five and QV_IPC_GetCustomPartData answers -1 while no file is open in the secondary. */
/* Asks the program to quit on the next idle pass; 0 at once. */
int32_t qv_Exit(void);
/* 2 when it already runs, 0 when it runs now, -1 (after an alert) when it cannot be reached. */
int32_t QV_IPC_StartServer(void);
int32_t QV_IPC_CloseServer(void);
/* Opens a part (or a process file on the current machine) there: 0, or -99. */
int32_t QV_IPC_OpenFile(const char* path);
int32_t QV_IPC_OpenProcFile(const char* path);
/* -1 with no file open, -99 when the exchange fails, else the close status (0, or 255). */
int32_t QV_IPC_CloseFile(void);
int32_t QV_IPC_CloseProcFile(void);
/* -2 when no tools came, -3 when they could not be read (worth one more try). */
int32_t QV_IPC_LoadTools(void);
/* -1 for a null pointer, -2 when no tool list is held. */
int32_t QV_IPC_GetNumTools(int32_t* count);
/* The tool numbers QV_IPC_GetNumTools counts, ascending; the array holds that many. */
int32_t QV_IPC_GetToolList(int32_t* tools);
/* -1 for a number outside 1 to 999 or without a tool. */
int32_t QV_IPC_GetToolType(int32_t tool, int32_t* toolClass);
/* The part tool standing for the secondary's tool (0 for none) and its level; -2 / -3 for a
   null part tool / level pointer. */
int32_t QV_IPC_FindMatchingTool(int32_t tool, int32_t* partTool, int32_t* level);
/* A copy of the tool at the first free number; -1 when no number is free. */
int32_t QV_IPC_CopyToolToPart(int32_t tool, int32_t* newTool);
int32_t QV_IPC_CopyToolsToPart(uint8_t match, uint8_t keepNumber, uint8_t reuse);
int32_t QV_IPC_ExportToolHolders(void);
/* The secondary tool's holder solid as the part tool's (imported once per file). */
int32_t QV_IPC_ImportSolidHolder(int16_t tool, int16_t partTool);
int32_t QV_IPC_ImportToolsNHolders(void);
/* -2 when no whole process came. */
int32_t QV_IPC_LoadProcesses(void);
/* first: the first process number (0: after the existing processes). */
int32_t QV_IPC_CopyProcessesToPart(int16_t first, uint8_t flagA, uint8_t flagB);
/* -2 when the secondary gives no count. */
int32_t QV_IPC_GetNumSolids(int32_t* count);
/* -2 when no block of that name came; a failure leaves no block held. */
int32_t QV_IPC_LoadCustomPartData(const char* name);
int32_t QV_IPC_GetCustomPartDataSize(int32_t* size);
/* -1 before a block is held or for a null buffer. */
int32_t QV_IPC_GetCustomPartData(void* buffer);

/* ---- The machine tree -----------------------------------------------------------------------
   A node handle names one node of a machine's kinematic tree, or none (an empty handle); it
   shares the node, which lives while any handle does. Every handle a function writes is the
   plug-in's, freed with qv_DeleteNode. */
typedef struct qv_node qv_node;
/* A node id: its type (0 root, 1 axis, 2 turret group, 3 work piece, 4 component, 5 tool
   position, 6 tool, 7 part, 8 touch-off, 9 holder attachment; any other value reads as 10, a
   custom node) and two numbers. */
typedef struct qv_node_id {
  int32_t type;
  int32_t number;
  int32_t value;
} qv_node_id;
/* A plug-in's visitor for qv_VisitNodes: a struct whose first member points to a table of two
   functions, each taking the visitor itself first. visit receives each node (a handle valid for
   that call only: copy it with qv_CopyNode to keep it); done is asked after each visit and
   stops the walk when it answers non-zero. A C++ object whose first two virtual functions are
   visit(const handle&) and bool done() has this layout. */
typedef struct qv_node_visitor qv_node_visitor;
typedef struct qv_node_visitor_ops {
  void (*visit)(qv_node_visitor* self, const qv_node* node);
  uint8_t (*done)(qv_node_visitor* self);
} qv_node_visitor_ops;
struct qv_node_visitor {
  const qv_node_visitor_ops* ops;
};
/* -1 for a null out-pointer. */
int32_t qv_CreateEmptyNode(qv_node** handle);
/* A handle sharing the node (qv_CopyNode) or holding a deep copy of the node and its subtree
   (qv_CopyTree); an empty handle gives an empty one. -1 null handle, -2 null out-pointer. */
int32_t qv_CopyNode(const qv_node* handle, qv_node** copy);
int32_t qv_CopyTree(const qv_node* handle, qv_node** copy);
/* -1 for null. */
int32_t qv_DeleteNode(qv_node* handle);
/* The root of a new tree of the current machine, with its parts and fixed tools. -1 for null. */
int32_t qv_MakeMTKTree(qv_node** root);
/* -1 null handle, -2 null out-pointer (*parent is null first), -3 empty handle; the root's parent
   is an empty handle. */
int32_t qv_GetNodeParent(const qv_node* handle, qv_node** parent);
/* Visits the node, then each child subtree in order, until done answers non-zero; an empty
   handle visits nothing. -1 null handle, -2 a visitor without both functions. */
int32_t qv_VisitNodes(const qv_node* handle, qv_node_visitor* visitor);
/* The first node at or below start with that id or name. -1 null start, -2 null id or name, -3
   null out-pointer, -4 none (*found is null then). */
int32_t qv_FindNodeFromID(const qv_node* start, const qv_node_id* id, qv_node** found);
int32_t qv_FindNodeFromName(const qv_node* start, const char* name, qv_node** found);
/* Axis nodes: -1 null handle, -2 empty handle, -3 not an axis. Type 0 linear, 1 rotary, 2 other;
   flag 0 or 1; limits minimum then maximum. Null outputs are skipped. */
int32_t qv_GetAxisNodeInfo(const qv_node* node, int32_t* type, int32_t* flag);
int32_t qv_GetAxisNodeLimits(const qv_node* node, uint8_t* hasLimits, double* limits2);
int32_t qv_GetAxisNodeVal(const qv_node* node, double* value);
/* The current machine's index in the machine list; -1 for none. */
int32_t qv_GetCurrentMTK(void);

/* ---- Machine definitions, tools and material-removal results -----------------------------
   Texts go into the caller's buffers: names of the machine definition at most 63 characters and
   a NUL (64 bytes), the machine list's texts at most 255 and a NUL (256 bytes). */
/* The number of machine definitions in the machine list (entries 0 to count - 1). */
int32_t qv_GetMTKCount(void);
/* Code 3: loads the entry's definition and gives 9; code 4: the definition's revision. -1 for
   an entry outside the list or another code, -2 for a null output. */
int32_t qv_GetMTKInfoI(int32_t entry, int32_t code, int32_t* value);
/* Code 0 the display name, 1 the file name, 2 the machine's name (key), 5 its model file, 6 the
   model file's version ("N.A." when it has none; -1 without a model file), 7 the folder. -1 for
   an entry outside the list or another code, -2 for a null buffer. */
int32_t qv_GetMTKInfoS(int32_t entry, int32_t code, char* text);
/* The current machine's coolants and drill cycles, 0 to count - 1: -1 without a part, -2 for a
   null count or an index outside the list. An empty name reads as the program's default name
   for the coolant's code or the cycle's type. The macro id of a cycle of type 14: -3 for another
   type; an empty id leaves the buffer as it is. */
int32_t qv_GetMTKNumCoolant(int32_t* count);
int32_t qv_GetMTKNumCustomDrill(int32_t* count);
int32_t qv_GetMTKCustomDrill(int32_t index, int32_t* type, char* name);
int32_t qv_GetMTKCustomDrillMacroID(int32_t index, char* text);
/* Park locations of a machine definition (the address qv_GetMachDef gives) by the flow's axis-set name and
   number. The name of the automatic location of a kind 0 to 17: -1 when there is none. An axis
   of a named location: -1 when the location is not found, -2 when it has no such axis. */
int32_t qv_GetMachDefParkLocName(const void* machDef, const char* flowName, int32_t flow, int32_t kind,
                                 char* text);
int32_t qv_GetMachDefParkLocAxisType(const void* machDef, const char* flowName, int32_t flow, const char* park,
                                     const char* axis, int32_t* type);
int32_t qv_GetMachDefParkLocAxisVal(const void* machDef, const char* flowName, int32_t flow, const char* park,
                                    const char* axis, double* value);
/* The tool-change park position of an axis (0 X, 1 Y, 2 Z) for a flow and work piece; 0. */
int32_t qv_GetLinTCVal(int32_t flow, int32_t workPiece, int32_t axis, double* value);
/* The machine simulation's machine path (256 bytes): -1 while the simulation is not ready. */
int32_t qv_GetMachinePath(char* text);
/* The machine-simulation callback registered under key 0; -1 for another key or none. */
int32_t qv_GetMachineSimCallBack(int32_t key, void** proc);
/* The lowest free tool number (1 to 999), -1 when none is free; one past the highest tool in
   use, -1 when no tool is. */
int32_t qv_GetFreeTool(int32_t* number);
int32_t qv_GetLastTool(int32_t* number);
/* Mill-tool holders of a complete tool 1 to 999 (else -1); -2 for a null output. The front
   holder type (9 when the tool has no tool object); the back side's diameter and height (-3 for
   a lathe tool, -4 when the holder cannot be read). The front profile: always a new path for
   the caller to free (-1 for a null output), -2 when it stayed empty. */
int32_t qv_GetMTlFrontHolderType(int32_t tool, int32_t* type);
int32_t qv_GetMTlHldrBacksideDnH(int32_t tool, double* diameter, double* height);
int32_t qv_GetMTlHldrFrontPath(int32_t tool, void** path);
/* The angle (degrees) the trailing edge of lathe tool `tool` makes with its holder: 1 when it was
   computed and written, 0 for a missing, mill, thread or non-cutting tool or a null output. */
int32_t qv_GetLTlTrailingEdgeAngle(int32_t tool, double* angle);
/* The box of a lathe operation's tool where the operation leaves it, smallest corner first
   (x, y, z), then the largest: -1 unless the operation is a generated lathe operation with a
   tool that is no lathe utility operation, -2 for a null box. */
int32_t qv_GetLatheOpToolBBox(int32_t op, int32_t flag, double* box6);
/* The extended stock outline of the lathe clearances of an operation and work piece (at the
   operation's start when atStart is non-zero): a new path of its first shape's elements for the
   caller to free, and, when matrix12 is given, its placement matrix (three rows of four). -1 with
   a null path when there is none. */
int32_t qv_GetLExtStockPath(int32_t op, int32_t workPiece, int32_t atStart, void** path, double* matrix12);
/* A record of the material database by family, alloy and row: its code, hardness and second
   texts (256 bytes each), depth, tool material, diameter, speed and chip load, and a flag that
   is 1 when it has a comment, then copied into the last buffer (256 bytes). -5 while a plug-in's
   own database serves, -1 when there is no such record. */
int32_t qv_GetMaterial(int32_t family, int32_t alloy, int32_t row, int32_t* kind, char* hardness, char* label2,
                       double* depth, int32_t* toolMaterial, double* diameter, double* speed, double* chipLoad,
                       int32_t* hasComment, char* comment);
/* Hardness text `item` (0 to the count - 1) into 256 bytes, emptied first: -1 outside the list. */
int32_t qv_GetHardnessString(int32_t item, char* buffer);
/* The lists the material-removal functions fill. Sizes: -1 for a null list. Items: -1 for a
   null list, -2 for an index outside 0 to size - 1. A region is a new copy the caller deletes. */
int32_t qv_GetMatRemovedOpVecSize(const QV_OpNumberVec* list);
int32_t qv_GetMatRemovedOp(int32_t index, const QV_OpNumberVec* list, int16_t* op);
int32_t qv_GetMatRemovedVecSize(const QV_MatRemovedVec* list);
int32_t qv_GetMatRemovedRgn(int32_t index, const QV_MatRemovedVec* list, void** region);
int32_t qv_GetMatRemovedTool(int32_t index, const QV_MatRemovedVec* list, int32_t* tool);

/* ---- Five-axis information --------------------------------------------------------------
   The five-axis engine's own values, addressed by its field codes, for an operation or a process
   in use (else -1) and for the session; -2 while the engine has not registered its callbacks
   ("cb5AxisApiGetInfo", "cb5AxisApiSetInfo"); otherwise the engine's answer. The size of the
   text an S form reads is the engine's to set. */
int32_t qv_Get5AxisApiVersion(void); /* 102 */
int32_t qv_Get5AxisOpInfoI(int32_t op, int32_t field, int32_t* out);
int32_t qv_Get5AxisOpInfoD(int32_t op, int32_t field, double* out);
int32_t qv_Get5AxisOpInfoS(int32_t op, int32_t field, char* out);
int32_t qv_Get5AxisProcInfoI(int32_t process, int32_t field, int32_t* out);
int32_t qv_Get5AxisProcInfoD(int32_t process, int32_t field, double* out);
int32_t qv_Get5AxisProcInfoS(int32_t process, int32_t field, char* out);
int32_t qv_Get5AxisSessionInfoI(int32_t field, int32_t* out);
int32_t qv_Set5AxisOpInfoI(int32_t op, int32_t field, int32_t value);
int32_t qv_Set5AxisOpInfoD(int32_t op, int32_t field, double* value);
int32_t qv_Set5AxisOpInfoS(int32_t op, int32_t field, char* text);
int32_t qv_Set5AxisProcInfoI(int32_t process, int32_t field, int32_t value);
int32_t qv_Set5AxisProcInfoD(int32_t process, int32_t field, double* value);
int32_t qv_Set5AxisProcInfoS(int32_t process, int32_t field, char* text);
/* The engine's two callbacks, registered with qv_AddNamedCallback under those names: kind 3 an
   operation, 2 a process, 1 the session (number 0). Reading hands three outputs, of which the
   one of the form is the caller's; writing hands the integer itself, or the caller's double or
   text (the other slots 0 and null). */
typedef int32_t (*qv_5axis_get_proc)(int32_t kind, int32_t number, int32_t field, int32_t* intOut,
                                     double* doubleOut, char* textOut);
typedef int32_t (*qv_5axis_set_proc)(int32_t kind, int32_t number, int32_t field, int32_t intValue,
                                     double* doubleIn, char* textIn);

/* ---- Program iterators: custom axes and incidental cutting ----------------------------------
   `itr` is the plug-in's iterator handle (a pointer to the iterator's pointer). API axis kinds:
   0 linear, 1 rotary, any other a plain axis. */
/* A custom axis of that name and kind (flag 0); a name already there stays as it is. -1 for a
   null handle or name, else 0. */
int32_t qv_AddProgItrCustomAxis(void* itr, const char* name, int32_t ignored, int32_t kind);
/* The record: int32 version (1), int32 kind, int32 flag (non-zero true), then two 8-byte values
   not used here. -2 for a record of another version (nothing registered) or a null record. */
typedef struct qv_custom_axis_rec {
  int32_t version;
  int32_t kind;
  int32_t flag;
  int32_t reserved;
  int64_t unused[2];
} qv_custom_axis_rec;
int32_t qv_AddProgItrCustomAxis2(void* itr, const char* name, int32_t ignored, const qv_custom_axis_rec* rec);
/* Tool `tool` (complete) may cut work piece `workPiece` (in the machine definition) without that
   being a collision; the second form a tool position of a turret group. -1 for a null handle, -2
   when the rule is not valid or is there already, else 0. */
int32_t qv_AddProgItrIncidentalCuttingRule(void* itr, int32_t tool, int32_t workPiece);
int32_t qv_AddProgItrIncidentalCuttingRule2(void* itr, int32_t turretGroup, int32_t toolPos, int32_t workPiece);

/* ---- Face and edge evaluation ----------------------------------------------------------------
   `solid` is the 1-based solid number; face and edge ids are 32-bit packed, or whole 64-bit in
   the LM forms. Points and vectors are three doubles. Results are in part units in the current
   CS (unit normals and curvature directions turned only, curvatures per part unit); input points
   are in part units in the current CS. Parameters are the modeller's own. Codes: 0 done; -1
   invalid solid; -2 the face or edge does not exist (in the face forms: either, or an edge the
   face does not use); -3 a parameter outside the entity's range, a negative count or order, an
   empty grid, an entry count beyond a 32-bit count, or a failed parameter inversion; a modeller
   evaluation error r as r - 10. */
/* point and derivatives 1..n, n = min(count, 20): n + 1 entries. */
int32_t qv_EvalEdgePoint(int32_t solid, int32_t edge, double t, double* point);
int32_t qv_EvalEdgeDervs(int32_t solid, int32_t edge, int32_t count, double t, double* points);
int32_t qv_EvalEdgeParam(int32_t solid, int32_t edge, const double* point, double* t);
/* The edge in its use on the face (its curve on the face's surface, with that use's range). */
int32_t qv_EvalFaceEdgePoint(int32_t solid, int32_t face, int32_t edge, double t, double* point);
int32_t qv_EvalFaceEdgePointLM(int32_t solid, int64_t face, int64_t edge, double t, double* point);
int32_t qv_EvalFaceEdgeDervs(int32_t solid, int32_t face, int32_t edge, int32_t count, double t, double* points);
int32_t qv_EvalFaceEdgeDervsLM(int32_t solid, int64_t face, int64_t edge, int32_t count, double t,
                               double* points);
int32_t qv_EvalFaceEdgeParam(int32_t solid, int32_t face, int32_t edge, const double* point, double* t);
int32_t qv_EvalFaceEdgeParamLM(int32_t solid, int64_t face, int64_t edge, const double* point, double* t);
/* Faces: no range test on (u, v); the parameter of a point answers 0 once the face exists. */
int32_t qv_EvalFacePoint(int32_t solid, int32_t face, double u, double v, double* point);
int32_t qv_EvalFacePointLM(int32_t solid, int64_t face, double u, double v, double* point);
int32_t qv_EvalFaceNormal(int32_t solid, int32_t face, double u, double v, double* normal);
int32_t qv_EvalFaceNormalLM(int32_t solid, int64_t face, double u, double v, double* normal);
int32_t qv_EvalFaceParam(int32_t solid, int32_t face, const double* point, double* u, double* v);
int32_t qv_EvalFaceParamLM(int32_t solid, int64_t face, const double* point, double* u, double* v);
/* (order + 1)^2 entries: entry i (order + 1) + j is d^(i+j) S / du^i dv^j (v fastest), entry 0
   the point. */
int32_t qv_EvalFaceDervs(int32_t solid, int32_t face, double u, double v, int32_t order, double* vectors);
int32_t qv_EvalFaceDervsLM(int32_t solid, int64_t face, double u, double v, int32_t order, double* vectors);
/* k1 >= k2 (positive where the face is convex), their directions, and the face's unit normal. */
int32_t qv_EvalFaceCurvature(int32_t solid, int32_t face, double u, double v, double* k1, double* k2,
                             double* dir1, double* dir2, double* dir3);
int32_t qv_EvalFaceCurvatureLM(int32_t solid, int64_t face, double u, double v, double* k1, double* k2,
                               double* dir1, double* dir2, double* dir3);
/* A block of (order + 1)^2 entries, laid out as in qv_EvalFaceDervs, per grid point (u[a], v[b]),
   block a nv + b: (order + 1)^2 nu nv entries. */
int32_t qv_EvalFaceGrid(int32_t solid, int32_t face, int32_t nu, const double* us, int32_t nv, const double* vs,
                        int32_t order, double* vectors);
int32_t qv_EvalFaceGridLM(int32_t solid, int64_t face, int32_t nu, const double* us, int32_t nv,
                          const double* vs, int32_t order, double* vectors);
/* -1 null radius, -2 invalid solid, -3 no such face; else the smallest radius of curvature over
   the face (0 for a flat face), in part units. */
int32_t qv_EvalFaceMinRadiusLM(int32_t solid, int64_t face, double* radius);

/* ---- Face and edge queries -------------------------------------------------------------------
   Ids and codes as for the evaluation above (-1 invalid solid, -2 no such face or edge). Boxes
   are six doubles (min x, y, z, max x, y, z) in part units in the solid's own CS; the InCS forms
   cover the entity's facets in the current operation CS (no facets: min 3.4e38, max -3.4e38). */
/* Both face outputs are zeroed first; more than two faces: -2 (the count is written). */
int32_t qv_GetEdgeFaces(int32_t solid, int32_t edge, int32_t* count, int32_t* face1, int32_t* face2);
int32_t qv_GetEdgeFacesLM(int32_t solid, int64_t edge, int32_t* count, int64_t* face1, int64_t* face2);
/* Both vertex outputs are zeroed first; a closed edge has none; more than two: -3. */
int32_t qv_GetEdgeVertsLM(int32_t solid, int64_t edge, int32_t* count, int64_t* vertex1, int64_t* vertex2);
/* The position from 0 of the body's lump holding the entity; -2 when none does. */
int32_t qv_GetEdgeLumpLM(int32_t solid, int64_t edge, int32_t* lump);
int32_t qv_GetFaceLumpLM(int32_t solid, int64_t face, int32_t* lump);
/* The modeller tag (-1 for none). The face forms do not test that the face exists. */
int32_t qv_GetEdgeId(int32_t solid, int32_t edge, int32_t* tag);
int32_t qv_GetEdgeIdLM(int32_t solid, int64_t edge, int32_t* tag);
int32_t qv_GetFaceId(int32_t solid, int32_t face, int32_t* tag);
int32_t qv_GetFaceIdLM(int32_t solid, int64_t face, int32_t* tag);
int32_t qv_GetFaceNodeIdLM(int32_t solid, int64_t face, int32_t* node);
/* Parameter ranges: an edge's start and end, alone or in its use on the face; a face's
   u low, u high, v low, v high. */
int32_t qv_GetEdgeBounds(int32_t solid, int32_t edge, double* bounds);
int32_t qv_GetFaceEdgeBounds(int32_t solid, int32_t face, int32_t edge, double* bounds);
int32_t qv_GetFaceEdgeBoundsLM(int32_t solid, int64_t face, int64_t edge, double* bounds);
int32_t qv_GetFaceUVBox(int32_t solid, int32_t face, double* box);
int32_t qv_GetFaceUVBoxLM(int32_t solid, int64_t face, double* box);
/* The face's parameter information. isBox (may be null): 1 when the face's domain is its whole
   parameter box. doubles[6]: u low, u high, v low, v high, the u period, the v period (0 for a
   direction that is not periodic). integers[2]: per direction u, v the collapsed ends of the
   surface (bit 0 the low end, bit 1 the high end: a sphere's poles give v 3). uPeriodic,
   vPeriodic: 1 when periodic. loops: the face's loop count. Any output may be null. -2 when
   the modeller cannot tell. */
int32_t qv_GetFaceParamInfo(int32_t solid, int32_t face, int32_t* isBox, double* doubles, int32_t* integers,
                            int32_t* uPeriodic, int32_t* vPeriodic, int32_t* loops);
int32_t qv_GetFaceParamInfoLM(int32_t solid, int64_t face, int32_t* isBox, double* doubles, int32_t* integers,
                              int32_t* uPeriodic, int32_t* vPeriodic, int32_t* loops);
int32_t qv_GetEdgeBBox(int32_t solid, int32_t edge, double* box);
int32_t qv_GetEdgeBBoxLM(int32_t solid, int64_t edge, double* box);
int32_t qv_GetFaceBBox(int32_t solid, int32_t face, double* box);
int32_t qv_GetFaceBBoxLM(int32_t solid, int64_t face, double* box);
int32_t qv_GetEdgeBBoxInCS(int32_t solid, int64_t edge, double* box);
/* Of a facet body: the box of the whole body, whatever face is named. */
int32_t qv_GetFaceBBoxInCS(int32_t solid, int64_t face, double* box);
/* -1 for a null output, -2 invalid solid; the strip count and the modeller's strips (owned by
   the modeller until the body's next tessellation). */
int32_t qv_GetFaceFacetsLM(int32_t solid, int64_t face, int32_t* count, void** strips);
/* The entity's attribute list (list may be null); -3 when it carries none. */
int32_t qv_GetEdgeAttList(int32_t solid, int64_t edge, void** list);
int32_t qv_GetFaceAttList(int32_t solid, int64_t face, void** list);
/* The face's mark value in the solid selection; -3 when the face is not selected. */
int32_t qv_GetFaceSelectionMode(int32_t solid, int64_t face, int32_t* mode);
/* The selection mode of edge picking. 0. */
int32_t qv_GetEdgeSelectionMode(int32_t* mode);
/* Older spline-surface exports: they do nothing, write nothing and answer 0. */
int32_t qv_GetEdgeCurve(int32_t solid, int32_t edge, void* data);
int32_t qv_GetEdgeCurveData(int32_t solid, int32_t edge, void* data);
int32_t qv_GetFaceOrientation(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSpline(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSplineSurfInfo(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSplineTrimSurfInfo(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSplineTrimSurfLoopInfo(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSplineTrimSurfLoopCurveInfo(int32_t solid, int32_t face, void* data);
int32_t qv_GetFaceSplineTrimSurfLoopCurvePoints(int32_t solid, int32_t face, void* data);
int32_t qv_FreeFaceSpline(void* spline);

/* ---- Face tessellations ----------------------------------------------------------------------
   A record the plug-in owns until qv_FreeTess. From the modeller: a chain of nodes; a node of
   kind 6 holds a point table (count points, three doubles a position and a normal each, and the
   output vertex of each point), one of kind 8 a facet table. Of a facet body: facetBody, one
   position, normal and index per corner (three corners a facet, indices 0, 1, 2 ...). Positions
   in part units in the chosen CS: cs -1 the current CS, 0 the solid's own, else that CS number
   (with interpretCS 0 every value is a CS number). Modeller facets stay in the modeller's metres
   when the map into that CS is the identity (an unscaled part in the solid's own CS). */
typedef struct qv_tess_node {
  int32_t kind;
  void* data;
  struct qv_tess_node* next;
} qv_tess_node;
typedef struct qv_tess_points {
  int32_t count;
  double* positions;
  double* normals;
  int32_t* indexMap;
} qv_tess_points;
typedef struct qv_facet_body_tess {
  int32_t count; /* corners */
  int32_t reserved;
  double* positions;
  double* normals;
  int32_t* indices;
} qv_facet_body_tess;
typedef struct qv_tess_record {
  int32_t solid;
  int32_t reserved;
  int64_t face;
  qv_tess_node* modellerData;
  qv_facet_body_tess* facetBody;
} qv_tess_record;
/* -1 invalid solid; -2 no such face (the record is still handed out); -4 no facets; 0. The
   tolerance in part units. The record is handed out before the tessellation runs. */
int32_t qv_GetFaceTess(int32_t solid, int32_t face, int32_t cs, double tolerance, qv_tess_record** record);
int32_t qv_GetFaceTessLM(int32_t solid, int64_t face, int32_t cs, double tolerance, qv_tess_record** record);
int32_t qv_GetFaceTessLMEx(int32_t solid, int64_t face, int32_t cs, double tolerance, int32_t interpretCS,
                           qv_tess_record** record);
/* kind 1, 2 or 3 reaches the modeller as it is, any other as 0. */
int32_t qv_GetFaceTess2LM(int32_t solid, int64_t face, int32_t cs, double tolerance, int32_t kind,
                          qv_tess_record** record);
/* -1 for null; frees the record with everything it holds. */
int32_t qv_FreeTess(qv_tess_record* record);

/* ---- Neutral curves and surfaces ----------------------------------------------------------------
   Made from points and lengths in part units and directions (any length) in the current CS; kept
   in metres in the base CS of work piece 1. The object (the last argument) belongs to the plug-in
   until qv_DeleteCurve / qv_DeleteSurf or a function that takes it over. Axes and references are
   made a unit frame (the reference square to the axis); -2 when the reference runs along the
   axis. Nothing is made on a failure. */
/* -1 for a direction shorter than 1e-15. */
int32_t qv_CreateCurveLine(const double* point, const double* direction, void** curve);
/* The radii taken as their sizes; -3 for one below 2e-5 of the part tolerance. The ellipse's
   ratio is minor over major (above 1 when the minor radius is the larger). */
int32_t qv_CreateCurveCircle(double radius, const double* centre, const double* normal, const double* ref,
                             void** curve);
int32_t qv_CreateCurveEllipse(double major, double minor, const double* centre, const double* normal,
                              const double* ref, void** curve);
/* Clamped ends carry multiplicity degree + 1; control points x, y, z, w. Rational when a weight
   differs from the first by more than 1e-10, closed when the ends agree within the part
   tolerance. */
int32_t qv_CreateCurveBSpline(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* mults,
                              const double* knots, const double* ctrl, void** curve);
int32_t qv_CreateSurfPlane(const double* origin, const double* normal, const double* ref, void** surface);
int32_t qv_CreateSurfSphere(double radius, const double* centre, const double* axis, const double* ref,
                            void** surface);
int32_t qv_CreateSurfCyl(double radius, const double* origin, const double* axis, const double* ref,
                         void** surface);
/* The half angle in radians. */
int32_t qv_CreateSurfCone(double radius, double halfAngle, const double* origin, const double* axis,
                          const double* ref, void** surface);
int32_t qv_CreateSurfTorus(double major, double minor, const double* centre, const double* axis,
                           const double* ref, void** surface);
/* perRow control points along u in each of `rows` rows (v), row by row, x, y, z, w each. Closed
   in u when every row ends where it starts, in v when the last row lies on the first. */
int32_t qv_CreateSurfBSpline(int32_t degreeU, int32_t degreeV, int32_t knotCountU, int32_t knotCountV,
                             int32_t perRow, int32_t rows, const int32_t* multsU, const double* knotsU,
                             const int32_t* multsV, const double* knotsV, const double* ctrl, void** surface);
/* A copy of the profile curve (not moved); -1 for a null curve, -2 for a direction shorter than
   1e-15. */
int32_t qv_CreateSurfExtruded(void* curve, const double* direction, void** surface);
int32_t qv_CreateSurfSpun(void* curve, const double* point, const double* direction, void** surface);
/* A copy of the base surface; -1 for a null one. */
int32_t qv_CreateSurfOffset(void* base, double distance, void** surface);
/* -1 for null. */
int32_t qv_CopyCurve(void* curve, void** copy);
int32_t qv_CopySurf(void* surface, void** copy);
int32_t qv_DeleteCurve(void* curve);
int32_t qv_DeleteSurf(void* surface);
/* The B-spline arrays (as for qv_CreateCurveBSpline) made tangent-continuous with the knots the
   part tolerance allows removed, in place; the counts can only fall (a result that would not fit
   the arrays leaves them as they were). -1 when a count is 0 or less. */
int32_t qv_ConvCurve2C1BSpline(int32_t degree, int32_t* knotCount, int32_t* pointCount, int32_t* mults,
                               double* knots, double* ctrl);

/* ---- The solid stash ---- */
/* The stash plug-in's window message for the code (0 to 14 as 4111 to 4125, 15 as 4127, any other
   as 4129) with a and data; its result, 0 when the stash plug-in is not loaded. */
int32_t qv_ZizaRovSendMessage(int32_t code, intptr_t a, void* data);

/* ---- Taking back registrations ----
   Each removes the first registration equal to the arguments and keeps the order of the others;
   a kind or list number outside its registry gives -1 and changes nothing, otherwise 0 (also
   when nothing was registered) unless said otherwise. */
typedef void (*qv_plain_proc)(void);
int32_t qv_ClearOpEventCallBack(int32_t event, int32_t (*proc)(int32_t argument, int64_t data)); /* 0-40 */
int32_t qv_ClearSelectionCallBack(int32_t kind, void (*proc)(void* argument, int32_t index)); /* 0-3 */
int32_t qv_ClearCSCallBack(int32_t kind, void (*proc)(int64_t value), int64_t value); /* 0-6, the pair */
int32_t qv_ClearEventCallBack(int32_t kind, int32_t (*proc)(int32_t where, int32_t modifiers, void* data,
                                                            void* slot)); /* 0-10 */
int32_t qv_ClearFileIOCallBack(int32_t event, void (*proc)(const char* path)); /* 0-12 */
int32_t qv_ClearIdleCallBack(void (*proc)(int32_t index));
struct OpEventRecord;
int32_t qv_ClearDirtyOperationCallBack(int32_t kind, void (*proc)(struct OpEventRecord* record)); /* 0-5 */
/* Kind 0 only; -2 when the pair is not registered. */
int32_t qv_ClearUndoCallBack(int32_t kind, int32_t (*proc)(int32_t type, int32_t undoType, int32_t event,
                                                           void* data), void* data);
int32_t qv_ClearToolCallBack(int32_t kind, int32_t (*proc)(int32_t tool, void* data)); /* 0-9 */
int32_t qv_ClearZURDataCB(int32_t kind, qv_plain_proc proc); /* 0-7 */
int32_t qv_ClearDrawCallBack(int32_t list, qv_plain_proc proc); /* 0-9 */
int32_t qv_ClearGeomCallBack(int32_t kind, qv_plain_proc proc); /* 0-1 */
int32_t qv_ClearSolidCallBack(int32_t kind, qv_plain_proc proc); /* 0-3 */
/* 0-3; -1 also when the function is not registered. */
int32_t qv_ClearMTKEventCallBack(int32_t kind, void (*proc)(const char* first, const char* second));
int32_t qv_ClearRenderCallBack(int32_t kind, void (*proc)(void* data, int32_t position)); /* 0-5 */
int32_t qv_ClearWGCallBack(int32_t kind, int32_t (*proc)(int16_t wg, int32_t arg)); /* 0 */
/* By name: the global attribute definition's transform, and the open part's; always 0. */
int32_t qv_ClearAttribTransformCallBack(const char* name);
/* An empty name does nothing; always 0. */
int32_t qv_ClearCustomDataDesc(const char* name);
int32_t qv_ClearCustomTileBitmap(const char* name);
/* Empties the event's slot of the type name's entry (exact letter case); an entry left without a
   slot goes. -1 for an event outside 0 to 40. */
int32_t qv_ClearCustomOpEventCallBack(const char* name, int32_t event);
/* No operation-instance scheme installed afterwards. */
void qv_ClearOpInstanceScheme(void);
/* The CAM palette's Do-It callbacks, phase 0 (before) or 1 (after). */
int32_t qv_ClearDoItButtonCallBack(int32_t phase, void (*proc)(int32_t* firstSelectedOp));
/* The main window's message hooks: kind 1 before anything else, 2 after the handling, any other
   kind the default handling's row. With a message the first equal entry (1, or 0 when none);
   with message 0 the procedure from every message of the row, answering how many went. */
int32_t qv_ClearWinEventCallBack(int32_t kind, uint32_t message,
                                 int32_t (*proc)(void* window, uint32_t message, uintptr_t wparam,
                                                 intptr_t lparam));

/* ---- Run services ---- */
/* 1 when the user asks to stop; polls only in interrupt mode and at most every 20 ticks. */
int32_t qv_CheckUserBreak(void);
/* As File > Close; 0 when closed or no part is open, -1 when the user kept it. */
int32_t qv_ClosePart(int32_t noQuestion, int32_t save);
/* -1 for an API undo kind without an internal one. */
int32_t qv_CreateUndo(int32_t apiKind);
/* An undo step (kind 30) holding a copy of the bytes (none for null data or a size below 1), when
   undo steps can be recorded; always 0. */
int32_t qv_CreateCustomUndo(const void* data, int32_t size);
/* A whole posting run: 0 when it ended without an error, -2 when it failed inside (reported by
   the posting as always), -1 when it did not start. */
int32_t qv_DoPosting(int32_t skipCallBacks);
/* The process manager's error message and report; nothing (0) without the module. */
void qv_ErrorMessage(int16_t code, const char* text);
int32_t qv_ErrorReport(int32_t value);
/* The lists a program iterator (the handle plug-ins get) keeps for plug-ins; -1 for a null
   iterator, and for a flow (from 1) the iterator lacks. */
int32_t qv_ClearProgItrErrors(void* itr);
int32_t qv_ClearProgItrIncidentalCuttingRules(void* itr);
int32_t qv_ClearProgItrInterOpEvents(void* itr, int32_t flow);
/* -1 without an open part or for a null name; else removes the block and marks the part changed. */
int32_t qv_ClearPartCustomData(const char* name);
/* -1 for an index outside the machine list. */
int32_t qv_ClearMTKCache(int32_t index);
/* Closes a keyed configuration file, writing it first when save is set and records were put;
   -1 when that write failed. */
struct KvConfigFile;
int32_t qv_CloseConfigFile(struct KvConfigFile* file, int32_t save);

/* ---- Creating tools ---- */
/* At a free tool number only (-1 otherwise), in the part's units. Equal radii: a ball end mill,
   else a finish end mill. */
int32_t qv_CreateMillTool(int32_t tool, double rad, double cornerRad, double len);
int32_t qv_CreateDrillTool(int32_t tool, double rad, double tipAngle);
/* API lathe types 0 to 16 and 200 to 218; -1 also for a negative tip radius. */
int32_t qv_CreateLatheTool(int32_t tool, int32_t apiType, double tipRad, double insertAngle,
                           double unused, int32_t orientation);

/* Utility tools of an operation's set: -10 while the utility markers dialog is open; -1 without
   a set. By raw index (-2 outside 0 to count - 1), by position among the listed items, every
   listed item, or the whole set. */
int32_t qv_DeleteUtilToolEx(int32_t flow, int32_t index);
int32_t qv_DeleteUtilTool(int32_t flow, int32_t position);
int32_t qv_DeleteUtilToolList(int32_t flow);
int32_t qv_DeleteUtilToolListEx(int32_t flow);

/* Deletes the tool and every operation that uses it; -1 when it does not exist or a tool callback
   of event 5 keeps it. */
int32_t qv_DeleteTool(int32_t tool);
/* ---- Drawing in the geometry window ----
   Temporary drawing: the next redraw of the window removes it. Points are three doubles (x, y,
   z); the 2-D functions take geometry-window pixels (z ignored), the 3-D ones part coordinates of
   the coordinate system cs. The colour word holds red in bits 0-7, green 8-15, blue 16-23 and a
   pen mode in 24-27 (0: copy). A width w > 0 draws a solid pen of w x w pixels, w < 0 a pen of
   |w| x |w| that flips what lies under it (a second identical call erases it), 0 a one-pixel
   dashed line. Segments are clipped at the window border. 0, or -1 for a null point. */
int32_t qv_DrawLine2d(const double* start, const double* end, int32_t colour, int32_t width);
int32_t qv_DrawLine3d(int32_t cs, const double* start, const double* end, int32_t colour, int32_t width);
/* Fewer than two points draw nothing. */
int32_t qv_DrawPolyLine3d(int32_t cs, int32_t count, const double* points, int32_t colour, int32_t width);
/* Angles in degrees; direction 1 counter-clockwise. The circle starts at (x, y + radius). */
int32_t qv_DrawArc2d(int32_t direction, double x, double y, double startAngle, double endAngle, double radius,
                     int32_t colour, int32_t width);
int32_t qv_DrawCircle2d(double x, double y, double radius, int32_t colour, int32_t width);
int32_t qv_DrawArc3d(int32_t cs, int32_t direction, const double* centre, const double* start, const double* end,
                     double radius, int32_t colour, int32_t width);
int32_t qv_DrawCircle3d(int32_t cs, const double* centre, double radius, int32_t colour, int32_t width);
/* Symbol 0 a filled square, 1 a filled circle, 2 a circle outline, 3 nothing, each in the square
   from (x - size + 1, y - size + 1) to (x + size, y + size); -1 for another symbol. */
int32_t qv_DrawSymbol2d(int32_t symbol, const double* point, int32_t colour, int32_t size);
int32_t qv_DrawSymbol3d(int32_t symbol, int32_t cs, const double* point, int32_t colour, int32_t size);
/* The text with its left baseline at the point in the program's font number 0 to 30 (0 the
   default), at size pixels when above 0, else the font's own size; -1 for another font. */
int32_t qv_DrawText2d(const char* text, const double* point, int32_t font, int32_t colour, int32_t size);
int32_t qv_DrawText3d(const char* text, int32_t cs, const double* point, int32_t font, int32_t colour, int32_t size,
                      int32_t unused);
/* The points, lines and arcs of a path in window pixels (a point as a filled circle of size
   width + 2; an arc whose ends agree as a whole circle); other elements are not drawn. -1 for a
   null path. */
int32_t qv_DrawPath2d(void* path, int32_t colour, int32_t width);
/* The region's path as qv_DrawPath2d draws it; a region without a shape draws nothing. -1 for null. */
int32_t qv_DrawRegion2d(void* region, int32_t colour, int32_t width);
/* A B-spline from the interface's arrays (degree, knot count, control-point count, knot
   multiplicities, knot values, control points of four doubles: x, y, z, weight) in window
   pixels, stepped with the display's curve resolution plus one. Width 0 is a pen of 0 x 0
   pixels here (nothing shows). Arrays that describe no spline draw nothing. -1 for null
   multiplicities. */
int32_t qv_DrawCurve2d(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                       const double* knots, const double* points, int32_t colour, int32_t width);
/* The same in part coordinates of cs; -1 also for a part CS (0 or above) the part does not use. */
int32_t qv_DrawCurve3d(int32_t cs, int32_t degree, int32_t knotCount, int32_t pointCount,
                       const int32_t* multiplicities, const double* knots, const double* points, int32_t colour,
                       int32_t width);
/* Every element of the path in part coordinates of cs, in one pen (width 0: 0 x 0 pixels);
   rapid moves dashed. -1 for a null path or a CS above 0 the part does not use. */
int32_t qv_DrawPath3d(int32_t cs, void* path, int32_t colour, int32_t width);
/* The region's path as qv_DrawPath3d draws it; a region without a shape draws nothing. */
int32_t qv_DrawRegion3d(int32_t cs, void* region, int32_t colour, int32_t width);
/* A dimension arrow in window pixels: its tip at tip, pointing away from tail, size pixels long
   and a fifth of that either side, filled and framed with the pen (a negative width frames it
   in exclusive or, unfilled). -1 for a null point. */
int32_t qv_DrawDimArrow(const double* tip, const double* tail, double size, int32_t colour, int32_t width);
/* The direction arrows: qv_MakeDirArrows makes, at origin (window pixels, cut to whole ones), the
   forward arrow pointing along dir on the screen (y down) and/or the reverse one, 37 pixels long
   starting 8 from the origin; they are kept until made again. qv_DrawDirArrow draws the forward
   arrow framed and/or the reverse one filled: -1 when one asked for was never made.
   qv_DrawVecArrow makes and draws the forward arrow at a point of the display CS along a vector
   as the view shows it: -1 for a null argument or a vector along the line of sight. */
void qv_MakeDirArrows(const double* origin, const double* dir, uint8_t forward, uint8_t reverse);
int32_t qv_DrawDirArrow(uint8_t forward, uint8_t reverse);
int32_t qv_DrawVecArrow(const double* point, const double* vector);
/* One convex polygon through the software polygon renderer into the render picture, with its
   depth test: count points in render space (x, y window pixels, z depth), count vertex normals
   or null (the face normal), shading kind 0 to 4 (the render colours' shade ramps), cull
   (back faces dropped while culling is on) and preClipped (no test against the clip box). The
   first two arguments are not used. -1 for another shading kind or null points, -2 when enable
   is 0; fewer than three points draw nothing. */
int32_t qv_DisplayRenderPoly(int32_t unused1, int32_t unused2, int32_t count, const double* points,
                             const double* normals, int32_t shading, int32_t cull, int32_t enable,
                             int32_t preClipped);
/* A dimension of kind 1 to 10 in the dimension colour: pair1 and pair2 the two extension lines
   (from the feature, to the dimension line: six doubles each), pair3 the dimension line's ends,
   textPoint the centre of an angular dimension, value the text's place along the dimension line
   (0 to 1 between its ends). Texts may be null; each keeps at most 31 characters. -1 when a
   point argument is null. */
int32_t qv_DrawDimension(int32_t kind, int32_t cs, const double* pair1, const double* pair2, const double* textPoint,
                         const double* pair3, double value, const char* text1, const char* text2, const char* text3);

/* ---- Custom tile bitmaps and the material database ---- */
/* The picture of the custom process tile registered under that name (the program's picture
   record; null, and -1, when the name has none). The picture stays the program's. */
struct Picture;
int32_t qv_GetCustomTileBitmap(const char* processName, struct Picture*** picture);
/* 1 while a plug-in's material database serves the material lists, else 0. */
int32_t qv_CustomMatDB(void);
/* Mode 1 shows the material window; any other mode closes it when it is open. The material
   database's answer, 0 when nothing was asked. */
int32_t qv_DoMaterials(int32_t mode);

/* ---- Display state and the command table ----
   qv_GetDisplayState: one display setting by code 0 to 22 (not 16 or 17); -2 while the toolbar or
   window item that governs it is disabled, -1 (and 0 written) for another code. */
int32_t qv_GetDisplayState(int32_t code, int32_t* value);
/* Code 0: OpenGL drawing selected; 1: the renderer's first display flag; 2: the geometry
   window's keyboard mode. -1 for another code. */
int32_t qv_GetDisplayInfoI(int32_t code, int32_t* value);
/* 0 neither, 1 the cut-part render mode, 2 it and the geometry window's control mode, 3 the
   control mode only; -1 without an open part. */
int32_t qv_GetCurrentRenderMode(int32_t* mode);
int32_t qv_GetCustomDisplayMode(int32_t* mode);
/* Where the render's playback stands: the first flow not finished and not waiting, else the
   first not finished, else flow 1. 0 at once for a null position; -1 when its position kind is
   outside 0 to 12 (the other fields are written). */
int32_t qv_GetCurRenderPos(ProgItrFlowState* position);
/* The program's main window, to parent a plug-in's own windows on: the X window's id while the
   program shows itself on X, else the native main window's handle (the desk until one is set). */
void* qv_GetAppWindowHandle(void);
/* The machine-simulation module's frame-buffer render request with the four values as given; -1
   while no module is loaded. */
int32_t qv_FBRender(int32_t value, int64_t a, int64_t b, int64_t c);

/* A new table of the commands of the menus File, Edit, View, Geometry and Help and the seven view
   keys (values 49 to 55), the caller's until qv_FreeCMDTable; -1 when it cannot be made. Texts
   come back with at most 255 characters and a NUL; null out-pointers are skipped. */
int32_t qv_GetCMDTable(void** table);
int32_t qv_GetCMDTableNumEntries(void* table, int32_t* count);
int32_t qv_GetCMDTableEntryData(void* table, int32_t i, char* title, char* text, int32_t* value1, int32_t* value2,
                                int32_t* value3);
int32_t qv_FreeCMDTable(void* table);
/* Callback number index (event 0 to 40) registered for the custom operation type of that name,
   null when there is none; always 0. a is the operation or process, b the event's value. */
typedef int32_t (*qv_custom_op_event_proc)(int32_t a, int64_t b);
int32_t qv_GetCustomOpEventCallBack(const char* name, int32_t index, qv_custom_op_event_proc* callback);

/* ---- The CAM palette's custom processes and custom solid modes ----
   Rows: 2 the second row, -1 the row the palette shows, any other value the first; 0 also means
   both rows for the removals. Positions count from 0; one at or beyond a row's count is ignored
   (-1 for the queries). Names come back with at most 255 characters and a NUL. The callback is
   asked by the palette: event 0 tooltip text, 1 balloon text, 2 dropped on a slot, 3 an
   operation's string, 4 visibility, 5 help id. */
typedef int32_t (*qv_cam_pal_proc)(int32_t event, void* data, void* userData);
int32_t qv_DeleteCamPalCustomProc(int32_t position);
int32_t qv_DeleteCamPalCustomProcEx(int32_t row, int32_t position);
int32_t qv_GetCamPalCustomProcNum(void);
int32_t qv_GetCamPalCustomProcNumEx(int32_t row);
int32_t qv_GetCamPalCustomProcName(int32_t column, char* name256);
int32_t qv_GetCamPalCustomProcNameEx(int32_t row, int32_t column, char* name256);
int32_t qv_GetCamPalCustomProcInfo(int32_t row, int32_t column, char* name256, qv_cam_pal_proc* callback, void** data,
                                   int32_t* value);
int32_t qv_GetCamPalCustomProcVisibility(int32_t row, int32_t column, int32_t* visibility);
int32_t qv_GetCamPalCustomProcVisibilityMask(int32_t row, int32_t column, int32_t* mask);
/* A solid mode's colour: red, green and blue from 0 to 1, then a value kept as it is. Menu item n
   of the palette's solid-mode pop-up selects mode n + 4 and shows that mode's colour. */
typedef struct QV_SolidModeColor {
  float red, green, blue;
  int32_t extra;
} QV_SolidModeColor;
/* 0, or -1 for a negative n; a ticked item clears the others' ticks. */
int32_t qv_AddCamPalCustomSolidModeMenuItem(int32_t n, const char* name, const QV_SolidModeColor* colour,
                                            int32_t ticked);
/* -1 removes every item and its colour; -1 for an n never added. */
int32_t qv_DeleteCamPalCustomSolidModeMenuItem(int32_t n);
int32_t qv_GetCamPalCustomSolidModeMenuItem(int32_t n, char* name256, QV_SolidModeColor* colour, int32_t* ticked);
int32_t qv_GetCamPalCustomSolidModeMenuItemCount(int32_t* count);
int32_t qv_SetCustomSolidModeColor(int32_t mode, const QV_SolidModeColor* colour);
/* Unregistered: mode 0 (1, 1, 0, 0), modes 1 and 2 the renderer's solid colours, else -1. */
int32_t qv_GetCustomSolidModeColor(int32_t mode, QV_SolidModeColor* colour);
int32_t qv_ClearCustomSolidModeColor(int32_t mode);

/* ---- Tile lists, palettes and wizards ----
   Tile lists: 0 tools, 1 processes, 2 operations. */
/* Clears the selection of every tile of the list; -1 for another list. */
int32_t qv_DeselectTileList(int32_t list);
/* The current tile of the palette (0 none). */
int32_t qv_GetCurToolTile(int32_t* tile);
int32_t qv_GetCurProcTile(int32_t* tile);
int32_t qv_GetCurOpTile(int32_t* tile);
/* Hides the CAM palette and its dialogs when they are shown. */
int32_t qv_CloseCAMDlogs(void);
int32_t qv_GetBalloonHelp(int32_t* on);
/* Wizard 0 the hole wizard, 1 the stock wizard: -1 for another value, -2 when it is not open,
   -3 when it is still open afterwards, else 0. */
int32_t qv_CloseWizard(int32_t wizard);
/* A tile list's menu action on item: lists 0 (tools) and 1 (processes) open their move (action
   1) or find (2) dialog and answer 0; list 2 (operations) answers -1 after acting: action -1 sets
   the operation's utility tools up again, -2 is action 1 while the operation dialog is up (else
   nothing), any other action is that command of the operation menu on the operation. -1 for
   another list. The screen point x, y is not used. */
int32_t qv_DoAttributeMenu(int32_t list, int32_t action, int32_t item, int32_t x, int32_t y);
/* -1 when the utility markers dialog is not up, -2 when it could not be closed, else 0. */
int32_t qv_CloseUtilMarkerDlog(void);

/* ---- Removing attributes and attribute lists ----
   -1 for a null list, -2 for a definition outside the part's or one the list lacks. */
int32_t qv_DeleteAttribute(void* list, int32_t definition);
/* The owner's list emptied and the owner left without one; -1 while the part's attributes are
   not loaded, for an invalid owner or one without a list (nothing changes). */
int32_t qv_DeleteCSAttList(int32_t cs);
int32_t qv_DeleteGeoAttList(int32_t id);
int32_t qv_DeleteOpAttList(int32_t op);
int32_t qv_DeleteSolidAttList(int32_t solid);
int32_t qv_DeleteWGAttList(int32_t wg);
int32_t qv_DeleteToolAttList(int32_t tool);
/* A solid's face or edge (its whole modeller id) loses the mark naming its list, undoably with
   the latest undo step: -1 for an invalid solid, -2 when the id names no face (edge) of it, -3
   when it has no list; for an edge -4 when its mark names no list of the part. */
int32_t qv_DeleteFaceAttList(int32_t solid, int64_t face);
int32_t qv_DeleteEdgeAttList(int32_t solid, int64_t edge);
/* ---- Coordinate systems ---------------------------------------------------------------------
   CS numbers: above 0 the part's CSs, below 0 the machine's (five per work piece), 0 none. The
   functions return 0, or -1 while no part is open; a refused call leaves its outputs alone
   except where a function writes its fallback first. Matrices are 12 doubles, three rows of
   four: the rotation and the translation. */
int32_t qv_GetCurCS(int16_t* cs);
int32_t qv_GetCurOpCS(int16_t* cs);
/* The operation CS while no path CS is set. */
int32_t qv_GetCurPathCS(int16_t* cs);
int32_t qv_GetCurWG(int32_t* workgroup);
/* The work piece of the current operation CS (1 for one that does not exist); needs no part. */
int32_t qv_GetCurrentOpWP(int32_t* workPiece);
int32_t qv_GetCSCount(int32_t* count);
/* -2 when i is not within 0 to the count less 1. */
int32_t qv_GetCSNumber(int32_t i, int16_t* cs);
/* The matrix from cs to the base CS of work piece 1 (the world frame), through the work pieces'
   frames; the Ex form through their placements when the flag is 0. -2 for 0 or a part CS not in
   use. */
int32_t qv_GetCS(int16_t cs, double* matrix12);
int32_t qv_GetCSEx(int16_t cs, int32_t workpieceFlag, double* matrix12);
/* The CS's own matrix, relative to its work piece. */
int32_t qv_GetCSLocalWP(int16_t cs, double* matrix12);
/* The name without its number prefix, at most 255 characters; the buffer is emptied first. -2
   for a number that is no part CS in use. */
int32_t qv_GetCSName(int16_t cs, char* name256);
/* The label of axis 0 (X), 1 or 2 of a part CS (the long form: the wrapped axis of a wrapping
   CS). -1 for a number that is no part CS in use, -2 for another axis, -3 for a null buffer. The
   Ex form writes the matrix row the label was found on (3 none) through extra unless null. */
int32_t qv_GetCSAxisStr(char* text256, int16_t cs, int32_t axis, int32_t longForm);
int32_t qv_GetCSAxisStrEx(char* text256, int16_t cs, int32_t axis, int32_t longForm, int32_t* extra);
/* The work piece of the CS (1 for one that does not exist). */
int32_t qv_GetCSWP(int16_t cs, int32_t* workPiece);
/* The work fixture offset number; -2 for a CS not in use. */
int32_t qv_GetCSWFO(int16_t cs, int32_t* offset);
/* The CS's attribute list (null for none), written unless list is null; always 0. */
int32_t qv_GetCSAttList(int16_t cs, void** list);
/* Writes 0 first; -1 when the machine has no such work piece, -3 when it has no turning CS. */
int32_t qv_FindTurningCS(int32_t workPiece, int16_t* cs);
/* The rotary angles (degrees) that bring the machine to cs for the work piece, turret group and
   tool; tool 0 or less takes the first mill tool in use of the turret group. Writes zeros
   first; -1 for a work piece or turret group not above 0, -2 when no tool is found. */
int32_t qv_GetCSRotAngles(int16_t cs, double* angles3, int32_t workPiece, int32_t turretGroup, int32_t tool);
/* During a posting run: the point the post stands at in the posted operation's path CS (mode's
   low byte 1: the move's start). -1 outside a run. */
int32_t qv_GetCurrentPostPointInPathCS(int32_t mode, double* point);

/* ---- The program, its folders and files ----------------------------------------------------
   Texts are written as at most 255 characters and a NUL (paths end in '/'); a text that does
   not fit is never cut: the call fails with the empty string. */
/* The interface version (the program's own version): major, minor and the third number. -1,
   nothing written, for a version text without "."; -1 too when fewer than two numbers are read. */
int32_t qv_GetAPIVersion(int32_t* version3);
/* The culture of the interface ("en-US"), cut to size - 1 characters; -1 when the language file
   carries none. */
int32_t qv_GetCultureName(char* text, int32_t size);
/* The folder of a code (0 to 42; see the program's folder table). The buffer is emptied first;
   size above 0 is the buffer's size, 0 or less stands for 256 bytes. -1 for a null buffer, an
   unknown code, the folder module's codes (6, 16, 33, 41, 42: there is none), a folder that
   cannot be made or a path that does not fit. Codes 11 and 13 are the folders remembered for
   the file dialogs' locations 15 and 16 (the program folder when none is), without their '/';
   12 the material file's folder; 39 the folder of the part files' location, -192 when none is
   stored or its folder is gone. */
int32_t qv_GetFolderPath(int32_t code, char* buffer, int32_t size);
/* The user's data folder with a sub-folder (made) and a file name. -1 for a null path. */
int32_t qv_GetAppSystemFilePath(const char* subFolder, const char* fileName, char* path256);
/* The current machine's default post definition file and simulation model file names; -1
   (empty) when it names none. */
int32_t qv_GetDefPostFilename(char* name256);
int32_t qv_GetDefMachSimModelFilename(char* name256);
/* The open part's file path (empty with none); always 0. */
int32_t qv_GetFilePath(char* path256);
/* 0 for this program's own product, 1 for a build under another product name. */
int32_t qv_GetAppProductID(int32_t* id);
/* Dispatches every waiting update and activate event of the program's windows; always 0. */
int32_t qv_FlushPendingUpdates(void);
/* The NC file of a flow (from 0) of the posting run; -1 (empty) when it has none. */
int32_t qv_GetFlowFileName(int32_t flow, char* name256);
/* The import filters the part-open dialog offers: name and extension list of entry index (-2
   for an index not below the count, buffers unchanged), their count; the label query checks
   only (-1 null label, -2 index). */
int32_t qv_GetDefaultFileFilter(int32_t index, char* filter256, char* extension256);
int32_t qv_GetDefaultFileImportCount(int32_t* count);
int32_t qv_GetDefaultFileImportLabel(int32_t index, char* label);
/* The spindle speed of a constant surface speed at a radius, at most maxRPM (radius 0: maxRPM);
   -2 for a null rpm. */
int32_t qv_GetCSS_RPM(double radius, double surfaceSpeed, double maxRPM, double* rpm);
/* ---- Sync IDs of operations ---- */
/* -1 without a part. Operations 1 to 16,000 that exist; -1 otherwise. Channels 0 to 5 read a
   slot, 7 (9) the start and 8 (10) the end; any other channel -1. The setters write slot 4
   (start) and slot 1 (end) and raise the part's counter to the ID; the stroke-sync flag belongs to
   lathe operations (a mill operation is left as it is, 0). */
int32_t qv_GetNewOpSynchID(int32_t* id);
int32_t qv_GetOpSynch(int32_t op, int32_t channel, int32_t* id);
int32_t qv_GetOpStartSynch(int32_t op, int32_t* id);
int32_t qv_GetOpEndSynch(int32_t op, int32_t* id);
int32_t qv_SetOpStartSynch(int32_t op, int32_t id);
int32_t qv_SetOpEndSynch(int32_t op, int32_t id);
int32_t qv_GetOpStrokeSynch(int32_t op, int32_t* flag);
int32_t qv_SetOpStrokeSynch(int32_t op, int32_t flag);

/* ---- Process groups ---- */
/* The visibility and its mask of a custom process of the CAM palette's list (code 2 lathe, -1
   the palette's current machine type, any other mill): -1 for an entry index outside the list. */
int32_t qv_SetCamPalCustomProcVisibility(int32_t list, int32_t index, int32_t visibility);
int32_t qv_SetCamPalCustomProcVisibilityMask(int32_t list, int32_t index, int32_t mask);
/* Each stores 0 first; -1 without a part, -2 for a group the part does not hold, -3 for an index
   outside 0 .. processes - 1. */
int32_t qv_GetNumPGroups(int32_t* count);
int32_t qv_GetPGroupNumProcesses(int32_t group, int32_t* count);
int32_t qv_GetPGroupTool(int32_t group, int32_t index, int32_t* tool);
int32_t qv_GetPGroupUsesProfiler(int32_t group, int32_t* flag);

/* ---- Custom data of operations, processes, process groups and the part ---- */
/* -1 for an operation or process that does not exist and for a null buffer. The keyed store of
   named blocks: with a null name the whole store in its stored form. A field: -2 without a block
   or when the custom name describes no such field. Copying functions copy the size their size
   function reports. */
int32_t qv_GetOpCustomDataSize(int32_t op, int32_t* size);
int32_t qv_GetOpCustomData(int32_t op, void* buffer);
int32_t qv_GetOpCustomDataSizeEx(int32_t op, const char* name, int32_t* size);
int32_t qv_GetOpCustomDataEx(int32_t op, const char* name, void* buffer);
int32_t qv_GetOpCustomDataField(int32_t op, const char* field, void* buffer);
int32_t qv_GetOpCustomDataFieldSize(int32_t op, const char* field, int32_t* size);
int32_t qv_GetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, void* buffer);
int32_t qv_GetOpCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size);
int32_t qv_GetOpCustomName(int32_t op, char* name256);
int32_t qv_SetOpCustomData(int32_t op, int32_t length, const void* data);
int32_t qv_SetOpCustomDataEx(int32_t op, const char* name, int32_t length, const void* data);
int32_t qv_SetOpCustomDataField(int32_t op, const char* field, const void* data);
int32_t qv_SetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, const void* data);
int32_t qv_SetOpCustomName(int32_t op, const char* name);
int32_t qv_GetProcessCustomDataSize(int32_t n, int32_t* size);
int32_t qv_GetProcessCustomData(int32_t n, void* buffer);
int32_t qv_GetProcessCustomDataSizeEx(int32_t n, const char* name, int32_t* size);
int32_t qv_GetProcessCustomDataEx(int32_t n, const char* name, void* buffer);
int32_t qv_GetProcessCustomDataField(int32_t n, const char* field, void* buffer);
int32_t qv_GetProcessCustomDataFieldSize(int32_t n, const char* field, int32_t* size);
int32_t qv_GetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, void* buffer);
int32_t qv_GetProcessCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size);
int32_t qv_GetProcessCustomName(int32_t n, char* name256);
int32_t qv_SetProcessCustomData(int32_t n, int32_t length, const void* data);
int32_t qv_SetProcessCustomDataEx(int32_t n, const char* name, int32_t length, const void* data);
int32_t qv_SetProcessCustomDataField(int32_t n, const char* field, const void* data);
int32_t qv_SetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, const void* data);
int32_t qv_SetProcessCustomName(int32_t n, const char* name);
/* Items of a process group: -1 without a part, -2 without the group, -3 for an item outside
   0 .. items - 1, -4 for data the group's data resource does not hold. */
int32_t qv_GetPGroupCustomDataSize(int32_t group, int32_t item, int32_t* size);
int32_t qv_GetPGroupCustomData(int32_t group, int32_t item, void* buffer);
int32_t qv_GetPGroupCustomName(int32_t group, int32_t item, char* name256);
int32_t qv_SetPGroupCustomData(int32_t group, int32_t item, int32_t length, const void* data);
int32_t qv_SetPGroupCustomName(int32_t group, int32_t item, const char* name);
/* The part's named blocks: -1 without a part. */
int32_t qv_GetPartCustomDataSize(const char* name, int32_t* size);
int32_t qv_GetPartCustomData(const char* name, void* buffer);
int32_t qv_SetPartCustomData(const char* name, int32_t length, const void* data);
/* Once per custom name: -1 for an empty name, one above 255 characters or one with fields. */
int32_t qv_SetCustomDataDesc(const char* name, int32_t count, const char* const* fields,
                             const int32_t* sizes, const int32_t* offsets, const int32_t* lengths);

/* ---- Operation and process lists ---- */
/* The walks see the visible operations: status not 0 and, while the only-complete switch is on,
   complete. */
int32_t qv_GetNumOps(int32_t* count);
int32_t qv_GetOpIndexList(int32_t* list);
int32_t qv_GetNumSelOps(int32_t* count);
int32_t qv_GetSelOpIndexList(int32_t* list);
int32_t qv_GetNumProcesses(int32_t* count, uint8_t includeIncomplete);
int32_t qv_GetProcessIndexList(int32_t* list, uint8_t includeIncomplete);
int32_t qv_GetNumSelProcesses(int32_t* count, uint8_t includeIncomplete);
int32_t qv_GetSelProcesseIndexList(int32_t* list, uint8_t includeIncomplete);
/* 3 for an empty number and one outside 1 to 16,000; the setter gives -1 there. */
int32_t qv_GetOpStatus(int32_t op, int32_t* status);
int32_t qv_SetOpStatus(int32_t op, int32_t status);
int32_t qv_GetSelOpStatus(int32_t op, int32_t* selected);
int32_t qv_SelectOp(int32_t op);
int32_t qv_SelectOpInsertion(int32_t position, uint8_t on);
/* Mode 1 checks the order the list would give (0, -2 another order, -3 another count), any other
   mode applies it; the values are operation numbers. */
int32_t qv_ReorderOps(int32_t count, const int32_t* ops, int32_t mode);
int32_t qv_SortOps(void);
/* 1, not 0. */
int32_t qv_ToggleMultiUndo(uint8_t on);
int32_t qv_TriggerClearanceRecalc(void);
int32_t qv_IsOp5Axis(int32_t op);
int32_t qv_IsOp5AxisDrill(int32_t op);
int32_t qv_IsOpAdv3D(int32_t op);
int32_t qv_IsProc5Axis(int32_t process);
int32_t qv_IsProcAdv3D(int32_t process);
int32_t qv_PopulatePredrillOpVec(int32_t op, QV_OpNumberVec* list);
int32_t qv_GetPredrillOp(int32_t index, const QV_OpNumberVec* list, int16_t* op);
int32_t qv_GetPredrillOpVecSize(const QV_OpNumberVec* list);
int32_t qv_PopulateMatRemovedOpVec(int32_t op, QV_OpNumberVec* list);
int32_t qv_PopulateMatRemovedVec(int32_t op, QV_MatRemovedVec* list);
int32_t qv_IsUtilMarkerDlogOpen(void);
int32_t qv_GetUtilMarkerDlogOp(void);
int32_t qv_OpenUtilMarkerDlog(int32_t op);
int32_t qv_IsWizardOpen(int32_t wizard, int32_t* open);
int32_t qv_OpenWizard(int32_t wizard);

/* Operation events 0 to 40 but the program's own (2 to 4, 15 to 20, 22, 23, 31): -1 for those,
   for numbers outside and for a procedure already registered for the event. */
typedef int32_t (*qv_op_event_proc)(int32_t argument, int64_t data);
int32_t qv_SetOpEventCallBack(int32_t event, qv_op_event_proc proc);
/* One procedure per custom type name (below 256 characters) and event slot 0 to 40. */
int32_t qv_SetCustomOpEventCallBack(const char* name, int32_t event, qv_op_event_proc proc);
/* List 0 only; each (procedure, user value) pair once. */
typedef int32_t (*qv_undo_proc)(int32_t type, int32_t undoType, int32_t event, void* userData);
int32_t qv_SetUndoCallBack(int32_t list, qv_undo_proc proc, void* userData);

/* ---- Operation relations and transfer coordinate systems ---- */
int32_t qv_GetOpRelationData(int32_t op, int32_t* kind, int32_t* id);
int32_t qv_SetOpRelationData(int32_t op, int32_t kind, int32_t id);
int32_t qv_IsParentOp(int32_t op);
int32_t qv_IsChildOp(int32_t op);
int32_t qv_FindParentOp(int32_t op, int32_t* parent);
int32_t qv_FindChildOps(int32_t op, int32_t* list, int32_t capacity, int32_t* count);
int32_t qv_GetNewRelationId(void);
int32_t qv_TpTrans_GetCustomOpDataCS(int32_t op, int32_t* source, int32_t* second, int32_t* newCS,
                                     int32_t* fourth, uint8_t* flag);
int32_t qv_TpTrans_GetOriginalOpCS(int32_t op, int32_t* source);
int32_t qv_TpTrans_GetNewOpCS(int32_t op, int32_t* newCS);
int32_t qv_TpTrans_OpHasCustomDataCS(int32_t op, uint8_t* has);
int32_t qv_TpTrans_SetCustomOpDataCS(int32_t op, const int32_t* source, const int32_t* second,
                                     const int32_t* newCS, const int32_t* fourth, const uint8_t* flag);
int32_t qv_TpTrans_RemoveCustomOpDataCS(int32_t op);
int32_t qv_TpTrans_RemoveCustomProcDataCS(int32_t process);
int32_t qv_TpTrans_CopyCustomOpDataToProcCS(int32_t op, int32_t process);
/* Copies a stored process group under a new id (the first free one) and stores it in *newGroup.
   The two values are for the operation-modifier manager. -1 without a part or a pointer, -2 for a
   group the part does not hold. */
int32_t qv_GetPGroupNumProfileSolSel(int32_t group, int32_t* count);
int32_t qv_GetPGroupSolProfileSelList(int32_t group, int32_t* list);
int32_t qv_CopyProcessGroup(int32_t group, int32_t* newGroup, int32_t value1, int32_t value2);
/* The solids of a group's stored face and edge selections, one per solid; a group without them
   has none. qv_ReplacePGroupSol puts the new solid where the old one was in the group's
   selections and its profile selection (with wholeBody set, a solid picked whole is replaced by
   every face of the new one); always 0. */
int32_t qv_GetPGroupNumSolSel(int32_t group, int32_t* count);
int32_t qv_GetPGroupSolSelList(int32_t group, int32_t* list);
int32_t qv_ReplacePGroupSol(int32_t group, int32_t oldSolid, int32_t newSolid, int32_t wholeBody);
/* The custom name of the stored process item the operation was made from (at most 255
   characters); -1 when the operation, its group or its item is not found, or for a null name. */
int32_t qv_SetOpProcCustomName(int32_t op, const char* name);
/* 1 when the machine asks for the smart clearance between operations, else 0. */
int32_t qv_SmartInteropClearance(void);
/* -1 for a work piece outside 1 to the count; else a CS of that work piece becomes current. */
int32_t qv_SetCurrentOpWP(int32_t workPiece);
/* -1 for an empty operation number; else the operation's utility tools are made again. */
int32_t qv_TaskManagerUpdateOp(int32_t op);
/* The current mill process's dialog follows the geometry selection; 0. */
int32_t qv_UpdateProcessesFromSelection(void);

/* ---- Path handles and feature queries ---------------------------------------------------------
   A path handle is an opaque object of the program: a path of toolpath features that lives in
   memory only, made by qv_PathCreate, qv_PathCopy, qv_GetStockPath and the other functions that
   return paths, and freed by the plug-in with qv_PathDelete. Features are numbered from 0. Points
   are three doubles, in part units; angles in degrees. 0 for success; a bad index, a null handle,
   point or output, or a feature of another type give -1 unless said otherwise.
   Type codes: 1 POINT, 2 LINE, 3 CIRCLE, 4 SPLINE (and curve spans), 5, 6, 7 LINE XYZIJK, 8 RAPID,
   9 CTOOL, 10 LINE XYZABC, 11 RAPID XYZABC, 12 RAPID XYZIJK, 13 THREAD, 14 DWELL, 18 custom
   feature, 19 PART MOVE, 20 ARC3D, 21 ARC XYZIJK, 22 SPLINE XYZIJK, 23 SPIRAL, 24 SPIRAL XYZIJK,
   25 AXIS MOVE, 26 AXIS SYNCH, 27 SET NODE POS, 28 INIT AXIS STATE, 29 INIT NODE POS, 30 ARC
   THREAD, 31. */
#ifdef __cplusplus
class CPath;
typedef CPath* QvPathHandle;
#else
typedef struct CPath* QvPathHandle;
#endif
/* Always 0; *out the new empty path (null only when memory runs out). -1 for a null out. */
int32_t qv_PathCreate(QvPathHandle* out);
/* Always 0; a null handle does nothing. */
int32_t qv_PathDelete(QvPathHandle path);
int32_t qv_PathClear(QvPathHandle path);
/* A new handle holding copies of every feature of the source. */
int32_t qv_PathCopy(QvPathHandle source, QvPathHandle* out);
/* The two handles exchange their paths. */
int32_t qv_PathSwap(QvPathHandle a, QvPathHandle b);
/* The first shape of the lathe stock of the work piece at the operation (at its start when flag
   is non-zero) as a new handle; -1 and a null handle when there is no stock shape. */
int32_t qv_GetStockPath(int32_t op, int32_t workPiece, int32_t flag, QvPathHandle* out);
int32_t qv_GetPathNumFeat(QvPathHandle path, int32_t* count);
/* Smallest x, y, z then largest x, y, z; -1 also for an empty path. */
int32_t qv_GetPathBBox(QvPathHandle path, double* box6);
/* *ccw 1 when the inside of the closed path lies to the left of travel, else 0; -1 for an empty
   path, -2 when the orientation cannot be decided. */
int32_t qv_GetPathDirection(QvPathHandle path, int32_t* ccw);
/* Start of the first and end of the last motion feature (either point may be null): -2 empty
   path, -3 the start was asked and there is no motion feature, -4 only the end was asked and
   there is none. */
int32_t qv_GetPathEndPts(QvPathHandle path, double* start3, double* end3);
/* A new feature object with a copy of feature i (free it with qv_DeleteFeat): -2 null out, -3 bad
   index. */
int32_t qv_GetPathFeat(QvPathHandle path, int32_t i, API_Feature** out);
/* -1 for NOTHING, CUBIC and the other features without a code (*type untouched). */
int32_t qv_GetPathFeatType(QvPathHandle path, int32_t i, int32_t* type);
/* The type name ("LINE", "CIRCLE", ...), a custom feature's own name, "UNKNOWN" for other codes;
   at most 31 characters and a NUL. */
int32_t qv_GetPathFeatName(QvPathHandle path, int32_t i, char* name32);
/* *length is 0 before the index is looked at. */
int32_t qv_GetPathFeatLen(QvPathHandle path, int32_t i, double* length);
int32_t qv_GetPathPoint(QvPathHandle path, int32_t i, double* point3);               /* POINT */
int32_t qv_GetPathLine(QvPathHandle path, int32_t i, double* start3, double* end3); /* LINE, RAPID, THREAD */
/* LINE XYZIJK and RAPID XYZIJK: ends and tool axes. */
int32_t qv_GetPathLineIJK(QvPathHandle path, int32_t i, double* start3, double* startAxis3, double* end3,
                          double* endAxis3);
/* CIRCLE and ARC THREAD. *ccw 1 for a counter-clockwise arc. The angles: the start in [0, 360),
   the end above it for a counter-clockwise arc and below it for a clockwise one (ends that
   coincide: a full turn). */
int32_t qv_GetPathArcEnds(QvPathHandle path, int32_t i, double* start3, double* end3, int32_t* ccw);
int32_t qv_GetPathArcAngles(QvPathHandle path, int32_t i, double* startAngle, double* endAngle);
int32_t qv_GetPathCircle(QvPathHandle path, int32_t i, double* centre3, double* radius);
/* SPLINE and SPLINE XYZIJK: degree, distinct knots and control points, to size the arrays of
   qv_GetPathCurveData (a multiplicity and a value per knot, the end multiplicities one above
   the stored ones; x, y, z, w per control point). */
int32_t qv_GetPathCurve(QvPathHandle path, int32_t i, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetPathCurveData(QvPathHandle path, int32_t i, int32_t* mults, double* knots, double* points4);
/* CTOOL: -1 null handle, -2 bad index, -3 not a CTOOL feature, -4 a CSSChangeCT value asked with a
   version other than 1 (set value->css.version to 1 first; nothing written then). Null outputs are
   skipped. */
int32_t qv_GetPathCTool(QvPathHandle path, int32_t i, int32_t* code, double* position3, qv_CToolValue* value);
/* DWELL: the revolutions flag (0 seconds) and the amount; null outputs skipped. */
int32_t qv_GetPathFeatDwell(QvPathHandle path, int32_t i, int32_t* revolutions, double* amount);
/* Custom features: name (32 bytes), parameter pair, the two values and the data length; null
   outputs skipped. */
int32_t qv_GetPathFeatCustom(QvPathHandle path, int32_t i, char* name32, double* pair2, double* value1,
                             double* value2, int32_t* length);
/* A registered field of a custom feature's data block (field names without regard to case); -1
   also when the field does not lie wholly inside the block (nothing copied). */
int32_t qv_GetPathFeatCustomFieldData(QvPathHandle path, int32_t i, const char* field, void* buffer);
int32_t qv_GetPathFeatCustomFieldInfo(QvPathHandle path, int32_t i, const char* field, int32_t* type,
                                      int32_t* offset, int32_t* size);
/* PART MOVE: the two work pieces and three points; null outputs skipped. */
int32_t qv_GetPathFeatPartMove(QvPathHandle path, int32_t i, int32_t* first, int32_t* second, double* p1,
                               double* p2, double* p3);
/* Attribute field n (0 to 7): *value -1 when the feature has none. Writing a field clears the
   others. */
int32_t qv_GetPathFeatAtt(QvPathHandle path, int32_t i, uint32_t n, int32_t* value);
int32_t qv_SetPathFeatAtt(QvPathHandle path, int32_t i, uint32_t n, int32_t value);
/* The source geometry (index x 20 + type; type 4 its index alone; none -9) and side byte of a
   motion or DWELL feature (-2 for other features). Writing any negative reference stores none. */
int32_t qv_GetPathFeatRef(QvPathHandle path, int32_t i, int32_t* ref, int32_t* side);
int32_t qv_SetPathFeatRef(QvPathHandle path, int32_t i, int32_t ref, int32_t side);


/* ---- Building path features ------------------------------------------------------------------
   The qv_PathAdd functions append a feature to a path handle (-1 for a null path, point or array,
   nothing appended); a new feature has no attribute fields and no reference. The qv_SetFeat
   functions turn a feature object into a feature of the type (-1 for a null object, -2 for a null
   or refused argument, the object unchanged); its attributes and reference are kept. */
#ifndef KV_QV_SYNC_ID
#define KV_QV_SYNC_ID
typedef struct qv_SyncID {
  int32_t first;
  int32_t second;
} qv_SyncID;
#endif
int32_t qv_PathAddPoint(QvPathHandle path, const double* point3);
/* kind 0 RAPID, 1 LINE, 2 THREAD; -1 for any other. */
int32_t qv_PathAddLine(QvPathHandle path, const double* start3, const double* end3, int32_t kind);
/* kind non-zero LINE XYZIJK, 0 RAPID XYZIJK. */
int32_t qv_PathAddLineIJK(QvPathHandle path, const double* start3, const double* startAxis3, const double* end3,
                          const double* endAxis3, int32_t kind);
/* A CIRCLE; a null end (or the start pointer itself) makes a full circle, while an end given apart
   within twice the tolerance of the start makes a LINE. */
int32_t qv_PathAddArc(QvPathHandle path, const double* start3, const double* end3, const double* centre3,
                      double radius, int32_t ccw);
/* A SPLINE of degree, knots (a multiplicity and a value each, clamped ends degree + 1) and control
   points (x, y, z, w); -1 also for arrays that describe no curve. */
int32_t qv_PathAddCurve(QvPathHandle path, int32_t degree, int32_t knotCount, int32_t pointCount,
                        const int32_t* mults, const double* knots, const double* points4);
/* position may be null (the origin), value may be null; -1 for a CSSChangeCT value whose version is
   not 1. */
int32_t qv_PathAddCTool(QvPathHandle path, int32_t code, const double* position3, const qv_CToolValue* value);
int32_t qv_PathAddDwell(QvPathHandle path, int32_t revolutions, double amount);
/* name cut to 31 characters; pair may be null (0 and 1); data copied when length is not 0. -1 for a
   null name, a negative length or a length without data. */
int32_t qv_PathAddCustom(QvPathHandle path, const char* name, const double* pair2, double value1, double value2,
                         int32_t length, const void* data);
/* Null points are left 0, 0, 0. */
int32_t qv_PathAddPartMove(QvPathHandle path, int32_t first, int32_t second, const double* p1, const double* p2,
                           const double* p3);
/* A copy of the object's feature: -2 for a null object. */
int32_t qv_PathAddFeat(QvPathHandle path, const API_Feature* feature);
/* count points of x, y, sagitta at height z: count - 1 segments, a LINE for sagitta 0, else the
   CIRCLE whose middle lies the sagitta to the right of the chord (positive: counter-clockwise). */
int32_t qv_PathAddShape(QvPathHandle path, int32_t count, const double* points3, double z);
/* The source between positions a and b (integer part the feature, fraction the parameter): -2 null
   source, -3 unless 0 <= a <= b <= the source's feature count. */
int32_t qv_PathAddPathPortion(QvPathHandle dest, QvPathHandle source, double a, double b);
int32_t qv_SetFeatPoint(API_Feature* feature, const double* point3);
/* kind 0 RAPID, 2 THREAD, any other LINE. */
int32_t qv_SetFeatLine(API_Feature* feature, const double* start3, const double* end3, int32_t kind);
/* kind 1 LINE XYZIJK, any other RAPID XYZIJK. */
int32_t qv_SetFeatLineIJK(API_Feature* feature, const double* start3, const double* startAxis3, const double* end3,
                          const double* endAxis3, int32_t kind);
/* Never made a LINE; a null end is the start. */
int32_t qv_SetFeatCircle(API_Feature* feature, const double* start3, const double* end3, const double* centre3,
                         double radius, int32_t ccw);
int32_t qv_SetFeatArcThread(API_Feature* feature, const double* start3, const double* end3, const double* centre3,
                            double radius, int32_t ccw);
/* The 88-byte arc and 128-byte spiral records of qv_GetFeatArc3D and qv_GetFeatSpiral. */
int32_t qv_SetFeatArc3D(API_Feature* feature, const void* arc88);
int32_t qv_SetFeatSpiral(API_Feature* feature, const void* spiral128);
/* As qv_PathAddCurve; -2 for null arrays or arrays that describe no curve. */
int32_t qv_SetFeatCurve(API_Feature* feature, int32_t degree, int32_t knotCount, int32_t pointCount,
                        const int32_t* mults, const double* knots, const double* points4);
/* -2 for a CSSChangeCT value whose version is not 1. */
int32_t qv_SetFeatCTool(API_Feature* feature, int32_t code, const double* position3, const qv_CToolValue* value);
/* A SyncPoint control at the origin holding the identifier and the flag's low byte. */
int32_t qv_SetFeatSync(API_Feature* feature, qv_SyncID id, int32_t flag);
int32_t qv_SetFeatDwell(API_Feature* feature, int32_t revolutions, double amount);
int32_t qv_SetFeatCustom(API_Feature* feature, const char* name, const double* pair2, double value1, double value2,
                         int32_t length, const void* data);
/* A null point leaves that point as it was. */
int32_t qv_SetFeatPartMove(API_Feature* feature, int32_t first, int32_t second, const double* p1, const double* p2,
                           const double* p3);
/* Field n taken modulo 8; writing it clears the other fields. */
int32_t qv_SetFeatAtt(API_Feature* feature, int32_t n, int32_t value);
/* Any negative reference stores none. */
int32_t qv_SetFeatRef(API_Feature* feature, int32_t ref, int32_t side);


/* ---- Path and curve algorithms ---------------------------------------------------------------- */
/* The path rewritten through the curve simplifier at the tolerance: -1 for a null path. */
int32_t qv_PathSimplify(QvPathHandle path, double tolerance);
/* The selected curves and circles (arcs non-zero) or the selected curves lying in planes parallel
   to XY (arcs 0) replaced by segments at the tolerance; with all non-zero once in every workgroup,
   the current one restored after. -1 for a tolerance below the part tolerance, -2 when nothing is
   selected (current selection only). */
int32_t qv_SegmentSplines(double tolerance, int32_t arcs, int32_t all);
/* Sorts the geometry selection (kind 1, 2, any other 0; the flags and the two values of the sort):
   -1 without an open part, -2 for an empty selection. */
int32_t qv_SortFeats(int32_t kind, int32_t flagA, double first, double second, int32_t flagB, int32_t flagC);
/* Whole-path operations, in place: -1 for a null path, vector, point or matrix (twelve doubles, the
   rows of a 3 x 4 transform). */
int32_t qv_PathReverse(QvPathHandle path);
int32_t qv_PathTranslate(QvPathHandle path, const double* vector3);
/* About the axis through the centre, by degrees (right-handed). */
int32_t qv_PathRotate(QvPathHandle path, const double* centre3, const double* axis3, double degrees);
int32_t qv_PathTransform(QvPathHandle path, const double* matrix12);
/* A closed path made to start at feature i, parameter t. */
int32_t qv_PathRestartClosed(QvPathHandle path, int32_t i, double t);
/* The path replaced by its straight segments at the tolerance (mode non-zero: segment mode 2). */
int32_t qv_PathSegment(QvPathHandle path, int32_t mode, double tolerance);
int32_t qv_PathHasSplines(QvPathHandle path, int32_t* has);
/* Segmented at the part tolerance when it holds splines. */
int32_t qv_SegmentPathSplines(QvPathHandle path);
/* 1 when the first feature's start and the last's end agree within the tolerance, 0 when not; -1
   for a null or empty path. */
int32_t qv_IsPathClosed(QvPathHandle path);
/* -1 unless the path is closed; *inside 1 when strictly inside, *onPath 1 on the path (either may be
   null). */
int32_t qv_PointInPath(QvPathHandle path, const double* point3, int32_t* inside, int32_t* onPath);
/* The nearest point of the path, its position (feature index plus parameter) and distance; ties keep
   the earlier feature. An empty path gives the point itself, position 0 and distance 0. */
int32_t qv_ProjPointOnPath(QvPathHandle path, const double* point3, double* nearest3, double* position,
                           double* distance);
/* The path rewritten to rise in Y from (0, 0): see the interface documentation. */
int32_t qv_MakePathMonotonic(QvPathHandle path);
int32_t qv_ReverseFeat(API_Feature* feature);
/* -2 for a null matrix; the matrix is taken as given. */
int32_t qv_TransformFeat(API_Feature* feature, const double* matrix12);


/* ---- Toolpaths of operations ---------------------------------------------------------------------
   The stored paths of an operation: its main toolpath (kind 0 of its data slot, which the element
   queries, qv_GetOpPath, qv_GetOpNumFeat and qv_GetOpPathEndPts read) and its other paths by path
   type: 0 the main toolpath (kind 3 for milling operations of operation kind 3), 1 kind 3 (lathe
   only), 2 kind 0 for milling operations of kind 3 and kind 3 for the other milling operations
   (milling only), 3 the edge path (kind 6), 4 kind 7, 5 kind 8, 6 kind 10, 7 kind 11, 8 kind 12,
   9 the cut region of a lathe operation (kind 4), 10 the pattern path (kind 14). -1 when the
   operation has no toolpath (its status is not 2), for a bad index or another element type. */
int32_t qv_GetOpNumFeat(int32_t op, int32_t* count);
/* A new handle with a copy of the toolpath. */
int32_t qv_GetOpPath(int32_t op, QvPathHandle* out);
/* *out null first; 0 and a new handle; 1 when the operation has no such path; -1 for a type outside
   0 to 10 or an operation that does not exist. */
int32_t qv_GetOpPathEx(int32_t op, int32_t type, QvPathHandle* out);
/* As qv_GetPathEndPts on the toolpath. */
int32_t qv_GetOpPathEndPts(int32_t op, double* start3, double* end3);
/* *has 1 when the toolpath has the attribute bit (1 tool-axis elements, 2 splines, 4 control code
   55, 16 control code 6, 32 tool axes other than +Z); any other value, combinations too, 0. */
int32_t qv_GetOpPathAttr(int32_t op, int32_t bit, int32_t* has);
/* The toolpath replaced by a copy of the handle's elements (the handle stays the plug-in's); -1
   also for a null handle. */
int32_t qv_SetOpPath(int32_t op, QvPathHandle path);
/* -2 for a type outside 0 to 10; -1 as above and for type 1 of a milling or type 2 of a lathe
   operation. */
int32_t qv_SetOpPathEx(int32_t op, int32_t type, QvPathHandle path);
int32_t qv_GetOpFeatType(int32_t op, int32_t i, int32_t* type);
int32_t qv_GetOpPoint(int32_t op, int32_t i, double* point3);
/* LINE and RAPID only. */
int32_t qv_GetOpLine(int32_t op, int32_t i, double* start3, double* end3);
/* The end point comes before the start axis. */
int32_t qv_GetOpLineIJK(int32_t op, int32_t i, double* start3, double* end3, double* startAxis3, double* endAxis3);
int32_t qv_GetOpArcEnds(int32_t op, int32_t i, double* start3, double* end3, int32_t* ccw);
/* From the arc cosine of (x - centre x) / radius, 360 minus it below the centre (so a start straight
   below the centre on the +X side reads 360); any non-zero direction is counter-clockwise. */
int32_t qv_GetOpArcAngles(int32_t op, int32_t i, double* startAngle, double* endAngle);
int32_t qv_GetOpCircle(int32_t op, int32_t i, double* centre3, double* radius);
/* The control code and position (may be null); no value. */
int32_t qv_GetOpCTool(int32_t op, int32_t i, int32_t* code, double* position3);
int32_t qv_GetOpCurve(int32_t op, int32_t i, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetOpCurveData(int32_t op, int32_t i, int32_t* mults, double* knots, double* points4);
/* Run times of a replay of the whole program: the object belongs to the plug-in until
   qv_DeleteRunTimeInfo. Times in seconds from the program's start, distances in part units. -1
   for a null object (or out-pointer), -3 when the replay did not reach the operation (nothing
   written); null outputs are skipped. */
#ifdef __cplusplus
struct RunTimeCalc;
#else
typedef struct RunTimeCalc RunTimeCalc;
#endif
int32_t qv_GetRunTimeInfo(RunTimeCalc** info);
/* instances non-zero: operation instances are replayed. */
int32_t qv_GetRunTimeInfoEx(RunTimeCalc** info, int32_t instances);
int32_t qv_GetOpRunTimeInfo(const RunTimeCalc* info, int32_t op, double* start, double* end, double* feed,
                            double* rapid);
int32_t qv_DeleteRunTimeInfo(RunTimeCalc* info);
/* One value of qv_GetOpRunTimeInfo each (seconds; part units). */
int32_t qv_GetOpStartTime(const RunTimeCalc* info, int32_t op, double* seconds);
int32_t qv_GetOpEndTime(const RunTimeCalc* info, int32_t op, double* seconds);
int32_t qv_GetOpFeedLength(const RunTimeCalc* info, int32_t op, double* length);
int32_t qv_GetOpRapidLength(const RunTimeCalc* info, int32_t op, double* length);
/* Regions loop by loop. Loops are numbered from 0 in the region's order; boxes are four doubles
   (min x, min y, max x, max y). -1 for a null region or a null output (qv_GetRegionDepth: -2 for
   a null output), -2 for a loop index outside 0..loops-1. qv_GetRegionLoop and qv_SplitRegion
   give new path handles the plug-in deletes with qv_PathDelete. */
/* A new empty container on a temporary path of its own; freed with qv_DeleteRegionContainer. */
int32_t qv_NewRegionContainer(void** container);
int32_t qv_GetRegionNumLoops(void* region, int32_t* count);
int32_t qv_GetRegionLoop(void* region, int32_t index, QvPathHandle* path);
/* 1 for an outer loop, 0 for an island of the outer loop before it. */
int32_t qv_GetRegionLoopOuter(void* region, int32_t index, int32_t* outer);
int32_t qv_GetRegionLoopBBox(void* region, int32_t index, double* box4);
int32_t qv_GetRegionBBox(void* region, double* box4);
/* 1 when the region's direction is exactly 1, else 0. */
int32_t qv_GetRegionDirection(void* region, int32_t* direction);
int32_t qv_GetRegionDepth(void* region, double* depth);
/* Only the depth changes: the loops' features and boxes keep their z. */
int32_t qv_SetRegionDepth(void* region, double depth);
int32_t qv_RegionHasSplines(void* region, int32_t* has);
/* The region rebuilt with its curves cut into lines and arcs (when it holds any). */
int32_t qv_SegmentRegionSplines(void* region);
/* Reversed loops and the direction flag flipped. */
int32_t qv_ReverseRegion(void* region);
int32_t qv_TransformRegion(void* region, const double* matrix12);
/* In place; a distance below a tenth of the tolerance changes nothing. -3 while the region holds
   curves (qv_SegmentRegionSplines first). */
int32_t qv_OffsetRegion(void* region, double distance);
/* inside: 1 in the region, else 0 (0 inside an island). 0, or -2 when the point lies on a loop;
   -3 while the region holds curves. */
int32_t qv_PointInRegion(void* region, const double* point3, int32_t* inside);
/* New regions with a path of their own, of the operands' direction and depth: -1 null a, -2 null
   b, -3 null out-pointer, -4 when either holds curves (nothing made). */
int32_t qv_IntersectRegions(void* a, void* b, void** result);
int32_t qv_UnionRegions(void* a, void* b, void** result);
/* The region cut at the plane where x (axis 0) or y (axis 1) is 0; of the first loop of the part
   below, the run of features that starts after the cut: -1 when nothing lies below (or a null
   region, an axis other than 0 and 1, a null out-pointer), -2 when that loop has no cut. */
int32_t qv_SplitRegion(void* region, int32_t axis, QvPathHandle* path);
/* Copies of the regions an operation keeps with its toolpath added to the plug-in's container: -1
   for an operation number below 1, -2 for an operation without a toolpath, -3 for a null
   container, -4 when the operation keeps no region (the container unchanged). */
int32_t qv_GetOpRegionContainer(int32_t op, void* container);
/* The circle entity (index x 20 + 2) of the current workgroup turned the other way, with an undo
   state: -1 for another type or a circle that does not exist, else 0. */
int32_t qv_ToggleArcDir(int32_t circle);
/* Multi-axis feature setters. Five-axis lines: the angle triples A, B, C at the start and end,
   the tool number (16 bits), the work piece and the flag (0 or 1); kind 1 LINE XYZABC, any other
   RAPID XYZABC; -2 for a null point or triple. The ABC setters answer -3 for an object that is no
   five-axis line; a null triple of qv_SetFeatABCEnds is left as it was. A mask keeps bits 0 to 2
   for X, Y, Z and 3 to 5 for A, B, C; setting an axis bit leaves the others, clearing one also
   clears every bit above bit 5; an axis index above 2 is -2 whatever the object. */
int32_t qv_SetFeatLineABC(API_Feature* feature, const double* start3, const double* startAbc3, const double* end3,
                          const double* endAbc3, int32_t tool, int32_t workPiece, int32_t flag, int32_t kind);
int32_t qv_SetFeatABCEnds(API_Feature* feature, const double* startAbc3, const double* endAbc3);
int32_t qv_SetFeatABCStartUnknownAxes(API_Feature* feature, int32_t mask);
int32_t qv_SetFeatABCEndUnknownAxes(API_Feature* feature, int32_t mask);
int32_t qv_SetFeatABCLinAxisStartUnknown(API_Feature* feature, int32_t axis, int32_t unknown);
int32_t qv_SetFeatABCLinAxisEndUnknown(API_Feature* feature, int32_t axis, int32_t unknown);
int32_t qv_SetFeatABCRotAxisStartUnknown(API_Feature* feature, int32_t axis, int32_t unknown);
int32_t qv_SetFeatABCRotAxisEndUnknown(API_Feature* feature, int32_t axis, int32_t unknown);
/* Tool-axis arcs and spirals: the 88-byte arc or 128-byte spiral record and the two axes; -2
   for any null argument. */
int32_t qv_SetFeatArcIJK(API_Feature* feature, const void* arc88, const double* startAxis3, const double* endAxis3);
int32_t qv_SetFeatSpiralIJK(API_Feature* feature, const void* spiral128, const double* startAxis3,
                            const double* endAxis3);
/* A SPLINE XYZIJK whose tip is the first object's curve form and whose axis curve is the second's:
   -2 a null object, -3 the first has no curve form, -4 the second. */
int32_t qv_SetFeatCurveIJK(API_Feature* feature, const API_Feature* tipFeature, const API_Feature* axisFeature);
/* Axis moves (the object replaced by a new one): entries of 64 bytes (name, a relative flag at 32,
   the position at 40, two values at 48) or qv_AxisMoveRec2; -2 for no entries. The axis state is
   set in place. */
int32_t qv_SetFeatAxisMove(API_Feature* feature, double value, int32_t count, const void* entries64);
int32_t qv_SetFeatAxisMove2(API_Feature* feature, double value, int32_t count, const qv_AxisMoveRec2* entries);
int32_t qv_SetFeatInitAxisState(API_Feature* feature, int32_t count, const qv_AxisMoveRec2* entries);
/* Kind 0 to 2, any other 3 (no second name): -2 a null first name, -3 a null second one. */
int32_t qv_SetFeatAxisSynch(API_Feature* feature, int32_t kind, const char* first, const char* second);
/* The SET NODE POS object is replaced, the INIT NODE POS set in place; -2 for a null record. */
int32_t qv_SetFeatSetNodePos(API_Feature* feature, const qv_kNodePos* pos);
int32_t qv_SetFeatInitNodePos(API_Feature* feature, const qv_kNodePos* pos);
/* Offsets of a path into another (appended): distance, side (0 left), sharp corners, closed,
   default corner class, fillet radius, corner threshold. qv_OffsetPath cuts the offset's loops
   where it can; qv_OffsetPath2 writes the offset straight into the destination and replaces it by
   the cleaned one when the cleaning succeeds. -1 for a null path. */
int32_t qv_OffsetPath(QvPathHandle source, QvPathHandle dest, double distance, int32_t side, int32_t sharp,
                      int32_t closed, int32_t cornerClass, double fillet, double threshold);
int32_t qv_OffsetPath2(QvPathHandle source, QvPathHandle dest, double distance, int32_t side, int32_t sharp,
                       int32_t closed, int32_t cornerClass, double fillet, double threshold);
/* Every SPLINE feature's knots made its arc lengths at the joints, from 0 to 1. */
int32_t qv_PathLengthParameterize(QvPathHandle path);
/* The object trimmed at t: keepFirst non-zero keeps the part before t, else the part after; -2
   when the trim fails (the object unchanged). */
int32_t qv_TrimFeat(API_Feature* feature, double t, int32_t keepFirst);
/* A cubic curve entity of the current workgroup through the points (parameterisation 1 chord
   length, 2 or 3 centripetal, any other uniform; qv_InterpolateCurve2 the given parameters): its
   reference (index x 20 + 5), 5 alone when none was made. */
int32_t qv_InterpolateCurve(int32_t count, const double* points3, int32_t closed, int32_t parameterisation);
int32_t qv_InterpolateCurve2(int32_t count, const double* points3, int32_t closed, const double* params);
/* The curve of the arrays re-parameterised by length: its knot values written over knots, never
   more than knotCount of them. Always 0. */
int32_t qv_LengthParametrizeCurve(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* mults,
                                  double* knots, const double* points4);
/* A neutral curve moved by the matrix: -1 null curve, -2 a null matrix or one that scales. */
int32_t qv_TransformCurve(void* curve, const double* matrix12);
/* The twelve doubles mapping the operation's own coordinates into the coordinate system it runs
   in (the identity unless it is turned); -1 without a toolpath or a null output. */
int32_t qv_GetOpPathMatrix(int32_t op, double* matrix12);
/* The settings of a lathe cut region made from a path: version 1. */
typedef struct qv_LOpCutRgnCalcParams {
  int32_t version;
} qv_LOpCutRgnCalcParams;
/* The cut region of a lathe operation (kind 4, in place of what it kept) made from the area its
   tool sweeps along the path, with the operation's tool, work piece, tool side and inside/outside
   setting: -1 for an operation number of 0 or less, one that is not a complete lathe operation
   with a tool, or a null path; -2 for a record that is not of version 1 (nothing stored). */
int32_t qv_SetLOpCutRgnFromPath(int32_t op, QvPathHandle path, const qv_LOpCutRgnCalcParams* params);
/* The section of a solid by the XY plane of coordinate system cs (0 the current one; negative
   numbers are machine-side systems, passed on untested) added to the region's loops: -1 for a
   solid that does not exist or a null region, -2 for a positive cs that does not exist. */
int32_t qv_RegionSliceSolidWithCS(int32_t solid, int32_t cs, void* region);
/* The path projected onto the solid along the direction (null: the modeller's own way), in the
   solid's coordinate system; the projected curves become the geometry selection. -1 for a null
   path, a solid that does not exist or a facet solid; else 0, also when the modeller projects
   nothing (the selection then stays). The solid's face and edge selection and the current
   coordinate system are as they were afterwards. */
int32_t qv_ProjPathOnBody(int32_t solid, QvPathHandle path, int32_t option, const double* direction3);

/* ---- The one-call pocket path ---- */
/* options: the 120-byte pocket options record. A new path (kind 2, index -1) the plug-in owns
   into *path; the tool, process, operations and boundary geometry the call makes are gone again
   on every return, and the geometry and solid selections are as they were. Without a region
   (pocket kind 2 only) the geometry already selected is pocketed. 0; -1 no region and a pocket
   kind other than 2 (or a null options record or out-pointer); -2 no free tool number; -3 the
   tool cannot be made (also a radius of 0 or below); -4 the pocket process cannot be made; -5
   the calculation failed. proc, when given, is called once as proc(1, data) before the
   calculation. */
int32_t qv_CreatePocketPathEx(const void* options, void* region, void** path,
                              int32_t (*proc)(int32_t, void*), void* data);
int32_t qv_CreatePocketPath(const void* options, void* region, void** path);
/* The spindle speed and the two feeds of a process, as qv_CalcFeeds computes them with the
   speed computed too; its result. */
int32_t qv_GetFeedsAndSpeeds(int32_t process, double* speed, double* feed1, double* feed2);
/* Saves the open part under a full path: mode 0 as itself (the part takes the new name), any
   other mode as a copy of that kind; a path without '/' names a file of the program's catalog
   folder. -1 with no part open, a name beyond 255 characters or a folder that is not there; -2
   when the save fails (the part and its file stay as they were); 0 saved. */
int32_t qv_SavePartAsForApi(const char* path, int32_t mode);
/* An image of the plug-in's own: rows top to bottom, rowBytes apart (the low 14 bits count),
   bounds top, left, bottom, right, pixelSize bits per pixel. */
typedef struct qv_OffscreenImage {
  const void* pixels;
  int32_t rowBytes;
  int16_t top, left, bottom, right;
  int32_t pixelSize;
} qv_OffscreenImage;
/* Writes an 8-bit image as a BMP file over the program's 256-colour table: 0; -1 for a null
   image or path, one not 8 bits deep or an empty one, or a colour table that has not 256
   colours (no file is made); -2 when the file cannot be written (none is left behind). */
int32_t qv_WriteOffscreenBmp(const char* path, const qv_OffscreenImage* image);
/* The material database's texts (at most 255 characters and a NUL): the family name, the alloy
   name and the alloy's comment of the material file, -5 while a custom material database serves,
   -1 (empty) for an entry it does not have; the "2" forms from the lists the database in use
   offers (the emptied buffer and -1 for an index outside the list), and the custom database's
   comment (always 0). */
int32_t qv_GetFamilyString(int32_t family, char* text256);
int32_t qv_GetAlloyString(int32_t family, int32_t alloy, char* text256);
int32_t qv_GetAlloyComment(int32_t family, int32_t alloy, char* text256);
int32_t qv_GetFamilyString2(int32_t index, char* text256);
int32_t qv_GetAlloyString2(int32_t index, char* text256);
int32_t qv_GetAlloyComment2(char* text256);
/* Records of a keyed configuration file (as qv_CloseConfigFile closes). By name: *size, in, the
   room of buffer; out, the record's size (0 when there is none); at most the room copied; 0, or
   -1 for no such record. By number (from 0 in the file's order, -1 past the last record): the
   record's name as a C string (*size, in, the room of key; out, the name's length; -2 and "" when
   the name and its NUL do not fit), and its bytes as by name. A damaged file holds no records. */
int32_t qv_GetConfigFileRecord(struct KvConfigFile* file, const char* name, int32_t* size, void* buffer);
int32_t qv_GetConfigFileRecordKey(struct KvConfigFile* file, int32_t index, int32_t* size, char* key);
int32_t qv_GetConfigFileRecordNum(struct KvConfigFile* file, int32_t index, int32_t* size, void* buffer);
/* The engraving defaults as the engraving dialog keeps them (348 bytes, packed on 4): lengths in
   the part's units, the angle in degrees, the choices counted from 1. */
#pragma pack(push, 4)
typedef struct qv_EngraveData {
  char fontName[256];    /* the entry of the dialog's font menu */
  double height;         /* of a capital A */
  double base[3];        /* the base point x, y, z */
  int32_t justification; /* 1 left, 2 centre, 3 right */
  int32_t anchor;        /* 1 to 9: row (anchor - 1) / 3 from the top, column (anchor - 1) % 3 from the left */
  double angle;
  double arcRadius;
  double charSpacing;
  double wordSpacing;
  double lineSpacing;
  int32_t arcMode;   /* 1 straight, 2 and 3 bent onto a circle */
  int32_t direction; /* 1 left to right, 2 right to left, 3 upward, 4 downward */
  int32_t lineOrder; /* 2: further lines go down (columns to the left), 1 up (to the right) */
} qv_EngraveData;
#pragma pack(pop)
/* Gives back an open engraving dialog's values first (it closes), then fills the record: 0; -1
   for a null record; -2 to -6 for a stored justification, anchor, arc mode, direction or line
   order outside its range (in that order: the fields before it are filled). */
int32_t qv_GetEngraveData(qv_EngraveData* data);

/* ---- Coordinate systems: creating and changing them, matrices, screen mapping -------------
   Part CSs are numbered from 1; matrices are 12 doubles, three rows of a 3 x 4 transform (a point
   p goes to the rows times (x, y, z, 1)); points and directions are three doubles x, y, z. No
   part open: -1. A refused call changes nothing. */
int32_t qv_NewCS(int32_t* cs);
/* The CS-to-part matrix, its axes squared by the program. -2 for a number that is no part CS in
   use, -3 for a null, non-finite or singular matrix. */
int32_t qv_SetCS(int32_t cs, const double* m12);
/* The part-to-CS matrix becomes m times it. -2 when the CS may not be modified, -3 as qv_SetCS. */
int32_t qv_ModifyCS(int32_t cs, const double* m12);
/* 1 when the CS may be modified, 0 when it is locked or required by the machine; -1 for a
   number that is no part CS in use. */
int32_t qv_IsCSModifiable(int32_t cs);
/* -2 for a number that is no part CS in use; -3 for a null name. */
int32_t qv_SetCSName(int32_t cs, const char* name);
int32_t qv_SetCSWFO(int32_t cs, int32_t wfo);
/* -3 for a work piece the machine does not have. */
int32_t qv_SetCSWP(int32_t cs, int32_t wp);
/* -3 when the CS could not be made current. */
int32_t qv_SetCurCS(int32_t cs);
int32_t qv_SetCurOpCS(int32_t cs);
/* 0 lets the path CS follow the operation CS. */
int32_t qv_SetCurPathCS(int32_t cs);
/* The part CS of work piece wp whose matrix matches that of cs (which may be a machine CS);
   *match is 0 first. -1 for a work piece that does not exist, -2 for cs 0 or a positive number
   not in use, -3 when none matches. */
int32_t qv_MatchCS(int32_t cs, int32_t wp, int32_t* match);
/* Rows 0 machine CSs rebuilt, 1 created, 2 before and 3 after the current CS changes, 4 before
   and 5 after a CS is deleted, 6 a CS changed. A pair is added once; -1 for another row. */
typedef void (*qv_cs_callback_proc)(int64_t userValue);
int32_t qv_SetCSCallBack(int32_t row, qv_cs_callback_proc proc, int64_t userValue);
/* Reopens the CS list window when it is shown and redraws the CS label. */
int32_t qv_UpdateCSWindow(void);
/* Matrix arithmetic on the caller's arrays; all give 0. A null axis of qv_RotationMatrix turns
   about Z (angle in radians); qv_MatrixFromAxes takes a1 as the Z axis, a2 (may be null) as the
   X axis and a3 (may be null) as the origin, -1 for a null a1. qv_MultiplyMatrix makes dst
   dst x src: src is applied first. */
int32_t qv_IdentityMatrix(double* m12);
int32_t qv_TranslationMatrix(double* m12, const double* v3);
int32_t qv_ScalingMatrix(double* m12, double s);
int32_t qv_RotationMatrix(double* m12, const double* axis3, double angle);
int32_t qv_MatrixFromAxes(double* m12, const double* a1, const double* a2, const double* a3);
int32_t qv_InvertMatrix(double* m12);
int32_t qv_MultiplyMatrix(double* dst12, const double* src12);
int32_t qv_NormalizeMatrix(double* m12);
int32_t qv_TransformPos(const double* m12, double* p3);
int32_t qv_TransformVec(const double* m12, double* v3);
/* A point of cs onto the geometry window: screen x and y in pixels, z kept. -1 for a null point. */
int32_t qv_MapMV(int32_t cs, const double* model3, double* screen3);
/* The point of cs at z = depth under the pixel nearest to the screen point. -1 for a null point
   or a coordinate not finite or outside -32768 to 32767, -2 when the view looks along that
   plane. */
int32_t qv_MapVM(int32_t cs, const double* screen2, double depth, double* model3);

/* ---- Geometry of the current workgroup, the selection walk and workgroups -----------------
   Entity ids are index x 20 + type (0 point, 1 line, 2 circle, 5 curve, 6 hole feature, 14
   dimension, 15 text) in the current workgroup; id 0 names nothing. The entity functions give -1
   for an id that names no live entity and change nothing then. Without a current workgroup the
   counts are 0 and the lists empty. */
int32_t qv_GetNumPoints(int32_t* count);
int32_t qv_GetNumLines(int32_t* count);
int32_t qv_GetNumCircles(int32_t* count);
int32_t qv_GetNumCurves(int32_t* count);
/* The ids of the live points in index order; ids holds qv_GetNumPoints entries. */
int32_t qv_GetPointList(int32_t* ids);
/* The named work-area limits of the machine definition. */
int32_t qv_GetWALCount(int32_t* count);
/* The chain length qv_GetGeoConnectList gives without a list, and its code. */
int32_t qv_GetNumGeoConnect(int32_t id, int32_t* count);
/* 1 or 0; -2 for an entity that is not a point, line, circle or curve (qv_IsGeoTerminator: not
   a point). A terminator point ends a chain. */
int32_t qv_IsGeoConnected(int32_t id);
int32_t qv_IsGeoFree(int32_t id);
int32_t qv_IsGeoTerminator(int32_t id);
/* The chain through id, entities and the points between them in chain order; *count is the
   capacity going in and the chain length coming out (ids may be null). A closed chain lists
   every entity and point once. -1 when a join leads nowhere, for a null count or an id that
   names no point, line, circle or curve (nothing written). */
int32_t qv_GetOldGeoConnectList(int32_t id, int32_t* count, int32_t* ids);
int32_t qv_SetGeoAir(int32_t id, int32_t air);
int32_t qv_SetGeoHidden(int32_t id, int32_t hidden);
/* The low byte is the colour number. */
int32_t qv_SetGeoColor(int32_t id, int32_t colour);
/* -2 for a null colour (three doubles) or layer. */
int32_t qv_SetGeoAttrColor(int32_t id, const double* colour3);
int32_t qv_SetGeoAttrLayer(int32_t id, const char* layer);
/* 1 a feed line, anything else a rapid line; -2 for an entity that is not a line. */
int32_t qv_SetGeoLineFeedStatus(int32_t id, int32_t status);
/* The ends' joins (-1 none); joined only with both. -2 for a type that has no joins, -3 for a bad
   startId, -4 for a bad endId (the start join is stored already). */
int32_t qv_SetGeoConnect(int32_t id, int32_t startId, int32_t endId);
/* The entity into CS cs: with keepPosition it stays where it is in space, else only the CS
   number changes. -1 also for cs 0 or a positive cs the part does not use; -2 with keepPosition
   for a type other than point, line, circle or curve. */
int32_t qv_SetGeoCS(int32_t id, int32_t cs, int32_t keepPosition);
/* Selection kinds: 0 all, 1 points, 2 lines, 3 circles, 4 curves, 5 dimensions, 6 texts, 31 hole
   features; -1 for another kind. */
int32_t qv_GetNumGeoSel(int32_t kind, int32_t* count);
/* The walk of qv_GetNextGeoSel: a copy of the selection in selection order, taken now and shared
   by every plug-in; later changes of the selection do not reach it. */
int32_t qv_ResetGeoSel(int32_t kind);
void qv_ResetGeoSelMode(int32_t mode);
/* -1 at the end of the walk. */
int32_t qv_GetNextGeoSel(int32_t* id);
/* -1 when the entity is not selected; else the result of qv_UpdateProcessesFromSelection. */
int32_t qv_RemoveGeoSel(int32_t id, int32_t redraw);
int32_t qv_SetGeoSelectionMode(int32_t mode);
/* Row 0: an entity was added; row 1: one is about to be deleted. The argument points at two
   int32: the workgroup (0 the current one) and the id. -1 for another row. */
int32_t qv_SetGeomCallBack(int32_t row, void (*proc)(void* arg));
/* Workgroups are numbered from 1; list indices count from 0. No part: -1; a number that is no
   workgroup in use or an index outside the list: -2. */
int32_t qv_GetWGCount(int32_t* count);
int32_t qv_GetWGNumber(int32_t index, int32_t* wg);
/* The name after its number prefix; at most 245 characters are stored. */
int32_t qv_GetWGName(int32_t wg, char* name256);
int32_t qv_SetWGName(int32_t wg, const char* name);
int32_t qv_GetWGVis(int32_t index, int32_t* visible);
int32_t qv_GetWGVisible(int32_t wg, uint8_t* visible);
/* The current workgroup cannot be hidden (-1). */
int32_t qv_SetWGVisible(int32_t wg, uint8_t visible);
int32_t qv_NewWG(int32_t* wg);
/* -3 when it could not be made current. */
int32_t qv_SetCurWG(int32_t wg);
/* The first stock workgroup of the list; -1 in *wg first, -2 for a null wg, -3 when none. */
int32_t qv_GetWGStockNum(int32_t* wg);
int32_t qv_WGStockNum(int32_t* wg);
/* Fields: 0 kind (0 geometry, 1 stock), 1 stock axis (0 X, 1 Y, 2 Z; stock workgroups of mill
   parts, else -4), 2 wrap (geometry workgroups on machines that wrap, else -6), 3 revolved
   (stock workgroups, else -7), 4 work piece (lathe parts, else -5; setting a work piece the
   machine lacks: -8). -3 for another field, and when setting a kind other than 0 or 1 or an axis
   outside 0 to 2. */
int32_t qv_GetWGInfoI(int32_t wg, int32_t field, int32_t* value);
int32_t qv_SetWGInfoI(int32_t wg, int32_t field, int32_t value);
/* Reopens the workgroup window when shown, redraws the label and calls the workgroup callbacks. */
int32_t qv_UpdateWGWindow(void);
/* Row 0: the current workgroup changed; the first procedure that gives non-zero ends the row. */
int32_t qv_SetWGCallBack(int32_t row, int32_t (*proc)(int32_t wg, intptr_t arg));
/* The engraving defaults from the record (the choices counted from 1): -1 for a null record, -2
   to -6 for a justification, anchor, arc mode, direction or line order outside its range
   (nothing stored), -11 without a defaults file. */
int32_t qv_SetEngraveData(const qv_EngraveData* data);

/* ---- The shape-path list: one path per shape of the last qv_BuildSelectedShapesList (or the
   list a plug-in installed), shapes and elements counted from 0. -1 for a shape or element
   outside the list, or an element of another type than the function reads. Points are three
   doubles. */
int32_t qv_GetNumSelShape(int32_t* count);
int32_t qv_GetSelShapeNumFeat(int32_t shape, int32_t* count);
/* The path itself, owned by the list. */
int32_t qv_GetSelShapePath(int32_t shape, void** path);
int32_t qv_GetSelShapePoint(int32_t shape, int32_t element, double* pt3);
/* LINE and RAPID elements. */
int32_t qv_GetSelShapeLine(int32_t shape, int32_t element, double* start3, double* end3);
int32_t qv_GetSelShapeCircle(int32_t shape, int32_t element, double* centre3, double* radius);
int32_t qv_GetSelShapeArcEnds(int32_t shape, int32_t element, double* start3, double* end3, int32_t* ccw);
/* Degrees about the centre, the start in [0, 360); the end above the start for a
   counter-clockwise arc (350 to 80 gives 350 and 440), below it for a clockwise one. */
int32_t qv_GetSelShapeArcAngles(int32_t shape, int32_t element, double* startAngle, double* endAngle);
int32_t qv_GetSelShapeFeatLen(int32_t shape, int32_t element, double* length);
/* The element type's interface code; -1 also for a type the interface does not report. */
int32_t qv_GetSelShapeFeatType(int32_t shape, int32_t element, int32_t* type);
/* 1 for an island of a nesting build (closed shapes only), else 0. */
int32_t qv_IsSelShapeCW(int32_t shape);
int32_t qv_ReverseSelShape(int32_t shape);
/* The plug-in's paths become the list as they are; they stay the plug-in's to free. */
int32_t qv_SetShapesList(int32_t count, void** paths);

/* ---- The shape records of the selected shapes (the records the utility markers are drawn
   from), shapes counted from 0. Field numbers: 0 shape mode 0..2, 1 start entity, 2 end entity,
   3 start connection (ids, -1 none), 4 start parameter, 5 end parameter, 6 start point, 7 end
   point (three doubles), 8 and 9 the second start and end parameters, 10 and 11 their points,
   12 reverse flag (1: set with direction 0), 13 travel direction of a starting circle, 14
   single-element flag. Getters and setters give -1 for a shape outside the records, -2 for a
   field they do not take. */
/* Rebuilds the records from the selection; records of the same count as before stay as they
   are, with the plug-in's edits. */
int32_t qv_UpdateSelectedShapes(int32_t closed, int32_t open, int32_t* count);
/* circleStart != 0: a circle on its own starts at its first point, else at its top. */
int32_t qv_UpdateSelectedShapesEx(int32_t closed, int32_t open, int32_t circleStart, int32_t* count);
int32_t qv_GetSelShapeInfoI(int32_t shape, int32_t field, int32_t* value);
int32_t qv_GetSelShapeInfoD(int32_t shape, int32_t field, double* value);
/* Field 0 outside 0..2: -3. */
int32_t qv_SetSelShapeInfoI(int32_t shape, int32_t field, const int32_t* value);
/* Fields 4, 5, 8, 9 only: the parameter and its point on the entity. */
int32_t qv_SetSelShapeInfoD(int32_t shape, int32_t field, const double* value);
/* Start, end and direction of a shape at once: -3 empty shape, -2 mode above 2, -4 the
   shape's orientation cannot be decided, -5 a direction of 2 or more for a shape that does not
   start on a line. With keepParams 0 an open shape runs from its last element to its first
   when startElem is its last element, else from first to last; a closed one starts and ends at
   parameter 0.5. */
int32_t qv_SetShapeInfo(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startElem,
                        double startParam, int32_t endElem, double endParam, int32_t flag);
/* The same without the orientation test. */
int32_t qv_SetShapeInfoMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                            int32_t startElem, double startParam, int32_t endElem, double endParam,
                            int32_t flag);
/* The elements named by entity ids; -6 when either is not in the shape. */
int32_t qv_SetShapeInfoEx(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startId,
                          double startParam, int32_t endId, double endParam, int32_t flag);
int32_t qv_SetShapeInfoExMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                              int32_t startId, double startParam, int32_t endId, double endParam,
                              int32_t flag);
/* The first element of the shape's path made from entity id; -2 when none is. */
int32_t qv_GetShapeFeatIndex(int32_t shape, int32_t id, int32_t* element);

/* ---- The profiler and the outline settings. Unless said otherwise: -1 no part, -2 a null
   output, -3 the profiler is not active, 0 success. Profile paths and marker sets are counted
   from 0; marker tools are 0 to 3. */
/* The mode 1 to 4 while the profiler is active, else 0. */
int32_t qv_GetProfilerMode(int32_t* mode);
/* 0 turns the profiler off, 1 to 4 on in that mode; above 4: -2, the mode kept. */
int32_t qv_SetProfilerMode(uint32_t mode);
/* The Z of the profiler's plane in the current CS. */
int32_t qv_GetProfilerDepth(double* depth);
/* -2 while the profiler is not active; the profile is made again at the new depth. */
int32_t qv_SetProfilerDepth(double depth);
/* 0 paths while the profiler is not active. */
int32_t qv_GetProfilerPathCount(int32_t* count);
/* A copy of profile path index as a new path handle (qv_PathDelete frees it); -4 index outside. */
int32_t qv_GetProfilerPath(int32_t index, QvPathHandle* path);
/* A path of one or two circles only: the last one's centre (three doubles) and radius; -4 index
   outside, -5 another path. */
int32_t qv_GetProfilerCircle(int32_t index, double* centre3, double* radius);
int32_t qv_GetProfilerPathOuter(int32_t index, int32_t* outer);
int32_t qv_GetProfilerPathSelected(int32_t index, int32_t* selected);
/* Picks (flag != 0) or drops the path and its marker set; a negative index does it to every
   path. -2 while the profiler is not active, -3 an index past the paths. */
int32_t qv_SetProfilerPathSelected(int32_t index, int32_t flag);
/* 1 while the marker mode is on. */
int32_t qv_GetProfilerMarkerMode(int32_t* mode);
/* -3 while the marker mode is off (the same for the set functions below, and for a set outside
   the list). */
int32_t qv_GetProfilerMarkerSetCount(int32_t* count);
int32_t qv_GetProfilerMarkerSide(int32_t set, int32_t* side);
/* The side flag is on for side 1 only. */
int32_t qv_SetProfilerMarkerSide(int32_t set, int32_t side);
int32_t qv_GetProfilerMarkerSingleFeature(int32_t set, int32_t* single);
int32_t qv_SetProfilerMarkerSingleFeature(int32_t set, int32_t single);
/* The set's kind and the tool's two values; -4 a tool outside 0 to 3. */
int32_t qv_GetProfilerMarker(int32_t set, int32_t tool, int32_t* kind, int32_t* value, double* dvalue);
/* -2 while the marker mode is off, -3 a set outside the list, -4 a tool outside 0 to 3. */
int32_t qv_SetProfilerMarker(int32_t set, int32_t tool, int32_t value, double dvalue);
/* The outline command's depth limits: the depths themselves are answered. */
double qv_GetOutlineDepthMin(void);
double qv_GetOutlineDepthMax(void);
double qv_SetOutlineDepthMin(double depth);
double qv_SetOutlineDepthMax(double depth);
int32_t qv_GetUseOutlineDepthMin(void);
int32_t qv_GetUseOutlineDepthMax(void);
void qv_SetUseOutlineDepthMin(int32_t on);
void qv_SetUseOutlineDepthMax(int32_t on);
/* The spun outline's algorithm 0 to 5: -1 no part, -2 null output. */
int32_t qv_GetSpunOutlineAlgorithm(int32_t* algorithm);
/* Numbers outside 0 to 5 are passed over (0, the algorithm kept); -1 no part. */
int32_t qv_SetSpunOutlineAlgorithm(int32_t algorithm);
/* Adds the native edit window to interrogation group `group` of an outside module's window (234
   to 333), so that one pick fills the group: -3 for a window outside that range or not open, -1
   for a window that hosts no native window, -2 when the edit window is in the group already. */
int32_t qv_SetInterrogGroup(int32_t window, int32_t group, intptr_t handle);
/* Selects every entity the geometry window shows: the current workgroup's points, lines, circles,
   curves and hole features while geometry is shown, its dimensions and texts while annotations
   are, the faces of its live solids that are neither hidden nor in the stash while solids are;
   nothing without a geometry window or while a modal interaction runs. Always 0. */
int32_t qv_SelectAllGeometry(void);
/* Interrogation at a screen point pt (x, y): the entity under it loaded into the focused field of
   the front window, as an option-click does (with shift, the field's group). The point must lie
   on the geometry window with nothing in front of it and the option key be held (or toggled on
   the modifier-key palette); pt is rewritten in the desk's coordinates, which are the screen's.
   0 when something was picked, whatever the field made of it; -1 otherwise. */
int32_t qv_InterrogateGeo(int32_t* pt);

/* ---- The part's solids ----
   A solid is named by its number, 1 to the slot count of the current workgroup's solid table
   (deleted slots keep their numbers). "Live" is status 0; the other statuses are 1 deleted,
   2 deleted while an undo step keeps it, 3 dormant (an operand of a later solid). Faces, edges
   and vertices are named by a compact 32-bit id in the functions without "LM" and by the whole
   64-bit modeller id in the LM functions; a compact id can name only entities whose dropped
   bits are zero, which is why both forms exist. Unless a line says otherwise: 0 success, -1 a
   solid number out of range or not live. */
/* Live solids, ascending, of every role (roles 3 and 4 included), of role 0 (part geometry),
   1 (stock) and 2 (fixtures); always 0. */
int32_t qv_GetNumSol(int32_t* count);
int32_t qv_GetNumSolGeo(int32_t* count);
int32_t qv_GetNumSolStock(int32_t* count);
int32_t qv_GetNumSolFixtures(int32_t* count);
int32_t qv_GetSolList(int32_t* list);
int32_t qv_GetSolListGeo(int32_t* list);
int32_t qv_GetSolListStock(int32_t* list);
int32_t qv_GetSolListFixtures(int32_t* list);
/* The role 0 to 4 (*type -1 first): -1 out of range, -2 not live, -3 a stored role outside
   0 to 4. The setter: -3 for a role outside 0 to 4. */
int32_t qv_GetSolType(int32_t solid, int32_t* type);
int32_t qv_SetSolType(int32_t solid, int32_t type);
/* The modeller's body type (3 wire, 5 sheet, 9 and 10 solid); any status, -1 out of range. */
int32_t qv_GetSolBodyType(int32_t solid, int32_t* type);
int32_t qv_GetSolId(int32_t solid, int32_t* tag);
int32_t qv_GetSolCS(int32_t solid, int32_t* cs);
/* Names and comments hold at most 255 characters (longer texts are cut); the buffers of the
   getters hold 256 bytes. */
int32_t qv_GetSolName(int32_t solid, char* text);
int32_t qv_SetSolName(int32_t solid, const char* text);
int32_t qv_GetSolComment(int32_t solid, char* text);
int32_t qv_SetSolComment(int32_t solid, const char* text);
int32_t qv_GetSolHidden(int32_t solid, int32_t* hidden);
int32_t qv_SetSolHidden(int32_t solid, int32_t hidden);
/* min x, y, z, max x, y, z in part units of the solid's own CS. */
int32_t qv_GetSolBBox(int32_t solid, double* box);
/* Any status but 1 can be made active (-2 for 1); only a live solid can be made dormant (-2). */
int32_t qv_SetSolActive(int32_t solid);
int32_t qv_SetSolDormant(int32_t solid);
/* The operand solids of the operation that made the solid (-1 where none): -2 for status 1. */
int32_t qv_GetSolHistory(int32_t solid, int32_t* first, int32_t* second);
/* The faces and edges picked on a solid, in the selection's order: -1 when nothing of the solid
   is picked or it is a facet body while facet bodies are not handled. The id, mode and order
   arrays of one solid and kind line up entry by entry. */
int32_t qv_GetSolNumSelFaces(int32_t solid, int32_t* count);
int32_t qv_GetSolNumSelEdges(int32_t solid, int32_t* count);
int32_t qv_GetSolSelFaceList(int32_t solid, int32_t* ids);
int32_t qv_GetSolSelEdgeList(int32_t solid, int32_t* ids);
int32_t qv_GetSolSelFaceListLM(int32_t solid, int64_t* ids);
int32_t qv_GetSolSelEdgeListLM(int32_t solid, int64_t* ids);
int32_t qv_GetSolSelFaceMode(int32_t solid, int32_t* modes);
int32_t qv_GetSolSelEdgeMode(int32_t solid, int32_t* modes);
int32_t qv_GetSolSelFaceOrder(int32_t solid, int32_t* order);
int32_t qv_GetSolSelEdgeOrder(int32_t solid, int32_t* order);
int32_t qv_GetSolSelFaceType(int32_t solid, int32_t* modes);
/* The solids with something picked; qv_ResetSolSel takes them in first-pick order and
   qv_GetNextSolSel hands them out, -1 after the last until the next reset. */
int32_t qv_GetNumSolSel(int32_t unused, int32_t* count);
int32_t qv_ResetSolSel(void);
int32_t qv_GetNextSolSel(int32_t* solid);
/* Takes the entity out of the selection; always 0 (a solid or id that names nothing changes
   nothing). */
int32_t qv_RemoveSolTopoSel(int32_t solid, int64_t id, int32_t redraw);
/* The mark values new face and edge picks take (0 and 3 at start). */
int32_t qv_SetSolidSelectionMode(int32_t mode);
int32_t qv_GetSolidSelectionMode(int32_t* mode);
int32_t qv_SetEdgeSelectionMode(int32_t mode);
int32_t qv_SetHandleFacetBodies(int32_t on);
/* The solids of the face and edge selection stored with the operation's process; an operation
   outside 1 to 16,000 or one that does not exist has none. */
int32_t qv_GetOpNumSolSel(int32_t op, int32_t* count);
int32_t qv_GetOpSolSelList(int32_t op, int32_t* list);
/* 1 when the stash window is open and not collapsed. */
int32_t qv_IsSolidStashOpen(void);
/* -1 out of range, -2 not live; else 1 stashed, 0 not. */
int32_t qv_IsSolInBag(int32_t solid);
int32_t qv_UnBagSolid(int32_t solid);
/* Events 0 added, 1 being deleted, 2 body about to be replaced, 3 body replaced; the procedure
   gets a pointer to the solid number (-1 all solids). -1 for another event; a procedure is
   listed once per event. */
int32_t qv_SetSolidCallBack(int32_t event, void (*proc)(int32_t* solid));

/* ---- The topology of a solid ----
   Faces and edges of a body are listed lump by lump, in the modeller's order inside each lump;
   a count walks as its list does. Lumps are numbered from 0. -1 for a solid that is not live.
   While facet bodies are not handled, a facet body shows as one lump of one face (its first
   face with facets; -1 when none has any) in the lump and face counts and the face lists, and
   is refused (-1) by the edge walks and the LM face functions; the compact-id face functions
   answer for it. qv_GetSolFacetTol gives -1 for every facet body. Lump functions: -2 a lump
   outside the body's, -3 a lump the modeller cannot give. Face functions: -2 an id that names
   no face of the body, -3 a loop outside the face's; the sense array may be null. */
int32_t qv_GetSolNumLumps(int32_t solid, int32_t* count);
int32_t qv_GetSolNumFaces(int32_t solid, int32_t* count);
int32_t qv_GetSolFaceList(int32_t solid, int32_t* ids);
int32_t qv_GetSolFaceListLM(int32_t solid, int64_t* ids);
int32_t qv_GetSolFaceListIdLM(int32_t solid, int32_t* tags, int64_t* ids);
int32_t qv_GetSolNumEdges(int32_t solid, int32_t* count);
int32_t qv_GetSolEdgeList(int32_t solid, int32_t* ids);
int32_t qv_GetSolEdgeListLM(int32_t solid, int64_t* ids);
/* The body's facet tolerance in part units. */
int32_t qv_GetSolFacetTol(int32_t solid, double* tol);
/* A facet body's one lump has one face whatever the lump number. */
int32_t qv_GetSolLumpNumFaces(int32_t solid, int32_t lump, int32_t* count);
int32_t qv_GetSolLumpFaceListLM(int32_t solid, int32_t lump, int64_t* ids);
int32_t qv_GetSolLumpNumEdges(int32_t solid, int32_t lump, int32_t* count);
int32_t qv_GetSolLumpEdgeListLM(int32_t solid, int32_t lump, int64_t* ids);
/* min x, y, z, max x, y, z of the lump in part units of the solid's own CS. */
int32_t qv_GetSolLumpBBox(int32_t solid, int32_t lump, double* box);
int32_t qv_GetSolLumpId(int32_t solid, int32_t lump, int32_t* tag);
int32_t qv_GetSolFaceNumLoops(int32_t solid, int32_t face, int32_t* count);
int32_t qv_GetSolFaceNumLoopsLM(int32_t solid, int64_t face, int32_t* count);
int32_t qv_GetSolFaceNumEdges(int32_t solid, int32_t face, int32_t* count);
int32_t qv_GetSolFaceNumEdgesLM(int32_t solid, int64_t face, int32_t* count);
/* The face's edges loop by loop (loop 0 first); sense 1 where the face uses the edge along its
   curve. */
int32_t qv_GetSolFaceEdgeList(int32_t solid, int32_t face, int32_t* ids, int32_t* senses);
int32_t qv_GetSolFaceEdgeListLM(int32_t solid, int64_t face, int64_t* ids, int32_t* senses);
int32_t qv_GetSolFaceLoopNumEdges(int32_t solid, int32_t face, int32_t loop, int32_t* count);
int32_t qv_GetSolFaceLoopNumEdgesLM(int32_t solid, int64_t face, int32_t loop, int32_t* count);
int32_t qv_GetSolFaceLoopEdgeList(int32_t solid, int32_t face, int32_t loop, int32_t* ids, int32_t* senses);
int32_t qv_GetSolFaceLoopEdgeListLM(int32_t solid, int64_t face, int32_t loop, int64_t* ids, int32_t* senses);
/* -2 an id that names no vertex of the body (*count 0). */
int32_t qv_GetVertNumEdgesLM(int32_t solid, int64_t vertex, int32_t* count);
int32_t qv_GetVertEdgeListLM(int32_t solid, int64_t vertex, int64_t* ids);
/* -4 a null output; -3 an entity without geometry; else its surface, curve or point id. */
int32_t qv_GetTopoGeoIDLM(int32_t solid, int64_t entity, int32_t* geometry);

/* ---- Convex polygons ----
   A planar polygon in any plane as a closed list of points (x, y, z each, the last repeating the
   first and counted), in part units. Convex: every clear turn bends the same way, the turns add
   up to one full turn and no edge runs straight back along the one before; fewer than 4 points,
   points all at the first or all on one line count as convex (1). The split gives convex pieces
   running the same way round as the input, in the caller's coordinates: -3 reserved not 0, -1
   fewer than two points, no point apart from the first or no plane (*out null). The list is
   freed with qv_DeletePolyList. Accessors: -1 null list, -2 index outside the pieces, -3
   reserved not 0 (nothing written). */
struct PolyList;
int32_t qv_IsPolyConvex(int32_t count, const double* points);
int32_t qv_MakeConvexPolys(int32_t count, const double* points, int32_t reserved, struct PolyList** out);
int32_t qv_GetPolyListCount(const struct PolyList* list, int32_t* count);
int32_t qv_GetPolyNumVerts(const struct PolyList* list, int32_t index, int32_t* count);
int32_t qv_GetPolyVerts(const struct PolyList* list, int32_t index, double* points, int32_t reserved);

/* ---- Meshes and STL files of solids ----
   The tessellation of a whole solid (lump 0) or of one lump, as a face tessellation record
   (freed with qv_FreeTess also when the tessellation failed): -1 a solid out of range or deleted
   without undo, -3 a lump outside the body's, -4 no result where a transform was due. Modes
   1 to 3 reach the modeller as they are (3 in the forms without a mode), any other as 0. */
int32_t qv_GetSolTess(int32_t solid, int32_t cs, double tolerance, qv_tess_record** out);
int32_t qv_GetSolTess2(int32_t solid, int32_t cs, double tolerance, int32_t mode, qv_tess_record** out);
int32_t qv_GetSolLumpTess(int32_t solid, int32_t lump, int32_t cs, double tolerance, qv_tess_record** out);
int32_t qv_GetSolLumpTess2(int32_t solid, int32_t lump, int32_t cs, double tolerance, int32_t mode,
                           qv_tess_record** out);
/* -1 for null or a record without facets. */
int32_t qv_GetTessFacetCount(const qv_tess_record* rec, int32_t* count);
/* Pointers into the record, valid until qv_FreeTess: -1 for a modeller result without its
   vertex or facet block; 0 also for null. Every output may be null. */
int32_t qv_GetTessFacetInfo(const qv_tess_record* rec, int32_t* corners, int32_t** cornerArray, int32_t* value3,
                            void** array4, int32_t** map, void** array6, int32_t* vertices, double** positions,
                            double** normals);
/* Nine doubles a facet (its three corners) into each non-null array. */
int32_t qv_GetTessFacets(const qv_tess_record* rec, double* positions, double* normals);
/* -1 out of range (any status). */
int32_t qv_IsFacetBodySolid(int32_t solid, int32_t* facet);
/* Display facets for every live solid that has none yet. */
int32_t qv_TesselateSolids(void);
/* The solid as ASCII or binary STL at the tolerance (part units): 0 written, -1 when the file
   cannot be opened or written whole (a file this made is removed), -2 a solid that is not live. */
int32_t qv_STLExportTol(const char* path, int32_t solid, double tolerance);
int32_t qv_STLExportBinaryTol(const char* path, int32_t solid, double tolerance);
/* The solids with picked faces or edges through the modeller's STL writer, the four texts in
   its order, faces picked with mark value 0: -1 no such solid, -4 a mark above 100, else the
   writer's answer. qv_SolidToSTLEx2 for one solid: -1 a solid that is not live, -4 mark 3 (or
   above 100); mark 100 puts the texts third and fourth. A facet body is written whole by
   qv_FacetBodyToSTL (text1 the file, text2 its header) when it is not listed and mark is 100, or
   when the first face of its first lump is listed with the mark; otherwise -5. */
int32_t qv_SolidToSTL(int32_t cs, const char* text1, const char* text2, const char* text3, const char* text4);
int32_t qv_SolidToSTLEx(int32_t cs, const char* text1, const char* text2, const char* text3, const char* text4,
                        double tolerance);
int32_t qv_SolidToSTLEx2(int32_t solid, int32_t mark, int32_t cs, const char* text1, const char* text2,
                         double tolerance);

/* ---- Solid operations ----
   Matrices are twelve doubles, three rows of four (the translation last), lengths in part units.
   A matrix that scales goes through the modeller's general transform. The copies leave their
   sources dormant (the history names them) and take their picks. -1 a solid that is not live or
   a null matrix; the identity changes nothing (0); -2 when the modeller makes no body. */
int32_t qv_TransformSolid(int32_t solid, const double* matrix);
int32_t qv_TransformSolidEx(int32_t solid, const double* matrix, int32_t* result);
/* incurrentcs 0: the matrix is meant in the base CS of work piece 1. */
int32_t qv_TransformSolidEx2(int32_t solid, const double* matrix, int32_t incurrentcs, int32_t* result);
/* The selected solids moved (or copied, the last copy in *result) by the offset meant in cs
   (0 the current CS); always 0. */
int32_t qv_TranslateSolSel(const double* offset, int32_t cs);
int32_t qv_TranslateSolSelEx(const double* offset, int32_t cs, int32_t* result);
/* A one-face sheet untrimmed within the stock of its work piece, as a new solid: -1 a solid
   number outside the table or not a sheet, -2 a sheet of two faces or more, -3 no body. */
int32_t qv_UntrimSheet(int32_t solid, int32_t dormant, int32_t* result);
/* The extents of every workgroup's geometry, and the shown work pieces' stock boxes fitted to
   what is visible; 0. */
int32_t qv_ShrinkWrap(void);
int32_t qv_ShrinkWrapVisible(void);

/* ---- Rays, projections and containment on solids ----
   Points and directions in part units of the current CS. -1 a solid that is not live; -2 a face
   id that names no face of the solid, or for the rays a negative maxhits (0 hits, the modeller
   not asked); -3 a modeller error; -4 the modeller's error 95 (the line misses the face). A ray
   that misses gives 0 hits and 0. Hits come nearest first, at most maxhits of them: hitpoints
   holds 3 x maxhits doubles and faces maxhits ids. */
int32_t qv_PickSolVector(int32_t solid, const double* start, const double* direction, int32_t maxhits, int32_t* hits,
                         double* hitpoints, int32_t* faces);
int32_t qv_PickSolVectorLM(int32_t solid, const double* start, const double* direction, int32_t maxhits, int32_t* hits,
                           double* hitpoints, int64_t* faces);
/* The point of the face reached from start along direction. */
int32_t qv_ProjFaceVector(int32_t solid, int32_t face, const double* start, const double* direction, double* result);
int32_t qv_ProjFaceVectorLM(int32_t solid, int64_t face, const double* start, const double* direction, double* result);
/* 1 when the face holds the point, 0 when not. */
int32_t qv_IsPointInFace(int32_t solid, int32_t face, const double* point);
int32_t qv_IsPointInFaceLM(int32_t solid, int64_t face, const double* point);
/* The modeller's check of a solid's body or of one of its faces: the number of faults into
   *count and 0; the faults replace those of the check before. -1 a solid that is not live (for
   qv_CheckSolValid also a facet body, for the LM form a facet body while facet bodies are not
   handled); -2 a face id that names no face of the solid; -3 the modeller could not check. A
   refused check leaves the faults of the one before. */
int32_t qv_CheckSolValid(int32_t solid, int32_t* count);
int32_t qv_CheckFaceValid(int32_t solid, int32_t face, int32_t* count);
int32_t qv_CheckFaceValidLM(int32_t solid, int64_t face, int32_t* count);
/* The message of fault index (0 to count - 1) of the last check into text (room for 256 bytes;
   set empty first); -1 for an index outside the list. */
int32_t qv_GetSolError(int32_t index, char* text);
/* What lies under a point of the geometry window, changing nothing. flags bit 0: (x, y) is a
   screen point, which must lie on the geometry window with nothing in front of it; else a point
   of the window itself (16-bit). Bit 1 (or face selection or solid edges on in the display bar)
   lets solid faces and edges be hit; option1 and option2 widen the pick as a query and a context
   click do. A geometry entity: *kind 0 and *entity its id (index x 20 + type). A solid: *entity
   its number, *kind 1 for an edge, 2 for a face, 999 for the solid as a whole (topology 0), and
   *topology the 64-bit id. -1 without an open part or current workgroup, off the window, or on
   nothing. */
int32_t qv_PickGeoSol(int32_t flags, int32_t x, int32_t y, int32_t* entity, int32_t* kind, uint64_t* topology,
                      int32_t option1, int32_t option2);

/* ---- Surface geometry of neutral surfaces ----
   The surface handle of qv_CreateSurf... (or of a face); points and lengths in part units of the
   current CS, directions turned into it. -1 for a null handle, -2 when the surface is not of the
   kind read (nothing written). Curves and surfaces handed out are new copies the caller frees. */
/* 0 plane, 1 sphere, 2 cylinder, 3 cone, 4 torus, 5 spun, 6 extruded, 7 offset, 8 B-spline, 9 other. */
int32_t qv_GetSurfType(void* surface, int32_t* kind);
int32_t qv_GetSurfPlane(void* surface, double* origin, double* normal, double* xdir);
int32_t qv_GetSurfSphere(void* surface, double* radius, double* centre, double* axis, double* refdir);
int32_t qv_GetSurfCyl(void* surface, double* radius, double* origin, double* axis, double* refdir);
/* The half angle as stored (radians). */
int32_t qv_GetSurfCone(void* surface, double* radius, double* halfangle, double* origin, double* axis,
                       double* refdir);
int32_t qv_GetSurfTorus(void* surface, double* major, double* minor, double* centre, double* axis,
                        double* refdir);
/* -1 also for a surface without a profile curve. */
int32_t qv_GetSurfSpun(void* surface, void** profile, double* axispoint, double* axisdir);
int32_t qv_GetSurfExtruded(void* surface, void** profile, double* direction);
int32_t qv_GetSurfOffset(void* surface, void** base, double* distance);
/* Degrees, numbers of distinct knots and numbers of control points in u and v. */
int32_t qv_GetSurfBSpline(void* surface, int32_t* udegree, int32_t* vdegree, int32_t* uknots, int32_t* vknots,
                          int32_t* ucount, int32_t* vcount);
/* uknots and vknots entries for the knot arrays; 4 x ucount x vcount doubles of points, u running
   fastest, x, y, z as stored and the weight (1 for unweighted points). */
int32_t qv_GetSurfBSplineData(void* surface, int32_t* umult, double* uknot, int32_t* vmult, double* vknot,
                              double* points);
/* Moves the surface by a rigid matrix (translation in part units) in the base CS of work piece 1:
   0 (nothing for the identity), -1 for a null handle or matrix, -2 for a matrix that scales. */
int32_t qv_TransformSurf(void* surface, const double* matrix);

/* ---- Sheets and stock bodies ----
   A sheet trimmed by a closed path (in CS pathcs) into a new solid named like the source: -1 a
   solid number outside the table or not a sheet, -2 a null path or no body from the modeller.
   dormant: the source is made dormant and deselected. */
int32_t qv_TrimSheet(int32_t solid, void* path, int32_t pathcs, int32_t dormant, int32_t* result);
/* The selected sheets knitted into new solids at the tolerance (part units), the sheets made
   dormant; with no sheet selected an alert and nothing changes. reselect: the new solid bodies
   and the selected solid bodies are selected whole afterwards. Always 0. */
int32_t qv_StitchSolSel(int32_t option, double tolerance);
int32_t qv_StitchSolSelEx(int32_t option, double tolerance, int32_t reselect);
/* The picked faces of each selected solid split off into sheets, the rest into other sheets,
   the sources made dormant; the sheets of the picked faces are then selected whole. 0. */
int32_t qv_UnstitchSolSel(void);
/* The default stock body of a work piece (its stock profile's, else its stock box's): -1 a null
   out, -2 no such work piece, -3 no body; *out is null on every failure. The body is the
   plug-in's until qv_DeleteTempBody. */
int32_t qv_MakeDefaultStockBody(int32_t workpiece, void** out);
/* The body tag a temporary body holds: -1 (tag 0) for null, -2 when it holds none. */
int32_t qv_GetTempBodyID(void* body, int32_t* tag);
/* -1 for null; lets the body go and frees the handle. */
int32_t qv_DeleteTempBody(void* body);

#include <stddef.h> /* wchar_t of the modeller's wide texts */

/* ---- Attributes ----
   The part's definitions: 0 when the program-wide list holds the name with that type, -1 for
   another type or a null name (an existing definition of the same name and type stays, nothing
   is added). The index of a name (-1 none), the count, the name (32 bytes; empty outside the
   list) and the type (0 outside the list) of the part's definitions. */
int32_t qv_InstallAttDef(const char* name, int32_t type);
/* -1 for a definition in use, at index 0 or unknown; later definitions move down by one. */
int32_t qv_UnInstallAttDef(const char* name);
int32_t qv_GetPartAttDef(const char* name, int32_t* index);
int32_t qv_GetPartAttDefCount(int32_t* count);
int32_t qv_GetPartAttDefName(int32_t index, char* name);
int32_t qv_GetPartAttDefType(int32_t index, int32_t* type);
int32_t qv_SetAttribTransformCallBack(const char* name, void* callback);
/* The thing's attribute list or null (none, or no such thing); 0. */
int32_t qv_GetOpAttList(int32_t op, void** list);
int32_t qv_GetToolAttList(int32_t tool, void** list);
int32_t qv_GetWGAttList(int32_t wg, void** list);
int32_t qv_GetSolidAttList(int32_t solid, void** list);
/* Typed values set in place: -1 a null value (or a null point or text, or binary data missing
   for a length above 0), -2 an unset value or one of another type (left as it was). Text and
   binary replace the bytes held; an empty text or a length of 0 holds none. Points are stored
   as given. */
int32_t qv_SetAttributeInt(void* attribute, int32_t value);
int32_t qv_SetAttributeDouble(void* attribute, double value);
int32_t qv_SetAttributePoint(void* attribute, const double* point);
int32_t qv_SetAttributeText(void* attribute, const char* text);
int32_t qv_SetAttributeBinary(void* attribute, int32_t length, const void* data);
/* The modeller's standard attributes and attributes of a body, or of a face or edge named by
   its 64-bit id passed as the pointer: -1 a solid that is not live, -2 no such body, face or
   edge, else the modeller's answer (0 success). Colours are three values 0 to 1; the layer and
   name texts handed out belong to the modeller and stay valid until the entity's attributes
   change. The lists: -3 a null array, else the count written. */
int32_t qv_GetSolidBodyColorAttr(int32_t solid, double* colour);
int32_t qv_SetSolidBodyColorAttr(int32_t solid, double* colour);
int32_t qv_GetSolidBodyImportIDAttr(int32_t solid, int32_t* id);
int32_t qv_SetSolidBodyImportIDAttr(int32_t solid, int32_t id);
int32_t qv_GetSolidBodyLayerAttr(int32_t solid, char** layer);
int32_t qv_SetSolidBodyLayerAttr(int32_t solid, char* layer);
int32_t qv_GetSolidBodyNameAttr(int32_t solid, char** name);
int32_t qv_SetSolidBodyNameAttr(int32_t solid, char* name);
int32_t qv_SolidBodyAttributeCount(int32_t solid, int32_t* count);
int32_t qv_SolidBodyAttributeCreate(int32_t solid, char* definition, int32_t* a, void** b, int32_t* id);
int32_t qv_SolidBodyAttributeFind(int32_t solid, char* definition, int32_t* id);
int32_t qv_SolidBodyAttributeDelete(int32_t solid, char* definition);
int32_t qv_SolidBodyAttributeList(int32_t solid, int32_t* ids);
int32_t qv_GetSolidFaceColorAttr(int32_t solid, void* face, double* colour);
int32_t qv_SetSolidFaceColorAttr(int32_t solid, void* face, double* colour);
int32_t qv_GetSolidFaceImportIDAttr(int32_t solid, void* face, int32_t* id);
int32_t qv_SetSolidFaceImportIDAttr(int32_t solid, void* face, int32_t id);
int32_t qv_GetSolidFaceLayerAttr(int32_t solid, void* face, char** layer);
int32_t qv_SetSolidFaceLayerAttr(int32_t solid, void* face, char* layer);
int32_t qv_GetSolidFaceNameAttr(int32_t solid, void* face, char** name);
int32_t qv_SetSolidFaceNameAttr(int32_t solid, void* face, char* name);
int32_t qv_SolidFaceAttributeCount(int32_t solid, void* face, int32_t* count);
int32_t qv_SolidFaceAttributeCreate(int32_t solid, void* face, char* definition, int32_t* a, void** b, int32_t* id);
int32_t qv_SolidFaceAttributeFind(int32_t solid, void* face, char* definition, int32_t* id);
int32_t qv_SolidFaceAttributeDelete(int32_t solid, void* face, char* definition);
int32_t qv_SolidFaceAttributeList(int32_t solid, void* face, int32_t* ids);
int32_t qv_GetSolidEdgeColorAttr(int32_t solid, void* edge, double* colour);
int32_t qv_SetSolidEdgeColorAttr(int32_t solid, void* edge, double* colour);
int32_t qv_GetSolidEdgeImportIDAttr(int32_t solid, void* edge, int32_t* id);
int32_t qv_SetSolidEdgeImportIDAttr(int32_t solid, void* edge, int32_t id);
int32_t qv_GetSolidEdgeLayerAttr(int32_t solid, void* edge, char** layer);
int32_t qv_SetSolidEdgeLayerAttr(int32_t solid, void* edge, char* layer);
int32_t qv_GetSolidEdgeNameAttr(int32_t solid, void* edge, char** name);
int32_t qv_SetSolidEdgeNameAttr(int32_t solid, void* edge, char* name);
int32_t qv_SolidEdgeAttributeCount(int32_t solid, void* edge, int32_t* count);
int32_t qv_SolidEdgeAttributeCreate(int32_t solid, void* edge, char* definition, int32_t* a, void** b, int32_t* id);
int32_t qv_SolidEdgeAttributeFind(int32_t solid, void* edge, char* definition, int32_t* id);
int32_t qv_SolidEdgeAttributeDelete(int32_t solid, void* edge, char* definition);
int32_t qv_SolidEdgeAttributeList(int32_t solid, void* edge, int32_t* ids);
/* The modeller's attribute definitions and values: the checks named give -1, -2, -3 in order
   (a null name or output, a definition or attribute 0, a negative field), any other answer is
   the modeller's. Points are in part units (kept in modeller units), vectors as given. */
int32_t qv_SolidAttributeDefCount(int32_t* count);
int32_t qv_SolidAttributeDefCreate(char* name, int32_t fields, int32_t* types, int32_t* id);
int32_t qv_SolidAttributeDefDelete(char* name);
int32_t qv_SolidAttributeDefFind(char* name, int32_t* id);
int32_t qv_SolidAttributeDefFields(int32_t definition, int32_t* types);
int32_t qv_SolidAttributeDefInfo(int32_t definition, char* name, int32_t* fields);
int32_t qv_SolidAttributeDefList(int32_t* ids);
int32_t qv_SolidAttributeGetDef(int32_t attribute, int32_t* definition);
int32_t qv_SolidAttributeGetItemCount(int32_t attribute, int32_t field, int32_t* count);
int32_t qv_SolidAttributeGetInt(int32_t attribute, int32_t field, int32_t item, int32_t* value);
int32_t qv_SolidAttributeSetInt(int32_t attribute, int32_t field, int32_t item, int32_t value);
int32_t qv_SolidAttributeGetDouble(int32_t attribute, int32_t field, int32_t item, double* value);
int32_t qv_SolidAttributeSetDouble(int32_t attribute, int32_t field, int32_t item, double value);
int32_t qv_SolidAttributeGetPointer(int32_t attribute, int32_t field, int32_t item, void** value);
int32_t qv_SolidAttributeSetPointer(int32_t attribute, int32_t field, int32_t item, void* value);
int32_t qv_SolidAttributeGetString(int32_t attribute, int32_t field, char** value);
int32_t qv_SolidAttributeSetString(int32_t attribute, int32_t field, char* value);
int32_t qv_SolidAttributeGetWString(int32_t attribute, int32_t field, wchar_t** value);
int32_t qv_SolidAttributeSetWString(int32_t attribute, int32_t field, wchar_t* value);
int32_t qv_SolidAttributeGetPoint(int32_t attribute, int32_t field, int32_t item, double* point);
int32_t qv_SolidAttributeSetPoint(int32_t attribute, int32_t field, int32_t item, const double* point);
int32_t qv_SolidAttributeGetVector(int32_t attribute, int32_t field, int32_t item, double* vector);
int32_t qv_SolidAttributeSetVector(int32_t attribute, int32_t field, int32_t item, const double* vector);

/* ---- Feature sets ----
   Named groups of solid faces, solid edges and geometry entities with a data block of the
   plug-in's. Ids are int32, -1 none. kind 1 makes a rule feature set; values (three doubles,
   null for 1, 1, 1) are its colour. -1 a null name or id output, else the manager's status. */
int32_t qv_CreateFeature(const char* name, int32_t kind, const double* values, int32_t unused, int32_t* id);
/* The first feature set whose name equals the name without regard to case: -1 (id -1) none. */
int32_t qv_GetFeatureID(const char* name, int32_t* id);
/* The ids in table order (qv_GetNumFeatures of them); 0. */
int32_t qv_GetFeatureList(int32_t* ids);
int32_t qv_GetNumFeatures(int32_t* count);
/* -1 for an id that names no feature set; the name (256 bytes suffice). */
int32_t qv_GetFeatureName(int32_t id, char* name);
/* -1 for an id that names no feature set, else the attachment's status. Faces and edges by the
   solid and their 64-bit id, geometry by its entity id in the current workgroup. */
int32_t qv_AddFaceToFeature(int32_t id, int32_t solid, int64_t face);
int32_t qv_AddEdgeToFeature(int32_t id, int32_t solid, int64_t edge);
int32_t qv_AddGeoToFeature(int32_t id, int32_t unused, int32_t entity);
int32_t qv_AddFeatureToFace(int32_t id, int32_t solid, int64_t face);
int32_t qv_AddFeatureToEdge(int32_t id, int32_t solid, int64_t edge);
int32_t qv_AddFeatureToGeo(int32_t id, int32_t unused, int32_t entity);
/* -1 rebuilds every feature set; a negative status of the rebuild, else 0. */
int32_t qv_RecreateFeature(int32_t id);
/* The data block: its size (an unknown id gives the lookup's negative status as the size, the
   call 0), a copy into buffer, or a new block of its own (null for length 0) that the plug-in
   frees with free(): -1 for a null block output; an unknown id gives the lookup's status. The
   setter replaces it (length 0 or less clears it). */
int32_t qv_GetFeatureExDataSize(int32_t id, int32_t* size);
int32_t qv_GetFeatureExData(int32_t id, void* buffer);
int32_t qv_GetFeatureExData2(int32_t id, int32_t* length, void** data);
int32_t qv_SetFeatureExData(int32_t id, const void* data, int32_t length);
/* Selecting by feature set: select (low byte) 1 selects the entities that carry the set, 0
   deselects them; the second flag (low byte) lets solids come out of the stash to be selected.
   -2 for an id that is no feature set, -3 when the set has nothing to select, else 0. The Add
   and Rem forms select and deselect; by name: -1 when no feature set has the name (nothing
   selected). The selected feature sets: their number (flag 1 works it out again from the
   selection) and their ids in ascending order, as many as the count (-1 for a null array). */
int32_t qv_SetSelFeatureID(int32_t id, int32_t select, int32_t second);
int32_t qv_AddSelFeatureID(int32_t id);
int32_t qv_RemSelFeatureID(int32_t id);
int32_t qv_AddSelFeatureName(const char* name);
int32_t qv_GetNumSelFeatures(int32_t* count, int32_t flag);
int32_t qv_GetSelFeatureList(int32_t* ids, int32_t flag);
/* Asks the attribute manager module to map the attributes of imported geometry onto the part's
   definitions: -1 without an open part, else 0 (with the module absent nothing is asked). */
int32_t qv_MapImportAttributes(void);

/* ---- A solid's CS and its tidied bodies ----
   The solid into CS cs (0 the current CS): mode 0 a copy there (the source left dormant, the
   copy's number in *result), 1 the CS number changed with the body as it is, 2 the body
   re-expressed in cs so that the solid stays where it is; any other mode does nothing. -1 a
   solid that is not live, -2 a CS that is not valid or no body from the modeller; the solid's
   own CS changes nothing (0, *result untouched). */
int32_t qv_SetSolCS(int32_t solid, int32_t cs, int32_t mode, int32_t* result);
/* The selected solids' bodies with redundant faces and edges joined, or with free-form faces put
   on simpler surfaces they fit; each selected again whole (facet bodies drop out). 0. */
int32_t qv_RemoveUnTopologySolSel(void);
int32_t qv_SimplifySolSel(void);
/* -1 a solid that is not live; the solid properties window, when it is open, shows the solid. 0. */
int32_t qv_UpdateSolidPropertiesDialog(int32_t solid);

/* ---- Program iterators: making, resetting, stepping, options --------------------------------
   A program-iterator handle is a pointer-sized cell holding the iterator; flows are numbered
   from 1. Every function answers -1 for a null handle unless it says otherwise, and -2 for a
   null out pointer (nothing written). */
#include <stddef.h>
#ifdef __cplusplus
#define KV_QV_LAYOUT(cond, what) static_assert(cond, what)
#else
#define KV_QV_LAYOUT(cond, what) _Static_assert(cond, what)
#endif
/* What a flow callback fills for the flow's next operation instance (128 bytes). An operation
   number of 0 or less ends the flow; the iterator keeps the low 16 bits of it. */
typedef struct qv_NextProgItrOpInfo {
  int32_t op;
  int32_t instance;
  int32_t useMatrix;     /* non-zero: matrix places the instance */
  int32_t reserved0;
  double matrix[12];     /* at 16: three rows of a 3 x 4 transform */
  int32_t hasValue;      /* at 112: non-zero: value is attached to the instance */
  int32_t reserved1;
  void* value;           /* at 120: kept and handed back as it is */
} qv_NextProgItrOpInfo;
KV_QV_LAYOUT(sizeof(qv_NextProgItrOpInfo) == 128, "qv_NextProgItrOpInfo is 128 bytes");
KV_QV_LAYOUT(offsetof(qv_NextProgItrOpInfo, matrix) == 16 && offsetof(qv_NextProgItrOpInfo, hasValue) == 112 &&
             offsetof(qv_NextProgItrOpInfo, value) == 120, "qv_NextProgItrOpInfo offsets");

/* The plug-in functions a reset record may name; all are called on the caller's thread during
   qv_ProgIteratorReset or qv_ProgIteratorNext. first is 1 on a flow's first call after a reset. */
typedef void (*qv_prog_itr_flow_proc)(void* itr, int32_t flow, int32_t first, qv_NextProgItrOpInfo* next);
typedef void (*qv_prog_itr_drill_expand_proc)(void* source, void* destination, int32_t op);
typedef int32_t (*qv_prog_itr_drill_cycle_proc)(int32_t op, void* hole);
/* Non-zero when the 48-byte state record was filled. */
typedef int32_t (*qv_prog_itr_axis_state_proc)(void* itr, int32_t flow, double* state6);
typedef int32_t (*qv_prog_itr_axis_state2_proc)(void* itr, int32_t flow, double* state6, double* stateAt8);
typedef void (*qv_prog_itr_reset_proc)(void* itr);

/* The reset options (288 bytes for version 22). Only the fields the version holds are read;
   the rest take their defaults (limits -1.0, LazyIJKSolutions and CopyToolpaths 1, others 0).
   MaxThreadRevs is read from a version-22 record only. */
typedef struct ProgItrResetOptions {
  int32_t Version;                 /* 1 to 22 */
  int32_t AllOps;                  /* v1 */
  int32_t OpNum;                   /* v2 */
  int32_t ExpandDrillOps;          /* v3 */
  int32_t PreferCannedPath;        /* v3 */
  int32_t PreferEdgePath;          /* v3 */
  qv_prog_itr_drill_expand_proc DrillExpandFunc; /* v4, at 24 */
  int32_t TrackTime;               /* v5, at 32 */
  int32_t reserved36;
  double MaxFeedLength;            /* v5, at 40 */
  double MaxRapidLength;           /* v5 */
  double MaxThreadRevs;            /* v22 only, at 56 */
  int32_t MinTCIndexFrames;        /* v5, at 64 */
  int32_t NumFlows;                /* v5 */
  const int32_t* Flows;            /* v5, at 72: null or no entries: every flow */
  int32_t OpPlaceHolders;          /* v6, at 80 */
  int32_t reserved84;
  double MaxFeedPartAngle;         /* v7, at 88 */
  double MaxRapidPartAngle;
  double MaxFeedMachAngle;
  double MaxRapidMachAngle;
  qv_prog_itr_flow_proc FlowCallBack; /* v8, at 120 */
  int32_t NoLinearLimits;          /* v8, at 128 */
  int32_t reserved132;
  qv_prog_itr_drill_cycle_proc DrillCycleFunc; /* v9, at 136 */
  uint8_t unused144[24];
  qv_prog_itr_axis_state_proc AxisStateFunc;   /* v12, at 168 */
  double MaxCustomLength;          /* v13, at 176 */
  double MaxCustomAngle;           /* v13 */
  int32_t ReportErrors;            /* v14, at 192 */
  int32_t reserved196;
  double SingularityLinkTol;       /* v15, at 200: 0.0 takes the part's machining tolerance */
  int32_t LazyIJKSolutions;        /* v16, at 208 */
  int32_t CopyToolpaths;           /* v16 */
  int32_t KeepIJKSolutions;        /* v16 */
  int32_t WPTransfer;              /* v17, at 220 */
  int32_t ReportInterOpEvents;     /* v18, at 224 */
  int32_t reserved228;
  qv_prog_itr_axis_state2_proc AxisStateFunc2; /* v18, at 232 */
  qv_prog_itr_reset_proc ResetFunc;            /* v19, at 240 */
  int32_t ReportStateElems;        /* v20, at 248 */
  int32_t OpInstances;             /* v21, at 252 */
  double MaxOnPartRapidLength;     /* v22, at 256 */
  double MaxOnPartRapidPartAngle;
  double MaxOnPartRapidMachAngle;
  uint8_t reserved280[8];
} ProgItrResetOptions;
KV_QV_LAYOUT(sizeof(ProgItrResetOptions) == 288, "ProgItrResetOptions is 288 bytes");
KV_QV_LAYOUT(offsetof(ProgItrResetOptions, DrillExpandFunc) == 24 && offsetof(ProgItrResetOptions, TrackTime) == 32 &&
             offsetof(ProgItrResetOptions, MaxThreadRevs) == 56 && offsetof(ProgItrResetOptions, Flows) == 72 &&
             offsetof(ProgItrResetOptions, OpPlaceHolders) == 80 && offsetof(ProgItrResetOptions, FlowCallBack) == 120 &&
             offsetof(ProgItrResetOptions, DrillCycleFunc) == 136 && offsetof(ProgItrResetOptions, AxisStateFunc) == 168 &&
             offsetof(ProgItrResetOptions, ReportErrors) == 192 && offsetof(ProgItrResetOptions, SingularityLinkTol) == 200 &&
             offsetof(ProgItrResetOptions, WPTransfer) == 220 && offsetof(ProgItrResetOptions, AxisStateFunc2) == 232 &&
             offsetof(ProgItrResetOptions, ResetFunc) == 240 && offsetof(ProgItrResetOptions, OpInstances) == 252 &&
             offsetof(ProgItrResetOptions, MaxOnPartRapidLength) == 256, "ProgItrResetOptions offsets");

/* A new iterator (no active flow until reset); always 0, *out null when memory runs out. */
int32_t qv_GetProgIterator(void** out);
/* An independent copy with the whole state; *out null for a null source; always 0 (-2 null out). */
int32_t qv_ProgIteratorCopy(void* itr, void** out);
/* Frees the iterator and its cell; null and the render playback's handle are accepted and kept. */
int32_t qv_ProgIteratorDelete(void* itr);
/* Restarts the run; -2 for a null record or a version outside 1 to 22 (iterator unchanged). */
int32_t qv_ProgIteratorReset(void* itr, const ProgItrResetOptions* options);
/* One step: 0 when the iterator moved, -2 when nothing was left to run. */
int32_t qv_ProgIteratorNext(void* itr);
int32_t qv_ProgIteratorDone(void* itr, uint8_t* done);
/* 1 when an axis value differs from the previous position's. */
int32_t qv_ProgIteratorStateChange(void* itr, uint8_t* changed);
/* Run time in minutes; -2 and -1.0 when the run keeps no time. */
int32_t qv_ProgIteratorTime(void* itr, double* minutes);
/* seconds = minutes x 60; -1 for a null minutes pointer. */
int32_t qv_GetProgEndTime(const double* minutes, double* seconds);
/* The cut-part playback's own handle: never to be deleted. */
int32_t qv_GetRenderProgIterator(void** out);

/* Options between steps: limits 0 or less mean none; flags read back 0 or 1. */
int32_t qv_GetProgItrMaxFeedLength(void* itr, double* value);
int32_t qv_SetProgItrMaxFeedLength(void* itr, double value);
int32_t qv_GetProgItrMaxRapidLength(void* itr, double* value);
int32_t qv_SetProgItrMaxRapidLength(void* itr, double value);
int32_t qv_GetProgItrMaxOnPartRapidLength(void* itr, double* value);
int32_t qv_SetProgItrMaxOnPartRapidLength(void* itr, double value);
int32_t qv_GetProgItrMaxFeedPartAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxFeedPartAngle(void* itr, double value);
int32_t qv_GetProgItrMaxRapidPartAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxRapidPartAngle(void* itr, double value);
int32_t qv_GetProgItrMaxOnPartRapidPartAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxOnPartRapidPartAngle(void* itr, double value);
int32_t qv_GetProgItrMaxFeedMachAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxFeedMachAngle(void* itr, double value);
int32_t qv_GetProgItrMaxRapidMachAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxRapidMachAngle(void* itr, double value);
int32_t qv_GetProgItrMaxOnPartRapidMachAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxOnPartRapidMachAngle(void* itr, double value);
int32_t qv_GetProgItrMaxCustomLength(void* itr, double* value);
int32_t qv_SetProgItrMaxCustomLength(void* itr, double value);
int32_t qv_GetProgItrMaxCustomAngle(void* itr, double* value);
int32_t qv_SetProgItrMaxCustomAngle(void* itr, double value);
int32_t qv_GetProgItrMaxThreadRevs(void* itr, double* value);
int32_t qv_SetProgItrMaxThreadRevs(void* itr, double value);
int32_t qv_GetProgItrMinTCIndexFrames(void* itr, int32_t* value);
int32_t qv_SetProgItrMinTCIndexFrames(void* itr, int32_t value);
int32_t qv_GetProgItrSingularityLinkTol(void* itr, double* value);
int32_t qv_SetProgItrSingularityLinkTol(void* itr, double value);
int32_t qv_GetProgItrExpandDrillOps(void* itr, int32_t* value);
int32_t qv_SetProgItrExpandDrillOps(void* itr, int32_t value);
int32_t qv_GetProgItrPreferCannedPath(void* itr, int32_t* value);
int32_t qv_SetProgItrPreferCannedPath(void* itr, int32_t value);
int32_t qv_GetProgItrPreferEdgePath(void* itr, int32_t* value);
int32_t qv_SetProgItrPreferEdgePath(void* itr, int32_t value);
int32_t qv_GetProgItrReportErrors(void* itr, int32_t* value);
int32_t qv_SetProgItrReportErrors(void* itr, int32_t value);

/* Axes of the iterator's machine (and its custom axes) by name: -1 null handle or name, -2 no
   such axis. The out value of the getters may be null. */
int32_t qv_GetProgItrAxisVal(void* itr, const char* axis, double* value);
int32_t qv_GetProgItrAxisMaxFeed(void* itr, const char* axis, double* value);
int32_t qv_GetProgItrAxisMaxStep(void* itr, const char* axis, double* value);
int32_t qv_SetProgItrAxisVal(void* itr, const char* axis, double value);
int32_t qv_SetProgItrAxisMaxFeed(void* itr, const char* axis, double value);
int32_t qv_SetProgItrAxisMaxStep(void* itr, const char* axis, double value);
int32_t qv_GetProgItrCustomAxisVal(void* itr, const char* axis, double* value);
int32_t qv_GetProgItrCustomAxisMaxFeed(void* itr, const char* axis, double* value);
int32_t qv_GetProgItrCustomAxisMaxStep(void* itr, const char* axis, double* value);
int32_t qv_SetProgItrCustomAxisVal(void* itr, const char* axis, double value);
int32_t qv_SetProgItrCustomAxisMaxFeed(void* itr, const char* axis, double value);
int32_t qv_SetProgItrCustomAxisMaxStep(void* itr, const char* axis, double value);
/* One new alias number for the listed turret groups: -2 fewer than two (or a null list), -3 a
   group the machine lacks. */
int32_t qv_SetProgItrAliasTGs(void* itr, int32_t count, const int32_t* turretGroups);
/* Links the named axes in a chain (each with the one before, the first with the last); modes 0
   to 2 as given, any other as 3. -2 fewer than two, -3 a name that is no axis, -4 a refused
   link (then none of the list stays linked). */
int32_t qv_SynchProgItrAxes(void* itr, int32_t count, const char** axes, int32_t mode);
int32_t qv_UnSynchProgItrAxes(void* itr, int32_t count, const char** axes);
/* -2 when the rule is invalid or not present. */
int32_t qv_RemoveProgItrIncidentalCuttingRule(void* itr, int32_t tool, int32_t workPiece);
int32_t qv_RemoveProgItrIncidentalCuttingRule2(void* itr, int32_t turretGroup, int32_t toolPos, int32_t workPiece);

/* ---- Program iterators: the current move of a flow -------------------------------------------
   The element a flow runs, in the layouts of the path queries. Element queries: -1 null handle,
   -2 the flow has no current element (waiting at a sync point, finished, not a flow) or a null
   out pointer, -3 an element of another type. Outputs are written only on success. */
int32_t qv_GetProgItrFeatType(void* itr, int32_t flow, int32_t* type);
int32_t qv_GetProgItrFeatName(void* itr, int32_t flow, char* name32);
int32_t qv_GetProgItrFeatPoint(void* itr, int32_t flow, double* point3);
/* LINE, RAPID, THREAD, LINE XYZIJK and RAPID XYZIJK. */
int32_t qv_GetProgItrFeatLine(void* itr, int32_t flow, double* start3, double* end3);
int32_t qv_GetProgItrFeatLineIJK(void* itr, int32_t flow, double* start3, double* startAxis3, double* end3,
                                 double* endAxis3);
/* LINE XYZABC and RAPID XYZABC: the rotary values in degrees. */
int32_t qv_GetProgItrFeatLineABC(void* itr, int32_t flow, double* start3, double* startABC3, double* end3,
                                 double* endABC3);
int32_t qv_GetProgItrFeatArcEnds(void* itr, int32_t flow, double* start3, double* end3, int32_t* ccw);
/* Start in [0, 360); the end past it in the arc's direction; a full circle sweeps 360. */
int32_t qv_GetProgItrFeatArcAngles(void* itr, int32_t flow, double* startAngle, double* endAngle);
int32_t qv_GetProgItrFeatCircle(void* itr, int32_t flow, double* centre3, double* radius);
int32_t qv_GetProgItrFeatCurve(void* itr, int32_t flow, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetProgItrFeatCurveData(void* itr, int32_t flow, int32_t* mults, double* knots, double* points4);
/* Null outputs are skipped. */
int32_t qv_GetProgItrFeatDwell(void* itr, int32_t flow, int32_t* revolutions, double* amount);
int32_t qv_GetProgItrFeatCustom(void* itr, int32_t flow, char* name32, double* pair2, double* value1,
                                double* value2, int32_t* length);
int32_t qv_GetProgItrFeatCustomFieldData(void* itr, int32_t flow, const char* field, void* buffer);
int32_t qv_GetProgItrFeatCustomFieldInfo(void* itr, int32_t flow, const char* field, int32_t* type,
                                         int32_t* offset, int32_t* size);
int32_t qv_GetProgItrFeatPartMove(void* itr, int32_t flow, int32_t* first, int32_t* second, double* p1,
                                  double* p2, double* p3);
/* Field n 0 to 7 (-3 for a higher n, before the flow is looked at). */
int32_t qv_GetProgItrFeatAtt(void* itr, int32_t flow, uint32_t n, int32_t* value);
/* New feature objects (free each with qv_DeleteFeat): -2 null out; -3 no current element
   (qv_GetProgItrFeat) or no next element (qv_ProgItrPeekNextFeature: only at the end of an
   element that is not the last of the flow's path). */
int32_t qv_GetProgItrFeat(void* itr, int32_t flow, API_Feature** out);
int32_t qv_GetProgItrUntrimmedFeat(void* itr, int32_t flow, API_Feature** out);
int32_t qv_ProgItrPeekNextFeature(void* itr, int32_t flow, API_Feature** out);
/* The flow's state at its move: -1 null handle, -2 not a flow or a null out, else 0; values 0
   (params 0 and 1) when the flow has no current element. */
int32_t qv_GetProgItrFeatIndex(void* itr, int32_t flow, int32_t* index);
int32_t qv_GetProgItrFeatCount(void* itr, int32_t flow, int32_t* count);
int32_t qv_GetProgItrFeatParams(void* itr, int32_t flow, double* start, double* end);
int32_t qv_GetProgItrAtSegEnd(void* itr, int32_t flow, uint8_t* atEnd);
/* The position kind: 0 on the operation's toolpath, 1 to 12 the moves around operations,
   rotations, origins and Z passes. */
int32_t qv_GetProgItrFeatState(void* itr, int32_t flow, int32_t* state);
int32_t qv_GetProgItrFeatCanned(void* itr, int32_t flow, int32_t* canned);
int32_t qv_GetProgItrFeatToEdge(void* itr, int32_t flow, int32_t* toEdge);
int32_t qv_GetProgItrFeatWrapped(void* itr, int32_t flow, int32_t* wrapped);
int32_t qv_GetProgItrFeatStartWrapDepth(void* itr, int32_t flow, double* depth);
int32_t qv_GetProgItrFeatEndWrapDepth(void* itr, int32_t flow, double* depth);
int32_t qv_GetProgItrFeatPolar(void* itr, int32_t flow, int32_t* polar, int32_t* second);
int32_t qv_GetProgItrFeatCS(void* itr, int32_t flow, int32_t* cs);
int32_t qv_GetProgItrFeatWasRapid(void* itr, int32_t flow, uint8_t* wasRapid);
int32_t qv_GetProgItrFeedPerRev(void* itr, int32_t flow, uint8_t* perRev);
/* The feed as the iterator keeps it (per revolution when qv_GetProgItrFeedPerRev says so). */
int32_t qv_GetProgItrFeedRateEx(void* itr, int32_t flow, double* feed);
/* Per minute: a milling operation's feed per revolution times its turret group's spindle speed. */
int32_t qv_GetProgItrFeedRate(void* itr, int32_t flow, double* feed);
/* The same queries for flow 1 (qv_GetProgFeatLineABC in radians), and for the flow given. */
int32_t qv_GetProgFeatType(void* itr, int32_t* type);
int32_t qv_GetProgFeatPoint(void* itr, double* point3);
int32_t qv_GetProgFeatLine(void* itr, double* start3, double* end3);
int32_t qv_GetProgFeatLineIJK(void* itr, double* start3, double* startAxis3, double* end3, double* endAxis3);
int32_t qv_GetProgFeatLineABC(void* itr, double* start3, double* startABC3, double* end3, double* endABC3);
int32_t qv_GetProgFeatArcEnds(void* itr, double* start3, double* end3, int32_t* ccw);
int32_t qv_GetProgFeatArcAngles(void* itr, double* startAngle, double* endAngle);
int32_t qv_GetProgFeatCircle(void* itr, double* centre3, double* radius);
int32_t qv_GetProgFeatCurve(void* itr, int32_t* degree, int32_t* knotCount, int32_t* pointCount);
int32_t qv_GetProgFeatCurveData(void* itr, int32_t* mults, double* knots, double* points4);
int32_t qv_GetProgFeatIndex(void* itr, int32_t* index);
int32_t qv_GetProgFeatCount(void* itr, int32_t* count);
int32_t qv_GetProgFeatParams(void* itr, double* start, double* end);
int32_t qv_GetProgFeatCanned(void* itr, int32_t* canned);
int32_t qv_GetProgFeatToEdge(void* itr, int32_t* toEdge);
int32_t qv_GetProgFeatWrapped(void* itr, int32_t* wrapped);
int32_t qv_GetProgFeatStartWrapDepth(void* itr, double* depth);
int32_t qv_GetProgFeatEndWrapDepth(void* itr, double* depth);
int32_t qv_GetProgFeatCS(void* itr, int32_t* cs);
int32_t qv_GetProgFeedRate(void* itr, double* feed);
int32_t qv_GetProgState(void* itr, int32_t* state);
int32_t qv_GetProgTGFeatCustom(void* itr, int32_t flow, char* name32, double* pair2, double* value1,
                               double* value2, int32_t* length);
int32_t qv_GetProgTGFeatDwell(void* itr, int32_t flow, int32_t* revolutions, double* amount);
int32_t qv_GetProgTGFeatPartMove(void* itr, int32_t flow, int32_t* first, int32_t* second, double* p1,
                                 double* p2, double* p3);

/* ---- Posting from plug-ins ---------------------------------------------------------------------
   Post variables by name (any letter case, at most 255 characters: a longer name gives -2).
   qv_GetPostVarB: -2 null name or out, -1 no such variable (*value 0); qv_GetPostVarD the same
   (nothing written on -1). The setters: -1 null name; a boolean is true only for value 1. */
int32_t qv_GetPostVarB(const char* name, int32_t* value);
int32_t qv_GetPostVarD(const char* name, double* value);
int32_t qv_SetPostVarB(const char* name, int32_t value);
int32_t qv_SetPostVarD(const char* name, double value);
/* One NC line of the plug-in's own (numbered when flag is non-zero). The event-6 procedures see
   it first; with any of them registered the answer is 0, otherwise -1 outside a post command of
   the run. */
int32_t qv_OutputPostLine(const char* text, int32_t flag);
/* *seq 0 first; -1 outside a post command of the run, else the current sequence number. */
int32_t qv_GetPostSeqNo(int32_t* seq);
/* The run's output files less the main one: 0 with at least one flow file, else -1 (*count
   written either way; -2 for a null out). */
int32_t qv_TotalFlowFiles(int32_t* count);
/* The posting preference flags by type 0 to 18 (-1 for another type; -2 null out). The setter
   stores value != 0 and writes the record back (-1 when the user defaults cannot hold it). */
int32_t qv_GetPostPrefs(int32_t type, int32_t* value);
int32_t qv_SetPostPrefs(int32_t type, int32_t value);
/* The path posting outputs for the operation: the stored toolpath (with alternative, its edge
   path where it has one) with the utility-tool items merged; with flag, through the cache of
   output paths. *path null first; -1 no toolpath (or a null out); 1 nothing to output; 0 and a
   new path handle (free it with qv_PathDelete). qv_GetPostOutputPath passes alternative 1. */
int32_t qv_GetPostOutputPath(int32_t op, int32_t flag, QvPathHandle* path);
int32_t qv_GetPostOutputPathEx(int32_t op, int32_t flag, int32_t alternative, QvPathHandle* path);
/* Kept for old plug-ins; they do nothing: -1, -1 and -3. */
int32_t qv_SetPostCSOffsets(void);
int32_t qv_SetPostInitiateFunction(void);
int32_t qv_SetPostOp(void);

/* ---- Machine tree nodes and machine definition files -----------------------------------------
   Handles as qv_MakeMTKTree gives them: -1 null handle, -2 null out pointer, -3 empty handle
   (-2 in the axis-data and transform queries). */
/* *empty 1 (and -1) for a null handle, else 1 when the handle holds no node. */
int32_t qv_IsNodeEmpty(const qv_node* handle, uint8_t* empty);
int32_t qv_GetNodeChildCount(const qv_node* handle, int32_t* count);
/* *child null first; -4 for an index outside 0 to count - 1. */
int32_t qv_GetNodeChild(const qv_node* handle, int32_t index, qv_node** child);
int32_t qv_GetNodeID(const qv_node* handle, qv_node_id* id);
/* A 32-character field, zero-padded; no terminator when the name has 32 characters or more. */
int32_t qv_GetNodeName(const qv_node* handle, char* name32);
int32_t qv_GetNodeUserName(const qv_node* handle, char* name32);
/* -3 not an axis node, -4 not a linear (rotary) axis; null outputs are skipped. */
int32_t qv_GetNodeLinearAxisData(const qv_node* handle, double* direction3);
int32_t qv_GetNodeRotaryAxisData(const qv_node* handle, double* direction3, double* centre3);
/* The frame codes of a transform, one per node: 0 the axes as they stand, 1 the spindle axes
   above the node at zero, 2 every rotary axis above it at zero; other values count as 0. */
typedef struct qv_frame_codes {
  int32_t first;
  int32_t second;
} qv_frame_codes;
/* The twelve doubles that map the first node's frame into the second's. */
int32_t qv_GetNodeTransform(const qv_node* first, const qv_node* second, qv_frame_codes codes, double* matrix12);
/* Loads the tool at its turret group's position in the handle's tree; -2 (nothing changed) when
   the tree holds no node of the tool's turret group or position. */
int32_t qv_LoadToolNode(qv_node* tree, int32_t tool);
/* The machine list entry (qv_GetMTKCount) made current: 0, or -1 when the selection failed. */
int32_t qv_SetCurrentMTK(int32_t index);
/* The first entry whose file name equals the name in any letter case; -2 when none does. */
int32_t qv_SetCurrentMTKFromFilename(const char* fileName);
/* Writes the current machine definition: 0, or -1. */
int32_t qv_SaveCurrentMTK(const char* path);
/* Writes the part's stored machine definition: -1 no part, -2 none stored, -3 not a valid
   definition, -4 the write failed. */
int32_t qv_SavePartMTK(const char* path);
/* The part's stored machine file name (at most 255 characters and a NUL): -1 no part, -2 none. */
int32_t qv_GetPartMTKFileName(char* name256);
/* Kinds 0 to 3 (-1 for another); a procedure is listed once. */
int32_t qv_SetMTKEventCallBack(int32_t kind, void (*proc)(const char* first, const char* second));
/* The setters of a park location's axis (definition as qv_GetMachDef gives it): -1 no such
   location, -2 no such axis; a type outside 0 to 6 is stored as 7. */
int32_t qv_SetMachDefParkLocAxisType(void* machDef, const char* flowName, int32_t flow, const char* park,
                                     const char* axis, int32_t type);
int32_t qv_SetMachDefParkLocAxisVal(void* machDef, const char* flowName, int32_t flow, const char* park,
                                    const char* axis, double value);
/* The machine simulation's answer; -1 while it is not loaded. */
int32_t qv_SetMachinePath(const char* path);

/* ---- The machine and flow state of a program iterator ---------------------------------------
   Status -1 for a null handle. Flows, turret groups and work pieces are numbered from 1; a
   number outside the machine's gives -2 and writes nothing, except where a function says
   otherwise. Names and messages are copied into 256-byte buffers (at most 255 characters). */
/* A flow's interpolation set: the two end nodes, three linear axes, two rotary axes; an empty
   entry reads 10, -1, 0. */
typedef struct qv_InterpSet {
  qv_kNodeID nodes[7];
} qv_InterpSet;
/* The axes in name order ("SystemAxis:" names left out); names16 holds 16 bytes per axis. Nothing
   is written unless names16 or values is given; other outputs may be null. Types: 0 linear, 1
   rotary, 2 other. The custom-axis count includes "SystemAxis:" names. */
int32_t qv_GetProgItrAxisCount(void* itr, int32_t* count);
int32_t qv_GetProgItrCustomAxisCount(void* itr, int32_t* count);
int32_t qv_GetProgItrAxes(void* itr, char* names16, double* values, int32_t* types, double* maxSteps,
                          double* maxFeeds);
int32_t qv_GetProgItrAxes2(void* itr, char* names16, double* values, int32_t* types, int32_t* flags1,
                           int32_t* flags2, double* maxSteps, double* maxFeeds);
int32_t qv_GetProgItrCustomAxes(void* itr, char* names16, double* values, int32_t* types, double* maxSteps,
                                double* maxFeeds);
/* -1 null name, -2 no such axis. */
int32_t qv_GetProgItrAxisType(void* itr, const char* axis, int32_t* type);
int32_t qv_GetProgItrCustomAxisType(void* itr, const char* axis, int32_t* type);
int32_t qv_GetProgItrAxisLimits(void* itr, const char* axis, uint8_t* limited, double* minMax2);
int32_t qv_GetProgItrAxisSet(void* itr, int32_t flow, char* name256);
int32_t qv_GetProgItrNextAxisSet(void* itr, int32_t flow, char* name256);
/* 1 when the flow's axis set holds the axis, else 0 (also for a null handle). */
int32_t qv_GetProgItrFlowControlsAxis(void* itr, int32_t flow, const char* axis);
int32_t qv_GetProgItrInterpSet(void* itr, int32_t flow, qv_InterpSet* out);
int32_t qv_GetProgItrNextInterpSet(void* itr, int32_t flow, qv_InterpSet* out);
/* -2 when compensation is off or the flow is not active. */
int32_t qv_GetProgItrCRCSide(void* itr, int32_t flow, int32_t* side);
int32_t qv_GetProgItrCRCState(void* itr, int32_t flow, int32_t* state);
/* A next operation is 0 for a version 1 to 17 reset unless the flow leaves its operation or moves
   between operations. The WFO functions answer 1 on success, 0 otherwise. */
int32_t qv_GetProgItrOpNum(void* itr, int32_t flow, int32_t* op);
int32_t qv_GetProgItrNextOpNum(void* itr, int32_t flow, int32_t* op);
int32_t qv_GetProgItrOpInstance(void* itr, int32_t flow, int32_t* inst);
int32_t qv_GetProgItrNextOpInstance(void* itr, int32_t flow, int32_t* inst);
int32_t qv_GetProgItrOpWFO(void* itr, int32_t flow, int32_t* cs);
int32_t qv_GetProgItrNextOpWFO(void* itr, int32_t flow, int32_t* cs);
int32_t qv_GetProgItrToolNum(void* itr, int32_t flow, int32_t* tool);
int32_t qv_GetProgItrNextToolNum(void* itr, int32_t flow, int32_t* tool);
int32_t qv_GetProgItrTGNum(void* itr, int32_t flow, int32_t* tg);
int32_t qv_GetProgItrNextTGNum(void* itr, int32_t flow, int32_t* tg);
int32_t qv_GetProgItrWPNum(void* itr, int32_t flow, int32_t* wp);
int32_t qv_GetProgItrNextWPNum(void* itr, int32_t flow, int32_t* wp);
/* Tool 0 and work piece 1 for a group the machine lacks; TCP state 0 then. */
int32_t qv_GetProgItrTGToolNum(void* itr, int32_t tg, int32_t* tool);
int32_t qv_GetProgItrTGCurWP(void* itr, int32_t tg, int32_t* wp);
int32_t qv_GetProgItrTGDir(void* itr, int32_t tg, int32_t* dir);
int32_t qv_GetProgItrTGRPM(void* itr, int32_t tg, double* rpm);
int32_t qv_GetProgItrTGTCPState(void* itr, int32_t tg, int32_t* on);
/* Rotary axis 0, 1 or 2 above the group or work piece; -2 for another index. */
int32_t qv_GetProgItrTGAngle(void* itr, int32_t tg, int32_t axis, double* angle);
int32_t qv_GetProgItrTGAngles(void* itr, int32_t tg, double* angles3);
int32_t qv_SetProgItrTGAngle(void* itr, int32_t tg, int32_t axis, double angle);
int32_t qv_GetProgItrWPDir(void* itr, int32_t wp, int32_t* dir);
int32_t qv_GetProgItrWPRPM(void* itr, int32_t wp, double* rpm);
int32_t qv_GetProgItrWPRPMFixed(void* itr, int32_t wp, int32_t* fixed);
/* -2 when the speed is a fixed rpm. */
int32_t qv_GetProgItrWPSUPM(void* itr, int32_t wp, double* supm);
/* 0 when none; -1 also for a null out. */
int32_t qv_GetProgItrWPLinked(void* itr, int32_t wp, int32_t* linked);
int32_t qv_GetProgItrWPAngle(void* itr, int32_t wp, int32_t axis, double* angle);
int32_t qv_GetProgItrWPAngles(void* itr, int32_t wp, double* angles3);
int32_t qv_SetProgItrWPAngle(void* itr, int32_t wp, int32_t axis, double angle);
int32_t qv_GetProgItrWPPos(void* itr, int32_t wp, double* point3);
int32_t qv_GetProgItrZPasses(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrZPassIndex(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrRotations(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrRotationIndex(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrOrigins(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrOriginIndex(void* itr, int32_t flow, int32_t* n);
int32_t qv_GetProgItrHasReparent(void* itr, int32_t flow, uint8_t* has);
/* A handle on the iterator's own tree (shared: later steps change it) or on a copy posed at the
   previous position; -2 null out, -3 no tree. Free with qv_DeleteNode. */
int32_t qv_GetProgItrTree(void* itr, qv_node** root);
int32_t qv_GetProgItrPrevTree(void* itr, qv_node** root);
/* -2 no tree, -3 a name not in the tree (or a null name or matrix). */
int32_t qv_GetProgItrNodeTransform(void* itr, const char* from, const char* to, double* matrix12);
int32_t qv_GetProgItrMachDef(void* itr, void** machDef);
int32_t qv_GetProgItrMutableMachDef(void* itr, void** machDef);
/* Errors by index from 0: -2 null out, -3 index out of range, -4 an error of another kind, -5 an
   axis index out of range. Type -1 for an edge-path error. */
int32_t qv_GetProgItrErrorCount(void* itr, int32_t* count);
int32_t qv_GetProgItrErrorType(void* itr, int32_t index, int32_t* type);
int32_t qv_GetProgItrErrorOp(void* itr, int32_t index, int32_t* op);
int32_t qv_GetProgItrLimitErrorAxisCount(void* itr, int32_t index, int32_t* count);
int32_t qv_GetProgItrLimitErrorAxisName(void* itr, int32_t index, int32_t axis, char* name256);
int32_t qv_GetProgItrConflictErrorAxisCount(void* itr, int32_t index, int32_t* count);
int32_t qv_GetProgItrConflictErrorAxisName(void* itr, int32_t index, int32_t axis, char* name256);
int32_t qv_GetProgItrUtilOpErrorMsg(void* itr, int32_t index, char* message256);
/* Event codes 0 to 17, 18 for any other; -2 index out of range. */
int32_t qv_GetProgItrInterOpEventCount(void* itr, int32_t flow, int32_t* count);
int32_t qv_GetProgItrInterOpEvent(void* itr, int32_t flow, int32_t index, int32_t* event);
/* The tools loaded anywhere on the machine, ascending. */
int32_t qv_GetProgItrNumLoadedTools(void* itr, int32_t* count);
int32_t qv_GetProgItrLoadedTools(void* itr, int32_t* tools);
int32_t qv_GetProgItrNumReleasedSyncs(void* itr, int32_t* count);
int32_t qv_GetProgItrReleasedSyncID(void* itr, int32_t index, qv_SyncID* id);
/* Flows 0 to 32 (-3 otherwise); a flow the machine lacks is done. */
int32_t qv_GetProgItrFlowBlocked(void* itr, int32_t flow, int32_t* blocked);
int32_t qv_GetProgItrFlowDone(void* itr, int32_t flow, int32_t* done);
/* 0 without writing for a null out; -1 for a position kind outside 0 to 12. */
int32_t qv_GetProgItrState(void* itr, int32_t flow, ProgItrFlowState* out);
int32_t qv_GetProgOpNum(void* itr, int32_t* op);
int32_t qv_GetProgNextOpNum(void* itr, int32_t* op);
int32_t qv_GetProgZPasses(void* itr, int32_t* n);
int32_t qv_GetProgZPassIndex(void* itr, int32_t* n);
int32_t qv_GetProgRotations(void* itr, int32_t* n);
int32_t qv_GetProgRotationIndex(void* itr, int32_t* n);
int32_t qv_GetProgOrigins(void* itr, int32_t* n);
int32_t qv_GetProgOriginIndex(void* itr, int32_t* n);
int32_t qv_GetProgSpindleRPM(void* itr, double* rpm);
int32_t qv_GetProgSpindleRPMFixed(void* itr, int32_t* fixed);
/* The flow's interpolation-set rotary values (first, second, 0) in degrees at parameter t of its
   current element (t 1: where the axes stand; before the end of an XYZABC element its own
   values; of a tool-axis element the values that turn the tool along its axis at t, followed
   from the element's start and from where the axes stand); -2 with zeros when there is none: no
   element, no step since the reset, a set without a linear or a rotary axis, a parameter
   outside 0 to 1 (beyond a rounding of 1e-9) or not a number.
   qv_GetProgWorkpieceAngles: flow 1 at its end, in radians. */
int32_t qv_GetProgItrRotAngles(void* itr, int32_t flow, double t, double* angles3);
int32_t qv_GetProgWorkpieceAngles(void* itr, double* angles3);
/* A tool's position in a work piece's frame (work piece 0: the group's own): tool 0 (or its
   number) the loaded one, bit 15 the group's own node; the work piece's rotary axes (and with
   bit 15 the group's) at 0. (0, 0, 0) without a work piece. Another tool of the group is
   loaded on a copy of the tree for the calculation; -3 for a tool that is not in the group. */
int32_t qv_GetProgItrTGPos(void* itr, int32_t tg, int32_t tool, int32_t wp, double* point3);

/* ---- Turret groups, stations and work pieces --------------------------------------------------
   Turret groups and work pieces are numbered from 1; -1 for a number the machine lacks unless a
   function says otherwise. Lengths are in part units; names fill 256-byte buffers (at most 255
   characters); matrices are twelve doubles, boxes the minimum then the maximum corner. */
/* -2 for a null text; -1 (empty text) for a group or work piece the machine lacks. */
int32_t qv_GetTGName(int32_t tg, char* name256);
int32_t qv_GetTGPosition(int32_t tg, double* point3);
int32_t qv_GetTGBOffset(int32_t tg, double* offset);
/* The back-end kind 0 to 32; 8 (and -1) for a group the machine lacks. */
int32_t qv_GetTGBackHolder(int32_t tg, int32_t* kind);
/* -2 for a kind outside 0 to 32. */
int32_t qv_SetTGBackHolder(int32_t tg, int32_t kind);
int32_t qv_GetTGReverseB(int32_t tg, int32_t* reversed);
/* 1 for a part that is not a lathe part; -1 for a null out. */
int32_t qv_GetTGCalcTlOffsets(int32_t tg, uint8_t* calc);
int32_t qv_GetTGMinToolPos(int32_t tg, int32_t* pos);
int32_t qv_GetTGMaxToolPos(int32_t tg, int32_t* pos);
int32_t qv_GetTGPosLiveTooling(int32_t tg, int32_t pos, int32_t* live);
int32_t qv_TGHasAnyLiveTooling(int32_t tg, int32_t* live);
/* Axes 0, 1, 2 (X, Y, Z or A, B, C); -2 for another index. */
int32_t qv_GetTGHasLinAxis(int32_t tg, int32_t axis, uint8_t* has);
int32_t qv_GetTGHasRotAxis(int32_t tg, int32_t axis, uint8_t* has);
/* -1 also when the chain has no such axis. */
int32_t qv_GetTGLinAxisLimits(int32_t tg, int32_t axis, uint8_t* limited, double* minMax2);
/* The number of rotary axes (0, 1, 2) and their indices (-1 when absent); -1 for a bad group. */
int32_t qv_GetTGRotAxes(int32_t tg, int32_t* first, int32_t* second);
/* which 0 the first, another the second rotary axis: -2 bad group, -3 no such axis. */
int32_t qv_GetTGRotAxisLimits(int32_t tg, int32_t which, int32_t* limited, double* minMax2);
/* -1 bad group, -2 bad work piece, -3 null matrix. */
int32_t qv_GetTGToPartMatrix(int32_t tg, int32_t wp, double* matrix12);
int32_t qv_GetPartToTGMatrix(int32_t wp, int32_t tg, double* matrix12);
/* Tool 1 to 999 of status 2 (else -1); type 0 gives -2, a type above 9 -3. */
int32_t qv_SetMTlFrontHolderType(int32_t tool, int32_t type);
int32_t qv_GetWPName(int32_t wp, char* name256);
int32_t qv_GetPartStationSpins(int32_t wp, int32_t* spins);
int32_t qv_GetWPHasLinAxis(int32_t wp, int32_t axis, uint8_t* has);
int32_t qv_GetWPLinAxisLimits(int32_t wp, int32_t axis, uint8_t* limited, double* minMax2);
/* The Z part offset is read less the chuck width and written plus it, where the width counts
   (a spinning work piece without guide bushing); X and Y read 0 on a spinning work piece. */
int32_t qv_GetWPPartOffset(int32_t wp, double* offset);
int32_t qv_GetWPPartOffsetEx(int32_t wp, int32_t axis, double* offset);
int32_t qv_SetWPPartOffset(int32_t wp, double offset);
int32_t qv_SetWPPartOffsetEx(int32_t wp, int32_t axis, double offset);
int32_t qv_GetWPChuckWidth(int32_t wp, double* width);
int32_t qv_SetWPChuckWidth(int32_t wp, double width);
int32_t qv_GetWPCutOffWidth(int32_t wp, double* width);
int32_t qv_SetWPCutOffWidth(int32_t wp, double width);
int32_t qv_GetWPFrontFaceAllowance(int32_t wp, double* allowance);
int32_t qv_SetWPFrontFaceAllowance(int32_t wp, double allowance);
int32_t qv_GetWPBackFaceAllowance(int32_t wp, double* allowance);
int32_t qv_SetWPBackFaceAllowance(int32_t wp, double allowance);
/* Work pieces with a guide bushing only (else -1). */
int32_t qv_GetWPGuideBushFaceZ(int32_t wp, double* v);
int32_t qv_SetWPGuideBushFaceZ(int32_t wp, double v);
int32_t qv_GetWPGuideBushTotalDepth(int32_t wp, double* v);
int32_t qv_SetWPGuideBushTotalDepth(int32_t wp, double v);
int32_t qv_GetWPGuideBushInnerDepth(int32_t wp, double* v);
int32_t qv_SetWPGuideBushInnerDepth(int32_t wp, double v);
int32_t qv_GetWPGuideBushOuterDia(int32_t wp, double* v);
int32_t qv_SetWPGuideBushOuterDia(int32_t wp, double v);
int32_t qv_GetWPCheckSwiss(int32_t wp, uint8_t* flag);
int32_t qv_SetWPCheckSwiss(int32_t wp, int32_t flag);
/* Always 1 on a machine with one work piece; the setters store 1 only for the value 1. */
int32_t qv_GetWPInitialStock(int32_t wp, int32_t* on);
int32_t qv_SetWPInitialStock(int32_t wp, int32_t on);
int32_t qv_GetWPPreloadStock(int32_t wp, int32_t* on);
int32_t qv_SetWPPreloadStock(int32_t wp, int32_t on);
/* The stock box in the work piece's XY coordinate system, or converted into cs (0: none). */
int32_t qv_GetWPStockBox(int32_t wp, double* box6);
int32_t qv_GetWPStockBoxEx(int32_t wp, int32_t cs, double* box6);
int32_t qv_SetWPStockBox(int32_t wp, const double* box6);
int32_t qv_StockIsExtruded(int32_t w, int32_t* out);
int32_t qv_GetWorkpieceClearance(int32_t wp, double* xyz3);
int32_t qv_SetWorkpieceClearance(int32_t wp, double x, double y, double z);
int32_t qv_HasExtToolChange(void);
int32_t qv_RotaryAxisLimitsEnabled(void);
int32_t qv_HasRotary(void);
int32_t qv_HasRotaryWrap(void);
/* The tool-change park location's axis 0, 1, 2 (X, Y, Z): its type, 0 for X and Z of a spinning
   work piece without an entry, else 3; -2 for numbers the machine lacks or a null out. */
int32_t qv_GetTCLinAxisType(int32_t wp, int32_t tg, int32_t axis, int32_t* type);
int32_t qv_SetTCLinAxisType(int32_t wp, int32_t tg, int32_t axis, int32_t type);
int32_t qv_SetLinTCVal(int32_t wp, int32_t tg, int32_t axis, double value);
/* -1 for an operation that does not exist. A preference other than 0, 2, 3, 4 reads and stores
   as 1; lathe operations keep their fixed hint. */
int32_t qv_GetOpRotPref(int32_t op, int32_t* pref);
int32_t qv_SetOpRotPref(int32_t op, int32_t pref);
int32_t qv_GetOpRotLimits(int32_t op, int32_t which, int32_t* on, double* minimum, double* maximum);
int32_t qv_SetOpRotLimits(int32_t op, int32_t which, int32_t on, const double* minimum, const double* maximum);
/* The 44-byte records, copied unchanged; -2 when the operation's entry is empty. */
int32_t qv_GetRotHeadInterOpOverrides(int32_t op, uint8_t* record44);
int32_t qv_GetRotHeadIntraOpOverrides(int32_t op, uint8_t* record44);
int32_t qv_SetRotHeadInterOpOverrides(int32_t op, const uint8_t* record44);
int32_t qv_SetRotHeadIntraOpOverrides(int32_t op, const uint8_t* record44);
/* The translation of the group's lowest tool position, in part units; -1 for a bad group. */
int32_t qv_GetTGHolderAttachPos(int32_t tg, double* point3);
/* The tailstock (component 900 + n) in work piece n's part frame; (0, 0, 0) and -1 without one,
   -2 for a null point. */
int32_t qv_GetTailstockHomePos(int32_t n, double* point3);
/* Whether a rotary axis 0, 1, 2 (A, B, C) carries the work piece; -2 for another index. */
int32_t qv_GetWPHasRotAxis(int32_t wp, int32_t axis, uint8_t* has);
/* The rotary axes carrying the work piece, nearest first: their count (0, 1, 2) and indices (-1
   when absent); -1 (both -1) for a bad work piece. Limits: which 0 the first, another the second;
   -2 bad work piece, -3 no such axis. */
int32_t qv_GetWPRotAxes(int32_t wp, int32_t* first, int32_t* second);
int32_t qv_GetWPRotAxisLimits(int32_t wp, int32_t which, int32_t* limited, double* minMax2);
/* The work piece's machine-side coordinate systems of the XY, XZ, YZ and ZX planes (negative
   numbers); -1 for a bad work piece or a null out. */
int32_t qv_GetWPXYCS(int32_t wp, int32_t* cs);
int32_t qv_GetWPXZCS(int32_t wp, int32_t* cs);
int32_t qv_GetWPYZCS(int32_t wp, int32_t* cs);
int32_t qv_GetWPZXCS(int32_t wp, int32_t* cs);

/* ---- Views and display state ------------------------------------------------------------------ */
/* Matrices are exchanged as three rows of four doubles. The part-to-window matrix of the current
   view for the current CS; the orientation scaled by (scale, -scale, 1) and moved by the view's
   offset; the orientation alone. 0, or -1 for a null out. */
int32_t qv_GetViewMatrix(double out[12]);
int32_t qv_GetViewMatrixEx(double out[12]);
int32_t qv_GetViewOrientMatrix(double out[12]);
int32_t qv_GetViewScale(double* scale);
/* A matrix whose rotation part has no inverse is ignored with 0; -1 for null. SetViewMatrix keeps
   the rotation centre on its screen point, SetViewOrientMatrix keeps scale and offset. */
int32_t qv_SetViewMatrix(const double in[12]);
int32_t qv_SetViewOrientMatrix(const double in[12]);
/* 0 fits the part; otherwise the scale is multiplied by factor. -1 for a negative factor. */
int32_t qv_ZoomView(double factor);
/* Directions 0 -w, 1 +w, 2 -h, 3 +h, 4 (-w, -h), 5 (-w, +h), 6 (+w, -h), 7 (+w, +h), w and h the
   fraction of the window's width and height in whole pixels; others do nothing. 0. */
int32_t qv_PanView(int32_t direction, double fraction);
/* Turns the view by angle degrees about axis through centre (null: the origin), both in CS cs (0:
   the base CS of work piece 1). -1 for a positive cs that names no CS or a null axis. */
int32_t qv_RotView(int32_t cs, const double centre[3], const double axis[3], double angle);
/* 0 top, 1 front, 2 side flipped, 3 side, 4 front flipped, 5 top flipped, 6 isometric, 7 along
   the current CS; -1 for other numbers. */
int32_t qv_SetViewOrientation(int32_t view);
/* Commands 101 to 115 with their block of doubles (108/109: scale, offset x, y, 12 orientation
   terms; 110/111: eye, centre, up, scale, width, height; 112: look-at and projection matrices;
   113/114: a window pointer; 115: an orientation); other commands are the view menu's. -1 when a
   command that needs a block has none or its block holds a view that cannot be shown. */
int32_t qv_TrackballControl(int32_t command, int32_t a, int32_t redraw, void* block);
int32_t qv_PushDisplayState(void);
/* An empty stack changes nothing. 0. */
int32_t qv_PopDisplayState(void);
/* Kinds 0 to 22 as qv_GetDisplayState reads them: -2 when the governing item is disabled, -1 for
   kind 16, 17 or above 22 or a state out of range, else 0. */
int32_t qv_SetDisplayState(int32_t kind, int32_t state);
int32_t qv_SetCustomDisplayMode(int32_t mode);
/* 1 (low byte) ends an open drawing scope and opens one over the geometry window; 0 ends it. */
int32_t qv_SetGlobalDrawSync(int32_t on);
int32_t qv_Redraw(void);
/* -1 without an open part. */
int32_t qv_TriggerRedraw(void);

/* ---- Plug-in windows, alerts, progress and interface services ---------------------------------- */
/* Takes the first free window slot of 234 to 333 for the plug-in's window (id slot + 866) and
   writes it to slot; the close flag lets the program close the window at its close button. -1
   when no slot is free, for a null window or one that has a slot already. */
int32_t qv_ManageWindow(void* nativeWindow, intptr_t option, int32_t closeFlag, int32_t* slot);
/* The window stays the plug-in's. -1 for a slot outside 234 to 333 or an empty one. */
int32_t qv_UnmanageWindow(int32_t slot);
/* 0 hide, 5 show in front, 6 restore, 9 expand; other commands nothing. -1 as above. */
int32_t qv_ShowManagedWindow(int32_t slot, int32_t command);
/* Under one lock: 0 stores *value under key, 1 erases key (null key and null value: discards the
   map for the rest of the run), 2 writes key's value to *value. -1 key not found, no value for 0
   or another operation; -2 a null key otherwise; -3 after the discard. */
int32_t qv_ManageWindowHandleMap(void* key, void** value, int32_t operation);
/* Each text is cut at 254 characters. */
void qv_Ok_Alert(const char* a, const char* b, const char* c);
int32_t qv_Ok_Cancel_Alert(const char* a, const char* b, const char* c);
int32_t qv_SetBalloonHelp(int32_t on);
/* Message 78 with a block: code 100 gives p1, p2, p3 the fields at 64, 68 and 48, p4 the pointer
   at 52 and kind 2 (style 3 at 80) or 0; code 101 p1, p2 and kind 1. -1 otherwise. */
int32_t qv_HandleBalloonHelp(int32_t message, void* block, int32_t* kind, void** p1, void** p2, void** p3,
                             void** p4);
int32_t qv_StartProgress(const char* title);
/* -1 without progress; -2 for a fraction outside 0 to 1. */
int32_t qv_SetProgress(double fraction);
/* -1 without progress; -2 for a null title. */
int32_t qv_SetProgressTitle(const char* title);
int32_t qv_StopProgress(void);
/* The previous silent mode. */
int32_t qv_SetProgressSilent(int32_t silent);
/* The task manager's answer (1 go on), 0 while it is not running, -1 for numbers beyond 16 bits. */
int32_t qv_TaskManagerUpdateProgress(int32_t a, int32_t b, const char* text);
int32_t qv_ToggleTaskManager(void);
/* "%.*f" without trailing zeros of the fraction, "-0" as "0" (decimals -1: the dialogs' default);
   a counted string unless cText. -1 for a null out. */
int32_t qv_PrecisionString(char* out, double value, int32_t cText, int32_t decimals);
/* 5 for inches, 3 for millimetres: of the current process's tool with useTool, else of the part. */
int32_t qv_GetStringPrecision(int32_t useTool, int32_t* decimals);
int32_t qv_InitAPIStrs(int32_t list);
int32_t qv_SetInWinMsgLoop(int32_t on);
/* Into the display toolbar's message line, cut at 254 characters. */
int32_t qv_SetTBMessage(const char* text);
/* -1 without an open part. */
int32_t qv_UpdateUISel(void);
int32_t qv_UpdateSyncDlog(void);

/* ---- Cut-part rendering control --------------------------------------------------------------- */
/* A render callback gets its kind's data and its place in the kind's list: kinds 0 and 1 an
   operation starts and ends (first int32 the operation number), 2 the playback starts from the
   beginning, 3 and 4 the render display on and off, 5 the render out of date. */
typedef void (*qv_render_proc)(void* data, int32_t position);
/* Switches the render on through the actions palette when it is off and starts its display over. */
int32_t qv_InitRender(void);
/* Types 0, 1, 2: render modes 0, 1 and 4 (the machine simulation). */
int32_t qv_InitRenderEx(int32_t type);
/* Playback mode 0 to 2; -1 above 2 or without a part. */
int32_t qv_StartRender(uint32_t playbackMode, int32_t flag);
/* The throttle in percent; -1 for a null out. */
int32_t qv_GetRenderSpeed(int32_t* speed);
/* -1 for a speed outside 0 to 100 or while the render is off. */
int32_t qv_SetRenderSpeed(int32_t speed);
/* Adds the procedure to kind 0 to 5 once; -1 for another kind. */
int32_t qv_SetRenderCallBack(uint32_t kind, qv_render_proc proc);
/* -1 without a part; -2 for a CS that is not valid; -3 unless display items 6 and 7 are on. */
int32_t qv_SetRenderCS(int32_t cs);
int32_t qv_GetRenderMatrix(double out[12]);
/* Null clears the position the playback runs to; a position kind outside 0 to 12 is dropped. */
int32_t qv_SetCurRenderPos(const ProgItrFlowState* position);
/* -1 for a flow that is finished, does not exist or has no operation; nothing written for null. */
int32_t qv_GetRenderState(int32_t flow, ProgItrFlowState* state);
/* The API code of the flow's element (a rapid made a feed move counts as RAPID); -1 without an
   element. With a null out: 1 when the flow has an element, else 0. */
int32_t qv_GetRenderFeatType(int32_t flow, int32_t* type);
/* The end parameter of the flow's step, 1.0 without one. */
int32_t qv_GetRenderFeatParam(int32_t flow, double* param);
/* Position and tool axis in the CS of the operation's work piece; -1 for a finished flow, one
   without an operation or a lathe utility operation. */
int32_t qv_GetRenderFlowPos(int32_t flow, double position[3], double toolAxis[3]);
/* The material boundaries under pixel (column, row), at most count: the top and bottom of each
   layer, nearest first, in CS cs (0: the screen with depths times the view scale), each with the
   number of its layer in ids. -1 when none is there or count is 0 or less; -2 without memory. */
int32_t qv_GetRenderPos(int32_t cs, int32_t column, int32_t row, int32_t count, int32_t* number, int32_t* ids,
                        double* points);
/* The rendered stock's volume of the work piece; -1 when it does not exist. */
int32_t qv_GetRenderVolume(int32_t workPiece, double* volume);
/* One wall-thickness measurement of the machine simulation at (a, b, c), while the geometry window
   is under its control: the two points the wall lies between and its thickness (each out may be
   null). -1 otherwise or when the simulation finds no wall there. */
int32_t qv_GetRenderWallThickness(int32_t a, int32_t b, int32_t c, double first[3], double second[3],
                                  double* thickness);
/* A pick procedure is stored with its value in the pick hit of the polygon nearest the pick
   pixel; whoever asked for the pick calls it. */
typedef void (*qv_pick_proc)(void* record, int32_t value);
/* Rasterises a polygon of count points (render space: window pixels and depth, three doubles
   each) in the render's pick mode with the procedure and value. With cull set and normals given
   a polygon none of whose normals faces the eye is skipped while back faces are culled; one
   wholly outside the view rectangle on one side is skipped. -1 when enable is 0, for no points or
   a count below 1; else 0. */
int32_t qv_PickRenderPoly(qv_pick_proc proc, int32_t value, int32_t count, const double* points,
                          const double* normals, int32_t cull, int32_t enable);
/* Tool pictures drawn by the machine simulation: the module's answer, -1 when it is not loaded.
   qv_RenderMillTool is qv_RenderMillToolEx with flag 1. */
int32_t qv_RenderLatheTool(void* target, int32_t a, int32_t b, int32_t c, int32_t flag);
int32_t qv_RenderMillToolEx(void* target, int32_t a, int32_t b, int32_t c, int32_t flag);
int32_t qv_RenderMillTool(void* target, int32_t a, int32_t b, int32_t c);
/* The profile of form tool (mill type 19) drawn on light grey in a width x height picture,
   written to path as an 8-bit BMP over the program's image palette. -1 for a lathe tool, no
   tool, a size outside 1 to 4096, no picture or a palette without 256 colours; -2 for a mill
   tool that is not a form tool or a path that cannot be written; 0 written. */
int32_t qv_RenderMillFormTool(const char* path, int32_t tool, int32_t width, int32_t height);

/* ---- Plug-in entries and menus ------------------------------------------------------------------ */
/* -1 for a null count. */
int32_t qv_GetNumPlugInEntry(int32_t* count);
/* dllPath holds 260 bytes and title 80: at most 259 and 79 characters and a NUL are written.
   -1 for an index outside 0 to count - 1. */
int32_t qv_GetPlugInEntry(int32_t index, char* dllPath, char* title, int32_t* dispatch, int32_t* menu,
                          int32_t* item);
/* For the plug-in being initialised: bit 0 its entries in a submenu of the plug-in menu, bit 1 in
   a menu of their own. The host sets it back to 1 before each plug-in. */
int32_t qv_SetPlugInMenuStyle(int32_t style);

/* ---- Callback registration ---------------------------------------------------------------------- */
/* Stores the procedure in the machine-simulation slot, replacing the one stored; -1 for a type
   other than 0 (the stored one stays). The program never calls it: the simulation module asks for
   it through qv_GetMachineSimCallBack. */
int32_t qv_SetMachineSimCallBack(int32_t type, void* proc);
/* Removes the named callback whose name equals name byte for byte; -1 for a null or empty name,
   -2 when none has that name. */
int32_t qv_RemoveNamedCallback(const char* name);
/* Each adds the procedure to the end of a row unless the row holds it already; a row outside
   the registry gives -1 and stores nothing, otherwise 0.
   Draw rows 0 to 9 of the geometry window: 0 as a full repaint begins and 1 when it has finished
   (data: an int32, 1 when the repaint also draws the selected operations' toolpaths), 2 when the
   extents are measured (data: six doubles min x, y, z, max x, y, z; answer 0 when filled), 3 after
   the workgroups are drawn (top, left, bottom, right), 5 the window refreshed from its image
   (top, left, bottom, right), 7 the same in render mode and 8 at the end of a drawing pass (left,
   top, right, bottom); row 9 is never called. Only row 2's answer is read. */
int32_t qv_SetDrawCallBack(int32_t row, int32_t (*proc)(void* data));
/* Event rows 0 to 10, called in order until one answers non-zero: window number, modifier word
   (1, 2 with control, +4 option, +8 command, +16 shift; 0 for row 10) and the point, key or
   pre-selection record. The fourth argument is the procedure's own slot, which it may ignore. */
int32_t qv_SetEventCallBack(int32_t kind, int32_t (*proc)(int32_t window, int32_t modifiers, void* data,
                                                          void* slot));
/* File rows 0 to 12: the data is null or the record {char path[512]; int32 file type}, so a
   procedure may read it as the part's path. */
int32_t qv_SetFileIOCallBack(int32_t event, void (*proc)(const char* path));
/* Called once in every idle pass, outside the dialog flag; the argument is the procedure's index
   in the list. Always 0. */
int32_t qv_SetIdleCallBack(void (*proc)(int32_t index));
/* Selection rows 0 (geometry), 1 (tools), 2 (processes) and 3 (operations). */
int32_t qv_SetSelectionCallBack(int32_t kind, void (*proc)(void* argument, int32_t index));
/* Window-message list 1, 2 or, for any other list value, 0; message 0 stands for every message and
   a pair stands in a list once; an answer of -1 consumes the message. Always 0. */
int32_t qv_SetWinEventCallBack(int32_t list, uint32_t message,
                               int32_t (*proc)(void* window, uint32_t message, uintptr_t wparam,
                                               intptr_t lparam));
/* Do-It rows 0 (before the operations are made) and 1 (after): the data is the current operation
   (0 when none, and always 0 for the first button, which clears the operation selection). */
int32_t qv_SetDoItButtonCallBack(int32_t row, void (*proc)(int32_t* currentOp));

/* ---- Tile lists --------------------------------------------------------------------------------- */
/* Types 0 tools (1 to 999), 1 processes (1 to 99), 2 operations (1 to 16,000); -1 for another type.
   The rows the list shows at once; the number at display row row (from 1). */
int32_t qv_GetTileListSize(int32_t type, int32_t* rows);
int32_t qv_GetTileListValue(int32_t type, int32_t row, int32_t* number);
/* The entry's 2-bit status (0 none, 2 complete); -2 for a number outside the list's range. */
int32_t qv_GetTileStatus(int32_t type, int32_t number, int32_t* status);
/* The actions palette's item 3 (tools) or 4 (processes and operations together) on or off. */
int32_t qv_ShowTileList(int32_t type);
int32_t qv_HideTileList(int32_t type);
/* -2 for a null shown (tested first). */
int32_t qv_TileListShown(int32_t type, int32_t* shown);
/* 1 when the entry is selected. -2 for a number outside the range or an entry that may not be
   handled (tools and processes complete, operations existing, complete ones only while
   qv_HandleOnlyCompleteOps is on); the process and operation lists are shown first. */
int32_t qv_GetTileSelect(int32_t type, int32_t number, int32_t* selected);
/* Selects (select != 0) or deselects the entry, showing its list first; a negative number is the
   same entry without showing the list. -2 as qv_GetTileSelect. */
int32_t qv_SetTileSelect(int32_t type, int32_t number, int32_t select);
/* Frees number by moving the entries from there up to the first free number one place on; -2
   outside the range, -3 when no number from there to the list's end is free. */
int32_t qv_InsertTile(int32_t type, int32_t number);
/* Selects from and moves the selected entries to to (insert: also onto a taken number); the list
   is shown. -2 when either is outside the range, -3 when there is no entry from. */
int32_t qv_MoveTile(int32_t type, int32_t from, int32_t to, int32_t insert);
/* The entry's tile scrolled into view and drawn again; -2 unless 1 <= number <= the length. */
int32_t qv_RedrawTile(int32_t type, int32_t number);
int32_t qv_RedrawTiles(int32_t type);
/* first becomes the first visible number: 0 or less gives 1, a value past the last page gives
   the last page (length - rows + 1). Tile events get action 4 with first and the new first. */
int32_t qv_SetTileListStart(int32_t type, int32_t first);
/* As qv_SetTileListStart; with bit 1 of flags (2) a first already among the rows shown leaves the
   list as it is. Tile events get action 4 with the number asked (or the first kept) twice. */
int32_t qv_ScrollTileListEx(int32_t type, int32_t first, int32_t flags);
int32_t qv_ScrollTileList(int32_t type, int32_t first); /* flags 1 */
/* The picture of a custom process type's tile; -1 for a null or empty name, one longer than 255
   characters, a null picture or a name that has one (qv_ClearCustomTileBitmap frees it). */
struct PixMap;
int32_t qv_SetCustomTileBitmap(const char* name, struct PixMap** picture);
/* Tile events: list 0 tools, 1 processes, 2 operations, 3 another list. Actions: 0 selection
   changed (value 1 selected), 2 double click, 3 click (value 1 with the control flag), 4 scrolled
   (number asked, value the first visible), 5 deleted, 7 a tile drawn (extra points to an int32
   holding -1: a colour 0x00BBGGRR written there paints the tile's marker), 8 moved (number the
   old, value the new), 9 created. */
struct qv_tile_event {
  int32_t list;
  int32_t action;
  int32_t number;
  int32_t value;
};
struct qv_tile_event_ex {
  int32_t list;
  int32_t action;
  int32_t number;
  int64_t extra;
};
/* A plain procedure's answer is ignored; an extended one answering 0 stops the later ones. */
typedef int32_t (*qv_tile_event_proc)(struct qv_tile_event* event, void* userData);
typedef int32_t (*qv_tile_event_ex_proc)(struct qv_tile_event_ex* event, void* userData);
/* Adds the procedure at the end, replacing its earlier entry of either kind; -1 for a null one. */
int32_t qv_SetTileEventCallback(qv_tile_event_proc proc, void* userData);
int32_t qv_SetTileEventExCallback(qv_tile_event_ex_proc proc, void* userData);
/* -1 when the procedure has no entry. */
int32_t qv_RemoveTileEventCallback(void* proc);
/* Runs the command of entry index of a qv_GetCMDTable table as its command key; -1 for a null
   table or an index outside it. */
int32_t qv_RunCMDTableEntry(void* table, int32_t index);

/* ---- Tools by field number, the tool table, holders and materials ----------------------------
   The tool argument's low 16 bits are the tool number. Lengths are in the part's units (the
   setters convert them into the tool's own units), angles in degrees. */
/* Fields 0-127 (mill tools and every tool) and 200-258 (lathe tools): 0; -1 for no tool, a field
   not listed or one that does not apply (output unchanged), -2 (D 258, S 10), the status of I 247.
   value: 1, 2 or 3 doubles by field; fields 112, 113, 208 and 209 are (z, x). text: 256 bytes. */
int32_t qv_GetToolInfoD(int32_t tool, int32_t field, double* value);
int32_t qv_SetToolInfoD(int32_t tool, int32_t field, const double* value);
int32_t qv_GetToolInfoI(int32_t tool, int32_t field, int32_t* value);
/* -1 also for a null value and a value outside the field's range; I 100 and 200 with another
   kind replace the tool by a new one of that kind at the same number. */
int32_t qv_SetToolInfoI(int32_t tool, int32_t field, const int32_t* value);
int32_t qv_GetToolInfoS(int32_t tool, int32_t field, char* text);
int32_t qv_SetToolInfoS(int32_t tool, int32_t field, const char* text); /* -2 for field 10 */
/* Tools of status 2 among 1-999 (all != 0: every used entry), ascending; the list must hold the
   count. Selected: those of them selected in the tool list. -1 for a null pointer. */
int32_t qv_GetNumTools(int32_t* count);
int32_t qv_GetNumToolsEx(int32_t* count, int32_t all);
int32_t qv_GetToolIndexList(int32_t* tools);
int32_t qv_GetToolIndexListEx(int32_t* tools, int32_t all);
int32_t qv_GetNumSelTools(int32_t* count);
int32_t qv_GetSelToolIndexList(int32_t* tools);
/* error: 0 usable, 1 empty entry, 2 a lathe tool in a part that is not a lathe part, 3 its
   turret group is not in the machine. -1 for a null error. */
int32_t qv_GetToolError(int32_t tool, int32_t* error);
/* By (turret group, position in it); an undo step. */
int32_t qv_SortTools(void);
/* Renumbers the tools into the order of the listed numbers; tools not listed come first, in
   their present order. -1 for a negative count or a null list. */
int32_t qv_ReorderTools(int32_t count, const int32_t* order);
/* Rows 0-9 (-1 otherwise): 5 before a tool is deleted, 6 after, 7 created or changed. */
int32_t qv_SetToolCallBack(int32_t row, int32_t (*proc)(int32_t tool, void* data));
/* The cached tool and turret matrices of a tool / of every tool. */
int32_t qv_InvalidateToolCSCache(int32_t tool);
int32_t qv_InvalidateEntireToolCSCache(void);
/* Custom holder: tools 1-999 of status 2, else -1; a null pointer -2. The comment: at most 255
   bytes and a NUL (UTF-8) into 256 bytes. Dimensions: read in part units, stored as given. The
   position is (0, 0, offset); the matrix form writes only m[11]. Solid: -3 (and -1) when the
   holder is not of type 4 or its solid is gone; set: -2 for a solid that does not exist, 0 none.
   Type: 0 none, 3 the tool's standard holder, else the custom type 0-5 (set: -2 outside). */
int32_t qv_GetToolHolderAutomatic(int32_t tool, int32_t* flag);
int32_t qv_SetToolHolderAutomatic(int32_t tool, int32_t flag);
int32_t qv_GetToolHolderComment(int32_t tool, char* text);
int32_t qv_SetToolHolderComment(int32_t tool, const char* text);
int32_t qv_GetToolHolderDimensions(int32_t tool, double* dims2);
int32_t qv_SetToolHolderDimensions(int32_t tool, const double* dims2);
int32_t qv_GetToolHolderExternalRef(int32_t tool, void** ref);
int32_t qv_SetToolHolderExternalRef(int32_t tool, void* ref);
int32_t qv_GetToolHolderPos(int32_t tool, double* pos3);
int32_t qv_SetToolHolderPos(int32_t tool, const double* pos3);
int32_t qv_GetToolHolderMatrix(int32_t tool, double* m12);
int32_t qv_SetToolHolderMatrix(int32_t tool, const double* m12);
int32_t qv_GetToolHolderSolidRef(int32_t tool, int32_t* solid);
int32_t qv_SetToolHolderSolidRef(int32_t tool, int32_t solid);
int32_t qv_GetToolHolderType(int32_t tool, int32_t* type);
int32_t qv_SetToolHolderType(int32_t tool, int32_t type);
/* The material file: -5 while a plug-in's material database serves; -1 (count 0) for none. */
int32_t qv_GetNumFamily(int32_t* count);
int32_t qv_GetNumAlloy(int32_t family, int32_t* count);
int32_t qv_GetNumMaterial(int32_t family, int32_t alloy, int32_t* count);
/* A plug-in's material database: its list sizes. */
int32_t qv_GetNumFamily2(int32_t* count);
int32_t qv_GetNumAlloy2(int32_t* count);
int32_t qv_GetNumHardness(int32_t* count);
/* Installing one: slots 0-998 (-1 otherwise) of its number, text and user-interface functions;
   -2 for a null function. */
int32_t qv_SetMatNumCB(int32_t slot, int32_t (*proc)(int32_t index, int32_t* count));
int32_t qv_SetMatStringCB(int32_t slot, int32_t (*proc)(int32_t index, int32_t item, char* buffer));
int32_t qv_SetMatUICB(int32_t slot, int32_t (*proc)(int32_t index, void* data, int32_t value));

/* ---- Intermediate tooling (tool blocks and fixtures) -----------------------------------------
   The blocks and fixtures are a module's own, which registers named callbacks; each function
   below hands its arguments on to the callback named with it and answers its result, or -1 (a
   flag: 0) without a call when the callback is not registered. "Level" functions also need the
   API level 1 (qvi_SetIntermediateToolingApiVersion; -1 at start-up). */
int32_t qvi_SetIntermediateToolingApiVersion(int32_t level);
uint8_t qvi_UsingCurrentIntermediateToolingApi(void);
/* Level; "cbIntermediateToolingOption" with the code: 1 launch, 91 the user folder changed, 93
   does the machine use tool blocks, 94 fixtures (1: yes). */
int32_t qvi_IntermediateToolingOption(int32_t option);
int32_t qvi_LaunchIntermediateTooling(void);
uint8_t qvi_DoesMachineUseToolblocks(void);
uint8_t qvi_DoesMachineUseFixtures(void);
uint8_t qvi_DoesMachineUseIT(void);
/* Level; "cbDoesToolStationUseIT" (group, station), its byte answer. */
uint8_t qvi_DoesToolStationUseIT(int32_t group, int32_t station);
uint8_t qvi_DoesToolGroupUseIT(int32_t group);
/* Level and an open part: "cbIntermediateToolingPartSetup" (flag), "cbITRefreshImage" (). */
int32_t qvi_IntermediateToolingPartSetup(uint8_t flag);
int32_t qvi_ITRefreshImage(void);
/* Level: "cbGetITFolder"; folder holds 1,024 bytes: at most 1,023 characters and a NUL. */
int32_t qvi_GetITFolder(char* folder);
/* Level: asks the tool dialog to refresh its tool's intermediate tooling; -1 when it cannot. */
int32_t qvi_RefreshTlIT(void);
/* Level. The folder: 1 to 1,022 characters (a buffer of 1,024 bytes on reading); another text
   keeps the stored one and sets use-user-folder to 0. notify: option 91 afterwards. */
int32_t qvi_GetIntermediateToolingPrefQuickView(uint8_t* on);
int32_t qvi_SetIntermediateToolingPrefQuickView(int32_t on);
int32_t qvi_GetIntermediateToolingPrefUserFolder(uint8_t* use, char* folder);
int32_t qvi_SetIntermediateToolingPrefUserFolder(uint8_t use, const char* folder, uint8_t notify);
/* 1 at start-up; only kept. */
uint8_t qvi_GetAllBlocksDirty(void);
uint8_t qvi_GetAllFixturesDirty(void);
int32_t qvi_SetAllBlocksDirty(int32_t dirty);
int32_t qvi_SetAllFixturesDirty(int32_t dirty);
/* Level and a ready tool: its intermediate-tooling CS name. */
int32_t qvi_SetToolITCSName(int32_t tool, const char* name);
/* The view the last zoom to the selection replaced, put back once (nothing when none); 0. */
int32_t qvi_UnZoomSel(void);
/* The machine tree's node names into 256 bytes: "MARSK HOLDER ATTACH n", "MARSK PART n", "Pn",
   "MARSK Tn", "MARSK TOOLPOS (group, position)", "MARSK TOUCHOFF n". -1 for a null text. */
int32_t qvi_GetMachHolderAttachName(int32_t number, char* text);
int32_t qvi_GetMachPartCSName(int32_t number, char* text);
int32_t qvi_GetMachPartCSUserName(int32_t number, char* text);
int32_t qvi_GetMachToolName(int32_t number, char* text);
int32_t qvi_GetMachToolPosName(int32_t group, int32_t position, char* text);
int32_t qvi_GetMachToolTouchOffName(int32_t number, char* text);
/* "cbIT_GetText" (kind 1 block type, 2 shank size, 3 fixture type; code; text): 0 when it
   answers true, -2 when false. IsShankSizeValid: the answer into *valid, 0. */
int32_t qvit_GetBlockTypeText(int32_t code, char* text);
int32_t qvit_GetShankSizeText(int32_t code, char* text);
int32_t qvit_GetFixtureTypeText(int32_t code, char* text);
int32_t qvit_IsShankSizeValid(int32_t code, uint8_t* valid);
/* The current fixture or block: two texts of 256 bytes, copied out when the module answers 0. */
int32_t qvit_Setup_Node_GetFixture(int32_t node, void* unused, char* first, char* second);
int32_t qvit_Setup_Part_GetFixture(int32_t index, void* out, char* first, char* second);
int32_t qvit_Setup_Station_GetBlock(int32_t group, int32_t station, char* first, char* second);
int32_t qvit_Setup_Tool_GetBlock(int32_t tool, char* first, char* second);
/* Blocks, machine and set-up information. The Info forms take a field, an index (-1 for one
   value; the node forms have none) and the values as (integer, byte, double, text) pointers;
   the I, B, D and S forms pass index -1 and only their own value (a setter's by address). The
   list forms pass their field (blocks 18 types, 22 shank sizes; stations 6 types, 11 shanks, 22
   custom sub-positions), the count as the index and the list as the integer pointer. */
int32_t qvit_Blocks_EditBlock(int32_t action, void* item, intptr_t value);
int32_t qvit_Blocks_AddNewBlock(void* item, intptr_t value);
int32_t qvit_Blocks_DeleteBlock(void* item, intptr_t value);
int32_t qvit_Blocks_EditMake(int32_t action, void* item, intptr_t value);
int32_t qvit_Blocks_AddNewMake(void* item);
int32_t qvit_Blocks_DeleteMake(void* item);
int32_t qvit_Blocks_RenameMake(void* item, intptr_t value);
int32_t qvit_Blocks_EditShank(int32_t action, void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_AddNewShankSize(void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_DeleteShankSize(void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_EditType(int32_t action, void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_AddNewType(void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_DeleteType(void* item, intptr_t value, int32_t code);
int32_t qvit_Blocks_GetNumMakes(void* out, uint8_t flag);
int32_t qvit_Blocks_GetMakeName(int32_t index, void* out);
int32_t qvit_Blocks_GetNumBlocks(void* make, void* out);
int32_t qvit_Blocks_GetName(void* make, int32_t index, void* out);
int32_t qvit_Blocks_GetInfo(void* make, void* block, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Blocks_GetInfoI(void* make, void* block, int32_t field, int32_t* value);
int32_t qvit_Blocks_GetInfoB(void* make, void* block, int32_t field, uint8_t* value);
int32_t qvit_Blocks_GetInfoD(void* make, void* block, int32_t field, double* value);
int32_t qvit_Blocks_GetInfoS(void* make, void* block, int32_t field, char* value);
int32_t qvit_Blocks_SetInfo(void* make, void* block, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Blocks_SetInfoI(void* make, void* block, int32_t field, int32_t value);
int32_t qvit_Blocks_SetInfoB(void* make, void* block, int32_t field, uint8_t value);
int32_t qvit_Blocks_SetInfoD(void* make, void* block, int32_t field, double value);
int32_t qvit_Blocks_SetInfoS(void* make, void* block, int32_t field, const char* value);
int32_t qvit_Blocks_GetListTypes(void* make, void* block, int32_t* list, int32_t count);
int32_t qvit_Blocks_GetListShankSizes(void* make, void* block, int32_t* list, int32_t count);
int32_t qvit_Machine_GetInfo(int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_GetInfoI(int32_t field, int32_t* value);
int32_t qvit_Machine_GetInfoB(int32_t field, uint8_t* value);
int32_t qvit_Machine_GetInfoD(int32_t field, double* value);
int32_t qvit_Machine_GetInfoS(int32_t field, char* value);
int32_t qvit_Machine_SetInfo(int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_SetInfoI(int32_t field, int32_t value);
int32_t qvit_Machine_SetInfoB(int32_t field, uint8_t value);
int32_t qvit_Machine_SetInfoD(int32_t field, double value);
int32_t qvit_Machine_SetInfoS(int32_t field, const char* value);
int32_t qvit_Machine_GetToolGroupInfo(int32_t group, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_GetToolGroupInfoI(int32_t group, int32_t field, int32_t* value);
int32_t qvit_Machine_GetToolGroupInfoB(int32_t group, int32_t field, uint8_t* value);
int32_t qvit_Machine_GetToolGroupInfoD(int32_t group, int32_t field, double* value);
int32_t qvit_Machine_GetToolGroupInfoS(int32_t group, int32_t field, char* value);
int32_t qvit_Machine_SetToolGroupInfo(int32_t group, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_SetToolGroupInfoI(int32_t group, int32_t field, int32_t value);
int32_t qvit_Machine_SetToolGroupInfoB(int32_t group, int32_t field, uint8_t value);
int32_t qvit_Machine_SetToolGroupInfoD(int32_t group, int32_t field, double value);
int32_t qvit_Machine_SetToolGroupInfoS(int32_t group, int32_t field, const char* value);
int32_t qvit_Machine_GetStationInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_GetStationInfoI(int32_t group, int32_t station, int32_t field, int32_t* value);
int32_t qvit_Machine_GetStationInfoB(int32_t group, int32_t station, int32_t field, uint8_t* value);
int32_t qvit_Machine_GetStationInfoD(int32_t group, int32_t station, int32_t field, double* value);
int32_t qvit_Machine_GetStationInfoS(int32_t group, int32_t station, int32_t field, char* value);
int32_t qvit_Machine_SetStationInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_SetStationInfoI(int32_t group, int32_t station, int32_t field, int32_t value);
int32_t qvit_Machine_SetStationInfoB(int32_t group, int32_t station, int32_t field, uint8_t value);
int32_t qvit_Machine_SetStationInfoD(int32_t group, int32_t station, int32_t field, double value);
int32_t qvit_Machine_SetStationInfoS(int32_t group, int32_t station, int32_t field, const char* value);
int32_t qvit_Machine_GetStationListTypes(int32_t group, int32_t station, int32_t* list, int32_t count);
int32_t qvit_Machine_GetStationListShanks(int32_t group, int32_t station, int32_t* list, int32_t count);
int32_t qvit_Machine_GetStationListCustomSubPos(int32_t group, int32_t station, int32_t* list, int32_t count);
int32_t qvit_Machine_GetAttachNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_GetAttachNodeInfoI(int32_t node, int32_t field, int32_t* value);
int32_t qvit_Machine_GetAttachNodeInfoB(int32_t node, int32_t field, uint8_t* value);
int32_t qvit_Machine_GetAttachNodeInfoD(int32_t node, int32_t field, double* value);
int32_t qvit_Machine_GetAttachNodeInfoS(int32_t node, int32_t field, char* value);
int32_t qvit_Machine_SetAttachNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_SetAttachNodeInfoI(int32_t node, int32_t field, int32_t value);
int32_t qvit_Machine_SetAttachNodeInfoB(int32_t node, int32_t field, uint8_t value);
int32_t qvit_Machine_SetAttachNodeInfoD(int32_t node, int32_t field, double value);
int32_t qvit_Machine_SetAttachNodeInfoS(int32_t node, int32_t field, const char* value);
int32_t qvit_Machine_GetFixtureNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_GetFixtureNodeInfoI(int32_t node, int32_t field, int32_t* value);
int32_t qvit_Machine_GetFixtureNodeInfoB(int32_t node, int32_t field, uint8_t* value);
int32_t qvit_Machine_GetFixtureNodeInfoD(int32_t node, int32_t field, double* value);
int32_t qvit_Machine_GetFixtureNodeInfoS(int32_t node, int32_t field, char* value);
int32_t qvit_Machine_SetFixtureNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Machine_SetFixtureNodeInfoI(int32_t node, int32_t field, int32_t value);
int32_t qvit_Machine_SetFixtureNodeInfoB(int32_t node, int32_t field, uint8_t value);
int32_t qvit_Machine_SetFixtureNodeInfoD(int32_t node, int32_t field, double value);
int32_t qvit_Machine_SetFixtureNodeInfoS(int32_t node, int32_t field, const char* value);
int32_t qvit_Setup_Node_GetListMatchingFixtures(int32_t node, int32_t* list, int32_t count, void* out);
int32_t qvit_Setup_Node_GetMatchingFixture(int32_t node, int32_t index, void* out);
int32_t qvit_Setup_Node_GetNumFixtures(int32_t node, void* out);
int32_t qvit_Setup_Node_AddFixture(int32_t node, intptr_t fixture);
int32_t qvit_Setup_Node_RemoveFixture(int32_t node, intptr_t fixture);
int32_t qvit_Setup_Node_RemoveAllFixtures(void);
int32_t qvit_Setup_Part_GetNumFixtures(void* out);
int32_t qvit_Setup_Part_RemoveFixture(int32_t index);
int32_t qvit_Setup_Part_RemoveAllFixtures(void);
int32_t qvit_Setup_Station_GetListMatchingBlocks(int32_t group, int32_t station, int32_t* list, int32_t count, void* out);
int32_t qvit_Setup_Station_GetMatchingBlock(int32_t group, int32_t station, int32_t index, void* out);
int32_t qvit_Setup_Station_SetBlock(int32_t group, int32_t station, intptr_t block);
int32_t qvit_Setup_Station_RemoveBlock(int32_t group, int32_t station);
int32_t qvit_Setup_Station_GetInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Setup_Station_GetInfoI(int32_t group, int32_t station, int32_t field, int32_t* value);
int32_t qvit_Setup_Station_GetInfoB(int32_t group, int32_t station, int32_t field, uint8_t* value);
int32_t qvit_Setup_Station_GetInfoD(int32_t group, int32_t station, int32_t field, double* value);
int32_t qvit_Setup_Station_GetInfoS(int32_t group, int32_t station, int32_t field, char* value);
int32_t qvit_Setup_Station_SetInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Setup_Station_SetInfoI(int32_t group, int32_t station, int32_t field, int32_t value);
int32_t qvit_Setup_Station_SetInfoB(int32_t group, int32_t station, int32_t field, uint8_t value);
int32_t qvit_Setup_Station_SetInfoD(int32_t group, int32_t station, int32_t field, double value);
int32_t qvit_Setup_Station_SetInfoS(int32_t group, int32_t station, int32_t field, const char* value);
int32_t qvit_Setup_Tool_GetListMatchingBlocks(int32_t tool, int32_t* list, int32_t count, void* out);
int32_t qvit_Setup_Tool_GetMatchingBlock(int32_t tool, int32_t index, void* out);
int32_t qvit_Setup_Tool_SetBlock(int32_t tool, intptr_t block);
int32_t qvit_Setup_Tool_RemoveBlock(int32_t tool);
int32_t qvit_Setup_Tool_GetInfo(int32_t tool, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Setup_Tool_GetInfoI(int32_t tool, int32_t field, int32_t* value);
int32_t qvit_Setup_Tool_GetInfoB(int32_t tool, int32_t field, uint8_t* value);
int32_t qvit_Setup_Tool_GetInfoD(int32_t tool, int32_t field, double* value);
int32_t qvit_Setup_Tool_GetInfoS(int32_t tool, int32_t field, char* value);
int32_t qvit_Setup_Tool_SetInfo(int32_t tool, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s);
int32_t qvit_Setup_Tool_SetInfoI(int32_t tool, int32_t field, int32_t value);
int32_t qvit_Setup_Tool_SetInfoB(int32_t tool, int32_t field, uint8_t value);
int32_t qvit_Setup_Tool_SetInfoD(int32_t tool, int32_t field, double value);
int32_t qvit_Setup_Tool_SetInfoS(int32_t tool, int32_t field, const char* value);

/* Utility items of an operation (kind 0 feed: source 0 own, 1 entry feed, 2 feed, 3 second
   value; 1 spindle: value, intValue reverse; 2 offset number; 3 text; 4 compensation mode; 5
   dwell: value, intValue flag; 6 stop flag; 7 sub-position: value; 8 minimum angle). -10 while
   the utility markers dialog is open. Get: defaults first (kind 9, source 4, element -1, param
   and value -1, intValue -1); an item below 0 answers 0 with nothing written; -1 no set, -2 no
   such item, -3 a kind outside 0-8. Texts: at most 255 bytes and a NUL. The forms without Ex
   see only the listed items: feed items whose source is not 3. */
int32_t qv_GetNumUtilToolEx(int32_t op, int32_t* count);
int32_t qv_GetUtilToolEx(int32_t op, int32_t* kind, int32_t* source, int32_t* element, double* param, double* value,
                         int32_t* intValue, char* text, int32_t item);
int32_t qv_GetNumUtilTool(int32_t op, int32_t* count);
int32_t qv_GetUtilTool(int32_t op, int32_t* source, int32_t* element, double* param, double* value, int32_t item);
int32_t qv_GetUtilToolList(int32_t op, int32_t* sources, int32_t* elements, double* params, double* values);
int32_t qv_GetUtilToolListEx(int32_t op, int32_t* kinds, int32_t* sources, int32_t* elements, double* params,
                             double* values, int32_t* intValues, char (*texts)[256]);
/* The values of `kind` into the item (an item of another kind keeps its own); -2 for an item
   outside the set. */
int32_t qv_SetUtilToolEx(int32_t op, int32_t item, int32_t kind, int32_t source, double value, int32_t intValue,
                         const char* text);
int32_t qv_SetUtilTool(int32_t op, int32_t item, int32_t source, double value);
/* Replace the listed items / the whole set (count > 0, kinds, elements and params given). */
int32_t qv_SetUtilToolList(int32_t op, int32_t count, const int32_t* sources, const int32_t* elements,
                           const double* params, const double* values);
int32_t qv_SetUtilToolListEx(int32_t op, int32_t count, const int32_t* kinds, const int32_t* sources,
                             const int32_t* elements, const double* params, const double* values,
                             const int32_t* intValues, const char (*texts)[256]);
/* -1 for an operation that does not exist; reset: the set is deleted first; then rebuilt. */
int32_t qv_UpdateUtilTools(int32_t op, int32_t reset);

/* A ready tool's outline (a lathe tool's placed profile) as points (x, y, b): b is 0, or the signed
   radius (+ counter-clockwise) of the arc that starts at the point. Mode 0 one point per element;
   mode 1 arcs as chords within the tolerance. Without points only *count (the number of points);
   with them, the buffer must hold that many. -1 bad tool, -2 mode, -3 mode 1 with tolerance <= 0,
   -4 empty outline. */
int32_t qv_GetToolShape(int32_t tool, double tolerance, int32_t mode, int32_t* count, double (*points)[3]);
/* A ready tool (1-999, else -1): its dialog opened on it, as a click on its tool-list row does. */
int32_t qv_OpenTool(int32_t tool);
/* 1 while the tooltips show window and item numbers instead of their help text, else 0. */
int32_t qv_GetToolTipIDMode(void);
/* A ready tool's (1-999) section as a new path (the caller's, freed with qv_PathDelete): a lathe
   tool's placed profile, another tool's outline turned a quarter turn into the XY plane. *path is
   null first; -1 bad tool or null path pointer, -2 empty, 1 when no profile can be built. */
int32_t qv_GetToolSectionPath(int32_t tool, QvPathHandle* path);
/* The holder's profile as a new path: the stored one (lathe tools with a custom holder of type 3),
   else a lathe tool's database holder outline in the tool frame. -2 null pointer, -3 none.
   Set: the stored profile replaced by a copy of path (tool event 7). Tools 1-999 of status 2. */
int32_t qv_GetToolHolderPath(int32_t tool, QvPathHandle* path);
int32_t qv_SetToolHolderPath(int32_t tool, QvPathHandle path);
/* A placed tool's tip-centre-to-preset vector in work piece wp's base CS; -1, nothing written,
   for a number without a tool or a work piece that does not exist. */
int32_t qv_GetToolTipCenterToPresetVec(int32_t tool, int32_t wp, double* vec3);
/* A ready tool in work piece wp (1-based) with the machine's rotary axes at axes (A, B, C; 0 is
   an axis's home); the forms with one value take the axes at (0, value, 0). -1 for a tool that is
   not ready, a work piece or tool the machine lacks, or a null pointer; nothing written then.
   OrientMatrix: the rotation from the tool into the work piece, rows of 3 x 4, translation 0.
   AxisVec: its third column, the tool axis (mill tools; -2 for others).
   ToTGVec(Ex): the turret group's origin with the axes at home minus the tool's position.
   TipCenterToPresetVecEx: the tool's tip centre minus its position; 0 0 0 for a mill tool. */
int32_t qv_GetToolOrientMatrix(int32_t tool, int32_t wp, const double* axes3, double* m12);
int32_t qv_GetToolAxisVec(int32_t tool, int32_t wp, double value, double* vec3);
int32_t qv_GetToolToTGVec(int32_t tool, int32_t wp, double value, double* vec3);
int32_t qv_GetToolToTGVecEx(int32_t tool, int32_t wp, const double* axes3, double* vec3);
int32_t qv_GetToolTipCenterToPresetVecEx(int32_t tool, int32_t wp, double value, double* vec3);
/* A ready tool's (1-999) section and shank outlines as new paths (the caller's), turned into the
   XY plane: option 1 gives the half on one side of the axis (a form mill's shank whole). A lathe
   tool: its placed profile and an empty shank path. Each handed out when its pointer is given
   (null first); -1 bad tool, -2 no section (nothing handed out), 1 no path could be made. */
int32_t qv_GetToolSectionPathEx(int32_t tool, int32_t option, QvPathHandle* shape, QvPathHandle* cut);
/* A form tool's drawn section replaced by a copy of path (null deletes it), run clockwise; a mill
   tool keeps the part at x >= 0 of a closed path and closes an open one to its axis. -1 bad
   tool, -2 a tool built from its dimensions, -4 a path without points, -5 an open path for a
   lathe tool, -6 nothing left. */
int32_t qv_SetToolSectionPath(int32_t tool, QvPathHandle path);

/* ---- Hole features: data and segments -------------------------------------------------------
   Holes are numbered 1 to N (0 names the import record while a hole import runs); a freed slot
   keeps its number. Segments are numbered from the top, 1 to the hole's count. Points and the
   axis cross in the XY CS of the hole's work piece. Bad hole or segment number -1, a field
   number outside the tables -5 (hole) or -2 (segment), a read-only field -4, a value outside its
   range -3, unless a line says otherwise. */
typedef struct HoleFeatureInfoX {
  int32_t origin;     /* 1 to 6: the import kind that brought the hole (2 recognised) */
  int32_t holeType;   /* 1 to 9, 0 not typed */
  int32_t source;     /* 1 at a geometry entity, 2 on a solid */
  int32_t solid;
  int32_t geoRef;     /* entity index x 20 + entity type */
  int32_t workgroup;
  int32_t workPiece;
  int32_t inch;
  double startHeight;
  double bottomAllowance;
  double pointAngle;  /* degrees */
  double axis[3];     /* from the bottom towards the top */
  double top[3];
  double bottom[3];   /* derived: ignored when set */
  int32_t endType;    /* 1, 3 cone tip; 2 through; 4 flat; 5 ball */
  uint8_t fill[4];
} HoleFeatureInfoX; /* 136 bytes */
typedef struct HoleSegmentInfoX {
  int32_t kind;       /* 1 plain, 2 threaded */
  int32_t shape;      /* 1 to 3 */
  double pitch;       /* millimetres */
  double startDiameter;
  double endDiameter;
  double startDepth;
  double endDepth;
} HoleSegmentInfoX; /* 48 bytes */
/* Integer fields 0 status, 1 selected, 2 origin (set: stores 0), 3 type, 4 source, 5 solid (set:
   source 2), 6 face count, 8 geometry reference (set: source 1), 9 workgroup, 10 work piece, 11
   inch, 18 end type (set: the bottom recomputed), 19 segment count, 20 CS, 21 import mark. */
int32_t qv_GetHoleFeatureInfoI(int32_t hole, int32_t field, int32_t* value);
int32_t qv_SetHoleFeatureInfoI(int32_t hole, int32_t field, int32_t value);
/* Number fields 12 start height, 13 bottom allowance, 14 point angle (set: the bottom
   recomputed), 15 axis, 16 top point (three doubles; set: the bottom is not recomputed), 17 the
   bottom point (read only). */
int32_t qv_GetHoleFeatureInfoD(int32_t hole, int32_t field, double* value);
int32_t qv_SetHoleFeatureInfoD(int32_t hole, int32_t field, const double* value);
/* Set: -3, nothing changed, for an origin outside 1 to 6, a source outside 1 and 2 or an end
   type outside 1 to 5; a type outside 1 to 9 is stored as 0. The bottom is recomputed. */
int32_t qv_GetHoleFeatureInfoX(int32_t hole, HoleFeatureInfoX* out);
int32_t qv_SetHoleFeatureInfoX(int32_t hole, const HoleFeatureInfoX* in);
/* Segment number fields 2 pitch (mm), 3 threads per inch (both 0 unless threaded with a pitch;
   a set above 0 makes the segment threaded, else the pitch 0), 4 and 5 start and end diameter, 6
   and 7 start and end depth (the bottom recomputed for the first and last segment), 8 length and
   9 taper half-angle in degrees (read only). */
int32_t qv_GetHoleSegmentInfoD(int32_t hole, int32_t segment, int32_t field, double* value);
int32_t qv_SetHoleSegmentInfoD(int32_t hole, int32_t segment, int32_t field, const double* value);
/* Segment integer fields 0 kind, 1 shape, 10 threaded (0 or 1). */
int32_t qv_GetHoleSegmentInfoI(int32_t hole, int32_t segment, int32_t field, int32_t* value);
int32_t qv_SetHoleSegmentInfoI(int32_t hole, int32_t segment, int32_t field, int32_t value);
/* Set: -2 for a kind outside 1 and 2 or a shape outside 1 to 3; the bottom is recomputed. */
int32_t qv_GetHoleSegmentInfoX(int32_t hole, int32_t segment, HoleSegmentInfoX* out);
int32_t qv_SetHoleSegmentInfoX(int32_t hole, int32_t segment, const HoleSegmentInfoX* in);
/* -2 for a bad hole number. */
int32_t qv_GetHoleFeatureNumSegments(int32_t hole, int32_t* count);
/* Appends a plain segment of shape 1 and zero sizes: number its segment number, out its values. */
int32_t qv_CreateHoleSegment(int32_t hole, int32_t* number, HoleSegmentInfoX* out);
/* Appends the segment as given; index (may be null) its 0-based position. */
int32_t qv_AddHoleSegment(int32_t hole, const HoleSegmentInfoX* segment, int32_t* index);
/* The segment becomes number position (count + 1 appends); -2 for a position below 0 or above
   count + 1; count (may be null) the new count. */
int32_t qv_InsertHoleSegment(int32_t hole, int32_t position, const HoleSegmentInfoX* segment,
                             int32_t* count);
/* count (may be null): the count before the removal. */
int32_t qv_RemoveHoleSegment(int32_t hole, int32_t segment, int32_t* count);
int32_t qv_ClearHoleFeatureSegments(int32_t hole);
int32_t qv_ClearHoleFeatureFaces(int32_t hole);
int32_t qv_ClearHoleContents(int32_t hole);
/* data: length, start diameter, end diameter, taper half-angle, threads per inch, pitch (the
   last two 0 when plain); -4 for a bad hole or segment number, -6 for a shape outside 1 to 3. */
int32_t qv_GetHoleFeatureSegmentData(int32_t hole, int32_t segment, int32_t* shape, double* data6,
                                     uint8_t* threaded);
/* Faces are the 64-bit ids of the LM face lists. Add: -2 when listed. Get: room for I 6 ids.
   Set: -2 for a count outside 1 to 999; a repeated id is kept once. */
int32_t qv_AddHoleFeatureFace(int32_t hole, uint64_t face);
int32_t qv_GetHoleFeatureFaces(int32_t hole, uint64_t* faces);
int32_t qv_SetHoleFeatureListFaces(int32_t hole, const uint64_t* faces, int32_t count);
/* A hole in the lowest free slot, or a new one: its number and its values (the bottom point of
   out is left as it was); inch as the part, status 1. */
int32_t qv_CreateHoleFeature(int32_t* hole, HoleFeatureInfoX* out);
/* -2 when the hole is not on a solid. */
int32_t qv_GetHoleFeatureSol(int32_t hole, int32_t* solid);
/* True for a bad number. */
uint8_t qv_HoleFeatureIsInch(int32_t hole);
/* The stored CS, and the XY CS of the hole's work piece; 1 for a bad number. */
int32_t qv_GetHoleFeatureCS(int32_t hole);
int32_t qv_GetHoleFeatureWPCS(int32_t hole);
/* The top point's Z in that XY CS, and that Z plus the start height. */
int32_t qv_GetHolePartTop(int32_t hole, double* z);
int32_t qv_GetHoleTopZ(int32_t hole, double* z);
double qv_GetHoleDiaTolerance(void);
/* A CS of the hole's work piece whose Z axis runs along the hole's axis: the first such CS, else
   a new one named "HFR_CS<n>". -1 when the axis or work piece cannot be read or a CS call fails. */
int32_t qv_CreateHoleFeatureCS(int32_t hole, int32_t* cs);
/* Requests to the hole recognition module's "cbRunHoleFr", called as (request, record address):
   1001 opens and 1002 refreshes its compound hole editor for the hole (the record's first int32 is
   the hole); 1021 asks for the hole's aligned coordinate system (record: int32 hole, int32 cs,
   int32 flag), whose cs and flag (1 when the record's flag is 1) are written where given. The
   module's non-zero answer is returned as it is; -1 when no such callback is registered. */
int32_t qv_OpenCompoundHoleEditor(int32_t hole);
int32_t qv_UpdateCompoundHoleEditor(int32_t hole);
int32_t qv_ActivateHoleAlignedCS(int32_t hole, int32_t* cs, uint8_t* flag);
/* The drilling tool's tip: its reference radius and half point angle; false for a tool without
   a tip. The length the tip adds (radius / tan half-angle), 0 when there is none. */
uint8_t qv_GetHoleToolTipRadiusAngle(int32_t tool, double* radius, double* halfAngle);
double qv_GetHoleToolTipLen(int32_t tool);

/* ---- Hole type and depths --------------------------------------------------------------------
   The hole's type from its segments (1 to 9; not stored), its validation, the comparison of two
   holes, the depths the drilling cycles use and the reversal of a through hole. */
/* The reference a first hole sets for the depths of the holes after it (56 bytes; the same
   definition as toolpaths/holes/hole_depth_ref.h). */
#ifndef KV_HOLE_DEPTH_REF_DEFINED
#define KV_HOLE_DEPTH_REF_DEFINED
typedef struct HoleDepthRef {
  int32_t hole;
  int32_t segment;            /* 1 when the segment could not be read */
  uint8_t inch;
  uint8_t matchOthers;        /* look for a matching segment in other holes */
  uint8_t compareLength;
  uint8_t compareDiameter;    /* the start diameter */
  uint8_t compareAngle;       /* the taper half-angle */
  uint8_t compareShapeThread;
  uint8_t fill1[2];
  double length;
  double startDiameter;
  double taperAngle;          /* degrees */
  int32_t shape;              /* -1 when the segment could not be read */
  uint8_t threaded;
  uint8_t fill2[3];
  double pitch;               /* millimetres; 0 unless threaded */
} HoleDepthRef;
#endif
int32_t qv_CalculateHoleType(int32_t hole);
/* 0 and the completed hole stored (status, work piece, CS, type, missing thread pitches from
   "e_ttbl.qtd" / "m_ttbl.qtd" of folder 7), else the first failing check with the hole
   unchanged: 2 origin, 4 source, 18 end type, 19 no segments, 100 x k kind and 100 x k + 1 shape
   of segment k, 8 the entity's CS or work piece, 5 the solid's, 3 too many segments for the
   type. */
int32_t qv_ValidateHoleFeature(int32_t hole);
/* Test 1 shapes and threads (-12, -13), 2 diameters (-22, -23), 3 lengths but the last (-32), 4
   the bottom Z (-41, -42, -43); -1 bad numbers, -11 other segment counts; 1 agree, 0 another
   test. */
int32_t qv_GroupSameBoreInfo(int32_t hole1, int32_t hole2, int32_t test, double tolerance);
int32_t qv_SetHFDepthFirstHole(int32_t hole, int32_t segment, int32_t matchOthers,
                               int32_t compareLength, int32_t compareDiameter,
                               int32_t compareAngle, int32_t compareShapeThread,
                               HoleDepthRef* out);
/* Modes 0 the top, 1 the end of the first cone, 2 the end of the first cylinder, 3 the full
   depth with the tip less the bottom allowance, 4 and 5 the start and end of the reference's
   segment (-999 when no segment matches it). relative: the Z level in cs instead of the depth.
   The first argument is not read. */
int32_t qv_GetHFEndDepth(int32_t unused, uint8_t relative, const HoleDepthRef* reference,
                         int32_t hole, int32_t mode, int32_t cs, double* depth,
                         double* startDiameter, double* endDiameter);
/* Start type 2: mode 4, 3: mode 5, else mode 0. */
int32_t qv_GetHFStartDepth(uint8_t relative, const HoleDepthRef* reference, int32_t hole,
                           int32_t startType, int32_t cs, double* depth);
/* The top's Z in cs and that Z plus the axis's Z times the start height (both may be null). */
int32_t qv_GetHFRStartLevels(int32_t hole, int32_t cs, double* topZ, double* startZ);
/* Top and bottom exchanged, the axis negated, the segments rebuilt from the bottom; -1 when the
   hole does not exist or is not through (end type 2). */
int32_t qv_ReverseHoleFeature(int32_t hole);

/* ---- Hole features: the table, selection, groups and the recognition module ----------------
   A hole is listed when it exists and, on a solid, the solid is not deleted and solids are
   shown; visible when it is shown where it lies (its workgroup visible, or its solid shown and
   not in the solids bag) and no hidden group lists it. List functions with a capacity answer -1
   and write nothing when it is below the count. */
int32_t qv_NumHoleFeatures(void);
int32_t qv_FirstHoleFeature(void);
int32_t qv_LastHoleFeature(void);
int32_t qv_GetListHoleFeatures(int32_t* holes, int32_t capacity);
/* True for 0 while a hole import runs. */
uint8_t qv_DoesHoleFeatureExist(int32_t hole);
/* The lowest existing hole at that entity (index x 20 + type) of the workgroup, or on that
   solid's face (a 64-bit LM face id); -1 when none. */
int32_t qv_GetHoleNumberFromGeoRef(int32_t workgroup, int32_t geoRef);
int32_t qv_GetHoleNumberFromFaceRef(int32_t solid, uint64_t face);
/* hole x 20 + 6, and back. */
int32_t qv_HFFeatureIDToGeoRef(int32_t hole);
int32_t qv_HFGeoRefToFeatureID(int32_t geoRef);
/* The first drillable entry of the geometry selection (a hole feature, or a point or circle
   joined to nothing): its index; -1 none. */
int32_t qv_HFGetFirstSelDrillFeature(int32_t* index);
/* Frees the slot (removed from every group); a selected hole also leaves the geometry selection,
   without a notice. -1 outside 1 to N. */
int32_t qv_DeleteHoleFeature(int32_t hole);
int32_t qv_DeleteAllHoleFeatures(void);
/* Every hole on the solid (none for solid <= 0): the number deleted; reload (low byte): the
   recognition module reloads its data after. */
int32_t qv_DeleteHoleFeatureBySolid(int32_t solid, int32_t reload);
int32_t qv_SwapHoleFeatures(int32_t hole1, int32_t hole2);
/* -1 when the two are equal. */
int32_t qv_ReplaceHoleSolidReferences(int32_t oldSolid, int32_t newSolid);
/* The flag, the face highlight and the geometry selection entry {hole, 6} (notify = 1 tells the
   selection's listeners); -1 outside 1 to N. */
int32_t qv_SelectHoleFeature(int32_t hole, int32_t notify);
int32_t qv_DeselectHoleFeature(int32_t hole, int32_t notify);
/* The flag and the face highlight only. */
int32_t qv_SetHoleFeatureSelected(int32_t hole, int32_t selected);
/* -1 without holes; the processes follow the selection after. */
int32_t qv_SelectAllHoleFeatures(void);
int32_t qv_DeselectAllHoleFeatures(void);
int32_t qv_ToggleAllHoleFeatures(void);
int32_t qv_NumSelectedHoleFeatures(void);
int32_t qv_FirstSelectedHoleFeature(void);
int32_t qv_GetListSelectedHoleFeatures(int32_t* holes, int32_t capacity);
uint8_t qv_IsHoleFeatureVisible(int32_t hole);
int32_t qv_NumVisibleHoleFeatures(void);
int32_t qv_GetListVisibleHoleFeatures(int32_t* holes, int32_t capacity);
/* Draws the hole (every visible hole) into the main window, clipped to its client area; nothing
   for a hole that is not visible or while hole features are not shown. -1 while the geometry
   window's display flag or keyboard mode is on, or there is no main window. */
int32_t qv_DrawOneHoleFeature(int32_t hole);
int32_t qv_DrawAllHoleFeatures(void);
/* The profiler's path at index read as a hole: its circle's centre and radius; the codes of
   qv_GetProfilerCircle (-1 no part, -2 a null pointer, -3 the profiler off, -4 a bad index), -5
   when the path is not a hole. A hole is an island of the profile (material round it) of one
   or two circle elements, the last one's circle given; index counts the paths in the profiler's
   sorted order (the order they were made in or their selection last changed), not in path-list
   order. */
int32_t qv_GetProfilerHole(int32_t index, double* centre3, double* radius);
/* Groups are numbered from 1; a deleted group's number is given to the next new group. Names
   hold 1 to 63 characters (-1 on create, -3 on rename); a group that is not live -1. */
int32_t qv_CreateHoleGroup(int32_t* group, const char* name);
/* -2 for a deleted group; deleteHoles (low byte): its holes are deleted as by
   qv_DeleteHoleFeature. */
int32_t qv_DeleteHoleGroup(int32_t group, int32_t deleteHoles);
int32_t qv_GetNumHoleGroups(void);
/* Writes one number per live group, ascending, with no capacity: size the array from
   qv_GetNumHoleGroups. */
int32_t qv_GetListHoleGroups(int32_t* groups);
/* name: room for 64 bytes. */
int32_t qv_GetHoleGroupName(int32_t group, char* name);
int32_t qv_SetHoleGroupName(int32_t group, const char* name);
/* A group not shown hides every hole it lists; the eye is the hole manager's mark. */
int32_t qv_GetHoleGroupShown(int32_t group, uint8_t* shown);
int32_t qv_SetHoleGroupShown(int32_t group, int32_t shown);
int32_t qv_GetHoleGroupEye(int32_t group, uint8_t* eye);
int32_t qv_SetHoleGroupEye(int32_t group, int32_t eye);
/* Request 1011 to the recognition module's "cbRunHoleFr"; -1 when it is not registered. */
int32_t qv_UpdateHoleGroupEyes(void);
/* Existing holes are appended, repeats kept. */
int32_t qv_AddHoleToGroup(int32_t group, int32_t hole);
int32_t qv_AddHolesToGroup(int32_t group, const int32_t* holes, int32_t count);
/* The first occurrence of each existing hole given goes; -2 for a group with no holes. */
int32_t qv_RemoveHoleFromGroup(int32_t group, int32_t hole);
int32_t qv_RemoveHolesFromGroup(int32_t group, const int32_t* holes, int32_t count);
int32_t qv_RemoveAllHolesFromGroup(int32_t group);
/* The listed holes of the group, in the group's order (the list: -1 also when it is empty). */
int32_t qv_GetGroupNumHoles(int32_t group, int32_t* count);
int32_t qv_GetGroupHoleList(int32_t group, int32_t* holes);
/* The size of the hole's group cache (recalc: rebuilt first); -1 when the hole does not exist. */
int32_t qv_GetHoleNumGroups(int32_t hole, int32_t* count, int32_t recalc);
int32_t qv_RecalcAllHoleNumGroups(void);
/* The live groups listing the hole, at most as many as its cache counts. */
int32_t qv_GetHoleFeatureGroups(int32_t hole, int32_t* groups);
/* The part's block "qvHF_data1": written (cleared when there is nothing to write), and read
   back into emptied tables (0 for a block of 8 bytes or fewer). */
int32_t qv_SaveHoleFeaturesToCustomData(void);
int32_t qv_GetHoleFeaturesFromCustomData(void);
/* The hole recognition module's entries; -22 without the module or an open part (the module is
   looked for once per run); -2 / -3 for the null pointers named. */
int32_t qv_HFLoadGroupInfo(int32_t a, void* info);
int32_t qv_HFFreeGroupInfo(void* info);
int32_t qv_HFGetNumGroups(void* out);
int32_t qv_HFGetNumGroup(void* info, void* out);
int32_t qv_HFGetGroupNumFeat(void* info, int32_t group, void* out);
int32_t qv_HFGetGroupFeatList(void* info, int32_t group, void* out);
int32_t qv_HFGetNumFeat(void* out);
int32_t qv_HFGetGroupSelected(int32_t group, void* out);
int32_t qv_HFSetGroupSelected(int32_t group, int32_t on);
int32_t qv_HFGetFeatSelected(int32_t feature, void* out);
int32_t qv_HFSetFeatSelected(int32_t feature, int32_t on);
int32_t qv_HFCreateGroup(void* a, void* b);
int32_t qv_HFReverseHole(int32_t hole);
int32_t qv_HFCopyPaste(int32_t mode);
int32_t qv_HFChangeHoleWG(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t qv_HFCheckPart(int32_t a, int32_t b, int32_t* counter1, int32_t* faults, int32_t* counter2,
                       char* message);
/* Passes the version of the part file last read. */
int32_t qv_HFOpenFileCallback(void);
/* -1 after a change to several holes, a hole's number after a change to one. */
int32_t qv_HFReloadBoreInfo(int32_t which);

/* ---- Hole import ------------------------------------------------------------------------------
   A run: qv_StartHoleImport(kind), then per incoming hole qv_InitImportedHole, the accessors on
   hole 0 (usually ending with qv_ValidateHoleFeature) and qv_AddImportedHole, then
   qv_FinishHoleImport. Kind 1 only adds and marks; kind 2 (the recognition module) follows the
   recognition settings; another kind started after qv_SetHoleImportOptions with a non-zero value
   also overwrites matched holes and deletes unmatched ones at the finish. */
/* The low byte, consumed by the next start. */
int32_t qv_SetHoleImportOptions(int32_t options);
int32_t qv_StartHoleImport(int32_t kind);
/* The import record made fresh with the run's origin and defaults; out as qv_CreateHoleFeature
   fills it (its bottom point left as it was); hole = 0. */
int32_t qv_InitImportedHole(HoleFeatureInfoX* out, int32_t* hole);
/* 0 with hole set when matched or added, 0 with hole untouched when refused or there is nothing
   to do, -10 when it repeats an existing hole (kind 4 adds the faces that hole lacks), -1 outside
   a run. */
int32_t qv_AddImportedHole(int32_t* hole);
/* -1 when a deletion fails. Geometry holes of other workgroups and holes on bagged solids stay. */
int32_t qv_FinishHoleImport(void);
int32_t qv_GetImportingHolesState(void);
int32_t qv_SetImportingHolesState(int32_t state);

/* ---- Part settings by field number ------------------------------------------------------------
   One numbering for the eight functions. A handled field answers 0 with a part open and -1 without
   (the value is read or written either way); a number a function does not handle answers -9 and
   touches nothing. Some fields answer -2, -3 or -4 as noted where they are served. Lengths are in
   the part's units. The caller gives room for as many values as the field has (field 9: six
   doubles; field I 88: as many as field I 87 says; text field 70: 272 bytes, 0, 1, 16, 17: 256).
   The wide texts (82 the comment, 83 the programmer notes) are UTF-16. */
int32_t qv_GetPartInfoD(int32_t field, double* out);
int32_t qv_SetPartInfoD(int32_t field, const double* in);
int32_t qv_GetPartInfoI(int32_t field, int32_t* out);
int32_t qv_SetPartInfoI(int32_t field, const int32_t* in);
int32_t qv_GetPartInfoS(int32_t field, char* out);
int32_t qv_SetPartInfoS(int32_t field, const char* in);
/* Copies at most len units as wcsncpy does (no terminator when the text fills len); always 0. */
int32_t qv_GetPartInfoWS(int32_t field, char16_t* out, int32_t len);
/* Replaces field 82 or 83 with line ends made CR LF (line feeds dropped, each CR made CR LF) and
   marks the part changed; any other number only marks it changed. Always 0. */
int32_t qv_SetPartInfoWS(int32_t field, const char16_t* in);
/* The comment in the system's code page: at most size bytes, the last of them always 0; -1 when
   nothing could be converted. */
int32_t qv_GetPartComment(char* out, int32_t size);
/* The comment from 8-bit text in the part's code page ("QV_CODEPAGE", else the system's); a text
   that converts to nothing leaves the comment as it was. Always 0. */
int32_t qv_SetPartComment(const char* in);

/* ---- The part and the program --------------------------------------------------------------- */
/* The program's version as "major.minor[.build[.revision]] 64 Bit" (256 bytes are enough). */
int32_t qv_GetVersionString(char* text);
/* One id for the whole run, the same on every call. */
int32_t qv_GetSessionID(int32_t* id);
int32_t qv_IsPartOpen(void);   /* 1 or 0 */
int32_t qv_IsLathePart(void);  /* 1 or 0 */
/* The run's one operation instance scheme: -1 for a null name, -2 when one is installed already
   (the first stays); the procedure fills each operation's instance record. */
int32_t qv_InstallOpInstanceScheme(const char* name, qv_op_instance_proc proc);
int32_t qv_OpInstanceSchemeInstalled(void);
/* The installed scheme's name, the empty text when none; the text is the program's. */
const char* qv_OpInstanceSchemeIdentity(void);

/* ---- Keyed configuration files of a plug-in ------------------------------------------------ */
/* Opens the file at path into *file (a missing file opens empty and is made by the first save);
   -1 and *file null for no path or a path that cannot be read. */
int32_t qv_OpenConfigFile(const char* path, struct KvConfigFile** file);
/* Stores (replaces) a record, written by qv_CloseConfigFile with save; -1 for a damaged file, an
   empty name or one above 255 bytes, a size below 0 or above 1 MiB, or a null buffer with a size. */
int32_t qv_PutConfigFileRecord(struct KvConfigFile* file, const char* name, int32_t size, const void* buffer);

/* ---- Part files ------------------------------------------------------------------------------
   Paths use "/": the folder up to the last "/" becomes current, the rest is the file name; a bare
   name lies in the program folder. A folder or a name above 271 characters gives -1 and nothing is
   opened, made or written. Saves write a new file and replace the old one at once: a failed save
   leaves the old file as it was. */
/* Closes the open part (asking), then opens the file (option non-zero: for reading only); 0 when a
   part is open afterwards. Records the file's location unless the hidden flag is set. */
int32_t qv_OpenPartEx(const char* path, int32_t option);
int32_t qv_OpenPart(const char* path);
/* qv_OpenPart with the hidden flag set to hidden meanwhile. */
int32_t qv_OpenPartHidden(const char* path, int32_t hidden);
/* Closes the open part (asking), then makes a new part of that name; 0 (-1 only for a bad path). */
int32_t qv_NewPart(const char* path);
/* -1 without a part. A part opened read-only gets the Save As dialog. qv_SavePart writes even an
   unchanged part; qv_SavePartEx writes an unchanged one only with always. */
int32_t qv_SavePart(void);
int32_t qv_SavePartEx(int32_t option, int32_t always);
/* The new file becomes the part's file; -1 without a part or when the folder cannot be made current. */
int32_t qv_SavePartAs(const char* path);
/* Saves as path and puts the part's own file, name and changed flag back, writing no file
   location and no recent-files entry. */
int32_t qv_SavePartAsHidden(const char* path);
/* A copy in a part version: 1 the current one (447); 2 to 21 the older ones (not available: -1,
   nothing written); any other number -1. The open part keeps its file. */
int32_t qv_SaveCopyAs(const char* path, int32_t version);
/* The New, Open, Save As and Save a Copy commands with their file dialogs; 0. */
int32_t qv_NewKVXDlog(void);
int32_t qv_OpenKVXDlog(void);
int32_t qv_SaveAsKVXDlog(void);
int32_t qv_SaveACopyDlog(void);

/* ---- Process files ---------------------------------------------------------------------------
   Reading copies the file's processes and their tools into the part, then makes the first
   selected process current; a failed step alerts and gives -1. */
int32_t qv_ReadProcessFile(const char* path);
/* As qv_ReadProcessFile, inserting at process position (low 16 bits). */
int32_t qv_ReadProcessFileEx(const char* path, int32_t position);
/* As qv_ReadProcessFile, the copy option set when option is not 0. */
int32_t qv_ReadProcess2File(const char* path, int32_t option);
/* The part's processes into the file; the folder is current for the call only. -1 on failure or
   for a folder or name above 271 characters (nothing written). */
int32_t qv_WriteProcessFile(const char* path);

/* ---- File packages ---------------------------------------------------------------------------
   A package-manager plug-in unpacks a package into a folder tree and gives its root. Folder kinds:
   1 "Parts", 2 "QSX", 3 "MTK", 4 "PluginData", 5 "Reporter Templates", 6 "Macros", 7 "MachineSim",
   8 "Intermediate Tooling", 9 "Posts", 10 "Utility Templates". File kinds: 0 *.INFO in Parts, 1
   *.QSX in QSX, 2 *.MTK in MTK, 3 posts in Posts (the first of *.POST, *.PST, *.EPOST, *.EPST,
   *.PS2_64, *.PS2 that finds files); extensions match in any letter case, files come in byte
   order of their names, folders never count. */
/* -1 below 3 characters, -2 above 196 (the previous root stays); a "/" is added when missing. */
int32_t qv_SetFilePackagePath(const char* root);
/* The folder name of a kind, null outside 1 to 10. */
const char* qv_GetFilePackageFolder(int32_t kind);
/* The root, the folder and "/"; -1 for a kind outside 1 to 10, -2 while no root is set. */
int32_t qv_GetFilePackagePath(int32_t kind, char* path);
/* -1 without a root, for another file kind or when there is no such file. */
int32_t qv_GetPackageNumFiles(int32_t fileKind, int32_t* count);
/* The file at index (from 0): its full path and bare name (either may be null); -1 as above, for
   an index outside the files or a full path of 260 characters or more (nothing written). */
int32_t qv_GetPackageFilename(int32_t fileKind, int32_t index, char* path, char* name);
/* The named callbacks "cbCreateFilePackage" and "cbCleanupFilePackage" (no argument) and
   "cbOpenFilePackage" (the package file's path), looked up at each call: -1 when not registered,
   else the callback's answer. A package opened with 0 goes to the recent files. The cleanup gives
   0 while the open part is not from a package. */
int32_t qv_CreateFilePackage(void);
uint8_t qv_CreateFilePackageAvailable(void);
int32_t qv_OpenFilePackage(const char* file);
uint8_t qv_OpenFilePackageAvailable(void);
int32_t qv_CleanupFilePackage(void);
/* With needOpenPart's low byte 0 the flag alone, else 1 only while a part is open and marked. */
int32_t qv_IsThisPartFromFilePackage(int32_t needOpenPart);
/* Marks the open part (low byte): the program's custom defaults are kept aside while it is marked
   and put back when it is unmarked. 0. */
int32_t qv_SetThisPartFromFilePackage(int32_t fromPackage);
int32_t qv_IsNextPartFromFilePackage(void);
int32_t qv_SetNextPartFromFilePackage(int32_t fromPackage);

/* ---- User file extensions ------------------------------------------------------------------
   Twelve texts the file dialogs offer (0 NC files, 1 IGES, 2 DXF, 3 text, 4 and 5 solids, 6 STL,
   7 macros, 8 VDA, 9 to 11 other CAD files), kept in the user defaults. -1 for a null text or a
   number outside 0 to 11. The get copies 32 bytes; the set keeps at most 31 characters. */
int32_t qv_GetUserFileExtension(int32_t number, char* text);
int32_t qv_SetUserFileExtension(int32_t number, const char* text);

/* ---- Pictures ----------------------------------------------------------------------------------
   An 8-bit BMP of the geometry window (source not 0) or of the cut-part render (source 0: made
   first when there is none, the display put back after), each row padded to 4 bytes; flags bits
   0 to 7 not all 0: pixels of index 0 are written as 255; bit 8: the view is zoomed to the part
   for the picture and put back. -1 no picture or a palette without 256 colours (no file made),
   -2 the file cannot be written (no partial file is left). */
int32_t qv_SaveImage(int32_t source, int32_t flags, const char* path);

/* ---- Solid import options and registered importers -------------------------------------------
   The options every solid import reads (one set per run): a byte option reads as 0 to 255 and
   stores the low byte of its argument. Each answers 0 (the getters -1 for a null out). */
int32_t qv_GetSolidImportPreserveFileUnits(int32_t* value);
int32_t qv_SetSolidImportPreserveFileUnits(int32_t value);
int32_t qv_GetSolidImportScaleType(int32_t* value);
int32_t qv_SetSolidImportScaleType(int32_t value);
int32_t qv_GetSolidImportShrinkage(double* value);
int32_t qv_SetSolidImportShrinkage(double value);
int32_t qv_GetSolidImportScaleFactor(double* value);
int32_t qv_SetSolidImportScaleFactor(double value);
int32_t qv_GetSolidImportSolidify(int32_t* value);
int32_t qv_SetSolidImportSolidify(int32_t value);
int32_t qv_GetSolidImportRemoveUnTopology(int32_t* value);
int32_t qv_SetSolidImportRemoveUnTopology(int32_t value);
int32_t qv_GetSolidImportSimplify(int32_t* value);
int32_t qv_SetSolidImportSimplify(int32_t value);
/* Importers a plug-in supplies for formats the program does not read; a second setting replaces
   the first; 0. The import functions pass their arguments on unchanged and answer the importer's
   result: -2 while none is registered; the Inventor and Rhinoceros imports -1 without a part. */
typedef int32_t (*qv_importer_proc)(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
typedef int32_t (*qv_one_arg_importer_proc)(void* a);
typedef int32_t (*qv_sw_importer_proc)(void* a, int32_t b, int32_t c);
int32_t qv_SetInventor(qv_importer_proc proc);
int32_t qv_SetRhinoceros(qv_importer_proc proc);
int32_t qv_SetSEWEXAsmImport(qv_one_arg_importer_proc proc);
int32_t qv_SetSEWEXPartImport(qv_one_arg_importer_proc proc);
int32_t qv_SetSWEXImport(qv_sw_importer_proc proc);
int32_t qv_ImportInventorFile(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32_t qv_ImportRhinoFile(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32_t qv_ImportSolidEdgeAssembly(void* a);
int32_t qv_ImportSolidEdgePart(void* a);
int32_t qv_ImportSolidWorksFileEX(void* a, int32_t b, int32_t c);

/* 1 for a generic machine, whose rotary axes the part defines; 1 while the material window is
   open. The coolants of the current machine: -1 without a part; one as qv_GetMTKCoolant gives it. */
int32_t qv_IsGeneric(void);
int32_t qv_IsMaterialWUp(void);
int32_t qv_GetPartNumCoolant(int32_t* count);
int32_t qv_GetPartCoolant(int32_t index, int32_t* code, char* name);
/* A text of the caller's (under 260 bytes) kept for the program and other plug-ins; -1 for a null
   text or a longer one (the slot stays as it was). */
int32_t qv_SaveFilePath(const char* path);

/* ---- DXF and IGES imports ----------------------------------------------------------------------
   The import filter record (104 bytes): int32 values at 0 to 72 (4: match by plane, 8 layers to
   workgroups, 12 a workgroup per CS, 16 the base CS, 20 fold frames; 24 points, 28 lines, 32 arcs,
   36 conics, 44 curves, 40 solids; 48 ignore the status, 52 hidden, 56 annotation, 60 a further
   switch; 64 same Z only, 68 the end-point mode, 72 a second pass at any Z), doubles at 80 (join
   tolerance; 0 or
   less: the part's), 88 and 96. qv_InitImportFilter writes the defaults. The imports answer -1
   without a part or for a bad path, else 0; flag not 0 writes the error log; the progress function
   is not called. */
typedef struct qv_ImportFilterRec {
  uint8_t bytes[104];
} qv_ImportFilterRec;
typedef void (*qv_import_progress_proc)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
int32_t qv_InitImportFilter(qv_ImportFilterRec* filter);
int32_t qv_ImportDXFFile(const char* path, const qv_ImportFilterRec* filter, intptr_t flag, qv_import_progress_proc progress);
int32_t qv_ImportIgesFile(const char* path, const qv_ImportFilterRec* filter, intptr_t flag, qv_import_progress_proc progress);
/* Hands the file and the options block, unchanged, to the tool-file importer a module
   registered, and answers what it answers (no part need be open); -1 while none is registered. */
int32_t qv_ImportToolIntermediateFile(const char* path, void* options);

/* Opens the dialog of process 1 to 99 as it stands (mill or lathe by its kind); -1 unless the
   process's status is 2. */
int32_t qv_OpenProcess(int32_t process);

/* Loads the process that made operation op (its parent's, for a child) back into the process
   list as a double click on its tile does; with select 1 the matching process is selected too.
   qv_LoadOpProcess selects. Both answer 0. */
int32_t qv_LoadOpProcess(int32_t op);
int32_t qv_LoadOpProcessEx(int32_t op, int32_t select);

/* Imports the solids of a SAT or SAB file (the kind by its extension, case ignored: ".sat",
   ".sab", ".asat", ".asab") through the translator module: scale is millimetres per file unit
   (0 or less: from the file or asked), convert is handed on for every body, ask not 0 shows the
   unit dialog. -1 without a part, for a bad path, when the modeller failed or the translator is
   not installed (the user is told the format is not available); else 0. */
int32_t qv_ImportAcisFile(const char* path, double scale, int32_t convert, int32_t ask);

/* The part's preview picture (made first when the part has none) as a packed bitmap: a 40-byte
   header (40, width, minus the height: rows top first, 1 plane, 24 bits, no compression, the
   image size) and the rows, blue, green, red, each padded to 4 bytes. The block is the caller's,
   freed with free(). 0; -1 for a null bitmap or when there is no picture (no part open). */
int32_t qv_GetPartPreviewBitmap(void** bitmap);

/* Plays the cut-part render through every operation and writes the render's picture at the end of
   each as qv_SaveImage with source 0 and flags does, named prefix, operation number and end (each
   text cut to 1,023 bytes); the render item of the actions palette is left as it was. 0. */
int32_t qv_SaveOpImages(int32_t ignored, int32_t flags, const char* prefix, const char* end);

/* The title the drilling dialog's hole tab gives a segment of a hole in its segment menus: a
   tapered segment by its taper half-angle, a threaded one by its threads per inch (rounded) or its
   pitch, a plain one by its shape (1 to 3) and start diameter. inch: the units of the title,
   non-zero inch and 0 metric (the tab passes qv_HoleFeatureIsInch of the hole); a diameter is
   converted from the part's units when they differ. text: room for 256 bytes. 0; -1 for a bad hole
   or segment number; -2 for a segment of a shape outside 1 to 3 (text empty); -3 for a null
   text. */
int32_t qv_CreateHFSegmentPopUpItem(int32_t hole, int32_t segment, int32_t inch, char* text);

/* Solid files through the modeller's database import, its messages silenced and its error state
   cleared before and after: our body file (qv_ImportParasolidFile; qv_ImportParasolidFileEx with
   kind 0) becomes solids in the part's import CS. A real Parasolid file, its kinds 1 and 2, and
   SolidEdge and SolidWorks files cannot be read here: the user is told the format is not
   available. -1 without a part, for a null or empty path, a file that cannot be read or whenever
   the modeller reports an error; else 0. The third argument of qv_ImportParasolidFileEx is not
   used. */
int32_t qv_ImportParasolidFile(const char* path);
int32_t qv_ImportParasolidFileEx(const char* path, int32_t kind, int32_t ignored);
int32_t qv_ImportSolidEdgeFile(const char* path);
int32_t qv_ImportSolidWorksFile(const char* path);
/* The bodies the modeller's database holds under key, as new solids in the part CS like work
   piece 1's working CS (else the current CS), their faces selected; the solid selection is
   emptied first. -1 without a part or when the modeller reports an error (always here: this
   modeller keeps no keyed bodies), -2 when no body came; else 0. */
int32_t qv_ImportParaBody(int32_t key);

/* ---- Program iterator: rotary frames and the tool coordinate system ---------------------------
   Matrices are twelve doubles, three rows of four (rotation columns, then the shift). The three
   matrix functions and qv_GetProgItrRotError stand the flow's interpolation-set rotary axes at
   their values for parameter t as qv_GetProgItrRotAngles finds them, and answer -2 where it does
   (the matrices then read the identity, the error 0); -2 also for a flow the machine lacks or a
   null out, writing nothing. C below is the transform of the flow's tool coordinate system into
   its work piece's frame (the identity when the tool coordinate system is 0).
   qv_GetProgItrRotMatrix: R x C, R the turn of the part against the tool that the set's rotary
   axes make from their zeros, in the part's frame (a table turning the part by +a about Z gives
   the rotation by +a about Z; a head turning the tool by +b, the rotation by -b).
   qv_GetProgItrMachMatrix: M x C, M the inverse of the tool's frame in the part's: toolpath
   coordinates into the tool's frame, so the point the tool stands on maps to (0, 0, 0).
   qv_GetProgItrRotError: 0, or 3 / 4 when the first / second rotary axis of the set would stand
   beyond its travel limits; otherwise 5 when, on a move other than an XYZABC one of an
   operation other than a turning one (or of a turning one run with a mill tool), the tool does
   not lie along the axis the element asks for at t (its own for tool-axis elements, else the
   part's Z) within about 0.005 degrees.
   qv_GetProgItrToolCS: the coordinate system the flow's toolpath is given in; 0 for a flow that
   is not active. The qv_GetProg forms read flow 1 (the rotation matrix where the axes stand). */
int32_t qv_GetProgItrRotMatrix(void* itr, int32_t flow, double t, double* matrix12);
int32_t qv_GetProgItrMachMatrix(void* itr, int32_t flow, double t, double* matrix12);
int32_t qv_GetProgWorkpieceRotMatrix(void* itr, double* matrix12);
int32_t qv_GetProgItrRotError(void* itr, int32_t flow, double t, int32_t* error);
int32_t qv_GetProgItrToolCS(void* itr, int32_t flow, int32_t* cs);
int32_t qv_GetProgToolCS(void* itr, int32_t* cs);
/* The incidental-cutting instances that appeared / went at the iterator's last step (a rule of a
   turret position stands for the tool loaded there): their count, and their tool and work-piece
   numbers in instance order (tool, then work piece, ascending; either array may be null, not
   both: -2). -2 for a null count. */
int32_t qv_GetProgItrNumNewIncidentalCuttingInstances(void* itr, int32_t* count);
int32_t qv_GetProgItrNumRemovedIncidentalCuttingInstances(void* itr, int32_t* count);
int32_t qv_GetProgItrNewIncidentalCuttingInstances(void* itr, int32_t* tools, int32_t* workPieces);
int32_t qv_GetProgItrRemovedIncidentalCuttingInstances(void* itr, int32_t* tools, int32_t* workPieces);


/* ---- Solids made and managed by plug-ins ----
   Values in part units of the current CS; solid numbers index the current solid group (1 on).
   A sheet of one face on a neutral surface (of qv_CreateSurf..., kept in the base CS of work
   piece 1 and carried into the current CS), bounded by a region in the surface's parameter plane
   or, with a null region, untrimmed: a B-spline over its knots; a full turn about the axis of a
   sphere, cylinder, cone, torus or spun surface, and of a torus's tube and a closed profile; a
   sphere from pole to pole; a B-spline or arc profile over its own range; and 1000 part units
   either way from the surface's origin along a direction without bounds (a plane's two, the axis
   of a cylinder or cone, an extrusion's direction, a line profile), a cone's ending at its apex.
   -1 a null surface, -2 no body from the modeller (*solid 0); 0 and the new solid, named
   "Import". The XYZ form scales the region by the part-to-modeller factor in x, y and z, and kind
   1 or 2 tells the modeller how to read the loops. */
int32_t qv_CreateSheetBody(void* surface, void* boundary, int32_t* solid);
int32_t qv_CreateSheetBodyXYZ(void* surface, void* boundary, int32_t kind, int32_t* solid);
/* The selected closed profiles moved by start x direction and swept by (end - start) x
   direction, draft in degrees: 0, *solid the new solid or 0 when nothing was made (an alert says
   why: start and end within 0.00005, no profile selected); -1 for a null direction. Both
   selections are emptied once a solid is made. */
int32_t qv_CreateSolExtrudeEx(const double* direction, double start, double end, int32_t history, double draft,
                              int32_t modeller, int32_t* solid);
int32_t qv_CreateSolExtrude(const double* direction, double start, double end, int32_t modeller, int32_t* solid);
/* The selected profiles turned by angle degrees about the axis along X through (0, offset)
   (xaxis non-zero) or along Y through (offset, 0): 0, *solid the solid or 0 (an alert for an
   angle of 0 or beyond -360 to 360). */
int32_t qv_CreateSolRevolve(int32_t xaxis, double offset, double angle, int32_t* solid);
/* A solid lofted through the selected closed profiles (kind 2: closed back onto the first):
   -1 fewer than two profiles, -2 the modeller fails, 0. */
int32_t qv_CreateSolLoft(int32_t kind, int32_t ignored, int32_t* solid);
/* A copy of a live solid with its body: -1 for a solid that is not live or a refused copy. */
int32_t qv_CopySolid(int32_t solid, int32_t* copy);
/* Deletes a live solid (erase: its drawing too), out of the stash and the solid selection: -1 a
   solid that is not live. */
int32_t qv_DeleteSol(int32_t solid, int32_t erase);
/* Forgets how the solid was made, without asking: -1 outside the table, -2 a deleted solid. */
int32_t qv_ClearSolHistory(int32_t solid);
/* Empties the solid selection (notify: unhighlighted); the Ex form only the entries of a kind
   (1 faces, 2 edges). 0. */
int32_t qv_ClearSolSel(int32_t notify);
int32_t qv_ClearSolSelEx(int32_t kind, int32_t notify);
/* The selected solid edges as part geometry of the current workgroup: *count the entities made,
   numbers the first size of them (index x 20 + type); -1 when more were made than size. */
int32_t qv_ConvEdgesToGeom(double tolerance, int32_t size, int32_t* count, int32_t* numbers);
/* The default stock of a work piece as a binary STL file in the current CS: -1 no open part, -2 a
   work piece outside 1 to the highest id or a null path, -3 the file cannot be made, -4 no
   facets; 0. The header: up to 80 bytes of the text up to its NUL, the rest zero (a null text
   gives 80 zeros). Option 0: the stock as the work piece describes it (its stored stock profile,
   extruded or revolved, or its stored regions as slabs; else its stock box); any other value:
   the stock box alone (a bar for round stock), whatever profile is stored. */
int32_t qv_DefaultStockToSTL(int32_t workpiece, int32_t option, const char* path, const char* header);
/* Shows (non-zero) or hides the solid stash. 0. */
int32_t qv_DoZizaRov(int32_t show);
/* *kind 0 first; then the face's surface as qv_GetSurfType names it: -1 a solid that is not live,
   a null kind or a face that cannot be copied, -2 a face id the solid lacks. */
int32_t qv_GetFaceSurfClassLM(int32_t solid, int64_t face, int32_t* kind);

/* Work piece wp's position in the machine frame in part units: the origin of its placement
   without the part offset (the display placement while the program iterator has put that state in
   force). 0; -1 for a work piece the machine lacks; -2 for a null point (nothing written). */
int32_t qv_GetWPPosition(int32_t wp, double* point3);

/* The matrix of work piece wp's display frame (twelve doubles, row by row, translation last in each
   row): Z along the cross product of the frame's first and second axes, X along the first axis,
   origin the frame's; the identity when the frame is not set or its axes are degenerate. 0; -1 for
   a work piece the machine lacks; -2 for a null matrix. */
int32_t qv_GetWPDisplayMatrix(int32_t wp, double* matrix12);

/* The first (which 0) or second (any other which) rotary axis carrying work piece wp: its point
   less the part offset, its direction and its zero direction in the work piece's frame, each
   written when its pointer is not null. 0; -2 for a work piece the machine lacks; -3 when that
   axis is absent. */
int32_t qv_GetWPRotAxisInfo(int32_t wp, int32_t which, double* pos3, double* dir3, double* zero3);

/* The same for the rotary axes of turret group tg's chain, in the turret group's frame, the point
   in part units. 0; -2 for a turret group the machine lacks; -3 when that axis is absent. */
int32_t qv_GetTGRotAxisInfo(int32_t tg, int32_t which, double* pos3, double* dir3, double* zero3);

/* The solid holding work piece wp's stock, in *solid (0 when there is none). The general form:
   with useFind not 0 the solid is found as the stock is (a type-1 solid of the work piece first,
   then a type-3 one), else it is the first live type-1 solid of the work piece; a facet body is
   reported only with allowFacet not 0. 0; -1 for a null solid (nothing written); -2 for a work
   piece the machine lacks (*solid 0). */
int32_t qv_GetWPStockBodyEx2(int32_t wp, int32_t* solid, int32_t useFind, int32_t allowFacet);
/* qv_GetWPStockBodyEx2 with useFind 0 and allowFacet 0. */
int32_t qv_GetWPStockBody(int32_t wp, int32_t* solid);
/* qv_GetWPStockBodyEx2 with useFind 1 and allowFacet 1. */
int32_t qv_GetWPStockBodyEx(int32_t wp, int32_t* solid);

/* The kind of work piece wp's stock: 0 none, 1 the machine's stock type 1, 2 a profile (a stock
   workgroup of the work piece with its stored stock path), 3 a stock solid, 4 a stock solid that
   is a facet body; each later kind wins. 0; -1 for a null type; -2 for a work piece the machine
   lacks (*type 0). */
int32_t qv_GetWPStockType(int32_t wp, int32_t* type);

/* The tool-change park point of work piece wp on turret group tg (the park location of the
   tool change of the work piece's default axis set): its first two coordinates, X and Y, or for a
   work piece that spins the part the point taken into the work piece's ZX plane (Z then X). 0;
   -2 for a work piece or turret group the machine lacks or a null out (nothing written). */
int32_t qv_GetStandardToolChange(int32_t wp, int32_t tg, double* xy2);
/* Sets those two coordinates, the third kept, each axis stored as qv_SetLinTCVal stores it. 0
   when an axis was stored; -1 when the park location takes none; -2 as above. */
int32_t qv_SetStandardToolChange(int32_t wp, int32_t tg, double first, double second);

/* The name of work piece 1's first rotary axis in the user's language ("A", "B" or "C"); an empty
   text without one. name256: room for 256 bytes. */
void qv_RotaryAxisName(char* name256);
/* The rotary values that turn tool `tool` (mounted on its turret group) to the direction dir3
   (work piece wp's part coordinates, any length) relative to work piece wp. angles3 holds the
   rotary axes' start values by axis index (A, B, C, degrees) and receives the solution, 0 for an
   index no axis between the tool and the work piece carries; among equal solutions the one
   nearest the start values is taken, the axes' own travel limits apply. The fourth argument is
   not read. 0; -2 for a null pointer, a work piece the machine lacks, a tool that cannot be
   used on the machine or a zero direction (nothing written). */
int32_t qv_GetNormRotAngles(const double* dir3, double* angles3, int32_t wp, int32_t unused, int32_t tool);


/* The stash: the solid (1 to the solid count) marked as stashed, recorded in the stash and
   announced to the stash plug-in; with flag non-zero (always for qv_BagSolid) the stash button
   is switched on first. -1 outside the range, -2 for a deleted solid, 0 (nothing changed) for a
   solid already in the stash, else 0. */
int32_t qv_BagSolid(int32_t solid);
int32_t qv_BagSolidEx(int32_t solid, int32_t flag);
/* Boolean of two solids: kind 0 union, 1 intersection, 2 subtraction (of b from a). The new
   solid's number, 0 on failure, goes to solid. -1 (solid 0) when either is a facet body or not a
   live solid; otherwise the modeller's error number (0 success, 486 for another kind), -1 when no
   solid came out and the modeller named no reason. The modeller's messages are silenced. */
int32_t qv_BodyBoolean(int32_t kind, int32_t a, int32_t b, int32_t* solid);
/* A face buffer of the solid's faces whose selection mark is type (100: any mark), moved from
   the modeller into CS cs. *buffer null: a new buffer is handed out only when it holds a facet
   body or wanted faces (type 100: when not all of the faces are listed), else *buffer stays null;
   *buffer not null: the solid's contents are appended to it. The buffer is the plug-in's, freed by
   qv_DeleteBufferedFaces. 0; -1 for a null buffer pointer or no memory, -2 for a solid that is not
   live. */
int32_t qv_BufferSolidFacesOfType(int32_t solid, int32_t type, int32_t cs, void** buffer);
/* Frees a buffer of qv_BufferSolidFacesOfType; null is allowed. Always 0. */
int32_t qv_DeleteBufferedFaces(void* buffer);
/* The buffer as binary STL at path, coordinates multiplied by scale: the wanted faces of its
   B-rep bodies (type 100: all of their faces) tessellated into a new file, then each facet body
   appended (the first one creates the file when there is none). The 80-byte header is the text up
   to its NUL, the rest zeros. 0; -1 for a null buffer or when a facet body cannot be written (the
   file keeps the triangles before it, with a count that matches them), -2 for no path, the
   tessellation's failure (-3 file not created, -5 face not tessellated) otherwise. */
int32_t qv_BufferedFacesToSTL(void* buffer, const char* path, const char* header, double scale);


/* The solid import and open option dialogs with the current settings, kept when confirmed: 1,
   0 when cancelled; 1 at once while a script runs or the program runs silently. */
int32_t qv_AskSolidFileImportOptions(void);
int32_t qv_AskSolidFileOpenOptions(void);
/* The selected solids as the program's body file (format 0; another format names a schema this
   system cannot write and fails), with the modeller's messages silenced: kind 0 and 1 are export
   modes 0 and 3, option goes to the writer (1 for qv_ExportParasolidFile). 0; -1 when nothing was
   written, -2 when it was written but the modeller reported an error; the Ex form gives -2 for
   another kind before writing anything. */
int32_t qv_ExportParasolidFile(const char* path, int32_t format);
int32_t qv_ExportParasolidFileEx(const char* path, int32_t format, int32_t kind, int32_t option);
/* A facet body (solid 1 to the solid count) as a new binary STL file, its points in CS cs; the
   80-byte header is the text up to its NUL, the rest zeros. 0; -1 outside the range, -2 not a
   facet body, -3 when the file could not be written whole (nothing is left of it). */
int32_t qv_FacetBodyToSTL(int32_t cs, int32_t solid, const char* path, const char* header);
/* A copy of the edge's curve (neutral object, metres, in the base CS of the first work piece;
   free it with qv_DeleteCurve). -99 for reserved not 0 (before anything else), -1 invalid solid,
   -2 no such edge, -3 the modeller cannot extract it, -4 it has no curve, -5 no copy (or a null
   out-argument). */
int32_t qv_ExtractEdgeCurve(int32_t solid, int32_t edge, void** curve, int32_t reserved);
int32_t qv_ExtractEdgeCurveLM(int32_t solid, int64_t edge, void** curve, int32_t reserved);
/* A copy of the face's surface as qv_ExtractEdgeCurve gives a curve (free it with qv_DeleteSurf)
   and, when region is not null, a new region of the face's boundary loops in its parameter plane
   (the caller's even when the surface then fails). -1 invalid solid, -2 no such face, -3 the face
   cannot be extracted, -4 it has no surface, -5 the surface cannot be copied, -6 a region was
   asked for and the face has no loops (never with a null region). */
int32_t qv_ExtractFaceSurf(int32_t solid, int32_t face, void** surface, void** region);
int32_t qv_ExtractFaceSurfLM(int32_t solid, int64_t face, void** surface, void** region);
/* The edge as a new feature object in the solid's CS (free it with qv_DeleteFeat); mode goes to
   the modeller's extraction. *feature is null unless 0; -1 invalid solid, -2 no such edge, -3 it
   does not convert. */
int32_t qv_ExtractEdgeAsFeatureLM(int32_t solid, int64_t edge, int32_t mode, API_Feature** feature);
/* The file imported into the open part by its extensions, tried from the last one back: 0 or the
   importer's answer; -1 without an open part, -2 when no extension names a usable kind (or no
   path), -3 for a part file (opened, not imported). */
int32_t qv_GenericImportFile(const char* path);


/* The solid's body split into its lumps, each a solid of its own (named by the program's text
   for a separated piece, or put into the solid being edited), its explode step in the history;
   their numbers are appended to ids (room for one per lump) when not null and their count goes
   to count. The source solid is deleted once the modeller has made the pieces. 0; -1 for an
   invalid solid or a facet body, -2 when the solid is not marked as one of several regions or the
   modeller cannot split it (the source as it was). */
int32_t qv_ExplodeSolid(int32_t solid, int32_t* count, int32_t* ids);


/* A sheet of one face lengthened to the box lo..hi (part units, current CS) and trimmed to it, as a
   new solid named by the program's text for an extended sheet; its number goes to newSolid (0
   first). With replace non-zero the source is deleted. 0; -1 for a null corner, an invalid solid
   or a body that is no sheet, -2 for a sheet of several faces (nothing made), -3 when the modeller
   cannot extend it. qv_ExtendSheetPoint: to the point (part units, current CS), trimmed to the
   source's box grown to hold it. */
int32_t qv_ExtendSheetBox(int32_t solid, int32_t replace, const double* lo, const double* hi, int32_t* newSolid);
int32_t qv_ExtendSheetPoint(int32_t solid, int32_t replace, const double* point, int32_t* newSolid);


/* A facet file's triangles as qv_FiletoFacetRep fills the record: the facet count, the corner
   count, x y z of each corner, the index count (equal to the corner count), the running corner
   numbers, the normal at each corner, and one value a facet (facet-body files of the second form
   only; otherwise left as the caller passed it). The arrays are the record's, freed with
   qv_FreeFacetRep (the record itself is the caller's). */
typedef struct qv_FacetRep {
  int32_t numFacets;
  int32_t numVertices;
  float* vertices;
  int32_t numIndices;
  int32_t* indices;
  float* normals;
  int32_t* facetValues;
} qv_FacetRep;
/* form: 0 the first form (STL) and, when that fails or gives no facets, the second (our facet-body
   file); 1 only the first; 2 only the second. 0; -2 for a null record, -1 when the file cannot be
   read or gives no facets. */
int32_t qv_FiletoFacetRep(const char* path, qv_FacetRep* rep);
int32_t qv_FiletoFacetRep2(const char* path, qv_FacetRep* rep, int32_t form);
/* -1 for null, else the four arrays freed and 0. */
int32_t qv_FreeFacetRep(qv_FacetRep* rep);


/* The options of qv_ExportDXFFile: version 1; the switches for points, lines, circles and arcs,
   curves and solids (the DXF file never holds solids); usePartUnits non-zero writes in the part's
   own units, else units (1 inch, 0 metric); last: the writer's 2-D flag. */
typedef struct qv_DXFOptions {
  int32_t version;
  int32_t values[5];
  int32_t usePartUnits;
  int32_t units;
  int32_t last;
} qv_DXFOptions;
/* The part's wire geometry as an ASCII DXF file at path (a bare name: in the program folder); the
   file's folder is the current folder while it is written, the caller's again afterwards. Null
   options: the stored filter, asked with its dialog unless a script runs. 0; -1 for options of
   another version (nothing written), -2 for no path, a folder that is not there or when nothing
   was written (nothing let through, the dialog cancelled, the file not written whole). */
int32_t qv_ExportDXFFile(const char* path, const qv_DXFOptions* options);
/* The file opened as the new part by its type: a part file of ours, or a foreign file the
   importer reads into a part made for it (named after the file, in its folder); a bare name is
   taken from the program folder. The open part is closed first (the user asked about unsaved
   changes) only once the file is known to open. 0; -1 when the file cannot be read, the open
   part was kept, a part file of the foreign file's name already exists or the open failed; -2
   when no extension names a type (or no path); -3 for a type that opens no part here (file
   packages, machine definitions, a reader this system lacks); else the importer's answer. */
int32_t qv_GenericOpenFile(const char* path);

/* One named work area of the machine definition (304 bytes): its name, then two limits, each
   bounded below and above only where its flag is non-zero. Lengths are in metres, as the machine
   definition stores them. */
typedef struct qv_WorkAreaLimit {
  char name[256];
  int32_t hasFirstMin;   /* at 256 */
  int32_t hasFirstMax;   /* at 260 */
  double firstMin;       /* at 264 */
  double firstMax;       /* at 272 */
  int32_t hasSecondMin;  /* at 280 */
  int32_t hasSecondMax;  /* at 284 */
  double secondMin;      /* at 288 */
  double secondMax;      /* at 296 */
} qv_WorkAreaLimit;
KV_QV_LAYOUT(sizeof(qv_WorkAreaLimit) == 304, "qv_WorkAreaLimit is 304 bytes");
KV_QV_LAYOUT(offsetof(qv_WorkAreaLimit, hasFirstMin) == 256 && offsetof(qv_WorkAreaLimit, hasFirstMax) == 260 &&
             offsetof(qv_WorkAreaLimit, firstMin) == 264 && offsetof(qv_WorkAreaLimit, firstMax) == 272 &&
             offsetof(qv_WorkAreaLimit, hasSecondMin) == 280 && offsetof(qv_WorkAreaLimit, hasSecondMax) == 284 &&
             offsetof(qv_WorkAreaLimit, secondMin) == 288 && offsetof(qv_WorkAreaLimit, secondMax) == 296,
             "qv_WorkAreaLimit offsets");
/* Fills limit from the work area index (from 0; qv_GetWALCount gives the count) of the current
   machine definition: the name and the two limits as they are stored. 0; -1 when index is negative
   or not below the count, -2 for a null limit (nothing written either way). A work area an older
   machine file gave as a box alone has neither limit bounded. */
int32_t qv_GetWorkAreaLimits(int32_t index, qv_WorkAreaLimit* limit);

#ifdef __cplusplus
}
#endif

#endif
