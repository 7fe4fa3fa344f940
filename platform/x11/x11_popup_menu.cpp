/*
 * Lays out a menu box, draws it into an offscreen port and tracks the held mouse over it until the
 * button comes up. Placement comes first: its frame and entry count are what hit testing and
 * drawing work from, and both take row positions from the same one-pixel border and fixed row
 * height, so they must change together. The tracker redraws the picture when the choosable entry
 * under the mouse changes, then hands it to the X screen as an overlay and presents it. A
 * placement with no entries makes hit testing answer 0 and drawing do nothing.
 */
#include "platform/x11/x11_popup_menu.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/events.h"
#include "platform/windows.h"
#include "platform/menu_tracking.h"
#include "platform/x11/x11_screen.h"

namespace {

// The port's pen, colours and text settings for a while; the caller's port after.
class DrawScope {
 public:
  // Makes `port` current first, because the colour and pen calls that follow read the current
  // port.
  explicit DrawScope(CGrafPtr port) : saved_(GetQDPort()) {
    SetPort(port);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    GetPenState(&pen_);
    font_ = port->txFont;
    size_ = port->txSize;
    face_ = port->txFace;
    mode_ = port->txMode;
  }
  // Restores into whichever port is current, so code inside the scope must leave the scoped port
  // current. The caller's port comes back last, or the saved settings would land in it. The scope
  // must also end before its port is disposed.
  ~DrawScope() {
    GrafPtr port = GetQDPort();
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
    SetPenState(&pen_);
    port->txFont = font_;
    port->txSize = size_;
    port->txFace = face_;
    port->txMode = mode_;
    SetPort(saved_);
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  GrafPtr saved_;
  RGBColor fore_{}, back_{};
  PenState pen_{};
  int16_t font_ = 0, size_ = 0, mode_ = 0;
  uint8_t face_ = 0;
};

bool OpensSubmenu(MenuHandle menu, int16_t entry) {
  // Starts at 0 so that an entry for which no submenu ID is stored counts as having none.
  int16_t sub = 0;
  GetMenuItemHierarchicalID(menu, entry, &sub);
  return sub != 0;
}

bool Choosable(MenuHandle menu, int16_t entry) {
  // Item 0 stands for the menu as a whole: when it is disabled, no entry can be chosen.
  return IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, entry) && !IsMenuItemSeparator(menu, entry) &&
         !OpensSubmenu(menu, entry);
}

bool Lightable(MenuHandle menu, int16_t entry, bool submenusLit) {
  if (Choosable(menu, entry)) return true;
  return submenusLit && OpensSubmenu(menu, entry) && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, entry);
}

// Entries count from 1. With frame.top 100, entry 3 covers 100 + 1 + 2 * 18 = 137 up to, but not
// including, 155.
Rect RowOf(const PopUpMenuPlace& place, int16_t entry) {
  const int16_t top = int16_t(place.frame.top + 1 + (entry - 1) * kPopUpMenuRowHeight);
  return Rect{top, int16_t(place.frame.left + 1), int16_t(top + kPopUpMenuRowHeight), int16_t(place.frame.right - 1)};
}

void Paint(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  PaintRect(&r);
}

void Line(int16_t h0, int16_t v0, int16_t h1, int16_t v1) {
  MoveTo(h0, v0);
  LineTo(h1, v1);
}

Point GlobalMouse() {
  Point p{0, 0};
  GetGlobalMouse(&p);
  return p;
}

}  // namespace

PopUpMenuPlace PlacePopUpMenu(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
  PopUpMenuPlace place;
  const int16_t n = CountMItems(menu);
  if (n <= 0) return place;
  place.entries = n;
  // Text widths are those of the system font at size 12, measured in a port of our own so that
  // no caller's port changes.
  int32_t widest = 0, widestKey = 0;
  {
    const Rect one{0, 0, 1, 1};
    // Without a measuring port both widths stay 0 and the box falls back to the minimum width.
    CGrafPtr measure = NewOffscreenPort(&one, 32);
    if (measure) {
      DrawScope scope(measure);
      TextFont(0);
      TextSize(12);
      for (int16_t i = 1; i <= n; ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        int16_t style = 0;
        GetItemStyle(menu, i, &style);
        // The entry's style is set before measuring, since bold or italic text can be wider; the
        // key text is measured plain, as it is drawn.
        TextFace(style);
        widest = std::max<int32_t>(widest, StringWidth(text));
        TextFace(normal);
        const std::string key = MenuKeyEquivalentText(menu, i);
        if (!key.empty()) widestKey = std::max<int32_t>(widestKey, TextWidth(key.data(), 0, int16_t(key.size())));
      }
      TextFace(normal);
    }
    DisposeOffscreenPort(measure);
  }
  const int32_t keys = widestKey > 0 ? kMenuKeyGap + widestKey : 0;
  // The 2 is the frame's left and right border. A widest text of 60 and a widest key of 40 give 2
  // + 15 + 60 + (24 + 40) + 16 = 157.
  const int32_t width = std::max<int32_t>(kPopUpMenuMinWidth, 2 + kPopUpMenuTextInset + widest + keys + kPopUpMenuRightMargin);
  const int32_t height = 2 + int32_t(n) * kPopUpMenuRowHeight;
  const int16_t start = (popUpItem >= 1 && popUpItem <= n) ? popUpItem : int16_t(1);
  // Worked in 32 bits so that a long menu cannot wrap before it is clamped. For top 200 and item 3
  // the frame starts at 200 - 1 - 36 = 163, which puts row 3 at 163 + 1 + 36 = 200.
  int32_t t = int32_t(top) - 1 - int32_t(start - 1) * kPopUpMenuRowHeight;
  int32_t l = left;
  GDHandle gd = GetMainDevice();
  if (gd && *gd) {
    const Rect d = (**gd).gdRect;
    const int32_t ceiling = int32_t(d.top) + GetMBarHeight();
    t = std::min<int32_t>(t, int32_t(d.bottom) - height);
    // The upper limit is applied after the lower one so that it wins for a box that is too tall:
    // with a ceiling of 20, a bottom of 480 and a height of 500, t goes to -20 and then to 20. The
    // left edge wins over the right in the same way.
    t = std::max<int32_t>(t, ceiling);
    l = std::min<int32_t>(l, int32_t(d.right) - width);
    l = std::max<int32_t>(l, d.left);
  }
  const auto clamp16 = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
  place.frame = Rect{clamp16(t), clamp16(l), clamp16(t + height), clamp16(l + width)};
  return place;
}

int16_t PopUpMenuEntryAt(MenuHandle menu, const PopUpMenuPlace& place, Point global) {
  if (place.entries <= 0) return 0;
  const Rect rows{int16_t(place.frame.top + 1), int16_t(place.frame.left + 1), int16_t(place.frame.bottom - 1),
                  int16_t(place.frame.right - 1)};
  if (!PtInRect(global, &rows)) return 0;
  // With rows.top 101, v = 136 gives 1 + 35 / 18 = 2 and v = 137 gives 1 + 36 / 18 = 3.
  const int16_t entry = int16_t(1 + (global.v - rows.top) / kPopUpMenuRowHeight);
  if (entry < 1 || entry > place.entries) return 0;
  return Choosable(menu, entry) ? entry : 0;
}

std::string MenuKeyEquivalentText(MenuHandle menu, int16_t entry) {
  int16_t cmd = 0;
  GetItemCmd(menu, entry, &cmd);
  // Command bytes 0x1B to 0x1F mark special items (a submenu's among them), not keys.
  if (cmd <= ' ' || (cmd >= 0x1B && cmd <= 0x1F) || cmd > 0x7E) return {};
  const char key = (cmd >= 'a' && cmd <= 'z') ? char(cmd - 'a' + 'A') : char(cmd);
  return std::string("Ctrl+") + key;
}

void DrawPopUpMenu(CGrafPtr port, MenuHandle menu, const PopUpMenuPlace& place, int16_t hilited) {
  DrawMenuBox(port, menu, place, hilited, false);
}

void DrawMenuBox(CGrafPtr port, MenuHandle menu, const PopUpMenuPlace& place, int16_t hilited, bool submenusLit) {
  if (!port || !menu || !*menu || place.entries <= 0) return;
  DrawScope scope(port);
  PenNormal();
  TextFont(0);
  TextSize(12);
  TextMode(srcOr);
  const RGBColor white = ZmkColor(0), black = ZmkColor(1), grey = ZmkColor(8), blue = ZmkColor(20),
                 onBlue = ZmkColor(17);
  Paint(place.frame, white);
  RGBForeColor(&black);
  FrameRect(&place.frame);
  FontInfo fi{};
  // Measured once in the plain face, so rows with styled text share the same baseline offset.
  GetFontInfo(&fi);
  const bool menuOn = IsMenuItemEnabled(menu, 0);
  for (int16_t i = 1; i <= place.entries; ++i) {
    const Rect row = RowOf(place, i);
    const int16_t middle = int16_t(row.top + kPopUpMenuRowHeight / 2);
    if (IsMenuItemSeparator(menu, i)) {
      RGBForeColor(&grey);
      Line(row.left, middle, int16_t(row.right - 1), middle);
      continue;
    }
    // The hilited entry is checked again here, so a caller passing a disabled entry or a separator
    // gets no lit row.
    const bool lit = i == hilited && Lightable(menu, i, submenusLit);
    if (lit) Paint(row, blue);
    const RGBColor& ink = lit ? onBlue : (menuOn && IsMenuItemEnabled(menu, i)) ? black : grey;
    RGBForeColor(&ink);
    int16_t mark = 0;
    GetItemMark(menu, i, &mark);
    const bool submenu = OpensSubmenu(menu, i);
    if (mark != noMark && !submenu) {
      // A check: down from the left, then up to the right, two pixels thick.
      const int16_t h = int16_t(row.left + 3), v = int16_t(middle);
      for (int16_t k = 0; k < 2; ++k) {
        Line(h, int16_t(v - 1 + k), int16_t(h + 3), int16_t(v + 2 + k));
        Line(int16_t(h + 3), int16_t(v + 2 + k), int16_t(h + 9), int16_t(v - 4 + k));
      }
    }
    if (submenu) {
      // An arrow pointing right, 4 pixels long, by the right edge.
      for (int16_t k = 0; k < 4; ++k)
        Line(int16_t(row.right - 9 + k), int16_t(middle - 3 + k), int16_t(row.right - 9 + k), int16_t(middle + 3 - k));
    }
    Str255 text;
    GetMenuItemText(menu, i, text);
    int16_t style = 0;
    GetItemStyle(menu, i, &style);
    TextFace(style);
    // Centres the text's height in the row: an ascent of 12 and a descent of 3 give (18 - 15) / 2
    // + 12 = 13 pixels below the row's top.
    const int16_t baseline = int16_t(row.top + (kPopUpMenuRowHeight - (fi.ascent + fi.descent)) / 2 + fi.ascent);
    MoveTo(int16_t(row.left + kPopUpMenuTextInset), baseline);
    DrawString(text);
    TextFace(normal);
    const std::string key = MenuKeyEquivalentText(menu, i);
    if (!key.empty() && !submenu) {
      const int16_t keyWidth = TextWidth(key.data(), 0, int16_t(key.size()));
      MoveTo(int16_t(row.right - kMenuKeyRightInset - keyWidth), baseline);
      DrawText(key.data(), 0, int16_t(key.size()));
    }
  }
}

int32_t X11TrackPopUpMenu(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
  if (!menu || !*menu || !IsX11ScreenOpen() || CountMItems(menu) <= 0) return 0;
  // The release already came (or the hit did not come from a press): nothing to follow.
  if (!StillDown()) return 0;
  const PopUpMenuPlace place = PlacePopUpMenu(menu, top, left, popUpItem);
  // The picture's bounds are the global frame itself, so rows are drawn at the same coordinates
  // that the mouse is tested against.
  CGrafPtr picture = NewOffscreenPort(&place.frame, 32);
  if (!picture) return 0;
  // No entry is -1, so the first pass draws the box even when the mouse is over nothing that can
  // be chosen.
  int16_t shown = -1;
  Point where{};
  for (;;) {
    where = GlobalMouse();
    const int16_t under = PopUpMenuEntryAt(menu, place, where);
    if (under != shown) {
      shown = under;
      if (under > 0) RaiseMenuTrackingItem((*menu)->menuID, under);
      DrawPopUpMenu(picture, menu, place, under);
      SetX11ScreenOverlay(picture, &place.frame);
      PresentX11Screen();
    }
    if (!WaitMouseUp()) break;
    // The connection broke under the menu: the back-end is closed and no release will come.
    if (!IsX11ScreenOpen()) break;
    // A hand moves slowly; queued test states are taken at once.
    if (QueuedMouseStatesLeft() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Where the button came up decides.
  where = GlobalMouse();
  const int16_t entry = IsX11ScreenOpen() ? PopUpMenuEntryAt(menu, place, where) : int16_t(0);
  // The overlay was given this picture, so it is withdrawn and the screen presented again before
  // the picture is disposed.
  SetX11ScreenOverlay(nullptr, nullptr);
  PresentX11Screen();
  DisposeOffscreenPort(picture);
  // Menu ID in the high word, entry in the low: menu 130, entry 3 gives 130 * 65536 + 3 = 8519683.
  return entry > 0 ? int32_t((int32_t((*menu)->menuID) << 16) | uint16_t(entry)) : 0;
}
