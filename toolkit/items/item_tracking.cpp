#include "toolkit/items/item_tracking.h"

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace {

// Sets the dialog's port for a tracking loop and puts the caller's back.
class PortScope {
 public:
  explicit PortScope(WindowPtr w) : saved_(GetQDPort()) {
    if (w) SetPort(GetWindowPort(w));
  }
  ~PortScope() { SetPort(saved_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr saved_;
};

bool MouseInside(const Rect& r) {
  Point p{};
  GetMouse(&p);
  return ZMKPtInRect(p, &r) != 0;
}

void InvalidateItem(WindowPtr w, const Rect& r) {
  if (w) InvalWindowRect(w, &r);
}

}  // namespace

bool TKTrackDrawnButton(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w || item < 1 || !r->enabled) return false;
  const Rect box = r->rect;
  PortScope port(w);
  if (!StillDown()) return true;
  while (StillDown()) {
  }
  // Where the button came up decides.
  return MouseInside(box);
}

bool TKSelectPictButton(int16_t window, int16_t item, bool noTrack) {
  DlogItemRec* self = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!self || !w || item < 1 || self->kind != kTKPictureButton || !self->enabled) return false;
  const int16_t group = self->data.pictButton.group;
  int16_t pressed = -1;
  for (int16_t i = 0; i <= TKGetLastItem(window); ++i) {
    const DlogItemRec* r = TKItemRec(window, i);
    if (r && r->kind == kTKPictureButton && r->data.pictButton.group == group && r->data.pictButton.on) {
      pressed = i;
      break;
    }
  }
  // The records are looked up again after each poll: nothing here resizes the handle, but a
  // pointer kept across calls into the toolbox is one habit less to trust.
  auto set = [window, w](int16_t i, bool on) {
    if (DlogItemRec* r = TKItemRec(window, i); r && r->data.pictButton.on != uint8_t(on)) {
      r->data.pictButton.on = on;
      const Rect box = r->rect;  // a copy: the record is packed
      InvalidateItem(w, box);
    }
  };
  if (pressed == item) return true;
  if (pressed >= 0) set(pressed, false);
  set(item, true);
  if (pressed < 0 || noTrack) return true;
  const Rect box = self->rect;
  PortScope port(w);
  if (!StillDown()) return true;
  do {
    const bool inside = MouseInside(box);
    set(item, inside);
    set(pressed, !inside);
  } while (StillDown());
  // Where the button came up decides.
  const bool inside = MouseInside(box);
  set(item, inside);
  set(pressed, !inside);
  return inside;
}
