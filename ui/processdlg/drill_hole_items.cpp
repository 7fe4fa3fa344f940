/*
 * Passes calls about a hole item to the routines held in one file-wide hook set, adding the
 * object's window number. An unset routine makes the call answer false, just as an item it did not
 * handle would.
 */
#include "ui/processdlg/drill_hole_items.h"

namespace {
DrillHoleItemsHooks gHooks;
}  // namespace

void SetDrillHoleItemsHooks(const DrillHoleItemsHooks& hooks) { gHooks = hooks; }
const DrillHoleItemsHooks& GetDrillHoleItemsHooks() { return gHooks; }

// Tests two routines only; the other three may still be unset and are checked at their own calls.
bool CDrillHoleItems::Available() { return gHooks.commit && gHooks.show; }

bool CDrillHoleItems::Commit(int16_t item, bool linked) const {
  return gHooks.commit && gHooks.commit(window_, item, linked);
}
bool CDrillHoleItems::Show(int16_t item, bool linked) const { return gHooks.show && gHooks.show(window_, item, linked); }
bool CDrillHoleItems::StoredValue(int16_t item, double* value) const {
  return gHooks.storedValue && gHooks.storedValue(window_, item, value);
}
bool CDrillHoleItems::RetractRadioHit(int16_t radio) const {
  return gHooks.retractRadioHit && gHooks.retractRadioHit(window_, radio);
}
bool CDrillHoleItems::ShowRetract() const { return gHooks.showRetract && gHooks.showRetract(window_); }
