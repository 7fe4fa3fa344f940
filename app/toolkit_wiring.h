#pragma once
// The shell's side of the window objects and dialogs: what the toolkit asks of the shell, the
// journal and the script player (ToolkitHooks), the window table's calls into the toolkit
// (WindowTableHooks), and the routing of the event loop's window events to the objects in the
// window table (EventPendingHooks; the dispatchers of app/window_clicks.h hand clicks, drags, the
// size box, updates and activations of a window with an object to the Route functions below).
// Run once before start-up, after WireShellWindows, whose item hooks it builds on.
#include "platform/events.h"
#include "platform/windows.h"

#include <cstdint>

void WireToolkit();

// ---- Event routing to window objects ---------------------------------------------------------
// One place for the dispatch of window events to the slot's ownerObject.
//
// Dialog events are the dialog layer's (app/dialog_events.h), which routes their item hits;
// the keys it passes on go to the keyboard commands (DoKeyDown), which press a dialog's default
// item or hand the key to its object's Key.
// A key for a front window that is not a dialog: its object's Key. True when it was taken.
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
