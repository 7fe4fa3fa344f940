#include "app/window_table.h"

#include "platform/window_slots.h"

#include "app/load_time_hooks.h"

WindowSlotRec gWindowTable[kWindowCount];
Ptr gWindowRecordStorage = nullptr;
static int16_t gFrontWindowSlot = kNoWindow;

void* WindowStorageOf(int16_t windowNumber) {
  if (!gWindowRecordStorage || windowNumber < 0 || windowNumber >= kWindowCount) return nullptr;
  return gWindowRecordStorage + Size(windowNumber) * Size(kWindowStorageSize);
}

void ClearWindowTable() {
  for (WindowSlotRec& slot : gWindowTable) {
    slot.window = nullptr;
    slot.itemRecords = nullptr;
    slot.object = nullptr;
    slot.userObject = nullptr;
    slot.resFile = -1;
    slot.dialogId = -1;
    slot.tag = 0;
  }
  gFrontWindowSlot = kNoWindow;
  InstallWindowSlotAccess();
}

// The layers below reach a slot's window and object through this access (platform/window_slots.h).
void InstallWindowSlotAccess() {
  WindowSlotAccess a;
  a.window = [](int16_t n) -> WindowPtr {
    return n >= 0 && n < kWindowCount ? gWindowTable[n].window : nullptr;
  };
  a.object = [](int16_t n) -> void* { return n >= 0 && n < kWindowCount ? gWindowTable[n].object : nullptr; };
  a.set = [](int16_t n, WindowPtr w, void* object) {
    if (n < 0 || n >= kNoWindow) return;
    gWindowTable[n].window = w;
    gWindowTable[n].object = object;
  };
  a.close = [](int16_t n) { CloseWindowByNumber(n); };
  SetWindowSlotAccess(a);
}

int16_t GetFrontWindowSlot() { return gFrontWindowSlot; }

void SetFrontWindowSlot(int16_t windowNumber) {
  gFrontWindowSlot = windowNumber >= 0 && windowNumber < kWindowCount ? windowNumber : kNoWindow;
}

WindowPtr GetWindowOfNumber(int16_t windowNumber) {
  if (windowNumber < 0 || windowNumber >= kWindowCount) return nullptr;
  return gWindowTable[windowNumber].window;
}

WindowPlacementRec gWindowPlacements[kNoWindow];
bool gWindowsLaidOut = false;

void ResetWindowPlacements() {
  for (WindowPlacementRec& p : gWindowPlacements) {
    p.flag1 = true;
    p.flag2 = false;
    p.position = Point{0, 0};
    SetRect(&p.rect, 0, 0, 0, 0);
    p.size = 0;
    p.placed = false;
  }
  gWindowsLaidOut = false;
}

namespace {
// The placement records take their first state before the process entry.
const bool gPlacementsReset = (ResetWindowPlacements(), true);
}  // namespace

int32_t DlogTKEventHook(int32_t kind, EventRecord* event) {
  (void)kind;
  (void)event;
  return 0;
}

CDlogTKInit::CDlogTKInit() {
  // Needs only the toolbox library's hook table, not its initialisation. The hooks are never
  // removed; the program's own hook takes the other kinds at start-up.
  ZMKXSetEventHook(5, DlogTKEventHook, this);
  ZMKXSetEventHook(6, DlogTKEventHook, this);
}

namespace {
// The balloon-help hook (kind 8) goes in before the dialog toolkit's; its context is not read.
struct BalloonHookInstaller {
  BalloonHookInstaller() { ZMKXSetEventHook(8, BalloonHelpRequestHook, this); }
} gBalloonHookInstaller;
}  // namespace

CDlogTKInit gDlogTKInit;
