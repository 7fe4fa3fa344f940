#include "toolkit/dlog/cdlog.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/toolbox_util.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <chrono>

namespace {

constexpr uint32_t kFlashTicks = 5;
constexpr int16_t kEditTextType = 16;  // 'DITL' edit text, enabled (no 0x80 bit)

// Waits the ticks out on the services' clock. The clock is read, never assumed to move: a test
// clock that stands still ends the wait after a tenth of a second of real time.
void WaitTicks(uint32_t ticks) {
  const uint32_t start = CurrentTicks();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(100 + ticks * 1000 / 60);
  while (CurrentTicks() - start < ticks && std::chrono::steady_clock::now() < limit) {
  }
}

}  // namespace

CDlog::CDlog(int16_t dlogId, int16_t number, bool useCurrentResFile) : CWind(NoOpen{}, dlogId, number) {
  if (GetWindowOfNumber(number)) CloseSlotWindow(number);
  ReadStoredBounds(FourCC("DLOG"), dlogId, &boundsRect);
  if (NewDlogWindow(dlogId, number, useCurrentResFile)) window = GetWindowOfNumber(number);
  // A dialog that could not be made keeps no slot: it has no window, its item calls answer as
  // for an empty slot, and its creator deletes it.
  if (window) {
    WindowSlotOf(number)->ownerObject = this;
    SetLiveWindowFlag(number, true);
    hasEditField = HasEnabledEditText(number) ? 1 : 0;
  }
  defaultItem = -1;
  defaults = new DlogDefaults(number);
  defaultKeys[0] = 3;
  defaultKeys[1] = 13;
  defaultKeys[2] = 32;
  modalDone = 0;
  isDialog = 1;
}

CDlog::~CDlog() {
  delete defaults;
  defaults = nullptr;
  const int16_t n = GetWindowNumber();
  WindowSlotRec* slot = WindowSlotOf(n);
  if (!window || !slot || slot->window != window) {
    // Nothing of this object is left in the slot (it never opened, or its window was closed
    // under it): the slot is not touched, but for the flag of an emptied slot.
    if (slot && slot->ownerObject == this) slot->ownerObject = nullptr;
    if (window && slot && !slot->window) SetLiveWindowFlag(n, false);
    window = nullptr;
    return;
  }
  TKRemoveButtonPicts(n);
  SetLiveWindowFlag(n, false);
  if (const auto& h = GetToolkitHooks(); h.uncollapseWindow) h.uncollapseWindow(n);
  if (slot->ownerObject == this) slot->ownerObject = nullptr;
  TKCloseDialog(n);
  window = nullptr;  // the CWind part finds no window of its own left to close
}

bool CDlog::Click(EventRecord&) { return false; }
void CDlog::Refresh() {}
void CDlog::ItemHit(int16_t, EventRecord&) {}
void CDlog::SaveValues() {}
int16_t CDlog::GetItemPictID(int16_t, int16_t) { return -1; }

bool CDlog::RunModal(int16_t okItem, int16_t cancelItem) {
  if (!window) return false;
  const auto& h = GetToolkitHooks();
  ModalFilterProcPtr filter = nullptr;
  if ((h.isJournalRecording && h.isJournalRecording()) || (h.isScript && h.isScript()))
    filter = h.journalScriptEventFilter;
  // The toolbox's modal loop knows the cancel item from the dialog (Escape answers it).
  if (cancelItem > 0) SetDialogCancelItem(window, cancelItem);
  int16_t hit = 0;
  const ModalLoopScope modal;
  do {
    ModalDialog(filter, &hit);
    EventRecord event{};
    ItemHit(hit, event);
  } while (hit != okItem && hit != cancelItem && !modalDone);
  return hit == okItem;
}

void CDlog::Open() { Show(); }
int16_t CDlog::StoreItem(int16_t) { return 0; }
int16_t CDlog::LoadItem(int16_t) { return 0; }
int16_t CDlog::ItemSyncQuery() { return 1; }

int16_t CDlog::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  if (item < 0) return defaultIndex;
  const int32_t n = windowNumber;
  const int32_t index = item < 100 ? item + 100 * n : 100 - 100 * n - item;
  return int16_t(index);
}

void CDlog::Slot23(int) {}

void CDlog::SetDefaultKeys(int16_t first, int16_t second, int16_t third) {
  defaultKeys[0] = first;
  defaultKeys[1] = second;
  defaultKeys[2] = third;
}

bool CDlog::IsDefaultKey(char c) const {
  const int16_t key = int16_t(uint8_t(c));
  return (defaultItem != -1 && key == defaultKeys[0]) || key == defaultKeys[1] || key == defaultKeys[2];
}

void FlashDlogItem(int16_t n, int16_t item) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  if (TKGetItemKind(n, item) == kTKTextPictButton) {
    if (DlogItemRec* r = TKItemRec(n, item)) {
      const uint8_t was = r->data.textPictButton.on;
      r->data.textPictButton.on = 1;
      ZMKXDraw1DlogItem(w, item);
      WaitTicks(kFlashTicks);
      if (DlogItemRec* again = TKItemRec(n, item)) again->data.textPictButton.on = was;
      ZMKXDraw1DlogItem(w, item);
    }
  } else if (ControlHandle c = TKGetItemControl(n, item)) {
    HiliteControl(c, 1);
    WaitTicks(kFlashTicks);
    HiliteControl(c, 0);
  }
}

bool CDlog::PressDefaultItem() {
  if (!window || defaultItem == -1) return false;
  const int16_t n = GetWindowNumber();
  if (!TKIsItemEnabled(n, defaultItem)) return false;
  // A bad value in the current edit field keeps the dialog as it is (the validator selected the
  // text and told the user).
  if (HasEnabledEditText(n) && !ValidateEditItem(n, GetCurEditItem(n))) return false;
  FlashDlogItem(n, defaultItem);
  EventRecord event{};
  ItemHit(defaultItem, event);
  return true;
}

void CDlog::Hide() {
  if (window) HideWindow(window);
}

void CDlog::Select() {
  if (window) SelectWindow(window);
}

void CDlog::AlignTo(const CDlog& other) {
  if (!window) return;
  if (const auto& h = GetToolkitHooks(); h.alignWindowTo) h.alignWindowTo(other.GetWindowNumber(), GetWindowNumber(), 0);
}

bool IsDlogSlotOpen(int16_t n) {
  WindowSlotRec* s = WindowSlotOf(n);
  return s && s->window && s->ownerObject;
}

bool DlogSlotHasObject(int16_t n) { return IsDlogSlotOpen(n); }

bool HasEnabledEditText(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w || !IsDialog(w)) return false;
  const int16_t count = CountDITL(w);
  for (int16_t i = 1; i <= count; ++i)
    if (GetDItemType(w, i) == kEditTextType && !ZMKXGetDialogItemReadOnlyFlag(w, i)) return true;
  return false;
}

CDlog* DialogObjectOf(int16_t n) { return dynamic_cast<CDlog*>(WindowObjectOf(n)); }

bool OpenNewDialog(CDlog* dialog) {
  if (!dialog) return false;
  if (!dialog->HasWindow()) {
    delete dialog;
    return false;
  }
  dialog->Open();
  return true;
}
