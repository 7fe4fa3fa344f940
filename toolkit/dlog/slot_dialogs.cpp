/*
 * Finds and closes the dialog object held by a window slot.
 */
#include "toolkit/dlog/slot_dialogs.h"

#include "platform/window_slots.h"
#include "toolkit/dlog/cdlog.h"

CDlog* SlotDialog(int16_t slot, int16_t resId) {
  CDlog* d = DialogObjectOf(slot);
  return d && d->GetResId() == resId ? d : nullptr;
}

void CloseSlotDialog(int16_t slot) {
  CDlog* d = DialogObjectOf(slot);
  CloseSlot(slot);
  // The old pointer is only compared, so an object CloseSlot deleted is not touched.
  if (d && DialogObjectOf(slot) == d) delete d;  // no shell took the window down
}
