// PLACEHOLDER until the dialog base class's own work lands.
#include "toolkit/dlog/item_handlers.h"

#include "toolkit/dlog/cdlog.h"

#include <map>

namespace {
std::map<int16_t, WindowItemHandler>& Handlers() {
  static std::map<int16_t, WindowItemHandler> h;
  return h;
}
}  // namespace

void RegisterWindowItemHandler(int16_t w, const WindowItemHandler& h) { Handlers()[w] = h; }
void UnregisterWindowItemHandler(int16_t w) { Handlers().erase(w); }
void StoreItemByWindow(int16_t w, int16_t item) {
  if (CDlog* d = DialogObjectOf(w); d && d->StoreItem(item)) return;
  if (auto it = Handlers().find(w); it != Handlers().end() && it->second.storeItem) it->second.storeItem(w, item);
}
void LoadItemByWindow(int16_t w, int16_t item) {
  if (CDlog* d = DialogObjectOf(w); d && d->LoadItem(item)) return;
  if (auto it = Handlers().find(w); it != Handlers().end() && it->second.loadItem) it->second.loadItem(w, item);
}
