/*
 * Fills one AxisLabelWindowHooks record with small toolkit calls and installs it. Each hook that
 * takes a window number looks that window up when it is called, so a closed window is harmless:
 * setters do nothing and queries answer false or 0.
 */
#include "app/axis_label_windows.h"

#include "app/window_helpers.h"
#include "display/geowindow/display_options.h"
#include "geometry/constructions/construction_io.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// Mode 14 (the axis line) writes its first letter by the direction switch of item 22.
constexpr int32_t kAxisLineMode = 14;
constexpr int16_t kAxisLineSwitch = 22;

// Only windows with toolkit items take item texts; a plain window's title still changes.
bool HasItems(int16_t window) { return GetWindowOfNumber(window) != nullptr && TKGetLastItem(window) > 0; }

}  // namespace

void WireAxisLabelWindows() {
  // The record starts fresh instead of from the installed one, so a hook left out here goes in
  // with its default.
  AxisLabelWindowHooks h;
  h.isOpen = [](int16_t window) { return GetWindowOfNumber(window) != nullptr; };
  h.setItemTitle = [](int16_t window, int16_t item, ConstStr255Param text) {
    if (HasItems(window)) TKSetItemTitlePStr(window, item, text);
  };
  h.setWindowTitle = [](int16_t window, ConstStr255Param text) {
    if (WindowPtr w = GetWindowOfNumber(window)) SetWTitle(w, text);
  };
  h.itemOn = [](int16_t window, int16_t item) { return HasItems(window) && TKGetItemValue(window, item) != 0; };
  h.radioChoice = [](int16_t window, int16_t group) -> int32_t {
    return HasItems(window) ? TKGetRadioGroupChoice(window, group) : 0;
  };
  h.showItem = [](int16_t window, int16_t item, bool visible) {
    if (HasItems(window)) TKSetItemVisible(window, item, visible);
  };
  // The window test comes first and short-circuits; the rectangle is used only when the toolkit
  // reports one for the item.
  h.invalItem = [](int16_t window, int16_t item) {
    Rect r{};
    if (WindowPtr w = GetWindowOfNumber(window); w && TKGetItemRect(window, item, &r)) InvalWindowRect(w, &r);
  };
  h.interactionMode = [] { return GetPaletteState(); };
  // Mode 14 gives item 22; another mode, say 3, gives 0.
  h.modeItem = [](int32_t mode) -> int16_t { return mode == kAxisLineMode ? kAxisLineSwitch : 0; };
  SetAxisLabelWindowHooks(h);
}
