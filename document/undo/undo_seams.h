#pragma once
// What the undo code needs of subsystems above it or not built yet: the undo memory limit of
// the file preferences, the shape spreadsheet's activity, the plug-in API's undo types, the
// window refreshes that follow a swap, the menu refresh after a push and the replay of solid
// attribute edits. The owners fill the hooks at start-up; an empty hook gives the neutral
// answer noted beside it.
#include "document/undo_registry.h"

#include <cstdint>

// The file preferences as far as undo reads them (the float64 at byte 2841 of the record).
struct FileIOPrefs {
  double undoMemoryLimit = 20.0;  // megabytes
};
// The record through the loader the preferences layer installs; the defaults until it does.
void LoadFileIOPrefs(FileIOPrefs& out);
void SetFileIOPrefsLoader(void (*loader)(FileIOPrefs& out));

// The shape spreadsheet window is open and active. Empty: false.
bool IsSpreadWalkerActive();
void SetSpreadWalkerActiveHook(bool (*hook)());

// The plug-in API's number for an undo kind; 0 for a group and for kinds it has no number for.
int32_t ApiUndoTypeFromKind(int32_t kind);

// Window refreshes by name ("UpdateDeleteButton", "InvalTileRect", ...) with up to two
// arguments, and window questions by name ("IsWindowOpen" 171, "DlogModuleOpen" 1). Empty: no
// refresh, every question false. The geometry window, the render state and the simulation's
// list go through the operation table's own hooks (document/op_services.h).
struct UndoRefreshHooks {
  void (*refresh)(const char* name, int32_t a, int32_t b) = nullptr;
  bool (*query)(const char* name, int32_t a) = nullptr;
  // The menu bar's item states after every push (the application's menu updaters).
  void (*updateMenuStates)() = nullptr;
  // A solid attribute created (create true) or deleted again on replay. Empty: nothing.
  void (*applyAttributeEdit)(const UndoAttributeEdit& edit, bool create) = nullptr;
};
void SetUndoRefreshHooks(const UndoRefreshHooks& hooks);
const UndoRefreshHooks& GetUndoRefreshHooks();
// Runs the handler registered for the name when there is one, else the hook's refresh.
void UndoRefresh(const char* name, int32_t a = 0, int32_t b = 0);
// A refresh name whose owner answers it itself, in one table by name instead of a link of the
// hook's chain (a link added twice would call itself). Registering again replaces; null removes.
void SetUndoRefreshHandler(const char* name, void (*handler)(int32_t a, int32_t b));
bool UndoQuery(const char* name, int32_t a = 0);
