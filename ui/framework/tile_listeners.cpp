/*
 * Keeps the registered tile listeners in one shared list and calls them in order when something
 * happens to a tile. Callbacks are stored untyped; NotifySelectionListeners casts each one back to
 * the signature its kind stands for, so the kind given at registration must match the callback's
 * real type.
 */
#include "ui/framework/tile_listeners.h"

#include <cstddef>
#include <vector>

namespace {

std::vector<TileListener>& Listeners() {
  // Built on the first call, so a listener may register even while other globals are still being
  // initialised.
  static std::vector<TileListener> listeners;
  return listeners;
}

}  // namespace

void AddSelectionListener(TileListenerAnyProc callback, void* context, bool newerKind) {
  AddSelectionListenerOfKind(callback, context, newerKind ? kTileListenerNewer : kTileListenerOld);
}

void AddSelectionListenerOfKind(TileListenerAnyProc callback, void* context, uint8_t kind) {
  RemoveSelectionListener(callback);
  Listeners().push_back(TileListener{callback, kind, context});
}

int32_t RemoveSelectionListener(TileListenerAnyProc callback) {
  auto& l = Listeners();
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->callback != callback) continue;
    // erase invalidates the iterator, so the loop must end here.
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
  // A listener removed during this round is still called, so its context must outlive the round;
  // one added is first told the next time.
  for (const TileListener& t : listeners) {
    if (!t.callback) continue;
    switch (t.newerKind) {
      case kTileListenerNewer:
        if (!reinterpret_cast<TileListenerNewProc>(t.callback)(code, event, index, extra, t.context)) return;
        break;
      case kTileListenerRecord: {
        // Each listener gets its own record: what one writes into it never reaches the next.
        TileEventRecord r{code, event, index, value};
        reinterpret_cast<TileEventRecordProc>(t.callback)(&r, t.context);
        break;
      }
      case kTileListenerRecordEx: {
        // The pointer travels as a number; the listener casts it back to reach the data.
        TileEventExRecord r{code, event, index, int64_t(reinterpret_cast<intptr_t>(extra))};
        if (reinterpret_cast<TileEventExRecordProc>(t.callback)(&r, t.context) == 0) return;
        break;
      }
      default:
        reinterpret_cast<TileListenerOldProc>(t.callback)(code, event, index, value, t.context);
        break;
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
