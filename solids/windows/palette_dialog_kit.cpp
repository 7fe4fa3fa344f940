/*
 * Small helpers that the solid palettes call with a window number and, where needed, an item
 * number. They put together toolkit calls, font records and localized texts; what belongs to the
 * edited operation or the axis letters goes up through hooks, and an unset hook makes the call do
 * nothing.
 */
#include "solids/windows/palette_dialog_kit.h"

#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "solids/build/solid_history.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace solidpalettes {
namespace {
constexpr int16_t kEditFontRecord = 8;     // the font record of dialog edit texts
constexpr int16_t kActionFontRecord = 20;  // the action button's caption
constexpr int16_t kActionTexts = 25;       // string list: 9 the action, 10 while editing
}  // namespace

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }

bool Flip(int16_t window, int16_t item) {
  TKTogglePictItem(window, item);
  return On(window, item);
}

void Close(int16_t window) {
  if (IsOpen(window)) CloseSlotWindow(window);
}

std::string Text(int16_t list, int16_t index) {
  // Zeroed first, so that an entry that leaves the buffer untouched comes back as an empty string.
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf;
}

void SetEditFont(int16_t window) {
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(window, edit.font, edit.size, false);
}

void InitActionButton(int16_t window) {
  FontRec f{0, 0};
  GetFontRes(&f, kActionFontRecord);
  // The caption follows the editing state at this moment; a later change needs another call. The
  // named string keeps the pointer given to TKTextStyle valid until the button is made.
  const std::string caption = Text(kActionTexts, IsEditing() ? 10 : 9);
  const TextStyleBlock style = TKTextStyle(caption.c_str(), f.font, f.size);
  TKInitTextPictButton(true, false, window, 1, &style, 0);
}

void MarkEdited(int16_t window) {
  if (const SolidPaletteHooks& h = GetSolidPaletteHooks(); h.markEditedOpItem) h.markEditedOpItem(window);
}

void UpdateAxes(int16_t window) {
  if (const SolidPaletteHooks& h = GetSolidPaletteHooks(); h.updateAxisLabels) h.updateAxisLabels(window);
}

}  // namespace solidpalettes
