#pragma once
// The shell's side of the script player: its shell hooks, the event loop's scripted events, the
// script menu's Open and Stop, the start-up steps that prepare and start a script, redo all's
// menu command, tile command and status, and the end of a headless run whose script stopped
// early (exit code 4). Run once before start-up.
void WireScriptPlayer();

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"

// The input of modal loops while a script plays: its next event, once the pacer lets one
// through (waiting at most one interval), so that a scripted event that opens a modal dialog is
// followed by the next lines inside the dialog's loop. An EXIT line has no effect there. False
// when no script plays, it is paused, or it stopped.
bool ScriptModalEvent(EventRecord* event);
// The filter a modal dialog's loop is run with while a journal records or a script plays: every
// event of the loop goes to the journal while one records (a played script's events reach the
// loop through ScriptModalEvent, the loop's event source). It never handles an event itself.
bool JournalScriptEventFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
// The mouse-still-down test of tracking loops: while a journal records, the journal's (which
// records the release); while a script plays, the script's (the button counts as released and
// a mouse-up line gives its point, local to the window's port); otherwise the button's state.
bool ScriptStillDown(Point* where, int16_t window);
