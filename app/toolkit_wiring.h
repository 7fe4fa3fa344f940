#pragma once
// The shell's side of the window objects and dialogs: what the toolkit asks of the shell, the
// journal and the script player (ToolkitHooks), the window table's calls into the toolkit
// (WindowTableHooks), and the routing of the event loop's window events to the objects in the
// window table (EventPendingHooks). Run once before start-up, after WireShellWindows (whose
// item hooks and update step it builds on) and before the wirings that put their own click
// and update steps in front of it.
#include "platform/events.h"
#include "platform/windows.h"

#include <cstdint>

void WireToolkit();

// ---- Event routing to window objects ---------------------------------------------------------
// One place for the dispatch of window events to the slot's ownerObject; the shell's own
// handling of particular windows goes in front of these.
//
// Dialog events are the dialog layer's (app/dialog_events.h), which routes their item hits.
// The keys it passes on reach the front window's object here, through DoKeyDown: a dialog's
// default keys press its default item (PressDefaultItem, which refuses while the current field
// holds a bad value), and a key that is not one of them, or that its default item does not take,
// goes to the object's Key. True when it was taken.
bool RouteKeyDown(EventRecord* event);
void RouteContentClick(EventRecord* event, int16_t windowNumber);
void RouteDragWindow(WindowPtr window, int16_t windowNumber, Point where);
void RouteGrowWindow(WindowPtr window, int16_t windowNumber, Point where);
void RouteZoomWindow(int16_t windowNumber, Point where, int16_t part);
// Between BeginUpdate and EndUpdate: a dialog's items, then its object's Update.
void RouteUpdate(WindowPtr window);
void RouteActivate(WindowPtr window);
// An item hit of a window: DoDialogItemHit (the object's ItemHit, else the window's handler), then
// StoreItemByWindow (unless the hit closed the window).
void RouteItemHit(int16_t windowNumber, int16_t item, EventRecord& event);
// The window last activated (kNoWindow before any).
int16_t LastActivatedWindow();

// ---- Window 11 (the prompt window) -----------------------------------------------------------
// Its item hook: in palette tool states 3 and 15 items 9 and 13 hand their real value on to the
// construction in progress; other items and states do nothing.
void ItemRealHook(int16_t item);
// The values items 9 and 13 of window 11 handed on last (0 before any); other items 0.
double GetPromptFieldValue(int16_t item);
void SetPromptFieldValue(int16_t item, double value);
