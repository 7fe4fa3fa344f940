// The throttle's look: the track image copied into the item and the thumb over it; in native
// mode the themed slider parts with a tick above and below each detent.
#include "toolkit/items/throttle_items.h"

#include "platform/port_state.h"
#include "platform/quickdraw.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/table/window_table.h"

#include <algorithm>

namespace {

constexpr int16_t kBeep = 10;

DlogItemRec* ThrottleRec(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kTKThrottle ? r : nullptr;
}

// Native state: 2 disabled, 8 while the toolbox's hot item is this one.
int32_t NativeState(WindowPtr window, int16_t item, bool enabled) {
  // The hot item must match in both window and item number, and the high byte of its hot field
  // must be nonzero. A disabled item that is hot gives 2 + 8 = 10.
  const ZMKXHotItem* hot = ZMKXGetHotItem();
  const bool isHot = hot->window == window && hot->item == item && (hot->hot >> 8) != 0;
  return (enabled ? 0 : 2) + (isHot ? 8 : 0);
}

}  // namespace

void TKDrawThrottle(WindowPtr window, int16_t item) {
  const int16_t number = TKWindowNumberOfPort(window);
  const DlogItemRec* r = ThrottleRec(number, item);
  if (!r) return;
  PortKeeper keep;
  SetPort(window);
  const Rect I = TKGetItemRect(window, item);
  if (ZMKXGetNativeMode()) {
    ZMKXDrawControlBackground(35, NativeState(window, item, r->enabled != 0), &I);
    // Bounds the loop by the size of the detent table, whatever count the record holds.
    const int16_t n = std::clamp<int16_t>(r->data.throttle.detentCount, 0, kTKThrottleMaxDetents);
    if (n > 0) {
      RGBColor fore;
      GetForeColor(&fore);
      const RGBColor black{0, 0, 0};
      RGBForeColor(&black);
      for (int16_t i = 0; i < n; ++i) {
        // Detents are spread over the item's full width, not over the thumb's travel: an item from
        // 10 to 210 with a detent of 25 gets its tick at 10 + 200 * 25 / 100 = 60.
        const int16_t x = int16_t(I.left + int32_t(I.right - I.left) * r->data.throttle.detents[i] / 100);
        // One tick runs 3 pixels up from the bottom edge into the item, the other 2 pixels up from
        // the top edge, outside the item.
        MoveTo(x, I.bottom);
        LineTo(x, int16_t(I.bottom - 3));
        MoveTo(x, I.top);
        LineTo(x, int16_t(I.top - 2));
      }
      RGBForeColor(&fore);
    }
  } else if (CGrafPtr track = r->data.throttle.track) {
    // The image's whole bounds are the source and the item's rectangle the destination. Without a
    // track image this step is skipped and the thumb is still drawn.
    Rect src{};
    GetPortBounds(track, &src);
    CopyBitsAsIs(GetPortBitMapForCopyBits(track), GetPortBitMapForCopyBits(window), &src, &I, nullptr);
  }
  // Last, so that the thumb lies over the track and ticks.
  TKDrawThrottleThumb(window, item);
}

void TKDrawThrottleThumb(WindowPtr window, int16_t item) {
  const int16_t number = TKWindowNumberOfPort(window);
  const DlogItemRec* r = ThrottleRec(number, item);
  if (!r) return;
  PortKeeper keep;
  SetPort(window);
  // This rectangle carries the hidden shift, so the thumb of a hidden item is drawn off to the
  // right with it and not at its shown place.
  const Rect T = TKGetThrottleThumbRect(number, item);
  if (ZMKXGetNativeMode())
    ZMKXDrawControlBackground(30, NativeState(window, item, r->enabled != 0), &T);
  else if (PicHandle thumb = r->data.throttle.thumbPict)
    DrawPicture(thumb, &T);
}

void TKDisposeThrottle(int16_t window, int16_t item) {
  DlogItemRec* r = ThrottleRec(window, item);
  if (!r) {
    SysBeep(kBeep);
    return;
  }
  // The picture is only forgotten, not released; the track port is owned by the item and is
  // disposed of here.
  r->data.throttle.thumbPict = nullptr;
  if (CGrafPtr track = r->data.throttle.track) {
    DisposeOffscreenPort(track);
    // Cleared so that a second call doesn't dispose of the port twice and drawing skips the copy.
    r->data.throttle.track = nullptr;
  }
}
