#pragma once
// Links between the managers of the toolbox layer (events, windows, menus, dialogs).
// Not for callers outside platform/.
#include "platform/events.h"

// Ticks (sixtieths of a second) of a steady clock, the clock TickCount reports.
uint32_t ToolboxTicks();

// The clock of queued mouse input (events.h): held, TickCount answers a value that moves only
// by AdvanceHeldTicks; released, the steady clock again.
void HoldTickCount(bool hold);
void AdvanceHeldTicks(uint32_t ticks);

// Calls the hook of that kind; 0 when none is set.
int32_t RaiseEventHook(int32_t kind, EventRecord* event);

// Fills when, where (global) and modifiers of a record from the current input state.
void FillEventState(EventRecord* event);

// The window manager's events, consulted by GetNextEvent and EventAvail. Registered by the
// window manager when its first window is made, so the event manager does not depend on it.
struct WindowEventSource {
  bool (*activate)(EventRecord* event, bool remove);  // pending (de)activate event
  bool (*update)(EventRecord* event);                 // front-most window that needs drawing
  void (*dropActivates)();                            // forget pending (de)activate events
};
void SetWindowEventSource(const WindowEventSource* source);

// Makes `record` (allocated by the caller, zeroed, its disposeRecord set) a window, as
// NewCWindow does. On failure the record is freed through disposeRecord and null returned.
struct WindowRecord;
WindowRecord* OpenWindowRecord(WindowRecord* record, void* storage, const Rect* bounds,
                               ConstStr255Param title, bool visible, int16_t procID,
                               WindowRecord* behind, bool goAwayFlag, intptr_t refCon);

// Frees the window's controls without drawing (the window is being disposed).
void FreeControlsOf(WindowRecord* window);

// The window whose port is `port`, or null when the port is not a live window.
WindowRecord* WindowOfPort(GrafPtr port);

// Checks the main device's rectangle and raises event hook kind 1 when it changed since the
// last check (the first check only notes it).
void CheckDisplayChange();

// Frees the built-in standard cursors (window-layer tear-down).
void ReleaseBuiltInCursors();
