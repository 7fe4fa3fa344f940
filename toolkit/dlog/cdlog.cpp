// PLACEHOLDER until the dialog base class's own work lands.
#include "toolkit/dlog/cdlog.h"

#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

CDlog::CDlog(int16_t dlogId, int16_t number, bool useCurrent) : CWind(NoOpen{}, dlogId, number) {
  if (NewDlogWindow(dlogId, number, useCurrent)) {
    window = GetWindowOfNumber(number);
    WindowSlotOf(number)->ownerObject = this;
  }
  defaults = new DlogDefaults(number);
  isDialog = 1;
}
CDlog::~CDlog() {
  delete defaults;
  if (WindowSlotRec* s = WindowSlotOf(int16_t(windowNumber))) s->ownerObject = nullptr;
  TKCloseDialog(int16_t(windowNumber));
}
bool CDlog::Click(EventRecord&) { return false; }
void CDlog::Refresh() {}
void CDlog::ItemHit(int16_t, EventRecord&) {}
void CDlog::SaveValues() {}
int16_t CDlog::GetItemPictID(int16_t, int16_t) { return -1; }
bool CDlog::RunModal(int16_t, int16_t) { return false; }
void CDlog::Open() { Show(); }
int16_t CDlog::StoreItem(int16_t) { return 0; }
int16_t CDlog::LoadItem(int16_t) { return 0; }
int16_t CDlog::ItemSyncQuery() { return 1; }
int16_t CDlog::GetHelpIndex(int16_t, int16_t d) { return d; }
void CDlog::Slot23(int) {}
void CDlog::SetDefaultKeys(int16_t a, int16_t b, int16_t c) {
  defaultKeys[0] = a; defaultKeys[1] = b; defaultKeys[2] = c;
}
bool CDlog::IsDefaultKey(char) const { return false; }
bool CDlog::PressDefaultItem() { return false; }
void CDlog::Hide() {}
void CDlog::Select() {}
void CDlog::AlignTo(const CDlog&) {}
bool IsDlogSlotOpen(int16_t n) {
  WindowSlotRec* s = WindowSlotOf(n);
  return s && s->window && s->ownerObject;
}
bool DlogSlotHasObject(int16_t n) { return IsDlogSlotOpen(n); }
bool HasEnabledEditText(int16_t) { return false; }
CDlog* DialogObjectOf(int16_t n) { return dynamic_cast<CDlog*>(WindowObjectOf(n)); }
