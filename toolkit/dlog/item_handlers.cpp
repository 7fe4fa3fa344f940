/*
 * Passes an item's change or set-up to the slot's dialog object and, when that answers 0, to a
 * pair of procedures kept in a table by window number. A number outside the table finds no entry,
 * and an entry with both procedures null counts as no handler.
 */
#include "toolkit/dlog/item_handlers.h"

#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/table/window_table.h"

#include <array>

namespace {

std::array<WindowItemHandler, kNoWindow>& Handlers() {
  // Built on first use, so a registration made during static initialisation finds the table ready.
  static std::array<WindowItemHandler, kNoWindow> handlers{};
  return handlers;
}

const WindowItemHandler* HandlerOf(int16_t w) {
  return w >= 0 && w < kNoWindow ? &Handlers()[size_t(w)] : nullptr;
}

}  // namespace

void RegisterWindowItemHandler(int16_t w, const WindowItemHandler& h) {
  if (w >= 0 && w < kNoWindow) Handlers()[size_t(w)] = h;
}

void UnregisterWindowItemHandler(int16_t w) {
  if (w >= 0 && w < kNoWindow) Handlers()[size_t(w)] = WindowItemHandler{};
}

bool HasWindowItemHandler(int16_t w) {
  const WindowItemHandler* h = HandlerOf(w);
  return h && (h->storeItem || h->loadItem);
}

void ClearWindowItemHandlers() { Handlers().fill(WindowItemHandler{}); }

bool ItemChangeAllowed(int16_t w, int16_t item) {
  const DlogItemRec* r = TKItemRec(w, item);
  // An item without a record counts as allowed to change.
  if (!r || (r->kind != kTKNumericEditText && r->kind != kTKRadDiaNumericEditText)) return true;
  return ItemValueChanged(w, item);
}

void NotifyItemChanged(int16_t w, int16_t item, bool force) {
  // This test precedes force, so a forced notice is dropped too when the window is gone.
  if (!GetWindowOfNumber(w)) return;
  if (!force && !ItemChangeAllowed(w, item)) return;
  if (CDlog* d = DialogObjectOf(w); d && d->StoreItem(item)) return;
  if (const WindowItemHandler* h = HandlerOf(w); h && h->storeItem) h->storeItem(w, item);
}

void NotifyItemSetUp(int16_t w, int16_t item) {
  if (CDlog* d = DialogObjectOf(w); d && d->LoadItem(item)) return;
  if (const WindowItemHandler* h = HandlerOf(w); h && h->loadItem) h->loadItem(w, item);
}
