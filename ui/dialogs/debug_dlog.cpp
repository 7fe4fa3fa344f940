/*
 * Puts up window 205 and gives other code number-based access to its fields and checks. The free
 * functions keep no pointer to the dialog: they look it up in its window slot on each call, so a
 * window closed by other means simply reads as not open.
 */
#include "ui/dialogs/debug_dlog.h"

#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/wind/cwind.h"

namespace {

constexpr int16_t kFirstCheck = 13, kLastCheck = 16;

CDebugDlog* OpenObject() { return dynamic_cast<CDebugDlog*>(DialogObjectOf(kDebugDlogWindow)); }
bool InRange(int32_t n) { return n >= 1 && n <= 4; }

}  // namespace

CDebugDlog::CDebugDlog() : CDlog(kDebugDlogDialog, kDebugDlogWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  SetLiveWindowFlag(kDebugDlogWindow, false);
  for (int16_t b = 1; b <= 4; ++b) TKInitTextButton(true, w, b, 0);
  // Fields sit on the odd items 5, 7, 9 and 11, each followed by its static text on the next even
  // item.
  for (int16_t f = 5; f <= 11; f += 2) {
    TKInitNumericEditText(true, w, f, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(true, w, int16_t(f + 1), 0);
  }
  for (int16_t c = kFirstCheck; c <= kLastCheck; ++c) TKInitCheck(true, 0, w, c, 0);
  if (WindowPtr win = GetWindow()) SelectDialogItemText(win, 5, 0, 32767);
}

CDebugDlog::~CDebugDlog() = default;

void CDebugDlog::ItemHit(int16_t item, EventRecord&) {
  // The buttons are for plug-ins to watch; the dialog itself only toggles its checks.
  if (item >= kFirstCheck && item <= kLastCheck) TKToggleCheck(GetWindowNumber(), item);
}

void OpenDebugDlog() {
  if (OpenObject()) {
    SelectSlot(kDebugDlogWindow, 1);
    return;
  }
  OpenNewDialog(new CDebugDlog());
}

void CloseDebugDlog() {
  CDlog* d = OpenObject();
  if (!d) return;
  CloseSlot(kDebugDlogWindow);
  // The slot still holding the same object means CloseSlot left it alive. The pointer is compared
  // before any use, because a completed close would leave it dangling.
  if (DialogObjectOf(kDebugDlogWindow) == d) {
    delete d;  // no shell took the window down
    SetSlot(kDebugDlogWindow, nullptr, nullptr);
  }
}

int32_t qvi_DebugDlog_CK(int32_t n) {
  if (!InRange(n) || !OpenObject()) return 0;
  // n was checked to be 1 to 4 before the narrowing cast, so the item stays within 13 to 16.
  return TKGetItemValue(kDebugDlogWindow, int16_t(12 + n));
}

double qvi_DebugDlog_ET(int32_t n) {
  if (!InRange(n) || !OpenObject()) return 0.0;
  // n = 1 reads item 5 and n = 4 reads item 11.
  return GetItemReal(kDebugDlogWindow, int16_t(3 + 2 * n));
}

void qvi_SetDebugDlog_ET(int32_t n, double value) {
  if (!InRange(n) || !OpenObject()) return;
  SetItemRealValue(kDebugDlogWindow, int16_t(3 + 2 * n), value);
}
