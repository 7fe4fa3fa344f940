#pragma once
// Stop requests of the user during long computations, which all run on the main thread and
// poll between steps, and the tick timers that pace such polls.
//
// A stop is a click on a stop target (the display toolbar's stop button, items 1 and 2 of the
// CAM palette, item 1 of the windows that run computations), command-period, or Escape.
#include <cstdint>

// Event kinds and masks the polls use (the toolbox's numbering).
enum : uint16_t {
  kStopPollMouseDown = 1,
  kStopPollKeyDown = 3,
  kStopPollAutoKey = 5,
};
enum : uint16_t {
  kStopPollClickOrKeyMask = 42,  // mouse-down, key-down, auto-key
  kStopPollKeyMask = 40,         // key-down, auto-key
  kStopPollEveryEvent = 0xFFFF,
};
enum : uint16_t { kStopPollCmdKey = 0x0100 };  // the command modifier

struct StopPollEvent {
  uint16_t what;
  intptr_t message;  // key events: the character in the low byte
  int16_t whereV, whereH;  // global position
  uint16_t modifiers;
};

// Where the polls read input: the event manager's queue. The window layer installs it at
// start-up; without a source no input is ever pending.
struct StopPollEventSource {
  bool (*peek)(uint16_t mask, StopPollEvent* event) = nullptr;  // oldest of the mask, kept
  bool (*take)(uint16_t mask, StopPollEvent* event) = nullptr;  // oldest of the mask, removed
  void (*flush)(uint16_t mask, uint16_t stopMask) = nullptr;
  void (*setInterruptMode)(int32_t on) = nullptr;  // input delivered outside the event loop
};
void SetStopPollEventSource(const StopPollEventSource& source);

// What the polls need from the window layer and the shell; an empty hook gives the neutral
// answer: no stop button shown, no dialog item under a click, no sound, nothing to empty.
struct StopPollHooks {
  int16_t (*viewBarMode)() = nullptr;  // the stop button shows in mode 2
  bool (*stopButtonContains)(int16_t v, int16_t h) = nullptr;  // item 10 of window 121
  void (*pressStopButton)() = nullptr;  // drawn pressed for 5 ticks, then released
  void (*sysBeep)(int16_t duration) = nullptr;
  void (*callOpEventCallbacks)(int32_t event, int32_t value) = nullptr;
  // For a click that is a dialog event: true, with the window and the item under it (item 0
  // for none).
  bool (*findDialogItem)(const StopPollEvent& event, int16_t* window, int16_t* item) = nullptr;
  void (*emptyPendingOpQueue)() = nullptr;  // the display toolbar's pending operation entries
};
void SetStopPollHooks(const StopPollHooks& hooks);

// kind 0: a stop click or key, looked for in interrupt mode; on a stop every pending event is
//         flushed and the display toolbar's queue of pending operations emptied;
// kind 1: any pending click or key (only command-period is taken from the queue);
// kind 2: never;
// kind 3: any pending event;
// other kinds: as 0, without emptying the queue.
bool CheckUserAbort(int16_t kind);
bool PollStopRequest();
bool PendingInputStop();
bool AnyEventPending();
bool StopButtonHit(int16_t v, int16_t h);

// True for the key events that ask for a stop: command-period and Escape.
bool IsStopKeyEvent(const StopPollEvent& event);
// True for the windows whose item 1 stops a computation.
bool IsStopWindow(int16_t window);

// -1: restarts the interval and answers true. Otherwise false until `interval` ticks have
// passed since the last true answer; then the interval restarts and the answer is true.
bool TickIntervalElapsed(int16_t interval);
// False until `interval` ticks have passed since *stamp; then *stamp becomes now and the answer
// is true. Wraps with the tick count.
bool TickElapsedSince(uint32_t* stamp, uint32_t interval);
