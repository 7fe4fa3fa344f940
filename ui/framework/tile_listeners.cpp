#include "ui/framework/tile_listeners.h"

#include <cstddef>
#include <vector>

namespace {

std::vector<TileListener>& Listeners() {
  static std::vector<TileListener> listeners;
  return listeners;
}

}  // namespace

void AddSelectionListener(TileListenerAnyProc callback, void* context, bool newerKind) {
  RemoveSelectionListener(callback);
  Listeners().push_back(TileListener{callback, uint8_t(newerKind ? 1 : 0), context});
}

int32_t RemoveSelectionListener(TileListenerAnyProc callback) {
  auto& l = Listeners();
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->callback != callback) continue;
    l.erase(it);
    return 0;
  }
  return -1;
}

void ClearSelectionListeners() { Listeners().clear(); }

int32_t SelectionListenerCount() { return int32_t(Listeners().size()); }

TileListener SelectionListenerAt(int32_t index) {
  const auto& l = Listeners();
  return index >= 0 && index < int32_t(l.size()) ? l[size_t(index)] : TileListener{};
}

void NotifySelectionListeners(int32_t code, int32_t event, int32_t index, int32_t value, void* extra) {
  // A copy: a listener may register or remove listeners while it is told.
  const std::vector<TileListener> listeners = Listeners();
  for (const TileListener& t : listeners) {
    if (!t.callback) continue;
    if (t.newerKind) {
      if (!reinterpret_cast<TileListenerNewProc>(t.callback)(code, event, index, extra, t.context)) return;
    } else {
      reinterpret_cast<TileListenerOldProc>(t.callback)(code, event, index, value, t.context);
    }
  }
}

int32_t ListKindToNotifyCode(int32_t window) {
  switch (window) {
    case 3: return 2;
    case 4: return 0;
    case 5: return 1;
    default: return 3;
  }
}
