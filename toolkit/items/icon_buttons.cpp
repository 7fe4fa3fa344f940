#include "toolkit/items/icon_buttons.h"

#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"

void TKSetIconButton(bool enabled, int16_t window, int16_t item, int16_t parameter) {
  TKInitUserButton(enabled, window, item, parameter);
}

bool TKTrackButton(int16_t window, int16_t item) {
  if (item < 1 || item > TKGetLastItem(window) || !TKIsItemEnabled(window, item)) return false;
  // An icon button draws its pressed look while followed; other kinds are followed undrawn.
  if (TKGetItemKind(window, item) == kTKUserButton) return TKTrackUserButton(window, item);
  return TKTrackDrawnButton(window, item);
}
