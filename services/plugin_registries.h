#pragma once
// The callback registries plug-ins and the program's own modules hook into, with their fixed
// number of lists: a list number outside a registry is refused (-1) and nothing is stored.
// Every list starts empty and adds a procedure only once. Main thread only.
#include <cstdint>
#include <cstddef>

// ---- Operation events (41 lists, 0 to 40, each with a switch that starts at 1) -------------
constexpr int32_t kOpEventLists = 41;
using OpEventProc = int32_t (*)(int32_t argument, int64_t data);

bool AddEventCallback(int32_t event, OpEventProc proc);  // true when added
void RemoveEventCallback(int32_t event, OpEventProc proc);
int32_t CountEventCallbacks(int32_t event);
// False (out untouched) when the event's switch is 0 or its list is empty; otherwise calls
// every procedure in order (the list read afresh after each call) and stores the last
// non-zero answer in out (0 when all answered 0).
bool CallEventCallbacks(int32_t event, int32_t argument, int64_t data, int32_t* out = nullptr);
void ClearEventCallbacks();
// Events 2 to 4, 15 to 20, 22, 23 and 31 are the program's own: refused, as is a procedure
// already listed. 0 when added.
extern "C" int32_t qv_SetOpEventCallBack(int32_t event, OpEventProc proc);
// -1 for an event outside 0 to 40 (nothing removed), else 0.
extern "C" int32_t qv_ClearOpEventCallBack(int32_t event, OpEventProc proc);
void SetOpEventSwitch(int32_t event, int32_t state);  // no switch beyond 40
int32_t GetOpEventSwitch(int32_t event);              // 0 for an event without a switch

// The plug-in in-window-message-loop state; returns the previous one.
extern "C" int32_t qv_SetInWinMsgLoop(int32_t state);

// ---- Selection change (4 lists) -----------------------------------------------------------
using SelectionProc = void (*)(void* argument, int32_t index);
// Appends the procedure unless the kind's list holds it; false for a kind outside 0 to 3.
bool AddSelectionCallback(int32_t kind, SelectionProc proc);
// Removes the procedure when the list holds it; false for a kind outside 0 to 3.
bool RemoveSelectionCallback(int32_t kind, SelectionProc proc);
// The exported forms: 0, or -1 for a kind outside 0 to 3.
extern "C" int32_t qv_SetSelectionCallBack(int32_t kind, SelectionProc proc);
extern "C" int32_t qv_ClearSelectionCallBack(int32_t kind, SelectionProc proc);
// Calls the kind's procedures in list order with (argument, index), the list read afresh after
// each call; bInWinDialog is 1 during the calls and 0 after them. Nothing for an empty list.
void CallSelectionCallbacks(int32_t kind, void* argument);

// ---- Lists of plain procedures -------------------------------------------------------------
// The procedures' own signatures belong to the subsystems that fire them; here they are kept
// as opaque pointers.
using PluginProc = void (*)();
// The draw rows are the geometry window's own (display/geowindow/geo_pass.h).
enum class PluginRegistry : int32_t {
  kDoItButton,  // 2
  kGeometry,    // 2
  kSolid,       // 4
  kErrorHandling,  // 1
  kMachineDefinition,  // 4
  kDirtyOperation,     // 6
  kPost,               // 13
  kZurData,            // 8
  kCount,
  // The render callbacks have their one registry in display/playback/render_callbacks.h.
};
int32_t PluginRegistryLists(PluginRegistry registry);
int32_t AddPluginCallback(PluginRegistry registry, int32_t list, PluginProc proc);  // -1, 0
int32_t RemovePluginCallback(PluginRegistry registry, int32_t list, PluginProc proc);
int32_t CountPluginCallbacks(PluginRegistry registry, int32_t list);
PluginProc GetPluginCallback(PluginRegistry registry, int32_t list, int32_t index);

// ---- Part-data callbacks (the kZurData lists, kinds 0 to 7) ------------------------------------
// Kind 1 runs after the part's units changed, kind 2 after the extents of the part geometry were
// computed again; plug-ins may call any kind.
constexpr int32_t kZurDataLists = 8;
using PartDataProc = void (*)();
extern "C" {
// -1 for a kind outside 0 to 7 (nothing stored), 1 when the list already holds the procedure,
// 0 when added.
int32_t qv_AddZURDataCB(int32_t kind, PartDataProc proc);
// -1 for a kind outside 0 to 7; otherwise CallZURDataCallbacks and 0.
int32_t qv_CallZURDataCallbacks(int32_t kind);
}
// Calls the kind's procedures in the order they were added, each with the in-message-loop state
// set to 1 and the previous state back after the call. Nothing for a kind outside 0 to 7.
void CallZURDataCallbacks(int32_t kind);

// ---- Coordinate-system events (7 lists of procedure and user value) ------------------------
using CSEventProc = void (*)(int64_t userValue);
extern "C" int32_t qv_SetCSCallBack(int32_t list, CSEventProc proc, int64_t userValue);  // pair once
extern "C" int32_t qv_ClearCSCallBack(int32_t list, CSEventProc proc, int64_t userValue);
int32_t CountCSCallbacks(int32_t list);
// Calls the list's procedures with their user values in the order they were added.
void CallCSCallbacks(int32_t list);

// ---- API string lists (64 lists, 0 to 63) --------------------------------------------------
// A list outside 0 to 63 gives -1 and stores nothing.
constexpr int32_t kAPIStringLists = 64;
extern "C" {
int32_t qv_AddAPIStr(int32_t list, const char* text);
int32_t qv_CountAPIStrs(int32_t list, int32_t* count);
}
// Copies text `index` (at most size - 1 bytes and a zero byte); -1 past the end. The exported
// form without a size (plugins/api/registration_api.h) writes at most 255 characters and a NUL.
int32_t qv_GetAPIStr(int32_t list, int32_t index, char* buffer, size_t size);
extern "C" int32_t qv_InitAPIStrs(int32_t list);

// ---- Named callbacks: one procedure per exact, case-sensitive name ------------------------
using NamedCallbackProc = void (*)();
extern "C" {
// -1 for a null or empty name, -2 for a null callback, -3 when the name is taken (the first
// callback stays); 0 when added.
int32_t qv_AddNamedCallback(const char* name, NamedCallbackProc proc);
// -1 for a null or empty name (nothing looked up) or one not registered, -2 for a null out
// pointer; 0 and *proc.
int32_t qv_GetNamedCallback(const char* name, NamedCallbackProc* proc);
}
// -1 for a null or empty name, -2 when not registered; 0 when removed.
extern "C" int32_t qv_RemoveNamedCallback(const char* name);

// Back to the state at load: every list empty, every switch 1.
void ResetPluginRegistries();
