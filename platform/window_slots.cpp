#include "platform/window_slots.h"

namespace {
WindowSlotAccess gAccess;
}  // namespace

void SetWindowSlotAccess(const WindowSlotAccess& access) { gAccess = access; }
const WindowSlotAccess& GetWindowSlotAccess() { return gAccess; }

WindowPtr SlotWindow(int16_t slot) { return gAccess.window ? gAccess.window(slot) : nullptr; }
void* SlotObject(int16_t slot) { return gAccess.object ? gAccess.object(slot) : nullptr; }
void SetSlot(int16_t slot, WindowPtr window, void* object) {
  if (gAccess.set) gAccess.set(slot, window, object);
}
void CloseSlot(int16_t slot) {
  if (gAccess.close) gAccess.close(slot);
}
void SelectSlot(int16_t slot, int16_t mode) {
  if (gAccess.select) gAccess.select(slot, mode);
}
