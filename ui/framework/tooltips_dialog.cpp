/*
 * Runs the options window for tooltips. The constructor fills the items from the stored
 * preferences, ItemHit applies each change to the running tooltips at once, and SaveValues, called
 * from the destructor, writes delay and on flag for the next run. The item-number switch acts on
 * the running state alone and is not stored.
 */
#include "ui/framework/tooltips_dialog.h"

#include "platform/dialogs.h"
#include "services/log.h"
#include "services/usage_stats.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/tooltips.h"

#include <cmath>
#include <cstdio>

namespace {

// Has to match the record LoadTooltipPrefs reads: the same two 16-bit fields in the same order, as
// they are loaded and saved as raw bytes.
struct StoredTooltipPrefs {
  int16_t delay;
  int16_t on;
};

// The delay is a 16-bit tick count: a field holding more, less or no number stores the nearest
// count it can hold (the field's value truncated).
int16_t DelayFromReal(double v) {
  // 6.9 gives 6, -3 gives 0 and 40000 gives 32767. Infinity counts as no number and gives 0.
  if (!std::isfinite(v) || v <= 0) return 0;
  if (v >= 32767) return 32767;
  return int16_t(std::trunc(v));
}

}  // namespace

CTooltip::CTooltip() : CDlog(kTooltipDialog, kTooltipPrefsWindow, false) {
  if (defaults) defaults->ForceEngV();
  if (!HasWindow()) return;
  const int16_t w = kTooltipPrefsWindow;
  TKInitCheck(true, 0, w, kOnItem, 0);
  TKInitCheck(true, GetShowItemNumbers() ? 1 : 0, w, kItemNumbersItem, 0);
  // A whole number of ticks of at least 0 (check code 6), shown without decimals.
  TKInitNumericEditText(true, w, kDelayItem, 0, 6, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SelectDialogItemText(window, kDelayItem, 0, 32767);
  // Preset so that the standard values are shown when nothing is stored.
  StoredTooltipPrefs stored{kDefaultTooltipDelay, 1};
  if (defaults) defaults->Load(&stored, sizeof stored);
  TKSetItemValue(w, kOnItem, stored.on ? 1 : 0, false);
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(stored.delay));
  TKSetItemText(w, kDelayItem, text);
  // ItemHit and SaveValues read the item's real value, so it is set along with the visible text.
  SetItemReal(w, kDelayItem, stored.delay);
  SelectDialogItemText(window, kDelayItem, 0, 32767);
  Open();
}

CTooltip::~CTooltip() {
  // Without a window the items were never set up, so there is nothing to save.
  if (HasWindow()) SaveValues();
}

void CTooltip::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = kTooltipPrefsWindow;
  switch (item) {
    case kDelayItem:
      SetTooltipDelay(DelayFromReal(GetItemReal(w, kDelayItem)));
      return;
    case kOnItem: {
      SetTooltipsEnabled(TKToggleCheck(w, kOnItem) != 0);
      return;
    }
    case kItemNumbersItem: {
      TKToggleCheck(w, kItemNumbersItem);
      // The check box and the flag are flipped separately; they agree because the constructor
      // started the box from the flag.
      SetShowItemNumbers(!GetShowItemNumbers());
      return;
    }
    default:
      return;
  }
}

void CTooltip::SaveValues() {
  const int16_t w = kTooltipPrefsWindow;
  StoredTooltipPrefs values{DelayFromReal(GetItemReal(w, kDelayItem)), int16_t(TKGetItemValue(w, kOnItem) ? 1 : 0)};
  if (defaults) defaults->Save(&values, sizeof values);
  RecordTickDelay(values.delay);
  RecordShowToolTips(uint8_t(values.on));
}

bool OpenTooltipDialog() {
  if (CDlog* open = DialogObjectOf(kTooltipPrefsWindow)) {
    open->Select();
    return true;
  }
  auto* dialog = new CTooltip();
  if (dialog->HasWindow()) return true;
  KvLogInfo("The tooltip options dialog (%d) could not be opened", int(kTooltipDialog));
  // Deleting here is safe for the stored preferences, since the destructor skips saving without a
  // window.
  delete dialog;
  return false;
}
