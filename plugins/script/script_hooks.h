#pragma once
// What the script player and its commands ask of the shell above them: menu commands, windows
// and their ports, the actions palette, redo all and the operation opened for a redo, the view,
// the trace state and the script menu. The shell fills the hooks at start-up; an empty hook
// does the least (no menu command, no window, no view change) and answers the neutral value.
#include <cstdint>

#include "platform/quickdraw.h"

struct ScriptShellHooks {
  // A menu choice run as the user's, journaled; true when it asks the program to quit.
  bool (*doMenuCommand)(int32_t menuAndItem, bool optionKey) = nullptr;
  // The port origin of a window number, in global coordinates; false when the window is not open.
  bool (*windowOrigin)(int16_t window, Point* origin) = nullptr;
  // Moves the window's top-left corner to the global point, with its stored position and the
  // windows attached to it.
  void (*moveWindow)(int16_t window, int16_t h, int16_t v) = nullptr;
  // The tile list of palette window 3, 4 or 5 scrolled to the value and redrawn.
  void (*scrollTileList)(int16_t window, int32_t value) = nullptr;
  // Item of the actions palette (window 2) on, and its toggle.
  bool (*actionsItemOn)(int16_t item) = nullptr;
  void (*toggleActionsItem)(int16_t item) = nullptr;
  // Regenerates every operation; false when it was not allowed to start.
  bool (*redoAllOperations)(bool async) = nullptr;
  // Selects the operation and the operations of its process and loads its process.
  bool (*openOpForRedo)(int16_t op) = nullptr;
  // View commands: 1 iso, 2 top, 3 front, 4 right, 5 home, 6 zoom to fit; zoom steps; the redraw
  // that follows every view command.
  void (*standardView)(int32_t which) = nullptr;
  void (*zoomStep)(bool in) = nullptr;
  void (*refreshAfterViewCommand)() = nullptr;
  // The trace state of the automatic trace (1: a script was played).
  int32_t (*getTraceMode)() = nullptr;
  void (*setTraceMode)(int32_t mode) = nullptr;
  bool (*isAutoTraceMode)() = nullptr;
  void (*forceAutoTraceMode)() = nullptr;
  bool (*isJournalRecording)() = nullptr;
  void (*stopJournal)() = nullptr;
  void (*updateScriptMenu)() = nullptr;
  // Open windows back at their stored positions; the 'dlog' and 'wind' positions written during
  // the run removed again.
  void (*restoreWindowPositions)() = nullptr;
  void (*removeRunWindowPositions)() = nullptr;
  // The text of the line count ("Script Line #12") in the display toolbar's box.
  void (*showScriptLine)(const char* text) = nullptr;
  // The cut-part playback of one render cycle (mode 0) or the simulation session (1 to 4); the
  // playback's end resumes the script (SetScriptPaused 0).
  void (*runRenderCycle)(int32_t mode, double speed) = nullptr;
  // Plug-ins by title (0) or file name (1) with a command code, or all of them.
  void (*dispatchPlugInByName)(int32_t mode, const char* name, int32_t code) = nullptr;
  void (*runAllPlugIns)() = nullptr;
  // The machine list's batch mode and the refresh of the machine-definition list.
  void (*setMachineListBatch)(bool on) = nullptr;
  void (*updateMachineList)(bool partOpen) = nullptr;
  // After a batch part closed: the machine its open added to the list goes again (a built-in
  // machine stays).
  void (*dropBatchMachine)() = nullptr;
  // Files of a batch that are not parts: a file package (0 when it opened) and a machine
  // definition, opened as the document requests open them.
  int32_t (*openFilePackage)(const char* path) = nullptr;
  void (*openMachineFile)(const char* path) = nullptr;
  // The open part exported in an export kind into the path (the visible solids selected first).
  void (*exportPart)(int32_t kind, const char* path) = nullptr;
  // A foreign file of an import kind (made the current kind) imported into the open part, or
  // opened as a new part.
  void (*importFile)(int32_t kind, const char* path, bool newPart) = nullptr;
  // The toolpaths of the selected complete operations turned into geometry, one undo step.
  void (*selectedOpsToGeometry)() = nullptr;
  // An operation left its temporary path open (kind 2 of the path tables).
  bool (*tempPathOpen)() = nullptr;
};
void SetScriptShellHooks(const ScriptShellHooks& hooks);
const ScriptShellHooks& GetScriptShellHooks();
