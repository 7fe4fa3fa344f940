/*
 * Answers the toolbox's event calls from one shared state: a queue of posted events, the mouse and
 * keys last reported, and a window source for activates and updates. GetNextEvent, EventAvail and
 * WaitNextEvent go through one search, which runs the pump, checks the display and then looks at
 * activates, the queue and updates before it settles for a null event. Posting wakes a waiting
 * WaitNextEvent. Queued mouse states can replace the live mouse: each poll of the button plays one
 * and moves the held clock on, until they are cleared.
 */
#include "platform/events.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "platform/toolbox_private.h"
#include "platform/toolbox_util.h"
#include "platform/tooltips.h"

namespace {

struct HookSlot {
  ZMKXEventHookProc proc = nullptr;
  void* userData = nullptr;
};

struct EventState {
  // The queue may be fed from other threads (device workers); everything else is main-thread.
  std::mutex queueLock;
  // Notified after each push; WaitNextEvent sleeps on it with queueLock.
  std::condition_variable posted;
  std::deque<EventRecord> queue;

  Point mouse{0, 0};
  bool buttonDown = false;
  // Never holds btnState or activeFlag: SetKeyModifiers strips them, and FillEventState adds the
  // button bit from buttonDown.
  EventModifiers keys = 0;
  bool asyncDown[256] = {};

  std::deque<std::pair<Point, bool>> mouseStates;  // queued input (QueueMouseState)
  bool queuedInput = false;                        // from the first state queued until cleared
  bool haveLive = false;                           // a back-end reported the mouse meanwhile
  Point liveMouse{0, 0};
  bool liveButton = false;
  uint32_t tickStep = kDefaultQueuedMouseTickStep;

  EventSourcePump pump = nullptr;
  // Stops the pump from being entered twice, and tells SetMouseState that a report comes from the
  // pump.
  bool inPump = false;

  HookSlot hooks[kZMKXEventHookKinds];
  const WindowEventSource* windows = nullptr;

  bool deviceKnown = false;
  Rect deviceRect{0, 0, 0, 0};
  bool inDisplayHook = false;

  bool appShown = true;
  bool splashShown = false;
  int16_t splashPict = 0;
  std::string splashStatus;
  ZMKXNativeStringProc nativeStrings = nullptr;
};

EventState& S() {
  static EventState s;
  return s;
}

// The program's own kinds above 15 have no mask bit: only the mask of every event takes them.
bool IsProgramKind(EventKind kind) { return kind == kMenuSelectEvt || kind == kWheelEvt; }

// A program kind matches everyEvent alone: a mask with even one bit cleared passes it over.
bool InMask(EventKind kind, EventMask mask) {
  return (EventMaskOf(kind) & mask) != 0 || (IsProgramKind(kind) && mask == everyEvent);
}

// The null event has a mask bit of its own (1 << 0), so it has to be ruled out by name.
bool Postable(EventKind kind) {
  return kind != nullEvent && (EventMaskOf(kind) != 0 || IsProgramKind(kind));
}

// The caller holds queueLock. A full queue loses its oldest event, so the newest one always gets
// in.
void PushLocked(EventState& s, const EventRecord& e) {
  if (s.queue.size() >= kEventQueueCapacity) s.queue.pop_front();
  s.queue.push_back(e);
}

void NullEvent(EventRecord* e) {
  e->what = nullEvent;
  e->message = 0;
  FillEventState(e);
}

void (*gLoopPassHook)() = nullptr;
// True means the event was swallowed: GetNextEvent drops it and looks for another.
bool (*gTakeFilter)(const EventRecord&) = nullptr;

void RunPump(bool loopPass) {
  EventState& s = S();
  // A pump that itself asks for the mouse or for events comes back here; without this test it
  // would recurse.
  if (s.pump == nullptr || s.inPump) return;
  s.inPump = true;
  s.pump(loopPass);
  s.inPump = false;
}

// One poll of the button while queued input plays: the next state, and the clock one step on.
void StepQueuedMouse() {
  EventState& s = S();
  if (!s.queuedInput) return;
  // When the states run out the last one stays in force, but the clock still advances, so a loop
  // waiting on time can end.
  if (!s.mouseStates.empty()) {
    s.mouse = s.mouseStates.front().first;
    s.buttonDown = s.mouseStates.front().second;
    s.mouseStates.pop_front();
  }
  AdvanceHeldTicks(s.tickStep);
}

// The event GetNextEvent would report; removes it when `remove`.
bool NextEvent(EventMask mask, EventRecord* out, bool remove) {
  EventState& s = S();
  RunPump(false);
  CheckDisplayChange();
  EventRecord e{};
  // Activates go ahead of queued input. `remove` is handed on so that EventAvail can look without
  // taking.
  if ((mask & activMask) && s.windows && s.windows->activate(&e, remove)) {
    *out = e;
    return true;
  }
  {
    // The lock covers the queue search only and is released before the window source is asked for
    // updates.
    std::lock_guard<std::mutex> lock(s.queueLock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
      if (InMask(it->what, mask)) {
        *out = *it;
        if (remove) s.queue.erase(it);
        return true;
      }
    }
  }
  // Updates come last, so a queued event that fits the mask is reported before them.
  if ((mask & updateMask) && s.windows && s.windows->update(&e)) {
    *out = e;
    return true;
  }
  NullEvent(out);
  return false;
}

}  // namespace

uint32_t ToolboxTicks() { return TickCount(); }

int32_t RaiseEventHook(int32_t kind, EventRecord* event) {
  if (kind < 0 || kind >= kZMKXEventHookKinds) return 0;
  ZMKXEventHookProc proc = S().hooks[kind].proc;
  return proc ? proc(kind, event) : 0;
}

void FillEventState(EventRecord* e) {
  EventState& s = S();
  e->when = ToolboxTicks();
  e->where = s.mouse;
  // btnState is set while the button is up: shift held with no button down gives shiftKey |
  // btnState.
  e->modifiers = EventModifiers(s.keys | (s.buttonDown ? 0 : btnState));
}

void CheckDisplayChange() {
  EventState& s = S();
  GDHandle gd = GetMainDevice();
  // The hook may poll for events, which leads back here; inDisplayHook keeps that from raising it
  // again.
  if (!gd || !*gd || s.inDisplayHook) return;
  Rect r = (**gd).gdRect;
  // The first rectangle seen is only the baseline and raises nothing.
  if (!s.deviceKnown) {
    s.deviceKnown = true;
    s.deviceRect = r;
    return;
  }
  if (EqualRect(&r, &s.deviceRect)) return;
  // Stored before the hook runs, so one change is reported once.
  s.deviceRect = r;
  EventRecord e{};
  NullEvent(&e);
  s.inDisplayHook = true;
  RaiseEventHook(1, &e);
  s.inDisplayHook = false;
}

void SetWindowEventSource(const WindowEventSource* source) { S().windows = source; }

// Kind 3 gives 1 << 3 = 8. Kinds from 16 up give 0, except the high-level event, which has its own
// mask.
EventMask EventMaskOf(EventKind kind) {
  if (kind == kHighLevelEvent) return highLevelEventMask;
  if (kind < 16) return EventMask(1u << kind);
  return 0;
}

// Stamps the event with the present time, mouse and modifiers; PostEventRecord keeps those of the
// record and fills in only a zero time.
OSErr PostEvent(EventKind eventNum, intptr_t eventMsg) {
  if (!Postable(eventNum)) return evtNotEnb;
  EventRecord e{};
  e.what = eventNum;
  e.message = eventMsg;
  FillEventState(&e);
  EventState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.queueLock);
    PushLocked(s, e);
  }
  s.posted.notify_all();
  return noErr;
}

OSErr PostEventRecord(const EventRecord& event) {
  if (!Postable(event.what)) return evtNotEnb;
  EventRecord e = event;
  if (e.when == 0) e.when = ToolboxTicks();
  EventState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.queueLock);
    PushLocked(s, e);
  }
  s.posted.notify_all();
  return noErr;
}

bool GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
  EventRecord e{};
  bool got = NextEvent(eventMask, &e, true);
  // The filter keeps only queued input, so this ends when the queue holds no more of it.
  while (got && gTakeFilter && (e.what == mouseDown || e.what == mouseUp || e.what == keyDown ||
                                e.what == autoKey || e.what == keyUp) && gTakeFilter(e)) {
    // A fresh record, so nothing of the dropped event is left in the next answer.
    e = EventRecord{};
    got = NextEvent(eventMask, &e, true);
  }
  // The alert balloon of a refused entry stays until the user next clicks or types.
  if (got && (e.what == mouseDown || e.what == keyDown)) ZMKXShowBalloon(1, 0, 0, false, 0, nullptr);
  // With a null theEvent the event is still taken from the queue.
  if (theEvent) *theEvent = e;
  return got;
}

// Runs neither the take filter nor the balloon call, so an event seen here may still be dropped
// when GetNextEvent comes to take it.
bool EventAvail(EventMask eventMask, EventRecord* theEvent) {
  EventRecord e{};
  bool got = NextEvent(eventMask, &e, false);
  if (theEvent) *theEvent = e;
  return got;
}

// Looks once, sleeps at most once, then looks again; false after the sleep is a normal answer,
// with a null event in theEvent.
bool WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep, RgnHandle) {
  RunPump(true);
  if (gLoopPassHook) gLoopPassHook();
  if (GetNextEvent(eventMask, theEvent)) return true;
  if (sleep == 0) return false;
  EventState& s = S();
  // Ticks are sixtieths of a second: a sleep of 30 is 500 ms, then capped at kMaxEventWaitMs. The
  // 64-bit product keeps a very large sleep from overflowing.
  int64_t ms = std::min<int64_t>(int64_t(sleep) * 1000 / 60, kMaxEventWaitMs);
  {
    std::unique_lock<std::mutex> lock(s.queueLock);
    // Only a queued event that fits the mask ends the wait early; others wake the thread and it
    // sleeps on.
    s.posted.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      return std::any_of(s.queue.begin(), s.queue.end(),
                         [&](const EventRecord& e) { return InMask(e.what, eventMask); });
    });
  }
  // This runs the pump and asks the window source again, neither of which happens during the wait.
  return GetNextEvent(eventMask, theEvent);
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  EventState& s = S();
  std::lock_guard<std::mutex> lock(s.queueLock);
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    // The stop mask is tested first, so an event in both masks stays and ends the flush. A stop
    // mask of 0 matches nothing and the whole queue is searched.
    if (InMask(it->what, stopMask)) break;
    if (InMask(it->what, whichMask))
      it = s.queue.erase(it);
    else
      ++it;
  }
}

void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  RunPump(false);
  *mouseLoc = S().mouse;
  // Without a current port the point stays global.
  if (GetQDPort()) GlobalToLocal(mouseLoc);
}

void GetGlobalMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  RunPump(false);
  *mouseLoc = S().mouse;
}

// Each call uses up one queued state; GetMouse and GetGlobalMouse use none, so they can follow a
// poll and see the state it set.
bool Button() {
  RunPump(false);
  StepQueuedMouse();
  return S().buttonDown;
}

bool StillDown() {
  RunPump(false);
  StepQueuedMouse();
  EventState& s = S();
  if (!s.buttonDown) return false;
  std::lock_guard<std::mutex> lock(s.queueLock);
  // A mouseUp waiting in the queue means the press has ended, even if the button is down again by
  // now. The event is left there for the caller.
  return std::none_of(s.queue.begin(), s.queue.end(),
                      [](const EventRecord& e) { return e.what == mouseUp; });
}

// Like StillDown, but takes the first mouseUp out of the queue, so the event loop does not meet it
// later.
bool WaitMouseUp() {
  RunPump(false);
  StepQueuedMouse();
  EventState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.queueLock);
    auto it = std::find_if(s.queue.begin(), s.queue.end(),
                           [](const EventRecord& e) { return e.what == mouseUp; });
    if (it != s.queue.end()) {
      s.queue.erase(it);
      return false;
    }
  }
  return s.buttonDown;
}

uint32_t GetDblTime() { return 30; }
uint32_t GetCaretTime() { return 32; }

void SetMouseState(Point globalWhere, bool buttonDown) {
  // A back-end's pump reports the live mouse; queued states stand for it while they play, and
  // what it reported meanwhile becomes the state when they are cleared.
  EventState& s = S();
  // Only a report made inside the pump is put aside; a call from elsewhere sets the mouse at once,
  // even during queued input.
  if (s.queuedInput && s.inPump) {
    s.haveLive = true;
    s.liveMouse = globalWhere;
    s.liveButton = buttonDown;
    return;
  }
  s.mouse = globalWhere;
  s.buttonDown = buttonDown;
}

void QueueMouseState(Point globalWhere, bool buttonDown) {
  EventState& s = S();
  if (!s.queuedInput) {
    s.queuedInput = true;
    // From here until ClearQueuedMouseStates the tick count moves by tickStep at each button poll,
    // which makes timed loops repeatable.
    HoldTickCount(true);
  }
  s.mouseStates.emplace_back(globalWhere, buttonDown);
}

void SetQueuedMouseTickStep(uint32_t ticks) { S().tickStep = ticks; }

// Zero does not end queued input: the clock stays held until ClearQueuedMouseStates.
size_t QueuedMouseStatesLeft() { return S().mouseStates.size(); }

void ClearQueuedMouseStates() {
  EventState& s = S();
  s.mouseStates.clear();
  s.queuedInput = false;
  s.tickStep = kDefaultQueuedMouseTickStep;
  // Without a live report the last state played remains the mouse's state.
  if (s.haveLive) {
    s.mouse = s.liveMouse;
    s.buttonDown = s.liveButton;
    s.haveLive = false;
  }
  HoldTickCount(false);
}

void SetKeyModifiers(EventModifiers modifiers) {
  // The button bit is state of the mouse, not of the keys.
  S().keys = EventModifiers(modifiers & ~(btnState | activeFlag));
}

// The map is built from the modifiers alone; keys set with SetAsyncKeyDown do not show in it.
void GetKeys(KeyMap theKeys) {
  RunPump(false);
  const EventModifiers k = S().keys;
  uint32_t word = 0;
  if (k & shiftKey) word |= kKeyMapShift;
  if (k & alphaLock) word |= kKeyMapAlphaLock;
  if (k & optionKey) word |= kKeyMapOption;
  if (k & cmdKey) word |= kKeyMapCommand;
  if (k & controlKey) word |= kKeyMapControl;
  theKeys[0] = theKeys[2] = theKeys[3] = 0;
  theKeys[1] = word;
}

int16_t GetAsyncKeyState(int32_t virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  RunPump(false);
  const EventState& s = S();
  bool down = s.asyncDown[virtualKey];
  // The button and modifier keys follow the event state, whatever SetAsyncKeyDown stored for them.
  switch (virtualKey) {
    case VK_LBUTTON: down = s.buttonDown; break;
    case VK_SHIFT: down = (s.keys & shiftKey) != 0; break;
    case VK_CONTROL: down = (s.keys & controlKey) != 0; break;
    case VK_MENU: down = (s.keys & optionKey) != 0; break;
    default: break;
  }
  // 0x8000 as a 16-bit signed value is negative, so callers test for a held key with `< 0`.
  return down ? int16_t(0x8000) : int16_t(0);
}

void SetAsyncKeyDown(int32_t virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey <= 255) S().asyncDown[virtualKey] = down;
}

void ClearAsyncKeys() {
  for (bool& k : S().asyncDown) k = false;
}

void SetEventSourcePump(EventSourcePump pump) { S().pump = pump; }

// ---- Hooks ----

void ZMKXSetEventHook(int32_t kind, ZMKXEventHookProc proc, void* userData) {
  if (kind < 0 || kind >= kZMKXEventHookKinds) return;
  // Clearing a hook drops its user data too, so no stale pointer is handed out.
  S().hooks[kind] = {proc, proc ? userData : nullptr};
}

ZMKXEventHookProc ZMKXGetEventHook(int32_t kind) {
  if (kind < 0 || kind >= kZMKXEventHookKinds) return nullptr;
  return S().hooks[kind].proc;
}

void* ZMKXGetEventHookUserData(int32_t kind) {
  if (kind < 0 || kind >= kZMKXEventHookKinds) return nullptr;
  return S().hooks[kind].userData;
}

// The buffer's address travels in the event's message to hook kind 7; the answer is the hook's, or
// 0 when none is set.
int32_t ZMKXRequestVersionText(char* buffer) {
  EventRecord e{};
  NullEvent(&e);
  e.message = reinterpret_cast<intptr_t>(buffer);
  return RaiseEventHook(7, &e);
}

int32_t ZMKXRequestViewBarRedraw() {
  EventRecord e{};
  NullEvent(&e);
  return RaiseEventHook(4, &e);
}

void ZMKXFlushWinEvents(EventMask mask) {
  EventState& s = S();
  // Activates are held by the window source, not just the queue, so they are dropped there as
  // well.
  if ((mask & activMask) && s.windows) s.windows->dropActivates();
  std::lock_guard<std::mutex> lock(s.queueLock);
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    // Mouse and key events stay queued even when the mask names them.
    bool windowKind = it->what == updateEvt || it->what == activateEvt || it->what == osEvt;
    if (windowKind && (EventMaskOf(it->what) & mask))
      it = s.queue.erase(it);
    else
      ++it;
  }
}

// ---- Application and splash ----

void ZMKXShowApp(bool show) { S().appShown = show; }
bool ZMKXIsAppShown() { return S().appShown; }

void ZMKXShowSplash(bool show, int16_t pictId) {
  S().splashShown = show;
  S().splashPict = pictId;
  if (!show) S().splashStatus.clear();
}

bool ZMKXIsSplashShown() { return S().splashShown; }
int16_t ZMKXGetSplashPicture() { return S().splashPict; }

void ZMKXSetSplashStatusLine(const char* text, int32_t n) {
  std::string line;
  // A negative n takes the text up to its end; otherwise at most n bytes are read, so the text
  // needs no terminator within them.
  if (text) line.assign(text, n < 0 ? std::strlen(text) : strnlen(text, size_t(n)));
  S().splashStatus = line;
  if (std::getenv("KV_SHOW_SPLASH")) std::fprintf(stderr, "splash: %s\n", line.c_str());
}

const char* ZMKXGetSplashStatusLine() { return S().splashStatus.c_str(); }

void ZMKXSetNativeStringTable(ZMKXNativeStringProc lookup) { S().nativeStrings = lookup; }

char* ZMKXGetNativeResourceString(int32_t id, const char* fallback, char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  const char* text = S().nativeStrings ? S().nativeStrings(id) : nullptr;
  if (!text) text = fallback ? fallback : "";
  // One byte is kept for the terminator: size 4 turns "abcdef" into "abc".
  size_t n = strnlen(text, size - 1);
  // memmove, since the fallback may lie in the buffer itself.
  std::memmove(buffer, text, n);
  buffer[n] = '\0';
  return buffer;
}

bool HasEventSourcePump() { return S().pump != nullptr; }
void SetEventLoopPassHook(void (*hook)()) { gLoopPassHook = hook; }
void SetEventTakeFilter(bool (*filter)(const EventRecord& event)) { gTakeFilter = filter; }
