/*
 * Tells whether an item of the prompt window is an entity field and whether its entry counts as
 * filled. CheckPromptField first lets IsPromptGeoField turn other items away, then accepts a
 * filled pick mark, and only without one reads the typed text as a label.
 */
#include "app/prompt_field_checks.h"

#include "app/window_table.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

namespace {

// The entry (0 to 3) whose field the item is; -1 for another item.
int EntryOfField(int16_t item) {
  for (int n = 0; n < 4; ++n)
    if (PromptFieldItem(n) == item) return n;
  return -1;
}

}  // namespace

bool IsPromptGeoField(int16_t item) {
  if (!GetWindowOfNumber(kPromptWindow) || gPaletteToolState == kPromptToolResting) return false;
  if (!TKIsItemVisible(kPromptWindow, item) || TKGetItemKind(kPromptWindow, item) != kTKEditText) return false;
  const int n = EntryOfField(item);
  // EntryOfField gives -1 for a foreign item, which must be caught before it indexes the entries.
  return n >= 0 && CurrentPromptRecord().entries[n].format == kPromptFormatGeo;
}

bool IsPromptFieldValid(int16_t item) {
  WindowPtr w = GetWindowOfNumber(kPromptWindow);
  if (!w) return false;
  const GeoRef ref = GetItemGeoRef(w, item);
  return IsValidGeo(ref);
}

void CheckPromptField(int16_t item, int16_t index, bool* filled) {
  if (!filled || !IsPromptGeoField(item)) return;
  for (const PromptPickMark& m : CurrentPromptRecord().marks) {
    // A matching mark that is not filled does not settle the answer; the typed text still can.
    if (m.labelItem == index && m.filled) {
      *filled = true;
      return;
    }
  }
  *filled = IsPromptFieldValid(item);
}
