#pragma once
// Event manager of the toolbox layer. Headless: the queue is fed by code (PostEvent,
// PostEventRecord) and the mouse and modifier keys are state set by code (SetMouseState,
// SetKeyModifiers); a display back-end feeds the same calls through its pump (below).
//
// GetNextEvent and EventAvail report, in this order: a pending deactivate, then activate
// event (front-window changes), the oldest queued event of the mask, an update event for the
// front-most visible window with a non-empty update region, and otherwise a null event.
// Update events are not queued: a window keeps reporting one until its update region is empty.
//
// The library's event hook (ZMKXSetEventHook) reports what happens outside the program's own
// event loop; the moments each kind is raised are listed with the kinds below.
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

using EventKind = uint16_t;
using EventMask = uint16_t;
using EventModifiers = uint16_t;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23,
  // The program's own kinds: they have no mask bit and are taken only with everyEvent.
  kMenuSelectEvt = 24,  // a click in the menu bar; MenuSelect answers the choice
  kWheelEvt = 26,       // mouse wheel: message low 16 bits the delta (121, -121 the button)
};

// Mask bit of a kind: 1 << kind, except the high-level kind (bit 10).
enum : EventMask {
  mDownMask = 0x0002,
  mUpMask = 0x0004,
  keyDownMask = 0x0008,
  keyUpMask = 0x0010,
  autoKeyMask = 0x0020,
  updateMask = 0x0040,
  diskMask = 0x0080,
  activMask = 0x0100,
  highLevelEventMask = 0x0400,
  osMask = 0x8000,
  everyEvent = 0xFFFF,
};

enum : EventModifiers {
  activeFlag = 0x0001,  // activate (set) or deactivate (clear) in an activate event
  btnState = 0x0080,    // set while the button is UP, as the toolbox reports it
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// Key events: character code in the low byte of the message, key code in the next.
enum : uint32_t { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };

// Event-manager results.
enum : OSErr { evtNotEnb = 1 };

struct EventRecord {
  EventKind what;
  intptr_t message;   // key: char and key code; update/activate: the WindowPtr; hooks: see below
  uint32_t when;      // ticks (sixtieths of a second)
  Point where;        // global coordinates
  EventModifiers modifiers;
};

EventMask EventMaskOf(EventKind kind);  // the mask bit of a kind (0 for an unknown kind)

// Posts an event with the current time, mouse position and modifiers. The queue holds the
// newest kEventQueueCapacity events: posting to a full queue drops the oldest.
// evtNotEnb for a kind that cannot be posted (null events, unknown kinds).
constexpr size_t kEventQueueCapacity = 1024;
OSErr PostEvent(EventKind eventNum, intptr_t eventMsg);
// Posts a complete record as given (a zero `when` takes the current time).
OSErr PostEventRecord(const EventRecord& event);

bool GetNextEvent(EventMask eventMask, EventRecord* theEvent);
bool EventAvail(EventMask eventMask, EventRecord* theEvent);
// Headless: never waits longer than kMaxEventWaitMs for an event to be posted from another
// thread, whatever `sleep` (ticks) asks; the mouse region is not used.
constexpr int kMaxEventWaitMs = 10;
bool WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep, RgnHandle mouseRgn);
// Removes queued events of whichMask, from the oldest up to the first event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);

// Mouse and keys. GetMouse gives the position local to the current port (global without one).
void GetMouse(Point* mouseLoc);
// The mouse in global coordinates, whatever port is current.
void GetGlobalMouse(Point* mouseLoc);
bool Button();
// True while the button is down and no mouse-up for that press is waiting in the queue.
bool StillDown();
bool WaitMouseUp();  // as StillDown, and removes a waiting mouse-up
uint32_t GetDblTime();  // ticks
uint32_t GetCaretTime();
// Headless input state (global position, button, modifier keys); main thread only. Posting
// (PostEvent, PostEventRecord) is safe from any thread.
void SetMouseState(Point globalWhere, bool buttonDown);
void SetKeyModifiers(EventModifiers modifiers);

// ---- Queued mouse input (headless tracking loops) ---------------------------------------------
// A test queues mouse states for a tracking loop to step through: every poll of the button
// (Button, StillDown, WaitMouseUp) first makes the next queued state the mouse state, and
// GetMouse and the event records then report it; once the queue is empty the last state stays.
// From the first state queued until ClearQueuedMouseStates, TickCount (and so every clock
// built on it) stands still except that each poll moves it on by the tick step, empty queue
// included, so a loop that waits a number of ticks while the button is held ends. Queued states
// win over what a display back-end's pump reports. Main thread only.
constexpr uint32_t kDefaultQueuedMouseTickStep = 1;
void QueueMouseState(Point globalWhere, bool buttonDown);
void SetQueuedMouseTickStep(uint32_t ticks);
size_t QueuedMouseStatesLeft();
// Drops the states not yet taken, gives TickCount back to the steady clock and the tick step
// back to its default; the mouse state becomes the last one a back-end's pump reported while
// the states played, else stays the last one taken.
void ClearQueuedMouseStates();

// The keyboard as four 32-bit words. Headless, only the modifier keys of SetKeyModifiers are
// reported, in word 1: shift 0x01, caps lock 0x02, option 0x04, command 0x08, control 0x10.
using KeyMap = uint32_t[4];
enum : uint32_t {
  kKeyMapShift = 0x01,
  kKeyMapAlphaLock = 0x02,
  kKeyMapOption = 0x04,
  kKeyMapCommand = 0x08,
  kKeyMapControl = 0x10,
};
void GetKeys(KeyMap theKeys);

// ---- Asynchronous key state -------------------------------------------------------------------
// The system's virtual keys as later callers ask for them: the result is negative (high bit set)
// while the key or button is down. The left button, shift, control and option (VK_MENU) follow
// SetMouseState and SetKeyModifiers; every other key is what SetAsyncKeyDown last set.
enum : int32_t {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
};
int16_t GetAsyncKeyState(int32_t virtualKey);  // 0 for a key outside 0 to 255
void SetAsyncKeyDown(int32_t virtualKey, bool down);
void ClearAsyncKeys();  // every key of SetAsyncKeyDown up

// ---- A display back-end's input ---------------------------------------------------------------
// The back-end's pump moves the input it has received into the queue and the state above. Every
// call that reads the queue, the mouse or the keys runs it first; `loopPass` is true only from
// WaitNextEvent, the point between two passes of an event loop, where the back-end may also show
// what has changed on the screen. A pump is never entered twice at once. Null removes it.
using EventSourcePump = void (*)(bool loopPass);
void SetEventSourcePump(EventSourcePump pump);
bool HasEventSourcePump();  // a display back-end is feeding input (false headless)

// ---- The native-window layer's share of the loop ----------------------------------------------
// The pass hook runs at every WaitNextEvent after the back-end's pump: posted native messages,
// due native timers and the painting of hosted native windows. The filter sees each event that
// GetNextEvent takes from the queue and may keep it (true): a click or key meant for a hosted
// native window becomes native messages instead (EventAvail still reports such an event).
// Null removes either.
void SetEventLoopPassHook(void (*hook)());
void SetEventTakeFilter(bool (*filter)(const EventRecord& event));

// ---- The library's event hook -------------------------------------------------------------
// Kinds and when they are raised (message field of the record passed):
//   0  an event taken from the queue while the library runs a modal loop of its own
//      (ModalDialog) that the dialog does not use; the event itself
//   1  the main device's rectangle changed (SetMainDeviceBounds); message 0
//   3  the front window changed; message the new front window (0 for none)
//   4  the view bar is to be redrawn (ZMKXRequestViewBarRedraw); message 0
//   5  the dialog manager has drawn an item in its own look (DrawDialog, an update,
//      ZMKXDraw1DlogItem): message a ZMKXDrawItemHookData*, so that the program can draw its
//      own look of the item over it
//   6  the dialog manager looks for the item under a click (DialogSelect): where the global
//      point, message a ZMKXFindItemHookData* that the hook may answer
//   7  the version text is wanted (ZMKXRequestVersionText); message the text buffer
//   9  a window was shown; message the window, modifiers 0
// The data of kind 5. draw is cleared for a draw the hook itself asked for while it runs (a
// ZMKXDraw1DlogItem from inside the hook), so that a hook that lets the toolbox draw an item
// is not called again for it; hot is set when the mouse lies over the item of the front window.
struct WindowRecord;
struct ZMKXDrawItemHookData {
  WindowRecord* dialog;
  int16_t item;  // 1-based
  uint8_t draw;
  uint8_t hot;
};
// The data of kind 6. The dialog manager passes item 0 and tab 0; a hook that answers sets item
// to the found item + 1 (so 1 for the first item) or -1 for none, and tab to the tab under the
// point of a tab strip (0 for none). Item 0 after the hook: the dialog manager's own finding.
struct ZMKXFindItemHookData {
  WindowRecord* dialog;
  int16_t item;
  int16_t tab;
};
// A kind may have one hook; setting another replaces it, a null procedure removes it.
using ZMKXEventHookProc = int32_t (*)(int32_t kind, EventRecord* event);
constexpr int32_t kZMKXEventHookKinds = 16;
void ZMKXSetEventHook(int32_t kind, ZMKXEventHookProc proc, void* userData);
ZMKXEventHookProc ZMKXGetEventHook(int32_t kind);
void* ZMKXGetEventHookUserData(int32_t kind);

// Asks for the version text: raises hook kind 7 with the buffer (the hook fills it; the
// program's hook writes at most 256 bytes). Returns the hook's result, 0 without a hook.
int32_t ZMKXRequestVersionText(char* buffer);
// Asks for a view-bar redraw: raises hook kind 4.
int32_t ZMKXRequestViewBarRedraw();

// Drops the window layer's own pending events of the mask: pending activate events and
// queued update, activate and operating-system events. Mouse and key events stay queued, and
// a window's update region (what still has to be drawn) is kept.
void ZMKXFlushWinEvents(EventMask mask);

// ---- Application and splash screen (headless: state only) --------------------------------
void ZMKXShowApp(bool show);
bool ZMKXIsAppShown();
void ZMKXShowSplash(bool show, int16_t pictId);
bool ZMKXIsSplashShown();
int16_t ZMKXGetSplashPicture();  // the picture of the last ZMKXShowSplash
// The status line under the splash picture: n characters of text, or up to its zero byte when
// n is negative. Logged to stderr when the environment variable KV_SHOW_SPLASH is set.
void ZMKXSetSplashStatusLine(const char* text, int32_t n);
const char* ZMKXGetSplashStatusLine();

// Texts of the native string table. The program registers a lookup (id -> text or null);
// without one, or when it has no text for the id, the fallback is used. The result is copied
// into the buffer (at most size - 1 bytes and a zero byte) and the buffer is returned.
using ZMKXNativeStringProc = const char* (*)(int32_t id);
void ZMKXSetNativeStringTable(ZMKXNativeStringProc lookup);
char* ZMKXGetNativeResourceString(int32_t id, const char* fallback, char* buffer, size_t size);
