/*
 * Keeps a slider's value as the position of its thumb rectangle: setting a value moves the thumb,
 * and reading one works back from the thumb's left edge and then snaps to a detent. The thumb is
 * stored where the item shows, even while the item is hidden, so value calculations first bring
 * the item's rectangle back to that place. Tracking moves the thumb through the clamp, stores it,
 * redraws through the dialog item's own procedure and then reports the value.
 */
#include "toolkit/items/throttle_items.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cmath>

namespace {

// A hidden item's rectangle lies 16384 pixels to the right; its thumb is kept where it shows.
constexpr int16_t kHiddenShift = 16384;
// The threshold for taking an item as hidden: one that shows at 40 lies at 16424 while hidden and
// passes it.
constexpr int16_t kHiddenLeft = 8193;

DlogItemRec* ThrottleRec(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kTKThrottle ? r : nullptr;
}

// The item's rectangle where it shows.
Rect ShownRect(const DlogItemRec* r) {
  Rect I = r->rect;
  if (I.left >= kHiddenLeft) OffsetRect(&I, int16_t(-kHiddenShift), 0);
  return I;
}

// The thumb's position cancels out, leaving item width less thumb width less both margins, with
// the left margin counted twice. An item 200 wide with a thumb of 20 and a margin of 5 has a
// travel of 170.
int32_t Travel(const Rect& I, const Rect& T, int16_t m) {
  return int32_t(T.left - I.left) + int32_t(I.right - T.right) - 2 * int32_t(m);
}

// Uses the dialog's own rectangle for the item, not the record's, and first checks the item number
// against the dialog's item count.
void InvalThrottle(int16_t window, int16_t item) {
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > CountDITL(d)) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  InvalWindowRect(d, &box);
}

// Draws the item at once through its drawing procedure.
void RedrawThrottle(int16_t window, int16_t item) {
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > CountDITL(d)) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  // The mask drops the disabled bit from the item type. For a user item the handle is really the
  // drawing procedure, so any other type must not reach the call below.
  if ((type & 0x7F) != userItem || !h) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  reinterpret_cast<UserItemProcPtr>(h)(d, item);
  SetPort(saved);
}

}  // namespace

void TKAddThrottleDetent(int16_t window, int16_t item, int16_t percent, bool redraw) {
  DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return;
  const int16_t n = r->data.throttle.detentCount;
  if (n < 0 || n >= kTKThrottleMaxDetents) return;
  // Clamped before the narrowing to a byte: 120 is stored as 100 and -5 as 0. Detents stay in the
  // order they were added.
  r->data.throttle.detents[n] = uint8_t(std::clamp<int16_t>(percent, 0, 100));
  r->data.throttle.detentCount = int16_t(n + 1);
  if (redraw) InvalThrottle(window, item);
}

void TKClearThrottleDetents(int16_t window, int16_t item, bool redraw) {
  DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return;
  // Only the count is reset; the old percentages stay in the table until new detents overwrite
  // them.
  r->data.throttle.detentCount = 0;
  if (redraw) InvalThrottle(window, item);
}

int16_t TKThrottleDetentCount(int16_t window, int16_t item) {
  const DlogItemRec* r = ThrottleRec(window, item);
  return r ? r->data.throttle.detentCount : 0;
}

double TKGetThrottleValue(int16_t window, int16_t item) {
  const DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return 0;
  const Rect I = ShownRect(r);
  const Rect T = r->data.throttle.thumb;
  const int16_t m = r->data.throttle.leftMargin;
  const int32_t travel = Travel(I, T, m);
  // Guards the division below against a travel of zero or less.
  if (travel <= 0) return 0;
  const double raw = double(T.left - I.left - m) / double(travel);
  const int16_t stored = r->data.throttle.detentCount;  // a copy: the record is packed
  const int16_t n = std::clamp<int16_t>(stored, 0, kTKThrottleMaxDetents);
  // The first match wins, not the nearest: with detents 50 and 55 added in that order, a raw
  // position of 0.53 reads as 0.50.
  for (int16_t i = 0; i < n; ++i) {
    const double detent = r->data.throttle.detents[i] / 100.0;
    // A small allowance so that a thumb exactly 0.05 away still snaps despite rounding.
    if (std::fabs(detent - raw) <= 0.05 + 1e-9) return detent;
  }
  return raw;
}

void TKSetThrottleValue(int16_t window, int16_t item, double value, bool redraw) {
  DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return;
  const Rect I = ShownRect(r);
  Rect T = r->data.throttle.thumb;
  const int16_t m = r->data.throttle.leftMargin;
  const int32_t travel = Travel(I, T, m);
  // A value that isn't finite counts as 0, since converting it to an integer would be undefined.
  // With a travel of 170, a value of 0.5 steps 85 pixels.
  const int32_t step = travel > 0 && std::isfinite(value) ? int32_t(value * double(travel)) : 0;
  // Moves by the difference from the present position, so the thumb keeps its size.
  OffsetRect(&T, int16_t(I.left + m + step - T.left), int16_t(I.top - T.top));
  r->data.throttle.thumb = T;
  if (redraw) InvalThrottle(window, item);
}

void TKClampThrottleThumb(int16_t window, int16_t item, Rect* thumb) {
  const DlogItemRec* r = ThrottleRec(window, item);
  if (!r || !thumb) return;
  const Rect I = ShownRect(r);
  const int16_t right = int16_t(I.right - r->data.throttle.rightMargin);
  const int16_t left = int16_t(I.left + r->data.throttle.leftMargin);
  // The right edge is corrected first and the left edge last, so the left margin wins when the
  // thumb doesn't fit between both.
  if (thumb->right > right) OffsetRect(thumb, int16_t(right - thumb->right), 0);
  if (thumb->left < left) OffsetRect(thumb, int16_t(left - thumb->left), 0);
}

Rect TKGetThrottleThumbRect(int16_t window, int16_t item) {
  const DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return Rect{0, 0, 0, 0};
  Rect T = r->data.throttle.thumb;
  const Rect I = r->rect;
  if (I.left >= kHiddenLeft) OffsetRect(&T, kHiddenShift, 0);
  return T;
}

void TKSetThrottleThumbRect(int16_t window, int16_t item, Rect thumb) {
  DlogItemRec* r = ThrottleRec(window, item);
  if (!r) return;
  const Rect I = r->rect;
  // Undoes the hidden shift only when both item and thumb lie past the threshold; a thumb already
  // given at its shown place is stored unchanged.
  if (I.left >= kHiddenLeft && thumb.left >= kHiddenLeft) OffsetRect(&thumb, int16_t(-kHiddenShift), 0);
  r->data.throttle.thumb = thumb;
}

void TKTrackThrottle(int16_t window, int16_t item, Point pt) {
  DlogItemRec* r = ThrottleRec(window, item);
  DialogPtr d = TKDialogOf(window);
  if (!r || !d || !TKIsItemEnabled(window, item)) return;
  const Rect I = r->rect;
  if (!PtInRect(pt, &I)) return;
  Rect T = r->data.throttle.thumb;
  const bool onThumb = PtInRect(pt, &T);
  // The grip is the distance from the thumb's left edge to the press: pressed at 57 on a thumb at
  // 50 it is 7, so a mouse at 100 asks for a left edge of 93.
  const int16_t grip = onThumb ? int16_t(pt.h - T.left) : int16_t(0);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  auto follow = [&](int16_t mouseH) {
    Rect moved = T;
    OffsetRect(&moved, int16_t(mouseH - grip - moved.left), 0);
    TKClampThrottleThumb(window, item, &moved);
    // Compared after clamping, so dragging on past a margin causes no further redraws or calls.
    if (moved.left == T.left) return;
    T = moved;
    // Stored before the redraw and the callback, as the value passed on is read back from the
    // record. That value may be snapped to a detent while the thumb stays under the mouse.
    TKItemRec(window, item)->data.throttle.thumb = T;
    RedrawThrottle(window, item);
    if (TKThrottleProc changed = TKItemRec(window, item)->data.throttle.changed)
      changed(window, item, TKGetThrottleValue(window, item));
  };
  while (StillDown()) {
    Point m{};
    GetMouse(&m);
    follow(m.h);
  }
  // The callback has had control, so the record is looked up and its kind tested again before the
  // final thumb is stored.
  if (DlogItemRec* again = ThrottleRec(window, item)) again->data.throttle.thumb = T;
  if (!onThumb) RedrawThrottle(window, item);
  SetPort(saved);
}
