/*
 * Derives the enabled and shown state of window 58's items from item 4 and the work piece; it
 * stores nothing, so it must run again after either changes.
 */
#include "ui/processdlg/tab_item_rules.h"

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"

void SetTab58Items(int32_t wp) {
  constexpr int16_t w = kWGSettingsWindow;
  const bool stock = TKGetItemValue(w, 4) != 0;
  for (int16_t item : {6, 7, 13, 14, 8, 9, 10}) TKEnableItem(w, item, stock);
  const bool latheWP = IsLatheWP(wp);
  for (int16_t item = 8; item <= 10; ++item) TKSetItemVisible(w, item, !latheWP);
  TKEnableItem(w, 11, !stock && (HasRotaryWrap() || (latheWP && MachineHasRotaryAxis())));
}
