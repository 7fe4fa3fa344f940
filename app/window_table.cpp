#include "app/window_table.h"

WindowSlotRec gWindowTable[kWindowCount];
Ptr gWindowRecordStorage = nullptr;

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
}

WindowPtr GetWindowOfNumber(int16_t windowNumber) {
  if (windowNumber < 0 || windowNumber >= kWindowCount) return nullptr;
  return gWindowTable[windowNumber].window;
}
