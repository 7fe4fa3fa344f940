/*
 * Reads, sets and tracks the toolbox controls behind a dialog's scroll bar items. Every call looks
 * the control up again by window and item number, so nothing is kept between calls, and a failed
 * lookup ends in 0 or in no action.
 */
#include "toolkit/items/scroll_items.h"

#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"

#include <cstdint>

namespace {

// The kind is tested before the control is asked for, so an item of another kind that also owns a
// control gives null here.
ControlHandle BarOf(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kTKScrollBar ? TKGetItemControl(window, item) : nullptr;
}

}  // namespace

int16_t TKGetScrollBarValue(int16_t window, int16_t item) {
  ControlHandle c = BarOf(window, item);
  return c ? GetControlValue(c) : int16_t(0);
}

int16_t TKGetScrollBarMin(int16_t window, int16_t item) {
  ControlHandle c = BarOf(window, item);
  return c ? GetControlMinimum(c) : int16_t(0);
}

int16_t TKGetScrollBarMax(int16_t window, int16_t item) {
  ControlHandle c = BarOf(window, item);
  return c ? GetControlMaximum(c) : int16_t(0);
}

void TKSetScrollBarValue(int16_t window, int16_t item, int16_t value) {
  if (ControlHandle c = BarOf(window, item)) SetControlValue(c, value);
}

void TKSetScrollBarMin(int16_t window, int16_t item, int16_t value) {
  if (ControlHandle c = BarOf(window, item)) SetControlMinimum(c, value);
}

void TKSetScrollBarMax(int16_t window, int16_t item, int16_t value) {
  if (ControlHandle c = BarOf(window, item)) SetControlMaximum(c, value);
}

int16_t TKTrackScrollBar(int16_t window, int16_t item, Point pt) {
  ControlHandle c = BarOf(window, item);
  if (!c) return 0;
  const int16_t part = TrackControl(c, pt, nullptr);
  // Held in 32 bits so that a step past either end of the 16-bit range can be compared before it
  // is narrowed: at 32767 the down arrow compares 32768 with the maximum.
  const int32_t v = GetControlValue(c);
  switch (part) {
    case inUpButton:
      if (v - 1 >= GetControlMinimum(c)) SetControlValue(c, int16_t(v - 1));
      break;
    case inDownButton:
      if (v + 1 <= GetControlMaximum(c)) SetControlValue(c, int16_t(v + 1));
      break;
    // The page parts leave the range to the control.
    case inPageUp:
      // This test only keeps the narrowing cast from wrapping, as -32768 less 1 would become
      // 32767.
      if (v > INT16_MIN) SetControlValue(c, int16_t(v - 1));
      break;
    case inPageDown:
      if (v < INT16_MAX) SetControlValue(c, int16_t(v + 1));
      break;
    default:
      break;
  }
  return part;
}
