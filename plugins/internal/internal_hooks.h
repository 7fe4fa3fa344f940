#pragma once
// What the internal interface's mode and dialog functions reach in the program. The steps below
// plugins/ are filled with the program's own routines from the start; the shell fills the
// selection notice and the process dialogs' bridge at start-up. An empty member does nothing and
// answers false.
#include <cstdint>

struct InternalInterfaceHooks {
  // The selection-change notice of the shell: the selection callbacks, the selection palettes
  // and the selection display. Empty: the selection callbacks only.
  void (*selectionChanged)() = nullptr;

  // The process dialogs' bridge (dialog 0 the lathe contour process, 1 the operation dialog;
  // action 2 update from a and redraw, 4 refresh): true when the action was carried out.
  bool (*callDlogModule)(int32_t dialog, int32_t action, int32_t a, int32_t b) = nullptr;
  // The operation data dialog is open; the operation made the current one of the operation
  // dialogs (with the events of an operation selection).
  bool (*isOpDataDlgOpen)() = nullptr;
  void (*selectOpForDataDialog)(int32_t op, int32_t flag) = nullptr;

  // The refresh steps after the document-control dialog changed something.
  void (*triggerClearanceRecalc)(int32_t force) = nullptr;
  void (*clearDisplayCacheElements)() = nullptr;  // the cached toolpath elements
  void (*clearSavedProgItrState)() = nullptr;
  void (*clearDisplayCache)() = nullptr;  // every cached element
  void (*refreshGeoWindow)() = nullptr;
  void (*markRenderOutOfDate)() = nullptr;  // the cut-part render of every operation
  // Every work piece's stock maximum on axis 0 doubled (diameter display on) or halved.
  void (*rescaleStockForDiameterDisplay)() = nullptr;
  void (*resetWPStockPaths)(int32_t wp) = nullptr;
  void (*resetAllWPStockPaths)() = nullptr;
  // The view fitted to the whole part when it is open and empty, in the geometry window's own
  // mode, without a simulation playing.
  void (*fitViewOfEmptyPart)() = nullptr;
  void (*updateAxisLabels)() = nullptr;
  void (*callDocControlDataCallbacks)(int32_t list) = nullptr;
};

// The program's routines for every member below plugins/; the shell's members empty.
InternalInterfaceHooks DefaultInternalInterfaceHooks();
void SetInternalInterfaceHooks(const InternalInterfaceHooks& hooks);
const InternalInterfaceHooks& GetInternalInterfaceHooks();

// The diameter-display rescaling of the stock: every existing work piece's stock maximum on
// axis 0 twice its value while the diameter display is on, half of it otherwise.
void RescaleWPStockForDiameterDisplay();

// Tests: the folders, the custom name and the load-defaults flag back to their start.
void ResetInternalModes();
