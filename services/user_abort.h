#pragma once
// Stop requests of the user during long computations, which all run on the main thread and
// poll between steps, and the tick timers that pace such polls.
//
// A stop is a click on a stop target (the display toolbar's stop button, items 1 and 2 of the
// CAM palette, item 1 of the windows that run computations), command-period, or Escape.
#include "platform/events.h"

#include <cstdint>

// The events the polls look at: mouse-down, key-down and auto-key (mask 42); the stop keys are
// key-down and auto-key (mask 40).
constexpr EventMask kStopPollClickOrKeyMask = mDownMask | keyDownMask | autoKeyMask;
constexpr EventMask kStopPollKeyMask = keyDownMask | autoKeyMask;

// What the polls need from the window layer and the shell; an empty hook gives the neutral
// answer: no stop button shown, no dialog item under a click, no sound, nothing to empty.
struct StopPollHooks {
  int16_t (*viewBarMode)() = nullptr;  // the stop button shows in mode 2
  bool (*stopButtonContains)(Point globalWhere) = nullptr;  // item 10 of window 121
  void (*pressStopButton)() = nullptr;  // drawn pressed for 5 ticks, then released
  void (*sysBeep)(int16_t duration) = nullptr;
  void (*callOpEventCallbacks)(int32_t event, int32_t value) = nullptr;
  // For a click that is a dialog event: true, with the window and the item under it (item 0
  // for none).
  bool (*findDialogItem)(const EventRecord& event, int16_t* window, int16_t* item) = nullptr;
  void (*emptyPendingOpQueue)() = nullptr;  // the display toolbar's pending operation entries
  // Interrupt mode: input is delivered while the program does not run its event loop.
  void (*setInterruptMode)(int32_t on) = nullptr;
};
void SetStopPollHooks(const StopPollHooks& hooks);
const StopPollHooks& GetStopPollHooks();

// The program-wide interrupt-mode flag: while it is set, long computations (the slicing
// kernel's stop poll among them) look for a user stop; cleared, they never do. 0 at start. It is
// not the toolbox's interrupt mode that CheckUserAbort switches on and off around its own poll.
// Returns the previous value, so that a caller can restore it.
int32_t SetInterruptMode(int32_t flag);
int32_t InterruptMode();

// kind 0: a stop click or key, looked for in interrupt mode; on a stop every pending event is
//         flushed and the display toolbar's queue of pending operations emptied;
// kind 1: any pending click or key (only command-period is taken from the queue);
// kind 2: never;
// kind 3: any pending event;
// other kinds: as 0, without emptying the queue.
bool CheckUserAbort(int16_t kind);
// CheckUserAbort(kind) for loops that poll many thousand times a second: the queue is looked
// through only when at least kStopPollPaceMicros have passed on the steady clock since the last
// look (the first call looks); a call in between answers false and takes nothing from the queue.
// A stop asked for is seen by the first call after that pace, so within a few milliseconds of a
// loop that polls steadily, while a poll that finds nothing costs a clock read.
constexpr uint64_t kStopPollPaceMicros = 2000;
bool CheckUserAbortPaced(int16_t kind);
// The clock the paced polls read, in microseconds; null: the steady clock. Setting it (null
// included) starts the pace anew: the next paced poll looks.
using StopPollClock = uint64_t (*)();
void SetStopPollClock(StopPollClock clock);
// True when a long computation should poll for a stop now: interrupt mode is on and at least 20
// ticks have passed since the last poll this answered true for; a true answer re-arms the
// interval. Keeps polls (and their event-queue scans) to a few a second in tight loops.
bool AbortPollDue();
bool PollStopRequest();
bool PendingInputStop();
bool AnyEventPending();
bool StopButtonHit(Point globalWhere);

// True for the key events that ask for a stop: command-period and Escape.
bool IsStopKeyEvent(const EventRecord& event);
// True for the windows whose item 1 stops a computation.
bool IsStopWindow(int16_t window);

// -1: restarts the interval and answers true. Otherwise false until `interval` ticks have
// passed since the last true answer; then the interval restarts and the answer is true.
bool TickIntervalElapsed(int16_t interval);
// False until `interval` ticks have passed since *stamp; then *stamp becomes now and the answer
// is true. Wraps with the tick count.
bool TickElapsedSince(uint32_t* stamp, uint32_t interval);
