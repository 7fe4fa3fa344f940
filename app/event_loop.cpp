#include "app/event_loop.h"
#include "app/desk_window.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "ui/framework/tooltips.h"
#include "app/idle.h"
#include "app/journal.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "app/process_entry.h"
#include "app/run_end.h"
#include "app/window_clicks.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "post/run/posting_run.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "app/window_helpers.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/splitter/splitter_ctrl.h"

#include <algorithm>

namespace {

struct LoopState {
  bool quit = false;
  bool scriptInputSuspended = false;
  bool replayPending = false;
  EventRecord replay{};
  bool suspended = false;
  bool resumed = false;
  bool keyHandled = false;
  uint16_t lastKeyChar = 0;
};
LoopState gLoop;

constexpr EventModifiers kQuitModifiers = cmdKey;
constexpr intptr_t kQuitCharacter = 0x71;  // "q"
constexpr int16_t kFormDesignerWindow = 112;
constexpr int16_t kGeometryWindow = 9;
constexpr int16_t kSpreadsheetWindow = 7;
constexpr int16_t kModalPartnerWindow = 15;
constexpr int16_t kSyncChartWindow = 201;
constexpr int16_t kWheelButton = 121;
constexpr int16_t kWheelStep = 120;
constexpr int32_t kMaxWheelSteps = 20;
constexpr uint16_t kSystemVersion = 0x0700;  // the platform layer reports this system version

bool IsOpen(int16_t windowNumber) { return GetWindowOfNumber(windowNumber) != nullptr; }

int16_t FrontWindowNumber() {
  WindowPtr front = FrontWindow();
  if (!front) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == front) return n;
  return kNoWindow;
}

// Windows the wheel never zooms: 52, 57, 211 and the plug-in windows 234 to 333.
bool WheelZoomRefused(int16_t n) {
  return n == 52 || n == 57 || n == 211 || (n >= 234 && n <= 333);
}

}  // namespace

// ---- Loop ----------------------------------------------------------------------------------

void RunMainEventLoop() {
  gLoop.quit = false;
  InstallQuitSignals();
  EventLoop(nullptr);
  RemoveQuitSignals();
}

namespace {

// Steps 1 and 2 of a pass: a waiting event, else the script's next one, else the idle step.
// True asks the loop to end (a handler said so, or the script reported its end).
bool EventPass() {
  EventRecord event{};
  if (GetNextAppEvent(&event)) {
    RecordJournalEvent(&event);
    return DispatchEvent(&event);
  }
  bool stop = false;
  if (!bPostIsProcessing && !gLoop.scriptInputSuspended && ShellScriptEvent(&event, &stop)) {
    if (stop) return true;  // the script's last word is not dispatched
    RecordJournalEvent(&event);
    return DispatchEvent(&event);
  }
  return DoIdle();
}

}  // namespace

bool RunEventLoopOnce() {
  const bool r = EventPass();
  if (r) gLoop.quit = true;
  return r;
}

bool EventLoop(EventLoopIdleProc idle) {
  for (;;) {
    if (RunEventLoopOnce()) return true;
    if (gLoop.quit) return false;
    if (idle) {
      if (idle()) return true;
      if (gLoop.quit) return false;
    }
  }
}

bool GetNextAppEvent(EventRecord* event) {
  if (!gLoop.replayPending) return WaitNextEvent(everyEvent, event, 0, nullptr);
  constexpr EventMask kUpdateOrActivate = updateMask | activMask;  // 0x0140
  if (EventAvail(kUpdateOrActivate, event)) return GetNextEvent(kUpdateOrActivate, event);
  gLoop.replayPending = false;
  gLoop.replay.message = kReplayedClickMessage;
  *event = gLoop.replay;
  return true;
}

namespace {
bool DispatchOneEvent(EventRecord* event);
}  // namespace

// A key press or repeat raises event row 8 before anything handles it and row 9 after it was
// handled, whoever took it (a dialog's field, the key commands, a menu's command key).
bool DispatchEvent(EventRecord* event) {
  if (!event) return false;
  if (event->what != keyDown && event->what != autoKey) return DispatchOneEvent(event);
  WindowPtr front = FrontWindow();
  const int16_t target = front ? GetWindowNumber(front) : kNoWindow;
  CallEventKindCallbacks(8, target, event);
  const bool r = DispatchOneEvent(event);
  CallEventKindCallbacks(9, target, event);
  return r;
}

namespace {
// The slot whose second window w is: kNoWindow when w is a slot's own window or nobody's.
int16_t SecondWindowSlot(WindowPtr w) {
  if (!w) return kNoWindow;
  for (int16_t i = 0; i < kNoWindow; ++i)
    if (gWindowTable[i].window == w) return kNoWindow;
  for (int16_t i = 0; i < kNoWindow; ++i)
    if (gWindowTable[i].secondWindow == w) return i;
  return kNoWindow;
}

// A second window is in no slot of its own, so neither the dialog layer nor the window clicks
// would find it: its clicks and keys go to its owner first.
bool RouteSecondWindowEvent(EventRecord* event) {
  const auto route = GetEventPendingHooks().secondWindowEvent;
  if (!route) return false;
  WindowPtr w = nullptr;
  if (event->what == mouseDown) {
    if (FindWindow(event->where, &w) != inContent) return false;
    // A field left with an entry it refuses keeps the focus, as for a click anywhere else.
    if (SecondWindowSlot(w) != kNoWindow && RejectInvalidEditItem(event)) return true;
  } else if (event->what == keyDown || event->what == autoKey) {
    w = FrontWindow();
  } else {
    return false;
  }
  const int16_t slot = SecondWindowSlot(w);
  return slot != kNoWindow && route(event, slot);
}

bool DispatchOneEvent(EventRecord* event) {
  if (!event) return false;
  const bool editorClick = IsFormDesignerAvailable() && event->what == mouseDown;
  const bool quitKey = event->what == keyDown && event->message == kQuitCharacter &&
                       event->modifiers == kQuitModifiers;
  gLoop.keyHandled = false;

  if (event->what == mouseDown || event->what == keyDown || event->what == autoKey) {
    ShowBalloonHelp(1);
    if (event->what == mouseDown) {
      ShowBalloonHelp(0);
      CloseTooltip();
    }
  }
  if (HandleGeoKeyMode(event)) return false;
  if (RouteSecondWindowEvent(event)) {
    UpdateEditMenus();
    return false;
  }

  bool skipDialog = false;
  if (event->what == mouseDown) {
    int16_t n = kNoWindow;
    FindWindowNumber(event->where, &n);
    if (editorClick) skipDialog = n == kFormDesignerWindow;
    // The tile lists' rows are their items: a plain click is the list's own (DoContentClick),
    // a control-click still reaches the rows' menus through the dialog layer.
    if (n >= 3 && n <= 5 && !EventHasControlKey(event)) skipDialog = true;
  }
  if (!quitKey && !skipDialog && IsDialogEvent(event) && HandleDialogEvent(event)) {
    UpdateEditMenus();
    return false;
  }

  bool r = false;
  switch (event->what) {
    case mouseDown:
      DoMouseDown(event);
      break;
    case keyDown:
    case autoKey:
      r = DoKeyDown(event);
      break;
    case updateEvt:
      DoUpdate(reinterpret_cast<WindowPtr>(event->message));
      return false;
    case activateEvt:
      // A scrolling text window shows its bars only while it is in front.
      if (WindowPtr w = reinterpret_cast<WindowPtr>(event->message); GetScrollTextRec(w))
        ScrollTextActivate(w, (event->modifiers & activeFlag) != 0);
      if (event->modifiers & activeFlag) DoActivate(reinterpret_cast<WindowPtr>(event->message));
      else DoDeactivate(event);
      break;
    case osEvt:
      DoOSEvent(event);
      break;
    case kMenuSelectEvt:
      r = DoMenuCommand(MenuSelect(event->where), EventHasOptionKey(event), true,
                        EventHasSecondaryModifier(event));
      break;
    case kWheelEvt:
      DoWheelEvent(event);
      break;
    case kHighLevelEvent:
      // The main window's private messages; the desk window's quit request ends the run
      // as the Quit command does, when the part closes; an end request (a termination signal,
      // the window closed) ends it without asking.
      if (RunEndCause cause; IsRunEndRequest(event->message, &cause)) r = EndRunKeepingChanges(cause);
      else if (event->message == intptr_t(kSplitterPaneMoved)) HandleSplitterNotices();
      else if (event->message == kDeskQuitRequest) r = CloseOpenPart(false, false);
      else if (event->message == kDeskMouseMove) DeskWindowProc(kWmMouseMove, 0, 0);
      else MainWindowProc(static_cast<uint32_t>(event->message), 0, 0);
      break;
    default:
      break;
  }
  UpdateMenus();  // redraws the menu bar too
  return r;
}
}  // namespace

// ---- Handlers ------------------------------------------------------------------------------

int16_t FindWindowNumber(Point where, int16_t* windowNumber) {
  WindowPtr w = nullptr;
  const int16_t part = FindWindow(where, &w);
  int16_t n = kNoWindow;
  if (w) {
    for (int16_t i = 0; i < kNoWindow; ++i) {
      if (gWindowTable[i].window == w) {
        n = i;
        break;
      }
    }
  }
  // A window outside the table is remembered for the idle pass's diagnostic.
  NoteWindowOutsideTable(w && n == kNoWindow ? w : nullptr);
  if (windowNumber) *windowNumber = n;
  return part;
}

bool CheckModalClick(int16_t n) {
  if (IsOpen(kSpreadsheetWindow) && IsOpen(kModalPartnerWindow) && n != kGeometryWindow &&
      n != kModalPartnerWindow) {
    SysBeep(8);
    return false;
  }
  return true;
}

bool DoMouseDown(EventRecord* event) {
  if (RejectInvalidEditItem(event)) return false;
  // The viewports' splitter bars are windows outside the table: a click on one drags it.
  if (TrackSplitterBar(event->where)) return false;
  int16_t n = kNoWindow;
  const int16_t part = FindWindowNumber(event->where, &n);
  SelectViewportWindow(&n, event->where);
  WindowPtr w = GetWindowOfNumber(n);
  switch (part) {
    case inSysWindow:
      break;  // no system windows on this platform
    case inContent: {
      if (EventHasControlKey(event) && n != kGeometryWindow && IsNativeSubclassedWindow(n)) break;
      if (!CheckModalClick(n)) break;
      CallEventKindCallbacks(0, n, event);
      if (CallEventKindCallbacks(1, n, event) == 0) {
        DoContentClick(event, n);
        CallEventKindCallbacks(2, n, event);
      }
      break;
    }
    case inDrag:
      DoDragWindow(event, n);
      break;
    case inGrow:
      DoGrowWindow(event, n);
      break;
    case inGoAway:
      DoCloseBox(w, n, event->where);
      break;
    case inZoomIn:
    case inZoomOut:
      SetRegistryState(n, 3);
      ZoomRegistryWindow(n, event->where, part);
      break;
    case 9:  // collapse box
      SetRegistryState(n, 0);
      break;
    default:
      break;
  }
  return false;
}

bool DoDeactivate(EventRecord* event) {
  WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
  for (int16_t n = 0; n < kNoWindow; ++n) {
    if (w && gWindowTable[n].window == w) {
      if (IsTabGroupMember(n)) DeactivateTabGroupMember(n);
      break;
    }
  }
  return false;
}

bool DoOSEvent(EventRecord* event) {
  if (kSystemVersion < 0x0700) return false;
  const uint32_t msg = static_cast<uint32_t>(event->message);
  if ((msg >> 24) != 1) return false;  // only suspend and resume
  gLoop.resumed = (msg & 1) != 0;
  gLoop.suspended = !gLoop.resumed;
  if (gLoop.suspended) {
    ShowBalloonHelp(0);
    CloseTooltip();
  }
  return false;
}

bool DoWheelEvent(EventRecord* event) {
  if (!IsPartOpen() || !IsOpen(kGeometryWindow)) return false;
  const auto delta = static_cast<int16_t>(event->message & 0xFFFF);
  int16_t step = 0;
  if (delta == kWheelButton || delta == -kWheelButton) step = 0;
  else if (delta >= kWheelStep) step = kWheelStep;
  else if (delta <= -kWheelStep) step = -kWheelStep;
  else return false;

  const bool cmd = EventHasCmdKey(event);
  const bool shift = EventHasShiftKey(event);
  const bool option = EventHasOptionKey(event);
  const bool zoomHere = (!cmd && !shift && !option) || (cmd && (option || shift));
  int16_t n = kNoWindow;
  FindWindowNumber(event->where, &n);
  bool anchored = false;
  if (cmd && n == kGeometryWindow) {
    SetZoomAnchor(event->where);
    anchored = true;
  }

  if (step != 0) {
    const int32_t count = std::min<int32_t>(delta / step, kMaxWheelSteps);
    if (GetDlogPrefsByte(7)) DoViewCommand(9);
    const int16_t front = FrontWindowNumber();
    const bool up = step > 0;
    if (front >= 3 && front <= 5) {
      for (int32_t i = 0; i < count; ++i) ScrollListWindowLine(front, up);
    } else if (front == kSyncChartWindow) {
      for (int32_t i = 0; i < count; ++i) ScrollSyncChart(up);
    } else if (!WheelZoomRefused(front) && (zoomHere || anchored)) {
      for (int32_t i = 0; i < count; ++i) up ? ZoomViewStepDown() : ZoomViewStepUp();
    }
    return false;
  }

  if (delta != kWheelButton) return false;
  if (zoomHere || anchored) {
    SelectViewportWindow(&n, event->where);
    if (n == kGeometryWindow) RotateViewDrag(event->where);
  } else if (cmd && HasNamedCallback("OrlavexEIscarMode")) {
    PanViewDrag(event->where);
  }
  return false;
}

// ---- State ---------------------------------------------------------------------------------

bool GetQuitFlag() { return gLoop.quit; }
void SetQuitFlag(bool quit) { gLoop.quit = quit; }
bool GetScriptInputSuspended() { return gLoop.scriptInputSuspended; }
void SetScriptInputSuspended(bool suspended) { gLoop.scriptInputSuspended = suspended; }

void DropReplayEvent() { gLoop.replayPending = false; }

void SetReplayEvent(const EventRecord& event) {
  gLoop.replay = event;
  gLoop.replayPending = true;
}

bool IsReplayPending() { return gLoop.replayPending; }
// One flag with the posting run's own: a run started from a script or the plug-in interface is
// stepped by the idle loop as one started from the dialog.
bool IsPostProcessing() { return bPostIsProcessing; }
void SetPostProcessing(bool on) { bPostIsProcessing = on; }
bool IsAppSuspended() { return gLoop.suspended; }
bool IsAppResumed() { return gLoop.resumed; }
void SetAppResumed(bool resumed) { gLoop.resumed = resumed; }
bool GetKeyHandled() { return gLoop.keyHandled; }

void SetKeyHandled(bool handled, uint16_t lastChar) {
  gLoop.keyHandled = handled;
  gLoop.lastKeyChar = lastChar;
}

uint16_t GetLastKeyChar() { return gLoop.lastKeyChar; }
void ResetEventLoopState() {
  gLoop = LoopState{};
  bPostIsProcessing = false;
}
