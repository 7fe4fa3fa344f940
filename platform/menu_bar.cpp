#include "platform/menu_bar.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/windows.h"

namespace {

struct OpenBox {
  MenuHandle menu = nullptr;
  PopUpMenuPlace place;
  int16_t lit = 0;
};

struct Layer {
  int16_t title = 0;  // the open title's index, 0: closed
  std::vector<OpenBox> boxes;
  MenuScreenPresenter presenter = nullptr;
};

Layer& L() {
  static Layer l;
  return l;
}

Rect BarRect() {
  GDHandle gd = GetMainDevice();
  const Rect d = (gd && *gd) ? (**gd).gdRect : Rect{0, 0, 0, 0};
  return Rect{d.top, d.left, int16_t(d.top + GetMBarHeight()), d.right};
}

// The system font at size 12 on a port of our own, so that no caller's port changes.
class MeasurePort {
 public:
  MeasurePort() : saved_(GetQDPort()) {
    const Rect one{0, 0, 1, 1};
    port_ = NewOffscreenPort(&one, 32);
    if (port_) {
      SetPort(port_);
      TextFont(0);
      TextSize(12);
      TextFace(normal);
    }
  }
  ~MeasurePort() {
    SetPort(saved_);
    DisposeOffscreenPort(port_);
  }
  MeasurePort(const MeasurePort&) = delete;
  MeasurePort& operator=(const MeasurePort&) = delete;
  bool ok() const { return port_ != nullptr; }

 private:
  GrafPtr saved_;
  CGrafPtr port_ = nullptr;
};

std::vector<MenuBarTitle> LayOutTitles() {
  std::vector<MenuBarTitle> out;
  const Rect bar = BarRect();
  MeasurePort measure;
  if (!measure.ok()) return out;
  int32_t left = bar.left + 1;
  const int16_t count = CountDrawnMenus();
  for (int16_t i = 1; i <= count; ++i) {
    MenuBarTitle t;
    t.menuID = GetDrawnMenuID(i, &t.enabled);
    MenuHandle m = GetMenuHandle(t.menuID);
    if (m == nullptr) continue;
    if (left + kMenuTitlePadding >= bar.right) break;
    const int32_t width = StringWidth((**m).menuData) + 2 * kMenuTitlePadding;
    t.rect = Rect{bar.top, int16_t(left), int16_t(bar.bottom - 1), int16_t(std::min<int32_t>(left + width, 32767))};
    out.push_back(t);
    left += width;
  }
  return out;
}

MenuHandle SubmenuOf(MenuHandle menu, int16_t entry) {
  int16_t sub = 0;
  GetMenuItemHierarchicalID(menu, entry, &sub);
  if (sub == 0) return nullptr;
  MenuHandle m = GetMenuHandle(sub);
  return (m && CountMItems(m) > 0) ? m : nullptr;
}

bool Enabled(MenuHandle menu, int16_t entry) {
  return IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, entry) && !IsMenuItemSeparator(menu, entry);
}

// Lit: what the mouse or the arrow keys can rest on. Chosen: what a release or Return takes.
bool Lightable(MenuHandle menu, int16_t entry) {
  int16_t sub = 0;
  GetMenuItemHierarchicalID(menu, entry, &sub);
  return Enabled(menu, entry) && (sub == 0 || SubmenuOf(menu, entry) != nullptr);
}

bool Choosable(MenuHandle menu, int16_t entry) {
  int16_t sub = 0;
  GetMenuItemHierarchicalID(menu, entry, &sub);
  return Enabled(menu, entry) && sub == 0;
}

void Present() {
  if (MenuScreenPresenter p = L().presenter) p();
}

void CloseLayer() {
  L().title = 0;
  L().boxes.clear();
}

// Opens the menu of title `index` (an empty menu shows only its title).
void OpenTitle(int16_t index) {
  Layer& l = L();
  const MenuBarTitle t = GetMenuBarTitle(index);
  l.title = t.menuID ? index : int16_t(0);
  l.boxes.clear();
  if (!t.menuID) return;
  MenuHandle m = GetMenuHandle(t.menuID);
  if (m && CountMItems(m) > 0) l.boxes.push_back(OpenBox{m, PlaceMenuOfTitle(m, t.rect), 0});
}

// Lights `entry` of box k (0: none) and opens or closes the submenus after it to match.
void LightEntry(size_t k, int16_t entry) {
  std::vector<OpenBox>& boxes = L().boxes;
  OpenBox& box = boxes[k];
  const int16_t lit = (entry > 0 && Lightable(box.menu, entry)) ? entry : int16_t(0);
  MenuHandle sub = lit ? SubmenuOf(box.menu, lit) : nullptr;
  const bool keep = sub && boxes.size() > k + 1 && boxes[k + 1].menu == sub && box.lit == lit;
  box.lit = lit;
  if (keep) return;
  boxes.resize(k + 1);
  if (sub) boxes.push_back(OpenBox{sub, PlaceSubmenu(sub, boxes[k].place, lit), 0});
}

// The deepest box whose frame holds the point; -1 for none.
int BoxAt(Point p) {
  const std::vector<OpenBox>& boxes = L().boxes;
  for (int k = int(boxes.size()) - 1; k >= 0; --k)
    if (PtInRect(p, &boxes[size_t(k)].place.frame)) return k;
  return -1;
}

int32_t Answer(MenuHandle menu, int16_t entry) {
  const int16_t id = (**menu).menuID;
  HiliteMenu(GetMenuBarTitle(L().title).menuID);
  return (int32_t(id) << 16) | uint16_t(entry);
}

// Steps of the tracking: each gives true when the tracking ends (*choice its answer).
struct Tracker {
  bool sticky = false;  // open after a click on the bar, waiting for the next click
  bool down = true;
  bool changed = false;

  bool Move(Point p) {
    Layer& l = L();
    const int16_t title = MenuBarTitleAt(p);
    if (title != 0) {
      if (title != l.title) {
        OpenTitle(title);
        changed = true;
      }
      return false;
    }
    const int k = BoxAt(p);
    if (k >= 0) {
      const std::vector<OpenBox> before = l.boxes;
      LightEntry(size_t(k), MenuEntryAt(l.boxes[size_t(k)].place, p));
      changed |= l.boxes.size() != before.size() || l.boxes[size_t(k)].lit != before[size_t(k)].lit;
    } else if (!l.boxes.empty() && l.boxes.back().lit != 0) {
      // Off every menu: the deepest shows nothing lit, the submenus stay as they are.
      l.boxes.back().lit = 0;
      changed = true;
    }
    return false;
  }

  bool Press(Point p, int32_t* choice) {
    down = true;
    const int16_t title = MenuBarTitleAt(p);
    if (title != 0) {
      if (sticky && title == L().title) return true;  // a click on the open title closes it
      if (title != L().title) {
        OpenTitle(title);
        changed = true;
      }
      sticky = false;
      return false;
    }
    if (BoxAt(p) >= 0) {
      Move(p);
      return false;
    }
    *choice = 0;
    return true;
  }

  bool Release(Point p, int32_t* choice) {
    down = false;
    if (MenuBarTitleAt(p) != 0) {
      sticky = true;
      return false;
    }
    const int k = BoxAt(p);
    if (k >= 0) {
      OpenBox& box = L().boxes[size_t(k)];
      const int16_t entry = MenuEntryAt(box.place, p);
      if (entry > 0 && Choosable(box.menu, entry)) {
        *choice = Answer(box.menu, entry);
        return true;
      }
      // The entry that opens a submenu stays open for the submenu.
      if (entry > 0 && SubmenuOf(box.menu, entry) && Lightable(box.menu, entry)) {
        sticky = true;
        return false;
      }
    }
    *choice = 0;
    return true;
  }

  bool Key(uint8_t c, int32_t* choice) {
    Layer& l = L();
    sticky = true;
    const int16_t count = CountMenuBarTitles();
    auto neighbour = [&](int step) {
      if (count <= 0) return;
      const int16_t next = int16_t((l.title - 1 + step + count) % count + 1);
      OpenTitle(next);
      changed = true;
    };
    switch (c) {
      case 0x1B:  // Escape
        *choice = 0;
        return true;
      case 0x1E:    // up
      case 0x1F: {  // down
        if (l.boxes.empty()) return false;
        const size_t k = l.boxes.size() - 1;
        // A lit entry with its submenu open: the keys move in the menu that holds it.
        const size_t at = (k > 0 && l.boxes[k].lit == 0 && l.boxes[k - 1].lit != 0) ? k - 1 : k;
        OpenBox& box = l.boxes[at];
        const int16_t n = box.place.entries;
        const int step = c == 0x1F ? 1 : -1;
        int16_t e = box.lit;
        for (int16_t tries = 0; tries < n; ++tries) {
          e = int16_t(e + step);
          if (e < 1) e = n;
          if (e > n) e = 1;
          if (Lightable(box.menu, e)) {
            // Moving by keys opens no submenu: Right or Return does.
            l.boxes.resize(at + 1);
            l.boxes[at].lit = e;
            changed = true;
            break;
          }
        }
        return false;
      }
      case 0x1D:  // right
        if (!l.boxes.empty()) {
          OpenBox& box = l.boxes.back();
          if (box.lit && SubmenuOf(box.menu, box.lit)) {
            MenuHandle sub = SubmenuOf(box.menu, box.lit);
            l.boxes.push_back(OpenBox{sub, PlaceSubmenu(sub, box.place, box.lit), 0});
            for (int16_t e = 1; e <= l.boxes.back().place.entries; ++e)
              if (Lightable(sub, e)) {
                l.boxes.back().lit = e;
                break;
              }
            changed = true;
            return false;
          }
        }
        neighbour(1);
        return false;
      case 0x1C:  // left
        if (l.boxes.size() > 1) {
          l.boxes.pop_back();
          changed = true;
          return false;
        }
        neighbour(-1);
        return false;
      case 0x0D:  // Return
      case 0x03: {  // Enter
        if (l.boxes.empty()) return false;
        OpenBox& box = l.boxes.back();
        if (box.lit == 0) return false;
        if (Choosable(box.menu, box.lit)) {
          *choice = Answer(box.menu, box.lit);
          return true;
        }
        return Key(0x1D, choice);
      }
      default:
        return false;
    }
  }
};

}  // namespace

int16_t CountMenuBarTitles() { return int16_t(LayOutTitles().size()); }

MenuBarTitle GetMenuBarTitle(int16_t index) {
  const std::vector<MenuBarTitle> titles = LayOutTitles();
  if (index < 1 || size_t(index) > titles.size()) return MenuBarTitle{};
  return titles[size_t(index) - 1];
}

int16_t MenuBarTitleAt(Point global) {
  const std::vector<MenuBarTitle> titles = LayOutTitles();
  for (size_t i = 0; i < titles.size(); ++i)
    if (PtInRect(global, &titles[i].rect)) return int16_t(i + 1);
  return 0;
}

PopUpMenuPlace PlaceMenuOfTitle(MenuHandle menu, const Rect& title) {
  // The first row starts 1 pixel inside the frame, the frame right below the bar.
  return PlacePopUpMenu(menu, int16_t(title.bottom + 2), title.left, 1);
}

PopUpMenuPlace PlaceSubmenu(MenuHandle submenu, const PopUpMenuPlace& parent, int16_t entry) {
  const Rect row = MenuEntryRect(parent, entry);
  PopUpMenuPlace place = PlacePopUpMenu(submenu, row.top, int16_t(parent.frame.right - 1), 1);
  // A submenu that does not fit at the right of its menu opens at the left of it.
  if (place.frame.left < parent.frame.right - 1) {
    const int16_t width = int16_t(place.frame.right - place.frame.left);
    const int16_t left = int16_t(std::max<int32_t>(0, parent.frame.left + 1 - width));
    OffsetRect(&place.frame, int16_t(left - place.frame.left), 0);
  }
  return place;
}

Rect MenuEntryRect(const PopUpMenuPlace& place, int16_t entry) {
  const int16_t top = int16_t(place.frame.top + 1 + (entry - 1) * kPopUpMenuRowHeight);
  return Rect{top, int16_t(place.frame.left + 1), int16_t(top + kPopUpMenuRowHeight), int16_t(place.frame.right - 1)};
}

int16_t MenuEntryAt(const PopUpMenuPlace& place, Point global) {
  if (place.entries <= 0) return 0;
  const Rect rows{int16_t(place.frame.top + 1), int16_t(place.frame.left + 1), int16_t(place.frame.bottom - 1),
                  int16_t(place.frame.right - 1)};
  if (!PtInRect(global, &rows)) return 0;
  const int16_t entry = int16_t(1 + (global.v - rows.top) / kPopUpMenuRowHeight);
  return (entry >= 1 && entry <= place.entries) ? entry : int16_t(0);
}

bool IsMenuLayerOpen() { return L().title != 0; }

void DrawMenuLayer(GrafPtr port) {
  Layer& l = L();
  if (!port || l.title == 0) return;
  const MenuBarTitle t = GetMenuBarTitle(l.title);
  MenuHandle m = GetMenuHandle(t.menuID);
  GrafPtr saved = GetQDPort();
  SetPort(port);
  Point o{0, 0};
  GlobalToLocal(&o);
  if (m) {
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    const int16_t font = port->txFont, size = port->txSize, mode = port->txMode;
    const uint8_t face = port->txFace;
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    TextMode(srcOr);
    Rect r = t.rect;
    OffsetRect(&r, o.h, o.v);
    const RGBColor blue = ZmkColor(20), white = ZmkColor(17);
    RGBForeColor(&blue);
    PaintRect(&r);
    RGBForeColor(&white);
    FontInfo fi{};
    GetFontInfo(&fi);
    const int16_t strip = int16_t(r.bottom - r.top);
    MoveTo(int16_t(r.left + kMenuTitlePadding), int16_t(r.top + (strip - (fi.ascent + fi.descent)) / 2 + fi.ascent));
    DrawString((**m).menuData);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    port->txFont = font;
    port->txSize = size;
    port->txMode = mode;
    port->txFace = face;
  }
  for (const OpenBox& box : l.boxes) {
    PopUpMenuPlace local = box.place;
    OffsetRect(&local.frame, o.h, o.v);
    DrawMenuBox(port, box.menu, local, box.lit, true);
  }
  SetPort(saved);
}

void SetMenuScreenPresenter(MenuScreenPresenter presenter) { L().presenter = presenter; }
MenuScreenPresenter GetMenuScreenPresenter() { return L().presenter; }

int32_t TrackMenuBar(Point start) {
  HiliteMenu(0);
  const int16_t title = MenuBarTitleAt(start);
  if (title == 0) return 0;
  OpenTitle(title);
  Present();
  Tracker t;
  int32_t choice = 0;
  bool done = false;
  constexpr EventMask kInput = keyDownMask | autoKeyMask | mDownMask | mUpMask;
  while (!done) {
    t.changed = false;
    // Keys and clicks the back-end queued as events come first, in their order.
    EventRecord e;
    while (!done && GetNextEvent(kInput, &e)) {
      if (e.what == keyDown || e.what == autoKey) done = t.Key(uint8_t(e.message & charCodeMask), &choice);
      else if (e.what == mouseDown) done = t.Press(e.where, &choice);
      else if (e.what == mouseUp && t.down) done = t.Release(e.where, &choice);
    }
    if (done) break;
    const bool down = Button();
    Point p{0, 0};
    GetGlobalMouse(&p);
    if (down != t.down) {
      done = down ? t.Press(p, &choice) : t.Release(p, &choice);
      // The back-end queued the release as it set the button's state: it was this gesture's,
      // and left queued it would reach the window under the menu as a stray mouse-up.
      if (done && !down) FlushEvents(mUpMask, mDownMask);
    }
    if (!done && (t.down || t.sticky)) t.Move(p);
    if (done) break;
    if (t.changed) Present();
    if (!HasEventSourcePump() && QueuedMouseStatesLeft() == 0 && !EventAvail(kInput, &e)) break;
    // A hand moves slowly; queued test states are taken at once.
    if (QueuedMouseStatesLeft() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (choice == 0) HiliteMenu(0);
  CloseLayer();
  Present();
  return choice;
}
