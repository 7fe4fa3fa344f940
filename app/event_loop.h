#pragma once
// The program's event loop: each pass takes one event from the toolbox queue (or, when it is
// empty and no posting run is active, from a running script), passes it to the journal and
// dispatches it by kind; a pass without an event runs the idle step. Nested loops run the same
// loop with an idle procedure of their own. Main thread only.
#include "platform/events.h"

#include <cstdint>

constexpr intptr_t kReplayedClickMessage = 100;  // a click delivered again after a selection

// A nested loop's idle procedure: true ends that loop (the quit flag stays as it is).
using EventLoopIdleProc = bool (*)();

void RunMainEventLoop();  // clears the quit flag, then EventLoop without an idle procedure
bool EventLoop(EventLoopIdleProc idle);
// One pass of the loop without an idle procedure: a waiting event, else the script's next one
// (unless script input is suspended), else the idle step. True (a handler or the script's end
// asks the loop to end) also sets the quit flag.
bool RunEventLoopOnce();

bool GetNextAppEvent(EventRecord* event);
bool DispatchEvent(EventRecord* event);  // true asks the loop to end

bool DoMouseDown(EventRecord* event);
bool DoDeactivate(EventRecord* event);
bool DoOSEvent(EventRecord* event);
bool DoWheelEvent(EventRecord* event);

// The part code of the point (FindWindow) and the window-table number of the window under it
// (374 when none, or when that window has no number).
int16_t FindWindowNumber(Point where, int16_t* windowNumber);
// False, with a beep, when the spreadsheet (7) and window 15 are both open and the click is
// in another window than 9 or 15.
bool CheckModalClick(int16_t windowNumber);

// Loop state.
bool GetQuitFlag();
void SetQuitFlag(bool quit);
// While set, the loop does not ask the script player for events (the idle step runs instead).
bool GetScriptInputSuspended();
void SetScriptInputSuspended(bool suspended);
// The replay slot: the same click once more to the window it brought to the front.
void SetReplayEvent(const EventRecord& event);
bool IsReplayPending();
// Forgets a stored replay click (a touch gesture that flushed the queues took it).
void DropReplayEvent();
bool IsPostProcessing();           // bPostIsProcessing
void SetPostProcessing(bool on);
bool IsAppSuspended();
bool IsAppResumed();
void SetAppResumed(bool resumed);
bool GetKeyHandled();              // written by the dialog key filter, cleared per dispatch
void SetKeyHandled(bool handled, uint16_t lastChar);
uint16_t GetLastKeyChar();
void ResetEventLoopState();        // tests
