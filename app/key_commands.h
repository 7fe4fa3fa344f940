#pragma once
// The shell's keyboard commands: DoKeyDown receives every key-down and auto-key event that the
// dialog key filter did not consume and runs the program's shortcuts in one fixed order: the
// viewport toggle, the menu key equivalents, the actions palette digits, zooming, panning and
// turning the view with the arrows, the context-menu keys over the geometry window, the layout
// editor, the default button of the front dialog, the front window's own key slot, Return,
// Enter and Delete, and last the keys of the target window (the CAD palette's tool digits,
// Return and Escape in the palettes, the display toolbar's keys). The command key is Control on
// this platform (the X back-end's mapping).
//
// The windows whose owners handle their own keys put a handler in one registry by window
// number (RegisterWindowKeyHandler); DoKeyDown is the only filler of
// EventPendingHooks::doKeyDown.
#include "platform/events.h"
#include "platform/vecmat.h"

#include <cstdint>

// ---- The registry of window key handlers ----------------------------------------------------
// kKeySlot: the handler of a window that types text itself (an annotation being edited, the
// variable walker's cells): it runs where a window object's key slot runs, for the window in
// front, before Return, Enter and Delete get their shell meaning. kWindowKeys: the window's own
// keys of the last step, for the target window (the front dialog window). A handler answers true
// when it took the key; at the kWindowKeys stage the answer only ends the handling.
enum class KeyStage : int8_t { kKeySlot = 0, kWindowKeys = 1 };
using WindowKeyHandler = bool (*)(int16_t window, char c, EventRecord& event);
// One handler per window and stage; a later registration replaces the earlier, null removes.
void RegisterWindowKeyHandler(int16_t window, KeyStage stage, WindowKeyHandler handler);
WindowKeyHandler GetWindowKeyHandler(int16_t window, KeyStage stage);
void ClearWindowKeyHandlers();

// ---- What the keys run ----------------------------------------------------------------------
// Each member starts as the program's own command (noted beside it); a test puts a recorder in
// place and gives the record back with ResetKeyCommandTargets. Members of subsystems that are
// not built yet start empty and answer the neutral value (docs/pending.md).
struct KeyCommandTargets {
  bool (*doMenuCommand)(int32_t choice, bool option, bool record, bool secondary);  // DoMenuCommand
  void (*toggleActionsItem)(int16_t item);                   // ToggleActionsItem
  void (*zoomViewStepUp)();                                  // ZoomViewStepUp (zoom by 1/0.9)
  void (*zoomViewStepDown)();                                // ZoomViewStepDown (zoom by 0.9)
  void (*panViewStep)(int32_t direction, double fraction);   // PanByFraction
  void (*rotateViewStep)(const TPt3d& axis, double degrees); // RotateView about screen axes
  void (*toggleMultiViewport)(bool on);                      // ToggleMultiViewport
  void (*camPaletteItem)(int16_t item);                      // HandleCAMPaletteItem
  bool (*closePart)(bool dontAsk, bool save);                // CloseOpenPart
  void (*deleteSelected)(int16_t confirm);                   // DeleteSelected
  void (*itemHit)(int16_t window, int16_t item, EventRecord& event);  // the window's item handler
  void (*cadTool)(int16_t item);                             // the CAD palette's tool handler
  void (*pushUndoState)(int32_t kind);                       // PushUndoState
  void (*operationRegionCommand)(int16_t op, bool offset);   // OperationRegionCommand
  bool (*solidKeyCommand)() = nullptr;                       // ProfileSelectedSolid
  bool (*contextMenuAtMouse)() = nullptr;                    // ContextMenuAtMouse (app/geo_click.h)
  // Not built yet: empty answers false (no wizard, no editor, no plug-in tool).
  bool (*holeWizardOnStep2)() = nullptr;
  bool (*isLayoutEditorActive)() = nullptr;                  // IsLayoutEditorActive
  void (*layoutEditorKey)(EventRecord* event) = nullptr;     // LayoutEditorKey
  bool (*routeFormDesignerKey)(EventRecord* event, int16_t item) = nullptr;  // RouteFormDesignerKey
  void (*plugInPaletteTool)(int16_t n, Point where, bool option, bool control) = nullptr;
};
KeyCommandTargets& GetKeyCommandTargets();
void ResetKeyCommandTargets();

// ---- Keys -------------------------------------------------------------------------------------
// DoKeyDown (declared in app/event_pending.h beside the loop's other handlers) is defined here:
// true only when Command-Q closed the part and the program is to end. A stand-in that a test puts
// in EventPendingHooks::doKeyDown runs in its place.

// The multiple-viewport display on or off (the viewport manager's docked viewports of the open
// part); nothing without a part or when it already is so.
void ToggleMultiViewport(bool on);

// Delete (character 127): when the front window has no current edit item and is neither the
// workgroup list (52) nor the CS list (57), the selection of the front work window is deleted
// (DeleteSelected). True when the key was the Delete key and the command ran.
bool RunDeleteKey(const EventRecord& event);

// The number of tools of the CAD palette's current sub-palette that the digits 1 to 9 reach
// (the visible items among the nine the digits name).
int16_t CADPaletteDigitToolCount(int32_t subPalette);

// Fills EventPendingHooks::doKeyDown with DoKeyDown. Run after WireToolkit.
void WireKeyCommands();
