// The looks of the items the toolkit draws itself: PopUp, TABS, frames, the etched line of
// StaticFrame items, UserText and BGPict. Each routine draws in the item's window and gives the
// caller its port back.
#include "toolkit/draw/item_looks.h"

#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/port_state.h"
#include "platform/quickdraw.h"
#include "platform/themed_controls.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "toolkit/draw/colors.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// The six tab pieces must keep consecutive numbers: DrawTabsClassic loads them as kTabLeftEnd + 0
// to 5 and finds a piece again at its number minus kTabLeftEnd, so the plain joint 165 sits at
// index 4.
constexpr int16_t kPopUpArrowPict = 1001;
constexpr int16_t kTabLeftEnd = 161, kTabBody = 162, kTabRightEnd = 163;
constexpr int16_t kJointRightSelected = 164, kJoint = 165, kJointLeftSelected = 166;
// The native strip's labels: counted strings one after another in a buffer of this size.
constexpr size_t kTabLabelBytes = 1024;

// The clip region as it was, whatever the drawing clipped to.
class ClipKeeper {
 public:
  ClipKeeper() : saved_(NewRgn()) {
    if (saved_) GetClip(saved_);
  }
  // Acts on the port that is current when the scope ends. The users declare it after their
  // PortKeeper, so it is destroyed first and the clip goes back to the window's port, not the
  // caller's. If no region could be allocated, the clip stays as the drawing left it.
  ~ClipKeeper() {
    if (!saved_) return;
    SetClip(saved_);
    DisposeRgn(saved_);
  }
  ClipKeeper(const ClipKeeper&) = delete;
  ClipKeeper& operator=(const ClipKeeper&) = delete;

 private:
  RgnHandle saved_;
};

RGBColor Grey(uint16_t level) { return RGBColor{level, level, level}; }

void FrameIn(const Rect& r, const RGBColor& colour) {
  RGBForeColor(&colour);
  FrameRect(&r);
}

// Checking the kind here is what lets the callers read their own member of the record's data. A
// missing record and one of another kind both give null, and the drawing routines then return
// before touching the port.
DlogItemRec* RecOf(WindowPtr window, int16_t item, int32_t kind) {
  DlogItemRec* r = TKItemRec(TKWindowNumberOfPort(window), item);
  return r && r->kind == kind ? r : nullptr;
}

// The toolbox's hot item is this item and is hot.
bool IsHot(WindowPtr window, int16_t item) {
  const ZMKXHotItem* hot = ZMKXGetHotItem();
  // The high byte of the field decides: 0x0100 counts as hot, 0x0001 does not.
  return hot->window == window && hot->item == item && (hot->hot >> 8) != 0;
}

int16_t PictWidth(PicHandle p) { return p && *p ? int16_t((**p).picFrame.right - (**p).picFrame.left) : int16_t(0); }

// By value: a record's rectangles may lie off their alignment (the record is packed).
bool AllZero(Rect r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

// Flags are 32-bit values, one per tab, with tab 1 at index 0. A missing or too short handle
// answers 0, which leaves bit 0 clear, so the classic look writes that label in the disabled grey.
uint32_t TabFlags(const DlogItemRec* r, int16_t tab) {
  const Handle h = r->data.tabs.flags;
  const int16_t count = r->data.tabs.tabCount;
  if (!h || !*h || tab < 1 || tab > count || GetHandleSize(h) < Size(count) * 4) return 0;
  return reinterpret_cast<const uint32_t*>(*h)[tab - 1];
}

// Packs the labels into one buffer, lets the toolbox draw the strip, then takes the largest tab
// size from the rectangles handed to that call. The first draw also shortens the dialog's item box
// to the tab row.
void DrawTabsNative(WindowPtr window, int16_t windowNumber, int16_t item, bool redraw, bool first) {
  DlogItemRec* r = TKItemRec(windowNumber, item);
  const int16_t count = r->data.tabs.tabCount, strId = r->data.tabs.labelStrId, firstLabel = r->data.tabs.firstLabel;
  const Handle flags = r->data.tabs.flags, rects = r->data.tabs.rects;
  // Both handles must cover the full tab count before the toolbox gets their raw pointers: 5 tabs
  // need 20 bytes of flags and 40 bytes of rectangles.
  if (!flags || !*flags || !rects || !*rects || GetHandleSize(flags) < Size(count) * 4 ||
      GetHandleSize(rects) < Size(count) * Size(sizeof(Rect))) {
    KvLogInfo("TKDrawTabs: window %d item %d: the tab flags or rectangles do not hold %d tabs; nothing drawn",
              windowNumber, item, count);
    return;
  }
  if (first && !TKHasTabLabels(strId))
    KvLogInfo("TKDrawTabs: window %d item %d: no 'STR#' %d for the tab labels; the tabs have none", windowNumber,
              item, strId);
  // The labels, counted, one after another. A label that does not fit, with a length byte kept
  // for each tab after it, is left out: its tab shows no label.
  uint8_t labels[kTabLabelBytes];
  size_t used = 0;
  int16_t leftOut = 0;
  for (int16_t i = 1; i <= count; ++i) {
    Str255 label{};
    GetLocalResPStr(label, strId, int16_t(firstLabel + i - 1));
    // One length byte is reserved for each tab still to come, so the strings stay in step with the
    // tab numbers. With five labels of 255 characters, three take 768 bytes; the fourth would need
    // 768 + 256 + 1 = 1025, so it becomes a zero byte, and so does the fifth at 769 + 256 = 1025.
    const size_t later = size_t(count - i);
    if (used + 1 + label[0] + later <= kTabLabelBytes) {
      std::memcpy(labels + used, label, size_t(label[0]) + 1);
      used += size_t(label[0]) + 1;
      continue;
    }
    if (label[0] > 0) ++leftOut;
    // This test matters with more than 1024 tabs, when not even one length byte per tab fits.
    if (used < kTabLabelBytes) labels[used++] = 0;
  }
  if (leftOut > 0)
    KvLogInfo("TKDrawTabs: window %d item %d: %d of %d tab labels do not fit the %zu-byte label buffer; those "
              "tabs show no label",
              windowNumber, item, leftOut, count, kTabLabelBytes);
  // The record is looked up anew after the resource calls, and again after the drawing, instead of
  // keeping one pointer across them.
  r = TKItemRec(windowNumber, item);
  const Rect area = r->data.tabs.strip;
  const int16_t selected = r->data.tabs.selected;
  const int32_t hot = r->data.tabs.hotTab;
  auto* tabRects = reinterpret_cast<Rect*>(*rects);
  // The record counts the selected tab from 1 and the toolbox call takes it from 0, hence the
  // minus one.
  ZMKXDrawControlTabs(window, &area, labels, used, count, int16_t(selected - 1),
                      reinterpret_cast<const uint32_t*>(*flags), tabRects, hot, redraw);
  int16_t width = 0, height = 0;
  for (int16_t i = 0; i < count; ++i) {
    width = std::max<int16_t>(width, int16_t(tabRects[i].right - tabRects[i].left));
    height = std::max<int16_t>(height, int16_t(tabRects[i].bottom - tabRects[i].top));
  }
  r = TKItemRec(windowNumber, item);
  r->data.tabs.tabWidth = width;
  r->data.tabs.tabHeight = height;
  // The strip keeps the item's full rectangle, stored by TKDrawTabs before this call, while the
  // dialog's box shrinks to the tabs plus 2 pixels: top 40 and height 21 give bottom 63. The panel
  // below then no longer belongs to the item's box in the dialog.
  if (first && item <= CountDITL(window)) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(window, item, &type, &h, &box);
    box.bottom = int16_t(box.top + height + 2);
    SetDialogItem(window, item, type, h, &box);
  }
}

// Lays the tabs out from left to right as end piece, body, joint, body and so on to the other end
// piece, moving x along by each piece's width. On the way it notes where the selected tab opens
// the panel's base line. The pieces come first, then the strip that covers their lower edges, then
// the panel's lines, because each step paints over the one before.
void DrawTabsClassic(WindowPtr window, int16_t windowNumber, int16_t item) {
  PenNormal();
  TextFont(0);
  TextSize(12);
  PicHandle pieces[6];
  for (int16_t i = 0; i < 6; ++i) pieces[i] = GetPictFromResFiles(int16_t(kTabLeftEnd + i));
  const int16_t E = PictWidth(pieces[0]), J = PictWidth(pieces[kJoint - kTabLeftEnd]);
  const int16_t D = int16_t(std::abs(J - E));
  // A negative width marks tabs not measured yet. The values below must be read after this call,
  // since W and H place every piece.
  if (TKItemRec(windowNumber, item)->data.tabs.tabWidth < 0) TKMeasureTabs(windowNumber, item);
  const DlogItemRec* r = TKItemRec(windowNumber, item);
  const Rect A = r->data.tabs.strip;
  const int16_t count = r->data.tabs.tabCount, selected = r->data.tabs.selected;
  const int16_t W = r->data.tabs.tabWidth, H = r->data.tabs.tabHeight;
  const int16_t strId = r->data.tabs.labelStrId, firstLabel = r->data.tabs.firstLabel;
  RGBColor fore;
  GetForeColor(&fore);
  RGBColor disabled;
  SetRGBDisabledGrey(&disabled);

  // A selected piece stands from the strip's top, an unselected one 2 pixels lower.
  auto piece = [&](int16_t id, int32_t x, int32_t width, bool asSelected) {
    const PicHandle p = pieces[id - kTabLeftEnd];
    const int32_t top = A.top + (asSelected ? 0 : 2);
    const Rect box{int16_t(top), int16_t(x), int16_t(top + H), int16_t(x + width)};
    if (p && width > 0) DrawPicture(p, &box);
  };
  // With A.left 10, E 8, J 12, W 60 and tab 2 of 3 selected, the bodies start at 18, 90 and 162.
  // The joint at 78 puts the gap's start at 78 - 1 + 4 = 81, and the joint at 150 puts its end at
  // 150 + 8 = 158.
  int32_t x = A.left;
  int32_t gapStart = A.left, gapEnd = A.right;
  for (int16_t i = 1; i <= count; ++i) {
    const bool isSelected = i == selected;
    if (i == 1) {
      piece(kTabLeftEnd, x, E, isSelected);
      if (isSelected) gapStart = x;
      x += E;
    }
    piece(kTabBody, x, W, isSelected);
    Str255 label{};
    GetLocalResPStr(label, strId, int16_t(firstLabel + i - 1));
    const RGBColor ink = (TabFlags(r, i) & 1u) ? kBlack : disabled;
    RGBForeColor(&ink);
    const int32_t bodyBottom = A.top + H + (isSelected ? 0 : 2);
    // Centres the label in the body, 5 pixels above its lower edge: a 42-pixel label in a 60-pixel
    // body starts 9 pixels in. A label wider than the body gets a negative offset and sticks out
    // evenly on both sides.
    MoveTo(int16_t(x + (W - StringWidth(label)) / 2), int16_t(bodyBottom - 5));
    DrawString(label);
    x += W;
    if (i == count) {
      piece(kTabRightEnd, x, E, isSelected);
      if (isSelected) gapEnd = x + E;
      x += E;
    } else if (isSelected) {
      piece(kJointLeftSelected, x, J, true);
      gapEnd = x + E;
      x += J;
    } else if (i + 1 == selected) {
      piece(kJointRightSelected, x, J, true);
      gapStart = x - 1 + D;
      x += J;
    } else {
      piece(kJoint, x, J, false);
      x += J;
    }
  }
  // The 3-pixel strip under the tabs hides the lower edge of the unselected ones.
  const int16_t B = int16_t(A.top + H);
  // With A.top 20 and H 22 the selected tab ends at 42 and the others at 44, so rows 42 to 44
  // cover what hangs below without touching the selected tab.
  const Rect under{B, A.left, int16_t(B + 3), A.right};
  RGBColor face;
  SetRGBFaceGrey(&face);
  RGBForeColor(&face);
  EraseRect(&under);
  // The panel's edges; the base line is open under the selected tab.
  RGBForeColor(&kWhite);
  MoveTo(A.left, int16_t(A.bottom - 1));
  LineTo(A.left, B);
  LineTo(int16_t(gapStart), B);
  MoveTo(int16_t(gapEnd), B);
  LineTo(int16_t(A.right - 1), B);
  const RGBColor dark = Grey(0x3C3C);
  RGBForeColor(&dark);
  MoveTo(A.right, B);
  LineTo(A.right, A.bottom);
  LineTo(A.left, A.bottom);
  PenNormal();
  RGBForeColor(&fore);
}

// The steps of the raised frame; the sunken one exchanges the two edge colours.
void DrawFrame(const Rect& r, const RGBColor& light, const RGBColor& dark) {
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenSize(1, 1);
  FrameIn(OffsetRectEdges(r, -3, -3, 3, 3), light);
  // One pixel shorter at the right and bottom, so the light edge of the first frame survives there
  // while its top and left edges turn dark.
  FrameIn(OffsetRectEdges(r, -3, -3, 2, 2), dark);
  // The two-pixel grey band has to come before the inner lines, because these are drawn on its
  // inner pixel.
  PenSize(2, 2);
  FrameIn(OffsetRectEdges(r, -2, -2, 2, 2), Grey(0xD1EB));
  PenSize(1, 1);
  Rect up = r;
  OffsetRect(&up, -1, -1);
  RGBForeColor(&light);
  MoveTo(up.right, up.top);
  LineTo(up.left, up.top);
  LineTo(up.left, up.bottom);
  RGBForeColor(&dark);
  MoveTo(r.right, r.top);
  LineTo(r.right, r.bottom);
  LineTo(r.left, r.bottom);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

}  // namespace

// ---- PopUp ---------------------------------------------------------------------------------

void TKDrawPopUp(WindowPtr window, int16_t item) {
  DlogItemRec* r = RecOf(window, item, kTKPopUp);
  if (!r || !r->data.popUp.drawable) return;
  PortKeeper keep;
  SetPort(window);
  GrafPtr port = GetQDPort();
  const int16_t savedFont = port->txFont, savedSize = port->txSize, savedMode = port->txMode;
  RGBColor fore;
  GetForeColor(&fore);
  PenNormal();
  // The correction is written to the record, so later readers of the selection see 1 as well.
  if (r->data.popUp.selected < 1) r->data.popUp.selected = 1;
  const MenuHandle menu = r->data.popUp.menu;
  const bool enabled = r->enabled != 0;
  Str255 text{};
  // Without a menu the count stays 0 and the text empty, so the item is drawn as an empty box
  // without an arrow.
  int16_t entries = 0;
  if (menu) {
    GetMenuItemText(menu, r->data.popUp.selected, text);
    entries = CountMItems(menu);
  }
  const bool arrow = entries > 1;
  const Rect R = TKGetItemRect(window, item);
  const Rect inner = OffsetRectEdges(R, 2, 2, -2, -2);
  if (ZMKXGetNativeMode()) {
    // Disabled counts 2 and hot adds 8, so a disabled item under the pointer asks for state 10.
    const int32_t state = (enabled ? 0 : 2) + (IsHot(window, item) ? 8 : 0);
    const int16_t part = arrow ? 3 : 1;
    ZMKXDrawControlBackground(part, state, &R);
    // The text stops exactly where the arrow box begins: for a right edge of 200, inner ends at
    // 198 and the text at 181, and the arrow box runs from 181 to 198.
    const Rect textBox = OffsetRectEdges(inner, 2, 0, int16_t(arrow ? -17 : 0), 0);
    ZMKXDrawControlText(part, state, &textBox, text);
    if (arrow) {
      const Rect box{int16_t(R.top + 2), int16_t(R.right - 19), int16_t(R.bottom - 2), int16_t(R.right - 2)};
      ZMKXDrawControlBackground(7, state, &box);
    }
  } else {
    // Four frames and the erase build a raised bevel by overpainting, so their order matters.
    // White covers the top and left of the black frame, the lighter grey does the same to the
    // darker one, and erasing inner removes what the shorter frames left at the right and bottom.
    FrameIn(R, kBlack);
    FrameIn(OffsetRectEdges(R, 0, 0, -1, -1), kWhite);
    const Rect in1 = OffsetRectEdges(R, 1, 1, -1, -1);
    FrameIn(in1, Grey(0x7851));
    FrameIn(OffsetRectEdges(in1, 0, 0, -1, -1), Grey(0xE6E6));
    EraseRect(&inner);
    {
      // The block ends before the arrow is drawn, because the text's clip stops 26 pixels from the
      // right edge and the arrow starts at 21; with that clip still set the arrow would not show.
      ClipKeeper clip;
      TextMode(srcCopy);
      TextFont(0);
      TextSize(12);
      // Without an arrow the text may run into the arrow's room.
      const Rect textClip = OffsetRectEdges(inner, 0, 0, int16_t(arrow ? -24 : 0), 0);
      ClipRect(&textClip);
      RGBColor ink = kBlack;
      if (!enabled) SetRGBDisabledGrey(&ink);
      RGBForeColor(&ink);
      MoveTo(int16_t(R.left + 14), int16_t(R.bottom - 6));
      DrawString(text);
      TextMode(savedMode);
      TextFont(savedFont);
      TextSize(savedSize);
    }
    if (arrow) {
      PicHandle pic = nullptr;
      {
        CResFileSaver language(refnums.lumStrRefNum, true);
        pic = GetPictFromResFiles(kPopUpArrowPict);
      }
      const Rect box{int16_t(R.bottom - 13), int16_t(R.right - 21), int16_t(R.bottom - 5), int16_t(R.right - 6)};
      if (pic) DrawPicture(pic, &box);
      // Dimming works on pixels already drawn, so it has to follow the picture. The text needs
      // none, having been written in the disabled grey.
      if (!enabled) TKDimRect(&box);
    }
  }
  RGBForeColor(&fore);
}

// ---- TABS ----------------------------------------------------------------------------------

void TKDrawTabs(WindowPtr window, int16_t item, bool redraw) {
  DlogItemRec* r = RecOf(window, item, kTKTabs);
  if (!r || r->data.tabs.tabCount < 1) return;
  const int16_t windowNumber = TKWindowNumberOfPort(window);
  // An all-zero strip means the item has not been drawn yet. The strip is then filled from the
  // record's rectangle, and later draws keep it. The native look uses the same test for its
  // one-time work; the classic look takes neither this flag nor redraw.
  const bool first = AllZero(r->data.tabs.strip);
  if (first) std::memcpy(&r->data.tabs.strip, &r->rect, sizeof(Rect));  // packed: no reference to either
  PortKeeper keep;
  SetPort(window);
  if (ZMKXGetNativeMode())
    DrawTabsNative(window, windowNumber, item, redraw, first);
  else
    DrawTabsClassic(window, windowNumber, item);
}

void TKRedrawTabs(WindowPtr window, int16_t item) { TKDrawTabs(window, item, true); }

// ---- Frames, the etched line, user text ------------------------------------------------------

void TKDrawRaisedFrame(const Rect* r) {
  // There is no themed branch here: the raised frame looks the same in both modes, unlike the
  // sunken item frame, which asks for themed part 4 in native mode.
  if (r) DrawFrame(*r, kWhite, Grey(0x3C3C));
}

void TKDrawSunkenFrame(const Rect* r) {
  if (r) DrawFrame(*r, Grey(0x3C3C), kWhite);
}

void TKDrawRaisedFrameItem(WindowPtr window, int16_t item) {
  const Rect R = TKGetItemRect(window, item);
  if (!window) return;
  PortKeeper keep;
  SetPort(window);
  TKDrawRaisedFrame(&R);
}

void TKDrawSunkenFrameItem(WindowPtr window, int16_t item) {
  const Rect R = TKGetItemRect(window, item);
  if (!window) return;
  PortKeeper keep;
  SetPort(window);
  if (ZMKXGetNativeMode())
    ZMKXDrawControlBackground(4, 0, &R);
  else
    TKDrawSunkenFrame(&R);
}

// Draws with the port's pen size as it stands and puts back just the foreground colour.
void TKDrawEtchedLine(const Rect* rect) {
  if (!rect) return;
  const Rect& r = *rect;
  RGBColor fore;
  GetForeColor(&fore);
  const RGBColor dark = Grey(0x3C3C);
  if (r.right - r.left < 2) {
    // A vertical rule.
    RGBForeColor(&dark);
    MoveTo(r.left, r.top);
    LineTo(r.left, int16_t(r.bottom - 1));
    RGBForeColor(&kWhite);
    // The light line lies one pixel right of and below the dark one. For left 40, top 10 and
    // bottom 50, dark fills column 40 from row 10 to 49 and light column 41 from row 11 to 50, one
    // row past the rectangle.
    MoveTo(int16_t(r.left + 1), int16_t(r.top + 1));
    LineTo(int16_t(r.left + 1), r.bottom);
  } else {
    const Rect outer = OffsetRectEdges(r, -2, -2, 1, 1);
    Rect light = outer;
    OffsetRect(&light, 1, 1);
    FrameIn(light, kWhite);
    // The grey frame goes on last so that it stays whole where the two cross. For edges 10 and 50
    // it lies at 8 and 50, with the light one beside it at 9 and 51.
    FrameIn(outer, Grey(0xA147));
  }
  RGBForeColor(&fore);
}

void TKDrawStaticFrameProc(DialogPtr dialog, int16_t item) {
  if (!dialog) return;
  const Rect R = TKGetItemRect(dialog, item);
  PortKeeper keep;
  SetPort(dialog);
  TKDrawEtchedLine(&R);
}

// Works from a copied style block and clips to the item's rectangle, so long text is cut off at
// the edges and not wrapped.
void TKDrawUserTextProc(DialogPtr dialog, int16_t item) {
  const DlogItemRec* r = RecOf(dialog, item, kTKUserText);
  if (!r) return;
  const TextStyleBlock s = r->data.userText.style;  // a copy: the record is packed
  const bool enabled = r->enabled != 0;
  const Rect R = TKGetItemRect(dialog, item);
  PortKeeper keep;
  SetPort(dialog);
  RGBColor fore;
  GetForeColor(&fore);
  PenNormal();
  TextMode(srcCopy);
  TextFont(s.font);
  TextSize(s.size);
  TextFace(s.style);
  RGBColor ink = s.color;
  if (!enabled) SetRGBDisabledGrey(&ink);
  RGBForeColor(&ink);
  {
    ClipKeeper clip;
    ClipRect(&R);
    FontInfo fi{};
    GetFontInfo(&fi);
    const int16_t length = int16_t(std::min<int>(s.text[0], 255));
    const int32_t width = TextWidth(s.text + 1, 0, length);
    // Centres the type size plus descent in the box: top 10, bottom 30, size 12 and descent 3 give
    // 10 + 12 + 5 / 2 = 24.
    const int32_t baseline = R.top + s.size + (int32_t(R.bottom - R.top) - fi.descent - s.size) / 2;
    // The justification is read with the value after it as one little-endian 32-bit number:
    // only a zero value leaves the justification's own code.
    const int32_t justification = int32_t(uint32_t(uint16_t(s.justification)) | (uint32_t(uint16_t(s.value)) << 16));
    bool place = true;
    int32_t h = R.left;
    switch (justification) {
      case 0: h = R.left; break;
      case 1: h = R.right - width; break;
      case 3: h = R.left + s.indent; break;
      case 2: h = R.left + (int32_t(R.right - R.left) - width) / 2; break;
      case 6:
        // Code 6 is centred like 2 but clears the rectangle first; the ink is set again after the
        // erase, before the text is drawn.
        ZMKXEraseUIRect(&R);
        RGBForeColor(&ink);
        h = R.left + (int32_t(R.right - R.left) - width) / 2;
        break;
      default: place = false; break;
    }
    if (place) MoveTo(int16_t(h), int16_t(baseline));
    DrawText(s.text + 1, 0, length);
  }
  PenNormal();
  // The port is left with these fixed text settings, not with those found on entry; the foreground
  // colour is the one put back.
  TextMode(srcOr);
  TextFont(0);
  TextSize(12);
  TextFace(0);
  RGBForeColor(&fore);
}

// ---- BGPict --------------------------------------------------------------------------------

void TKDrawClippedPicture(WindowPtr window, int16_t item) {
  const DlogItemRec* r = RecOf(window, item, kTKBGPict);
  if (!r) return;
  const int16_t windowNumber = TKWindowNumberOfPort(window);
  const int16_t pictId = r->data.bgPict.pictId;
  const bool clipToFree = r->data.bgPict.clipToFree != 0, keepBackground = r->data.bgPict.keepBackground != 0;
  PortKeeper keep;
  SetPort(window);
  const Rect R = TKGetItemRect(window, item);
  ClipKeeper clip;
  if (clipToFree) {
    // The picture is the background: the other visible items stay as they are drawn.
    RgnHandle free = NewRgn(), other = NewRgn();
    // If either region cannot be allocated, the clip is left alone and the picture covers the
    // whole rectangle.
    if (free && other) {
      RectRgn(free, &R);
      const int16_t count = CountDITL(window);
      for (int16_t i = 1; i <= count; ++i) {
        if (i == item || !TKIsItemVisible(windowNumber, i)) continue;
        const DlogItemRec* o = TKItemRec(windowNumber, i);
        // Other background pictures are not cut out, so overlapping ones paint over each other in
        // drawing order.
        if (!o || o->kind == kTKBGPict) continue;
        Rect box = TKGetItemRect(window, i);
        // These kinds get 2 more pixels on each side. For a StaticFrame that is the reach of its
        // etched line, whose frames go from 2 pixels outside the top left to 2 outside the bottom
        // right.
        if (o->kind == kTKNumericEditText || o->kind == kTKStaticFrame || o->kind == kTKRadDiaNumericEditText)
          InsetRect(&box, -2, -2);
        RectRgn(other, &box);
        DiffRgn(free, other, free);
      }
      // SetClip copies the region, so both work regions can be disposed of right away.
      SetClip(free);
    }
    if (free) DisposeRgn(free);
    if (other) DisposeRgn(other);
  }
  RGBColor back;
  GetBackColor(&back);
  if (ZMKXGetNativeMode()) {
    // The face colour is set even when the background is kept, so it is also the background colour
    // in force while the picture is drawn. The flag skips just the erase.
    const RGBColor face = ZmkColor(11);
    RGBBackColor(&face);
    if (!keepBackground) ZMKXEraseUIRect(&R);
  }
  if (PicHandle pic = GetPictFromResFiles(pictId)) DrawPicture(pic, &R);
  RGBBackColor(&back);
}
