#include "toolkit/items/item_tracking.h"

#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/table/window_table.h"

#include <vector>

namespace {

// The submenu an entry opens (its command byte hMenuCmd, its mark the id), when that menu
// exists; 0 otherwise.
int16_t SubmenuOfEntry(MenuHandle menu, int16_t entry) {
  int16_t cmd = 0;
  GetItemCmd(menu, entry, &cmd);
  if (cmd != hMenuCmd) return 0;
  int16_t id = 0;
  GetMenuItemHierarchicalID(menu, entry, &id);
  return id != 0 && GetMenuHandle(id) ? id : int16_t(0);
}

// The entries leading from menu to its submenu `target` (nested submenus followed, each menu
// once); false when target is not reached.
bool SubmenuPath(MenuHandle menu, int16_t target, std::vector<int16_t>* path, int depth = 0) {
  if (!menu || !*menu || depth > 8) return false;
  for (int16_t entry = 1; entry <= CountMenuItems(menu); ++entry) {
    const int16_t sub = SubmenuOfEntry(menu, entry);
    if (sub == 0 || sub == (*menu)->menuID) continue;
    path->push_back(entry);
    if (sub == target || SubmenuPath(GetMenuHandle(sub), target, path, depth + 1)) return true;
    path->pop_back();
  }
  return false;
}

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

// A push-like button followed until the release: drawn pressed, then pressed while the mouse is
// inside and released outside, each change drawn at once, released at the end. set(pressed)
// stores the look and draws it. A call while the button is already up has nothing to follow and
// counts.
template <class Set>
bool FollowPress(const Rect& box, Set set) {
  bool pressed = true;
  set(true);
  if (!StillDown()) {
    set(false);
    return true;
  }
  while (StillDown()) {
    const bool inside = MouseInside(box);
    if (inside != pressed) set(pressed = inside);
  }
  const bool inside = MouseInside(box);
  if (pressed) set(false);
  return inside;
}

}  // namespace

bool TKTrackDrawnButton(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w || item < 1 || !r->enabled) return false;
  const Rect box = r->rect;
  PortScope port(w);
  const bool drawn = r->kind == kTKTextPictButton;
  return FollowPress(box, [window, item, drawn](bool pressed) {
    DlogItemRec* rec = TKItemRec(window, item);
    if (!rec || !drawn) return;
    rec->data.textPictButton.on = pressed ? 1 : 0;
    TKDrawTextPictButton(window, item);
  });
}

bool TKTrackUserButton(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w || item < 1 || !r->enabled || r->kind != kTKUserButton) return false;
  const Rect box = r->rect;
  PortScope port(w);
  return FollowPress(box, [window, item](bool pressed) {
    if (DlogItemRec* rec = TKItemRec(window, item)) {
      rec->data.userButton.pressed = pressed ? 1 : 0;
      TKDrawUserButton(window, item);
    }
  });
}

namespace {

bool IsGenButton(const DlogItemRec* r) {
  return r && (r->kind == kTKGenButton || r->kind == kTKTriButton || r->kind == kTKQuadButton ||
               r->kind == kTKQuintButton);
}

// Stores a GenButton's pressed state and draws it when it changed.
void SetGenPressed(int16_t window, int16_t item, bool pressed) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!IsGenButton(r) || r->data.genButton.pressed == uint8_t(pressed)) return;
  r->data.genButton.pressed = pressed ? 1 : 0;
  TKDrawGenButton(window, item);
}

// The number of second states of the multi-state looks; 0 for the others.
int16_t StateCount(int32_t look) {
  switch (look) {
    case kTKTriButton: return 3;
    case kTKQuadButton: return 4;
    case kTKQuintButton: return 5;
    default: return 0;
  }
}

}  // namespace

bool TKTrackGenButton(int16_t window, int16_t item, bool noTrack) {
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!IsGenButton(r) || !w || item < 1 || !r->enabled) return false;
  const int32_t look = r->data.genButton.look;
  const int16_t group = r->data.genButton.group;
  const bool wasPressed = r->data.genButton.pressed != 0;
  const Rect box = r->rect;
  PortScope port(w);
  switch (look) {
    case 0:  // push
      if (noTrack) return true;
      return FollowPress(box, [window, item](bool pressed) { SetGenPressed(window, item, pressed); });
    case 2: {  // toggle: flips at once; while held, flipped inside and the old state outside
      const bool flipped = !wasPressed;
      SetGenPressed(window, item, flipped);
      if (noTrack || !StillDown()) return true;
      while (StillDown()) SetGenPressed(window, item, MouseInside(box) ? flipped : wasPressed);
      const bool inside = MouseInside(box);
      SetGenPressed(window, item, inside ? flipped : wasPressed);
      return inside;
    }
    case 3: {  // radio: one of the group pressed
      int16_t other = 0;
      for (int16_t i = 0; i <= TKGetLastItem(window); ++i) {
        const DlogItemRec* g = TKItemRec(window, i);
        if (IsGenButton(g) && g->data.genButton.group == group && g->data.genButton.pressed) {
          other = i;
          break;
        }
      }
      if (other == item) return false;
      if (other > 0) SetGenPressed(window, other, false);
      SetGenPressed(window, item, true);
      if (noTrack || !StillDown()) return true;
      auto show = [&](bool inside) {
        SetGenPressed(window, item, inside);
        if (other > 0) SetGenPressed(window, other, !inside);
      };
      while (StillDown()) show(MouseInside(box));
      const bool inside = MouseInside(box);
      show(inside);
      return inside;
    }
    case kTKTriButton:
    case kTKQuadButton:
    case kTKQuintButton: {
      if (noTrack) return true;
      const bool released = FollowPress(box, [window, item](bool pressed) { SetGenPressed(window, item, pressed); });
      if (!released) return false;
      if (DlogItemRec* rec = TKItemRec(window, item)) {
        const int16_t next = int16_t(rec->data.genButton.secondState + 1);
        rec->data.genButton.secondState = next >= StateCount(look) ? int16_t(0) : next;
        TKDrawGenButton(window, item);
      }
      return true;
    }
    default:
      return false;
  }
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
  auto set = [window](int16_t i, bool on) {
    if (DlogItemRec* r = TKItemRec(window, i); r && r->data.pictButton.on != uint8_t(on)) {
      r->data.pictButton.on = on;
      TKDrawPictButton(window, i);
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

namespace {

// The plug-ins' items of a pop-up's menu while it is tracked: appended when tracking starts and
// taken off again when it ends, so that the menu holds its own items between two pop-ups.
class CustomItemsScope {
 public:
  CustomItemsScope(MenuHandle menu, int16_t menuId) : menu_(menu), menuId_(menuId) {
    const ToolkitHooks& hooks = GetToolkitHooks();
    if (!menu_ || !*menu_ || !hooks.appendCustomMenuItems) return;
    own_ = CountMenuItems(menu_);
    hooks.appendCustomMenuItems(menu_, menuId_);
    added_ = CountMenuItems(menu_) > own_;
  }
  ~CustomItemsScope() {
    if (!added_) return;
    for (int16_t n = CountMenuItems(menu_); n > own_; --n) DeleteMenuItem(menu_, n);
  }
  CustomItemsScope(const CustomItemsScope&) = delete;
  CustomItemsScope& operator=(const CustomItemsScope&) = delete;

  // An entry past the menu's own items, and one the menu has (a script may name any), goes to
  // the plug-ins; true when they took it.
  bool Dispatch(int16_t entry) const {
    const ToolkitHooks& hooks = GetToolkitHooks();
    return added_ && entry > own_ && entry <= CountMenuItems(menu_) && hooks.dispatchCustomMenuChoice &&
           hooks.dispatchCustomMenuChoice(menuId_, entry);
  }

 private:
  MenuHandle menu_;
  int16_t menuId_;
  int16_t own_ = 0;
  bool added_ = false;
};

}  // namespace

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
    // The entries played, level by level: a journal recorded while the script plays holds them
    // as the user's choice would be recorded, so that it replays the same way.
    std::vector<int16_t> played;
    // An entry the menu does not have keeps the selection too (setting it would fall back on 1).
    MenuHandle menu = r->data.popUp.menu;
    const CustomItemsScope custom(menu, r->data.popUp.menuId);
    const bool answered = hooks.scriptPopUpChoice && hooks.scriptPopUpChoice(item, &entry);
    if (answered) played.push_back(entry);
    // A plug-in item chosen by the script is the plug-ins' choice, as a user's would be.
    const bool taken = answered && entry > 0 && custom.Dispatch(entry);
    if (taken) {
      if (hooks.journalPopUpChoice) hooks.journalPopUpChoice(window, item, entry);
    } else if (answered && entry > 0 && menu && *menu && entry <= CountMenuItems(menu)) {
      // An entry that opens a submenu is followed by the line choosing in that submenu.
      MenuHandle at = menu;
      int16_t sub = SubmenuOfEntry(at, entry);
      while (sub != 0 && entry > 0) {
        at = GetMenuHandle(sub);
        entry = 0;
        if (hooks.scriptPopUpChoice(item, &entry)) played.push_back(entry);
        if (entry < 1 || entry > CountMenuItems(at)) entry = 0;
        if (entry > 0) sub = SubmenuOfEntry(at, entry);
      }
      if (entry > 0 && at == menu && TKSetPopUpValue(window, item, entry, false)) {
        choice = entry;
      } else if (entry > 0 && at != menu && IsMenuItemEnabled(at, entry)) {
        choice = entry;
        if (outMenuId) *outMenuId = (*at)->menuID;
      }
    }
    if (hooks.journalPopUpChoice && answered && !taken) {
      if (choice != 0)
        for (int16_t step : played) hooks.journalPopUpChoice(window, item, step);
      else
        hooks.journalPopUpChoice(window, item, 0);
    }
  } else {
    MenuHandle menu = r->data.popUp.menu;
    if (!menu || !*menu || CountMenuItems(menu) == 0) return 0;
    const int16_t menuId = r->data.popUp.menuId;
    const int16_t start = r->data.popUp.selected;
    PortScope port(w);
    Point corner{box.top, box.left};
    LocalToGlobal(&corner);
    const CustomItemsScope custom(menu, menuId);
    InsertMenu(menu, hierMenu);
    const int32_t result =
        ZMKXGetNativeMode()
            ? ZMKXPopUpMenuSelect(menu, drawAfter && CountMenuItems(menu) > 1 ? w : nullptr, item,
                                  int16_t(corner.v + 1), corner.h, start)
            : PopUpMenuSelect(menu, int16_t(corner.v + 1), corner.h, start);
    const int16_t chosenMenu = int16_t(result >> 16);
    const int16_t entry = int16_t(result & 0xFFFF);
    if (outMenuId) *outMenuId = chosenMenu;
    std::vector<int16_t> path;
    // A plug-in item's choice is theirs: the selection stays and nothing counts as chosen, but
    // the journal keeps the entry so that a replay chooses it again.
    const bool taken = chosenMenu == menuId && entry > 0 && custom.Dispatch(entry);
    if (taken) {
      if (hooks.journalPopUpChoice) hooks.journalPopUpChoice(window, item, entry);
    } else if (chosenMenu == menuId && entry > 0 && TKSetPopUpValue(window, item, entry, false)) {
      choice = entry;
    } else if (chosenMenu != menuId && entry > 0 && SubmenuPath(menu, chosenMenu, &path)) {
      // A choice in one of the menu's own submenus is the choice; the selection stays.
      choice = entry;
    }
    if (hooks.journalPopUpChoice && !taken) {
      // A submenu's choice is recorded as the entries that lead to it, then the entry, so that
      // the script's lines replay it level by level.
      if (choice != 0)
        for (int16_t step : path) hooks.journalPopUpChoice(window, item, step);
      hooks.journalPopUpChoice(window, item, choice);
    }
  }
  if (drawAfter) TKDrawPopUp(w, item);
  return choice;
}
