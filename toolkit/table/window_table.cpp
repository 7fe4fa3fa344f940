/*
 * Keeps one record per window number and answers lookups on it, refusing numbers out of range
 * before they can index the table. ClearWindowTable sets the starting state and also installs the
 * access functions through which the lower layers read and write slots, so it or
 * InstallWindowSlotAccess has to run before those layers use a slot. ResetWindowSlot takes back
 * less: the item records, second window and owner object stay.
 */
#include "toolkit/table/window_table.h"

#include "platform/window_slots.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"

WindowSlotRec gWindowTable[kWindowCount];
Ptr gWindowRecordStorage = nullptr;
static int16_t gFrontWindowSlot = kNoWindow;

void* WindowStorageOf(int16_t windowNumber) {
  if (!gWindowRecordStorage || windowNumber < 0 || windowNumber >= kWindowCount) return nullptr;
  return gWindowRecordStorage + Size(windowNumber) * Size(kWindowStorageSize);
}

WindowSlotRec* WindowSlotOf(int16_t windowNumber) {
  return windowNumber >= 0 && windowNumber < kNoWindow ? &gWindowTable[windowNumber] : nullptr;
}

void ResetWindowSlot(int16_t windowNumber) {
  WindowSlotRec* slot = WindowSlotOf(windowNumber);
  if (!slot) return;
  slot->window = nullptr;
  slot->resFile = -1;
  slot->resourceId = -1;
  slot->kindTag = 0;
}

void ClearWindowTable() {
  for (WindowSlotRec& slot : gWindowTable) {
    slot.window = nullptr;
    slot.secondWindow = nullptr;
    slot.itemRecords = nullptr;
    slot.ownerObject = nullptr;
    slot.resFile = -1;
    slot.resourceId = -1;
    slot.kindTag = 0;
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
  a.object = [](int16_t n) -> void* {
    return n >= 0 && n < kWindowCount ? gWindowTable[n].ownerObject : nullptr;
  };
  a.set = [](int16_t n, WindowPtr w, void* object) {
    // The two reads above accept slot 374, but a write to it is dropped, so no window can be
    // stored here under "no window".
    if (n < 0 || n >= kNoWindow) return;
    gWindowTable[n].window = w;
    gWindowTable[n].ownerObject = object;
  };
  a.close = [](int16_t n) {
    // The hook is looked up at each call, so one installed after this access still takes effect;
    // with none set, the close does nothing.
    if (const auto& h = GetToolkitHooks(); h.closeWindowByNumber) h.closeWindowByNumber(n);
  };
  a.select = [](int16_t n, int16_t mode) { SelectWindowSlot(n, mode); };
  SetWindowSlotAccess(a);
}

int16_t GetFrontWindowSlot() { return gFrontWindowSlot; }

void SetFrontWindowSlot(int16_t windowNumber) {
  // 374 passes the range test but is kNoWindow itself, so it records none just as -1 or 375 does.
  gFrontWindowSlot = windowNumber >= 0 && windowNumber < kWindowCount ? windowNumber : kNoWindow;
}

WindowPtr GetWindowOfNumber(int16_t windowNumber) {
  if (windowNumber < 0 || windowNumber >= kWindowCount) return nullptr;
  return gWindowTable[windowNumber].window;
}
