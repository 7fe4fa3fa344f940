#include "toolkit/items/item_tracking.h"

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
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

int16_t TKTrackPopUp(int16_t window, int16_t item, bool drawAfter, int16_t* outMenuId) {
  if (outMenuId) *outMenuId = 0;
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w || item < 1 || r->kind != kTKPopUp || !r->enabled) return 0;
  const ToolkitHooks& hooks = GetToolkitHooks();
  const Rect box = r->rect;
  int16_t choice = 0;
  if (hooks.isScript && hooks.isScript()) {
    int16_t entry = 0;
    // An entry the menu does not have keeps the selection too (setting it would fall back on 1).
    MenuHandle menu = r->data.popUp.menu;
    if (hooks.scriptPopUpChoice && hooks.scriptPopUpChoice(item, &entry) && entry > 0 && menu && *menu &&
        entry <= CountMenuItems(menu) && TKSetPopUpValue(window, item, entry, false))
      choice = entry;
  } else {
    MenuHandle menu = r->data.popUp.menu;
    if (!menu || !*menu || CountMenuItems(menu) == 0) return 0;
    const int16_t menuId = r->data.popUp.menuId;
    const int16_t start = r->data.popUp.selected;
    PortScope port(w);
    Point corner{box.top, box.left};
    LocalToGlobal(&corner);
    // No plug-in entries are added yet: the custom attribute menus are not loaded.
    InsertMenu(menu, hierMenu);
    const int32_t result =
        ZMKXGetNativeMode()
            ? ZMKXPopUpMenuSelect(menu, drawAfter && CountMenuItems(menu) > 1 ? w : nullptr, item,
                                  int16_t(corner.v + 1), corner.h, start)
            : PopUpMenuSelect(menu, int16_t(corner.v + 1), corner.h, start);
    const int16_t chosenMenu = int16_t(result >> 16);
    const int16_t entry = int16_t(result & 0xFFFF);
    if (outMenuId) *outMenuId = chosenMenu;
    if (chosenMenu == menuId && entry > 0 && TKSetPopUpValue(window, item, entry, false)) choice = entry;
    if (hooks.journalPopUpChoice) hooks.journalPopUpChoice(window, item, choice);
  }
  if (drawAfter) InvalidateItem(w, box);
  return choice;
}
