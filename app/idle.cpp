#include "app/idle.h"

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/journal.h"
#include "app/process_entry.h"
#include "app/prompt_band.h"
#include "app/run_end.h"
#include "app/window_table.h"
#include "display/geowindow/freehand_manipulator.h"
#include "display/view/view_palette.h"
#include "platform/cursors.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "toolkit/draw/tk_event_hook.h"
#include "ui/dialogs/checker.h"
#include "ui/syncchart/sync_chart.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {

struct IdleState {
  bool balloonOn = false;
  bool balloonDetail = false;
  bool promptsOn = false;
  bool promptDetail = false;
  uint32_t lastPromptTicks = 0;
  int16_t resumePasses = 0;
  int16_t deferFront = kNoWindow;
  int16_t deferSelect = kNoWindow;
  bool spreadRefresh[2] = {false, false};
  bool saveAsNeeded = false;
  bool postHold = false;
  int16_t cursorId = 0;  // 0: the arrow
  int32_t paceLimit = 0;
};
IdleState gIdle;

volatile std::sig_atomic_t gQuitSignal = 0;
struct SavedSignals {
  bool installed = false;
  struct sigaction interrupt {};
  struct sigaction terminate {};
  struct sigaction alarm {};
};
SavedSignals gSignals;
unsigned gGraceSeconds = kQuitGraceSeconds;

// The end a signal asks for comes at the next idle pass. A run busy elsewhere (a computation that
// does not return, a command waiting on another program) is ended when the grace has passed, so
// that a termination signal always ends the process; its open part's file is never written then.
void OnQuitSignal(int) {
  gQuitSignal = 1;
  alarm(gGraceSeconds);
}

void OnGraceOver(int) {
  static const char kText[] =
      "korvanex: the run did not end in time after the termination signal: it ends now; the open "
      "part's unsaved changes are not kept, its file is left as it was\n";
  const ssize_t written = write(2, kText, sizeof kText - 1);
  (void)written;
  _exit(128 + SIGTERM);
}

constexpr int16_t kGeometryWindow = 9;
constexpr int32_t kActivePaceMs = 10;
constexpr int32_t kBackgroundPaceMs = 250;
constexpr uint32_t kPromptIntervalTicks = 60;

void SetIdleCursor(int16_t id) {
  if (id == gIdle.cursorId) return;
  gIdle.cursorId = id;
  if (id == 0) {
    SetCursor(GetArrowCursor());
  } else if (CursHandle c = ZMKGetCursor(id)) {
    ZMKSetCursor(c);
  }
}

bool AppActive() { return !IsAppSuspended(); }

// Rests until `limit` milliseconds have passed since `start`, in steps of 10 ms; the pending
// operation updates get the first moment.
void Pace(std::chrono::steady_clock::time_point start, int32_t limit) {
  using namespace std::chrono;
  gIdle.paceLimit = limit;
  if (steady_clock::now() - start >= milliseconds(limit)) return;
  RunIdleStep("ProcessPendingOpUpdates");
  while (steady_clock::now() - start < milliseconds(limit)) {
    RunIdleStep("PumpDDEMessages");
    const auto left = milliseconds(limit) - (steady_clock::now() - start);
    std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(10)));
  }
}

}  // namespace

bool DoIdle() {
  if (GeoKeyModeIdle()) {
    gIdle.paceLimit = 0;
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  if (TakeQuitSignal()) PostRunEndRequest(RunEndCause::kSignal);
  RunIdleStep("AutoSaveTick");
  RunIdleStep("RunPendingWorkgroupStep");
  BlinkScriptIndicator(false);
  RunIdleStep("MousePositionIdle");
  RunIdleStep("FreehandCSIdle");
  if (IsSpreadsheetRefreshPending()) RunIdleStep("RefreshSpreadsheetRow");
  RunIdleStep("TooltipIdle");
  bool sleepLong = true;
  AdjustCursorAndIdleText();
  RunIdleStep("PreSelectIdle");

  if (IsAppResumed()) {
    if (++gIdle.resumePasses > 1) {
      SetAppResumed(false);
      gIdle.resumePasses = 0;
    }
  }
  if (AppActive() && gIdle.balloonOn) RunIdleStep("BalloonHelpIdle");
  if (AppActive()) RunIdleStep("TooltipForWindow");
  if (!gIdle.balloonOn) ShowBalloonHelp(0);
  if (gIdle.promptsOn) {
    const uint32_t now = TickCount();
    if (now - gIdle.lastPromptTicks > kPromptIntervalTicks) {
      gIdle.lastPromptTicks = now;
      UpdatePrompt(10);
      UpdatePrompt(13);
    }
  }
  if (gIdle.promptDetail) RunIdleStep("PromptTextIdle");

  if (IsPostProcessing() && !gIdle.postHold) {
    const bool goesOn = IdlePostProcess(true);
    SetPostProcessing(goesOn);
    sleepLong = !goesOn;
    if (!goesOn) {
      IdleKillPosting();
      if (!IsScript() && !qvi_GetSilent()) SysBeep(3);
      RunIdleStep("PostingEnded");
    }
  }
  RunIdleStep("GeoWindowUpdateIdle");
  RunIdleStep("GeoWindowRedrawIdle");
  SelectDeferredWindow();
  RunIdleStep("TabletIdle");
  RunIdleStep("MultiSolidPropsIdle");
  RunIdleCallbacks();

  const int32_t limit = (AppActive() || !sleepLong) ? kActivePaceMs : kBackgroundPaceMs;
  Pace(start, limit);
  return false;
}

int16_t AdjustCursorAndIdleText() {
  int16_t n = kNoWindow;
  if (IsScript()) return n;
  WindowPtr front = FrontWindow();
  if (front) {
    Point p{0, 0};
    GrafPtr port = nullptr;
    GetPort(&port);
    GetMouse(&p);  // local to the current port, global without one
    if (port) LocalToGlobal(&p);
    const int16_t part = FindWindowNumber(p, &n);
    AdjustCursor(n, p, part);
  } else {
    SetIdleCursor(0);
  }
  RunIdleStep("IdleTextCaret");
  return n;
}

void AdjustCursor(int16_t n, Point where, int16_t part) {
  // The view palette chooses its own cursor, its frame included.
  if (n == 12) {
    SetViewPaletteCursor(where);
    gIdle.cursorId = -1;  // set behind the idle cursor's back: the next one must be set anew
    return;
  }
  // Over a checker's link line the pointing hand says a click calls the line's author.
  if ((n == kWizardCheckerWindow || n == kSyncCheckerWindow) && part == inContent && CheckerTrackCursor(n)) {
    gIdle.cursorId = -1;
    return;
  }
  // Over the synchronisation chart's blocks the cursor shows the end a click takes.
  if (n == kSyncChartWindow && part == inContent && SyncChartHoverAt(where)) {
    gIdle.cursorId = -1;
    return;
  }
  int16_t cursor = -1;  // -1: not chosen yet
  if (part == inDrag) cursor = 1000;
  else if (part == inGrow) cursor = 1009;
  // With a free-hand drag under way, the handle under the mouse shows what a drag would do:
  // move along an arrow, turn a ring, move the centre freely.
  if (cursor < 0 && n == kGeometryWindow && part == inContent) {
    if (WindowPtr w = GetWindowOfNumber(n)) {
      GrafPtr saved = GetQDPort();
      SetPort(w);
      const int32_t kind = FreehandDragCursorKind();
      SetPort(saved);
      if (kind == kDragHitArrow) cursor = 1001;
      else if (kind == kDragHitRing) cursor = 1002;
      else if (kind == kDragHitCube) cursor = 1000;
    }
  }
  if (cursor < 0 && n == kGeometryWindow && PrimaryModifierDown() && !OptionOnlyDown())
    cursor = 1004;
  // A two-point construction shows its own cursor and follows the mouse with its band.
  if ((cursor < 0 || cursor == 1004) && n == kGeometryWindow && part == inContent && PromptBandIdleStep(where, false))
    cursor = 1006;
  if (cursor < 0) {
    if (OptionOnlyDown()) cursor = 1010;
    else if (SecondaryModifierDown()) cursor = 1005;
    else if (n == kNoWindow) cursor = 1002;
    else cursor = 0;
  }
  SetIdleCursor(static_cast<int16_t>(cursor));
}

void DeferWindowSelect(int16_t mustStayFront, int16_t select) {
  gIdle.deferFront = mustStayFront;
  gIdle.deferSelect = select;
}

void SelectDeferredWindow() {
  const int16_t select = gIdle.deferSelect;
  const int16_t front = gIdle.deferFront;
  gIdle.deferSelect = gIdle.deferFront = kNoWindow;
  WindowPtr target = GetWindowOfNumber(select);
  if (!target) return;
  if (front == kNoWindow || TKWindowNumberOfPort(FrontWindow()) == front) {
    SelectWindow(target);
  } else if (WindowPtr current = FrontWindow()) {
    SelectWindow(current);
  }
}

bool IsSpreadsheetRefreshPending() { return gIdle.spreadRefresh[0] && gIdle.spreadRefresh[1]; }

void SetSpreadsheetRefreshFlag(bool value, int32_t flag) {
  if (flag == 0 || flag == 1) gIdle.spreadRefresh[flag] = value;
}

bool GetSaveAsNeeded() { return gIdle.saveAsNeeded; }
void SetSaveAsNeeded(bool needed) { gIdle.saveAsNeeded = needed; }

void SetBalloonHelp(bool on, bool detail) {
  gIdle.balloonOn = on;
  gIdle.balloonDetail = detail;
}

void SetPrompts(bool on, bool detail) {
  gIdle.promptsOn = on;
  gIdle.promptDetail = detail;
}

bool GetBalloonHelp() { return gIdle.balloonOn; }
bool GetBalloonDetail() { return gIdle.balloonDetail; }
bool GetPromptsOn() { return gIdle.promptsOn; }
bool GetPromptDetail() { return gIdle.promptDetail; }
void SetPostHold(bool hold) { gIdle.postHold = hold; }
int16_t GetResumePassCount() { return gIdle.resumePasses; }
int32_t GetLastIdlePaceLimit() { return gIdle.paceLimit; }
void ResetIdleState() {
  gIdle = IdleState{};
  gQuitSignal = 0;
}

void InstallQuitSignals() {
  if (gSignals.installed) return;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  // One signal asks for the end; a second one, while that end is still on its way (a long
  // computation between idle passes), ends the process at once.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gSignals.interrupt);
  sigaction(SIGTERM, &action, &gSignals.terminate);
  struct sigaction grace {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, &gSignals.alarm);
  if (const char* text = std::getenv("KV_QUIT_GRACE_SECONDS")) {
    const long v = std::strtol(text, nullptr, 10);
    if (v >= 1 && v <= 3600) gGraceSeconds = unsigned(v);
  }
  gSignals.installed = true;
}

void RemoveQuitSignals() {
  if (!gSignals.installed) return;
  alarm(0);
  sigaction(SIGINT, &gSignals.interrupt, nullptr);
  sigaction(SIGTERM, &gSignals.terminate, nullptr);
  sigaction(SIGALRM, &gSignals.alarm, nullptr);
  gSignals = SavedSignals{};
}

bool TakeQuitSignal() {
  if (!gQuitSignal) return false;
  gQuitSignal = 0;
  return true;
}
