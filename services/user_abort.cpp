/*
 * Looks for a user's stop request in the event queue while a computation keeps the event loop from
 * running. CheckUserAbort selects the kind of look; its default path peeks at the next click or
 * key, takes out a click or stop key, and flushes the queue once a stop is found.
 * CheckUserAbortPaced puts a microsecond clock in front of that, and the tick timers pace other
 * loops; all share one elapsed-time rule over separate stamps.
 */
#include "services/user_abort.h"

#include "services/run_mode.h"
#include "services/ticks.h"
#include "services/usage_stats.h"

#include <chrono>

namespace {

StopPollHooks gHooks;
// One stamp serves all callers of TickIntervalElapsed, so a restart by one of them delays the
// others.
uint32_t gIntervalStamp = 0;

bool IsKeyEvent(const EventRecord& ev) { return ev.what == keyDown || ev.what == autoKey; }

void Take(EventMask mask) {
  EventRecord ev{};
  GetNextEvent(mask, &ev);
}

// The toolbox's delivery of input outside the event loop, for the span of one poll.
void SetToolboxInterruptMode(int32_t on) {
  if (gHooks.setInterruptMode) gHooks.setInterruptMode(on);
}

int32_t gInterruptMode = 0;

// The one pacing rule of every poll here, whatever its clock: true once `interval` has passed
// since `stamp` (unsigned, so it holds across the clock's wrap), and then the pace starts anew.
template <class Clock>
bool PaceElapsed(Clock& stamp, Clock now, Clock interval) {
  // With 32-bit ticks, stamp 0xFFFFFFF6 and now 10 differ by 20, so an interval of 20 has passed
  // despite the wrap.
  if (now - stamp < interval) return false;
  stamp = now;
  return true;
}

}  // namespace

int32_t SetInterruptMode(int32_t flag) {
  const int32_t previous = gInterruptMode;
  gInterruptMode = flag;
  return previous;
}

int32_t InterruptMode() { return gInterruptMode; }

void SetStopPollHooks(const StopPollHooks& hooks) { gHooks = hooks; }
const StopPollHooks& GetStopPollHooks() { return gHooks; }

bool IsStopKeyEvent(const EventRecord& ev) {
  if (!IsKeyEvent(ev)) return false;
  const char c = char(ev.message & charCodeMask);
  // Escape counts with any modifiers, a period only with the command key down.
  return c == 0x1B || (c == '.' && (ev.modifiers & cmdKey) != 0);
}

bool IsStopWindow(int16_t w) {
  switch (w) {
    case 27: case 28: case 31: case 32: case 33: case 34: case 35: case 36:
    case 43: case 48: case 97: case 98: case 100: case 129: case 154:
      return true;
    default:
      return false;
  }
}

bool CheckUserAbort(int16_t kind) {
  switch (kind) {
    case 1:
      return PendingInputStop();
    case 2:
      return false;
    case 3:
      return AnyEventPending();
    default:
      break;
  }
  // The result is kept until the mode is off again, so no outcome of the poll leaves it switched
  // on.
  SetToolboxInterruptMode(1);
  const bool stop = PollStopRequest();
  SetToolboxInterruptMode(0);
  if (stop) {
    FlushEvents(everyEvent, 0);
    if (kind == 0 && gHooks.emptyPendingOpQueue) gHooks.emptyPendingOpQueue();
  }
  return stop;
}

namespace {
StopPollClock gPaceClock = nullptr;
// Tells the first look apart from a stamp of 0, which a replaced clock may really return.
bool gPaceLooked = false;
uint64_t gPaceStamp = 0;

uint64_t PaceNow() {
  if (gPaceClock) return gPaceClock();
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}
}  // namespace

// The pace is shared by all kinds: after a look at 10000, a call at 11999 answers false whatever
// its kind, and one at 12000 looks.
bool CheckUserAbortPaced(int16_t kind) {
  const uint64_t now = PaceNow();
  if (!gPaceLooked) {
    gPaceLooked = true;
    gPaceStamp = now;
  } else if (!PaceElapsed(gPaceStamp, now, kStopPollPaceMicros)) {
    return false;
  }
  return CheckUserAbort(kind);
}

void SetStopPollClock(StopPollClock clock) {
  gPaceClock = clock;
  gPaceLooked = false;
  gPaceStamp = 0;
}

bool PollStopRequest() {
  EventRecord ev{};
  // EventAvail leaves the event queued, so a key that is no stop key stays there for the event
  // loop.
  if (!EventAvail(kStopPollClickOrKeyMask, &ev)) return false;
  if (ev.what == mouseDown) {
    if (StopButtonHit(ev.where)) {
      Take(mDownMask);
      return true;
    }
    int16_t window = 0, item = 0;
    const bool dialogEvent = gHooks.findDialogItem && gHooks.findDialogItem(ev, &window, &item);
    Take(mDownMask);  // a click during a computation is used up either way
    if (!dialogEvent || item <= 0) return false;
    // Window 13 is tested apart because two of its items stop; in a window such as 27, item 2 does
    // not.
    if (window == 13) return item == 1 || item == 2;
    return item == 1 && IsStopWindow(window);
  }
  if (IsStopKeyEvent(ev)) {
    Take(kStopPollKeyMask);
    return true;
  }
  return false;
}

bool PendingInputStop() {
  EventRecord ev{};
  if (!EventAvail(kStopPollClickOrKeyMask, &ev)) return false;
  if (IsScript()) {
    if (ev.message == 1) return false;
  } else if (ev.what == mouseDown && (ev.modifiers & 2) != 0) {
    return false;
  }
  // Command-period and Escape are taken out; other input that answers true stays queued for its
  // normal handling.
  if (IsStopKeyEvent(ev)) Take(kStopPollKeyMask);
  return true;
}

bool AnyEventPending() {
  EventRecord ev{};
  return EventAvail(everyEvent, &ev);
}

// More than a test: a hit also presses the button, beeps, records a row and notifies the
// callbacks, so call it once per click.
bool StopButtonHit(Point where) {
  if (!gHooks.viewBarMode || gHooks.viewBarMode() != 2) return false;
  if (!gHooks.stopButtonContains || !gHooks.stopButtonContains(where)) return false;
  if (gHooks.pressStopButton) gHooks.pressStopButton();
  if (gHooks.sysBeep) gHooks.sysBeep(10);
  RecordData(10, "STOP Pressed", "1");
  if (gHooks.callOpEventCallbacks) gHooks.callOpEventCallbacks(38, 900);
  return true;
}

bool TickIntervalElapsed(int16_t interval) {
  const uint32_t now = CurrentTicks();
  if (interval < 0) {
    gIntervalStamp = now;
    return true;
  }
  return PaceElapsed(gIntervalStamp, now, uint32_t(interval));
}

namespace {
uint32_t gAbortPollStamp = 0;
}  // namespace

bool AbortPollDue() {
  // Returning before the stamp is touched lets time with the mode off count towards the 20 ticks.
  if (InterruptMode() == 0) return false;
  return TickElapsedSince(&gAbortPollStamp, 20);
}

bool TickElapsedSince(uint32_t* stamp, uint32_t interval) {
  return stamp && PaceElapsed(*stamp, CurrentTicks(), interval);
}
