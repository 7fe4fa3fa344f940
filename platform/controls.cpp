/*
 * Implements the controls of a window: creating, drawing, hit-testing and tracking them. A control
 * is a handle linked into its owner's controlList and entered in a set of live handles, which the
 * public calls consult before they touch the record. Looks and behaviour come from a definition
 * procedure chosen by the kind in procID; CallDef sends it messages to draw, test a point or move
 * the thumb. Setters change the record and then redraw at once. Moving, sizing and hiding erase
 * first, while the record still holds the old place.
 */
#include "platform/controls.h"

#include "platform/port_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_private.h"

namespace {

// Holds handle values, so Live can turn away a disposed handle without following it.
std::set<ControlHandle>& LiveControls() {
  static std::set<ControlHandle> live;
  return live;
}

bool Live(ControlHandle c) { return c && LiveControls().count(c) != 0; }

// The port of the control's owner for a while, with the drawing state a definition may change
// (colours, pen, text settings) put back afterwards.
class OwnerScope : PortDrawingScope {
 public:
  explicit OwnerScope(ControlHandle c) : PortDrawingScope((**c).contrlOwner, false) {}
};

// The low four bits of procID are the variant and the rest the kind: 2 is kind 0, variant 2 (a
// radio button), and 16 is kind 1, variant 0 (a scroll bar).
int16_t KindOf(ControlHandle c) { return int16_t((**c).procID >> 4); }
int16_t VariantOf(ControlHandle c) { return int16_t((**c).procID & 15); }

// Puts v in the upper and h in the lower 16 bits. The casts to unsigned keep a negative h from
// spreading its sign over v: v -1 and h 5 give 0xFFFF0005, which UnpackPoint turns back into the
// same point.
intptr_t PackPoint(Point p) { return intptr_t((uint32_t(uint16_t(p.v)) << 16) | uint16_t(p.h)); }
Point UnpackPoint(intptr_t param) {
  return Point{int16_t(uint16_t(uint32_t(param) >> 16)), int16_t(uint16_t(uint32_t(param) & 0xFFFF))};
}

// The highlight byte is 0 for a released control, kControlInactivePart for an inactive one, and
// otherwise the part being pressed.
bool Pressed(uint8_t hilite) { return hilite != 0 && hilite != kControlInactivePart; }

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

void SetRegionToRect(intptr_t param, const Rect& r) {
  // A null param is passed over.
  if (RgnHandle rgn = reinterpret_cast<RgnHandle>(param)) RectRgn(rgn, &r);
}

// ---- Built-in buttons (kind 0) ----------------------------------------------------------------

void DrawTitleAt(ConstStr255Param title, int16_t h, const Rect& box) {
  if (title[0] == 0) return;
  FontInfo fi;
  GetFontInfo(&fi);
  const int32_t textHeight = fi.ascent + fi.descent;
  // Centres the line by its ascent and descent: in a box 20 high with ascent 12 and descent 3 the
  // text starts 2 below the top and the baseline lies at 14. Text taller than the box starts at
  // its top edge instead of above it.
  const int32_t top = box.top + std::max<int32_t>(0, (box.bottom - box.top - textHeight) / 2);
  MoveTo(h, int16_t(top + fi.ascent));
  DrawString(title);
}

void DrawButton(int16_t variant, ControlRecord& c) {
  const Rect r = c.contrlRect;
  const bool inactive = c.contrlHilite == kControlInactivePart;
  const bool pressed = Pressed(c.contrlHilite);
  const RGBColor ink = inactive ? ZmkColor(8) : kBlack;
  RGBBackColor(&kWhite);
  // The old picture must go first: srcOr text adds ink without clearing what lies under it.
  EraseRect(&r);
  PenNormal();
  TextMode(srcOr);
  TextFace(normal);
  if (variant == 0) {  // push button: a rounded face, filled while pressed
    TextFont(0);
    TextSize(12);
    RGBForeColor(&ink);
    if (pressed) {
      PaintRoundRect(&r, 10, 10);
    } else {
      FrameRoundRect(&r, 10, 10);
      // The default mark is a second frame one pixel inside the first, left out while the button
      // is pressed or inactive.
      if (c.defaultMark == 1 && !inactive) {
        Rect outer = r;
        InsetRect(&outer, 1, 1);
        FrameRoundRect(&outer, 8, 8);
      }
    }
    // The pressed face is filled with ink, so the title turns white to stay readable.
    RGBForeColor(pressed ? &kWhite : &ink);
    const int16_t width = StringWidth(c.contrlTitle);
    DrawTitleAt(c.contrlTitle, int16_t((r.left + r.right) / 2 - width / 2), r);
    return;
  }
  // Check box and radio button: a 12-pixel mark at the left, the title after it.
  const int16_t mid = int16_t((r.top + r.bottom) / 2);
  Rect mark{int16_t(mid - 6), r.left, int16_t(mid + 6), int16_t(r.left + 12)};
  RGBForeColor(&ink);
  if (variant == 1) {
    FrameRect(&mark);
    // While pressed, the mark gets a second frame inside the first; the value itself is not
    // changed here.
    if (pressed) {
      Rect inner = mark;
      InsetRect(&inner, 1, 1);
      FrameRect(&inner);
    }
    // Any value but 0 shows as checked.
    if (c.contrlValue != 0) {
      MoveTo(int16_t(mark.left + 2), int16_t(mark.top + 2));
      LineTo(int16_t(mark.right - 3), int16_t(mark.bottom - 3));
      MoveTo(int16_t(mark.right - 3), int16_t(mark.top + 2));
      LineTo(int16_t(mark.left + 2), int16_t(mark.bottom - 3));
    }
  } else {
    FrameOval(&mark);
    if (pressed) {
      Rect inner = mark;
      InsetRect(&inner, 1, 1);
      FrameOval(&inner);
    }
    if (c.contrlValue != 0) {
      Rect dot = mark;
      InsetRect(&dot, 3, 3);
      PaintOval(&dot);
    }
  }
  // 12 pixels of mark and a gap of 4.
  DrawTitleAt(c.contrlTitle, int16_t(r.left + 16), r);
}

int32_t BuiltInButtonDef(int16_t variant, ControlHandle control, int16_t message, intptr_t param) {
  ControlRecord& c = **control;
  switch (message) {
    case drawCntl:
      if (c.contrlVis) DrawButton(variant, c);
      return 0;
    case testCntl: {
      // An inactive control has no parts to hit.
      if (c.contrlHilite == kControlInactivePart) return 0;
      if (!PtInRect(UnpackPoint(param), &c.contrlRect)) return 0;
      return variant == 1 ? inCheckBox : inButton;
    }
    case calcCRgns:
      SetRegionToRect(param, c.contrlRect);
      return 0;
    case calcCntlRgn:
    case calcThumbRgn:
      SetRegionToRect(param, c.contrlRect);
      return 1;
    default:
      return 0;
  }
}

// ---- Built-in scroll bar (kind 1) -------------------------------------------------------------

struct BarGeometry {
  bool vertical = true;
  int16_t arrow = 0;       // side of the arrow squares and of the thumb
  Rect up{}, down{};       // the arrows (up / left, down / right)
  Rect track{};            // between the arrows
  bool hasThumb = false;
  Rect thumb{};
  Rect pageUp{}, pageDown{};
};

// Works out the parts from the record on each call, so drawing, hit-testing and dragging agree. A
// bar 16 wide and 100 high has arrows of 16 and a track from 16 to 84. With range 0 to 10 and
// value 5 the thumb can travel 68 - 16 = 52 and stands at 26, so it covers 42 to 58, with the page
// areas on either side.
BarGeometry Geometry(const ControlRecord& c) {
  BarGeometry g;
  const Rect r = c.contrlRect;
  const int32_t height = r.bottom - r.top, width = r.right - r.left;
  g.vertical = height >= width;
  const int32_t length = g.vertical ? height : width;
  const int32_t thick = g.vertical ? width : height;
  // Held to half the length so the two arrows cannot overlap: a bar 20 long and 16 thick gets
  // arrows of 10.
  g.arrow = int16_t(std::max<int32_t>(0, std::min<int32_t>(thick, length / 2)));
  const int16_t a = g.arrow;
  if (g.vertical) {
    g.up = Rect{r.top, r.left, int16_t(r.top + a), r.right};
    g.down = Rect{int16_t(r.bottom - a), r.left, r.bottom, r.right};
    g.track = Rect{int16_t(r.top + a), r.left, int16_t(r.bottom - a), r.right};
  } else {
    g.up = Rect{r.top, r.left, r.bottom, int16_t(r.left + a)};
    g.down = Rect{r.top, int16_t(r.right - a), r.bottom, r.right};
    g.track = Rect{r.top, int16_t(r.left + a), r.bottom, int16_t(r.right - a)};
  }
  const int32_t trackLen = g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
  // These conditions also make range positive and span at least 0, which the division below relies
  // on.
  g.hasThumb = c.contrlMax > c.contrlMin && c.contrlHilite != kControlInactivePart && trackLen >= a && a > 0;
  if (!g.hasThumb) return g;
  const int32_t span = trackLen - a;
  // Taken in 32 bits, since the distance between two 16-bit values can reach 65535.
  const int32_t range = int32_t(c.contrlMax) - c.contrlMin;
  const int32_t at = int32_t((int64_t(c.contrlValue) - c.contrlMin) * span / range);
  if (g.vertical) {
    const int16_t top = int16_t(g.track.top + at);
    g.thumb = Rect{top, r.left, int16_t(top + a), r.right};
    g.pageUp = Rect{g.track.top, r.left, top, r.right};
    g.pageDown = Rect{int16_t(top + a), r.left, g.track.bottom, r.right};
  } else {
    const int16_t left = int16_t(g.track.left + at);
    g.thumb = Rect{r.top, left, r.bottom, int16_t(left + a)};
    g.pageUp = Rect{r.top, g.track.left, r.bottom, left};
    g.pageDown = Rect{r.top, int16_t(left + a), r.bottom, g.track.right};
  }
  return g;
}

// A triangle pointing up, down, left or right, inside the arrow square.
void PaintArrowMark(const Rect& box, bool vertical, bool first) {
  const int16_t cx = int16_t((box.left + box.right) / 2), cy = int16_t((box.top + box.bottom) / 2);
  const int16_t k = int16_t(std::max(1, (box.bottom - box.top) / 4));
  // While the polygon is open, the lines are gathered in it and not drawn; PaintPoly then fills
  // the shape.
  PolyHandle p = OpenPoly();
  if (vertical) {
    const int16_t tip = first ? int16_t(cy - k) : int16_t(cy + k);
    const int16_t base = first ? int16_t(cy + k) : int16_t(cy - k);
    MoveTo(cx, tip);
    LineTo(int16_t(cx + k + 1), base);
    LineTo(int16_t(cx - k - 1), base);
    LineTo(cx, tip);
  } else {
    const int16_t tip = first ? int16_t(cx - k) : int16_t(cx + k);
    const int16_t base = first ? int16_t(cx + k) : int16_t(cx - k);
    MoveTo(tip, cy);
    LineTo(base, int16_t(cy - k - 1));
    LineTo(base, int16_t(cy + k + 1));
    LineTo(tip, cy);
  }
  ClosePoly();
  if (p) {
    PaintPoly(p);
    KillPoly(p);
  }
}

void DrawArrow(const Rect& box, bool vertical, bool first, bool pressed, bool active) {
  RGBForeColor(&kBlack);
  FrameRect(&box);
  if (pressed) {
    Rect inner = box;
    InsetRect(&inner, 1, 1);
    PaintRect(&inner);
    // The mark below is painted in the current colour, so it shows white on the filled box.
    RGBForeColor(&kWhite);
  }
  if (active) PaintArrowMark(box, vertical, first);
  RGBForeColor(&kBlack);
}

void DrawScrollBar(ControlRecord& c) {
  const BarGeometry g = Geometry(c);
  RGBBackColor(&kWhite);
  RGBForeColor(&kBlack);
  PenNormal();
  EraseRect(&c.contrlRect);
  FrameRect(&c.contrlRect);
  // The arrow marks appear when there is a thumb; otherwise the squares stay blank.
  DrawArrow(g.up, g.vertical, true, c.contrlHilite == inUpButton, g.hasThumb);
  DrawArrow(g.down, g.vertical, false, c.contrlHilite == inDownButton, g.hasThumb);
  if (!g.hasThumb) return;  // inactive, or nothing to scroll: a white track
  // Drawn in by one pixel across the bar, so that the pattern does not cover the outer frame.
  Rect inside = g.track;
  if (g.vertical)
    InsetRect(&inside, 1, 0);
  else
    InsetRect(&inside, 0, 1);
  FillRect(&inside, &qd.ltGray);
  if (c.contrlHilite == inPageUp || c.contrlHilite == inPageDown) {
    Rect page = c.contrlHilite == inPageUp ? g.pageUp : g.pageDown;
    // Keeps the pressed page area inside the frame as well.
    SectRect(&page, &inside, &page);
    FillRect(&page, &qd.dkGray);
  }
  // The thumb comes after the patterns, which would otherwise cover it.
  EraseRect(&g.thumb);
  FrameRect(&g.thumb);
  if (c.contrlHilite == inThumb) {
    Rect inner = g.thumb;
    InsetRect(&inner, 2, 2);
    FrameRect(&inner);
  }
}

int32_t BuiltInScrollBarDef(int16_t, ControlHandle control, int16_t message, intptr_t param) {
  ControlRecord& c = **control;
  switch (message) {
    case drawCntl:
      if (c.contrlVis) DrawScrollBar(c);
      return 0;
    case testCntl: {
      const Point pt = UnpackPoint(param);
      if (!PtInRect(pt, &c.contrlRect)) return 0;
      const BarGeometry g = Geometry(c);
      if (!g.hasThumb) return 0;  // inactive, or nothing to scroll
      if (PtInRect(pt, &g.up)) return inUpButton;
      if (PtInRect(pt, &g.down)) return inDownButton;
      if (PtInRect(pt, &g.thumb)) return inThumb;
      if (PtInRect(pt, &g.pageUp)) return inPageUp;
      if (PtInRect(pt, &g.pageDown)) return inPageDown;
      return 0;
    }
    case calcCRgns:
      SetRegionToRect(param, c.contrlRect);
      return 0;
    case calcCntlRgn:
      SetRegionToRect(param, c.contrlRect);
      return 1;
    // A bar without a thumb answers with an empty region, so no stale shape remains in the
    // caller's handle.
    case calcThumbRgn: {
      const BarGeometry g = Geometry(c);
      if (RgnHandle rgn = reinterpret_cast<RgnHandle>(param)) {
        if (g.hasThumb)
          RectRgn(rgn, &g.thumb);
        else
          SetEmptyRgn(rgn);
      }
      return 1;
    }
    // Describes the drag for TrackThumb. limit bounds the thumb's leading edge, not the whole
    // thumb: in the bar of 100 by 16 it runs from 16 to 84 - 16 = 68.
    case thumbCntl: {
      const BarGeometry g = Geometry(c);
      ThumbDragInfo* info = reinterpret_cast<ThumbDragInfo*>(param);
      if (!g.hasThumb || !info) return 0;
      info->thumb = g.thumb;
      info->vertical = g.vertical;
      // The range of the thumb's top (or left) edge.
      if (g.vertical)
        info->limit = Rect{g.track.top, g.thumb.left, int16_t(g.track.bottom - g.arrow), g.thumb.left};
      else
        info->limit = Rect{g.thumb.top, g.track.left, g.thumb.top, int16_t(g.track.right - g.arrow)};
      return 1;
    }
    // param is how far the thumb moves along the bar, in pixels. With travel 52, range 0 to 10 and
    // the thumb at 26, a move of 10 gives 36, and (36 * 10 + 26) / 52 makes the value 7. The
    // record changes but nothing is drawn; the caller redraws.
    case posCntl: {
      const BarGeometry g = Geometry(c);
      if (!g.hasThumb) return 0;
      const int32_t trackStart = g.vertical ? g.track.top : g.track.left;
      const int32_t span = (g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left) - g.arrow;
      const int32_t from = (g.vertical ? g.thumb.top : g.thumb.left) - trackStart;
      const int32_t at = std::clamp<int32_t>(from + int32_t(param), 0, span);
      const int32_t range = int32_t(c.contrlMax) - c.contrlMin;
      // To the nearest value; span is positive when there is a thumb.
      const int32_t value = span > 0 ? c.contrlMin + int32_t((int64_t(at) * range + span / 2) / span) : c.contrlMin;
      c.contrlValue = int16_t(std::clamp<int32_t>(value, c.contrlMin, c.contrlMax));
      return 0;
    }
    default:
      return 0;
  }
}

ControlDefProcPtr DefOf(ControlHandle c) {
  const int16_t kind = KindOf(c);
  // Asked first, so a procedure registered for kind 0 or 1 takes the place of the built-in one.
  if (ControlDefProcPtr registered = GetCdefProc(kind)) return registered;
  if (kind == 0) return BuiltInButtonDef;
  if (kind == 1) return BuiltInScrollBarDef;
  return nullptr;
}

int32_t CallDef(ControlHandle c, int16_t message, intptr_t param) {
  ControlDefProcPtr def = DefOf(c);
  // Without a definition each message answers 0: such a control exists but draws nothing and
  // cannot be hit.
  return def ? def(VariantOf(c), c, message, param) : 0;
}

void DrawNow(ControlHandle c) {
  if (!(**c).contrlVis || !IsValidWindowPtr((**c).contrlOwner)) return;
  OwnerScope scope(c);
  CallDef(c, drawCntl, 0);
}

// Erases a shown control from its owner and marks the area for the owner's update.
void EraseNow(ControlHandle c) {
  if (!(**c).contrlVis || !IsValidWindowPtr((**c).contrlOwner)) return;
  // Uses the rectangle and visibility now in the record, so callers must erase before they change
  // either.
  const Rect r = (**c).contrlRect;
  {
    OwnerScope scope(c);
    EraseRect(&r);
  }
  InvalWindowRect((**c).contrlOwner, &r);
}

int16_t ClampValue(const ControlRecord& c, int32_t value) {
  // std::clamp needs a low bound no greater than the high one. With min 5 and max 3 both become 5,
  // and so does the value.
  const int32_t hi = std::max<int32_t>(c.contrlMin, c.contrlMax);
  return int16_t(std::clamp<int32_t>(value, c.contrlMin, hi));
}

void Unlink(ControlHandle c) {
  WindowPtr owner = (**c).contrlOwner;
  if (!owner) return;
  // p points at the link itself, the list head or a nextControl field, so removing the first
  // control needs no case of its own.
  for (ControlHandle* p = &owner->controlList; *p; p = &(**p)->nextControl) {
    if (*p == c) {
      *p = (**c).nextControl;
      (**c).nextControl = nullptr;
      return;
    }
  }
}

// The order matters: the definition gets its last message while the record is whole and linked,
// and the memory goes last, since both the erasing and the unlinking read it.
void Free(ControlHandle c, bool erase) {
  if (erase) EraseNow(c);
  CallDef(c, dispCntl, 0);
  Unlink(c);
  LiveControls().erase(c);
  DisposeHandle(reinterpret_cast<Handle>(c));
}

void SetTitleBytes(ControlRecord& c, ConstStr255Param title) {
  // The first byte of a title is its length; null counts as an empty title.
  const size_t n = title ? title[0] : 0;
  c.contrlTitle[0] = uint8_t(n);
  if (n) std::memcpy(c.contrlTitle + 1, title + 1, n);
}

}  // namespace

void FreeControlsOf(WindowRecord* window) {
  // Nothing is erased or marked for update here, unlike in KillControls. The loop ends because
  // Free takes the head off the list.
  if (!window) return;
  while (window->controlList) Free(window->controlList, false);
}

ControlHandle NewControl(WindowPtr owner, const Rect* boundsRect, ConstStr255Param title, bool visible,
                         int16_t value, int16_t min, int16_t max, int16_t procID, intptr_t refCon) {
  if (!IsValidWindowPtr(owner) || !boundsRect) return nullptr;
  // Cleared memory leaves the control released, with no next control.
  Handle h = NewHandleClear(Size(sizeof(ControlRecord)));
  if (!h) return nullptr;
  ControlHandle c = reinterpret_cast<ControlHandle>(h);
  ControlRecord& rec = **c;
  rec.contrlOwner = owner;
  rec.contrlRect = *boundsRect;
  rec.contrlVis = visible ? 255 : 0;
  rec.contrlMin = min;
  rec.contrlMax = max;
  // Must follow the two limits, which ClampValue reads from the record.
  rec.contrlValue = ClampValue(rec, value);
  rec.procID = procID;
  rec.contrlRfCon = refCon;
  SetTitleBytes(rec, title);
  // Added at the end, so the list runs from oldest to newest. Drawing and FindControl rely on that
  // order.
  ControlHandle* tail = &owner->controlList;
  while (*tail) tail = &(**tail)->nextControl;
  *tail = c;
  // Entered before initCntl, so that the definition can already use the public calls on the
  // control.
  LiveControls().insert(c);
  CallDef(c, initCntl, 0);
  DrawNow(c);
  return c;
}

ControlHandle GetNewControl(int16_t controlID, WindowPtr owner) {
  Handle h = GetResource(FourCC("CNTL"), controlID);
  if (!h || !*h) {
    SetResRecordError(resNotFound);
    std::fprintf(stderr, "GetNewControl: no 'CNTL' %d\n", int(controlID));
    return nullptr;
  }
  const Size size = GetHandleSize(h);
  CntlRecord rec;
  // A resource of any other length is refused before its bytes are decoded.
  OSErr err = size == Size(kCntlRecordSize) ? DecodeCntl(*h, size_t(size), &rec) : OSErr(badExtResource);
  SetResRecordError(err);
  if (err != noErr) {
    std::fprintf(stderr, "GetNewControl: 'CNTL' %d has %d bytes, not a %d-byte record\n", int(controlID),
                 int(size), int(kCntlRecordSize));
    return nullptr;
  }
  const Rect r{rec.rect.top, rec.rect.left, rec.rect.bottom, rec.rect.right};
  Str255 title;
  // The length must fit the title's first byte.
  title[0] = uint8_t(std::min<size_t>(rec.title.size(), 255));
  std::memcpy(title + 1, rec.title.data(), title[0]);
  // The value starts at 0 and NewControl brings it into the limits: with min 1 and max 10 it
  // becomes 1.
  return NewControl(owner, &r, title, rec.visible, 0, rec.min, rec.max, int16_t(rec.procID), 0);
}

void DisposeControl(ControlHandle control) {
  if (Live(control)) Free(control, true);
}

void KillControls(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  while (window->controlList) Free(window->controlList, true);
}

ControlHandle GetControlList(WindowPtr window) {
  return IsValidWindowPtr(window) ? window->controlList : nullptr;
}

bool IsValidControlHandle(ControlHandle control) { return Live(control); }

void DrawControls(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  // Oldest first, so newer controls paint over older ones.
  for (ControlHandle c = window->controlList; c; c = (**c).nextControl) DrawNow(c);
}

void Draw1Control(ControlHandle control) {
  if (Live(control)) DrawNow(control);
}

void ShowControl(ControlHandle control) {
  if (!Live(control) || (**control).contrlVis) return;
  (**control).contrlVis = 255;
  DrawNow(control);
}

void HideControl(ControlHandle control) {
  if (!Live(control) || !(**control).contrlVis) return;
  // Before contrlVis is cleared, because EraseNow passes over hidden controls.
  EraseNow(control);
  (**control).contrlVis = 0;
}

void HiliteControl(ControlHandle control, int16_t hiliteState) {
  if (!Live(control)) return;
  // The field is one byte: without the clamp 256 would wrap to 0 and show the control as released.
  const uint8_t state = uint8_t(std::clamp<int16_t>(hiliteState, 0, 255));
  // TrackControl calls this on each turn of its loop; the test spares a redraw while nothing
  // changes.
  if ((**control).contrlHilite == state) return;
  (**control).contrlHilite = state;
  DrawNow(control);
}

int16_t GetControlValue(ControlHandle control) { return Live(control) ? (**control).contrlValue : 0; }

void SetControlValue(ControlHandle control, int16_t value) {
  if (!Live(control)) return;
  // Compared after clamping, so asking for a value past a limit the control already stands at does
  // not redraw.
  const int16_t v = ClampValue(**control, value);
  if (v == (**control).contrlValue) return;
  (**control).contrlValue = v;
  DrawNow(control);
}

int16_t GetControlMinimum(ControlHandle control) { return Live(control) ? (**control).contrlMin : 0; }

// The value follows the limit at once. With limits 0 to 10 and value 5, a minimum of 20 moves the
// value to 20 even though the maximum is still 10; a maximum of 30 set next leaves it there.
void SetControlMinimum(ControlHandle control, int16_t min) {
  if (!Live(control)) return;
  ControlRecord& c = **control;
  c.contrlMin = min;
  c.contrlValue = ClampValue(c, c.contrlValue);
  DrawNow(control);
}

int16_t GetControlMaximum(ControlHandle control) { return Live(control) ? (**control).contrlMax : 0; }

void SetControlMaximum(ControlHandle control, int16_t max) {
  if (!Live(control)) return;
  ControlRecord& c = **control;
  c.contrlMax = max;
  c.contrlValue = ClampValue(c, c.contrlValue);
  DrawNow(control);
}

void SetControlTitle(ControlHandle control, ConstStr255Param title) {
  if (!Live(control)) return;
  SetTitleBytes(**control, title);
  DrawNow(control);
}

void GetControlTitle(ControlHandle control, Str255 title) {
  if (!title) return;
  if (!Live(control)) {
    title[0] = 0;
    return;
  }
  // Copies the length byte and the characters, up to 256 bytes in all, so title must be a full
  // Str255.
  std::memcpy(title, (**control).contrlTitle, size_t((**control).contrlTitle[0]) + 1);
}

void MoveControl(ControlHandle control, int16_t h, int16_t v) {
  if (!Live(control)) return;
  Rect& r = (**control).contrlRect;
  if (r.left == h && r.top == v) return;
  // r refers to the record itself, so the old place must be erased before the offset changes it.
  EraseNow(control);
  OffsetRect(&r, int16_t(h - r.left), int16_t(v - r.top));
  DrawNow(control);
}

void SizeControl(ControlHandle control, int16_t w, int16_t h) {
  if (!Live(control)) return;
  Rect& r = (**control).contrlRect;
  if (r.right - r.left == w && r.bottom - r.top == h) return;
  // Erases the old extent, which a smaller control would not cover when redrawn.
  EraseNow(control);
  r.right = int16_t(r.left + w);
  r.bottom = int16_t(r.top + h);
  DrawNow(control);
}

int16_t TestControl(ControlHandle control, Point thePt) {
  if (!Live(control)) return 0;
  const ControlRecord& c = **control;
  // Hidden and inactive controls answer 0 here, whatever their definition would say.
  if (!c.contrlVis || c.contrlHilite == kControlInactivePart) return 0;
  return int16_t(CallDef(control, testCntl, PackPoint(thePt)));
}

int16_t FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl) {
  if (theControl) *theControl = nullptr;
  if (!IsValidWindowPtr(theWindow)) return 0;
  int16_t part = 0;
  for (ControlHandle c = theWindow->controlList; c; c = (**c).nextControl) {
    // The newest control lies on top: a later hit wins.
    if (!(**c).contrlVis || !PtInRect(thePoint, &(**c).contrlRect)) continue;
    const int16_t p = TestControl(c, thePoint);
    // A newer control that covers the point but reports no part, an inactive one for instance,
    // clears an earlier hit, so what lies under it is not reached.
    if (theControl) *theControl = p ? c : nullptr;
    part = p;
  }
  return part;
}

namespace {

// The thumb does not follow the mouse: it is highlighted during the drag, and the value changes
// once, on release. The action procedure of TrackControl plays no part here.
int16_t TrackThumb(ControlHandle control, Point startPt) {
  ThumbDragInfo info{};
  // An answer of 0 means the definition has no thumb to drag.
  if (CallDef(control, thumbCntl, reinterpret_cast<intptr_t>(&info)) == 0) return 0;
  HiliteControl(control, inThumb);
  Point pt = startPt;
  while (StillDown()) GetMouse(&pt);
  GetMouse(&pt);
  if (!Live(control)) return 0;
  HiliteControl(control, 0);
  // A release more than 24 pixels outside the control gives the drag up and leaves the value as it
  // was.
  Rect slop = (**control).contrlRect;
  InsetRect(&slop, -24, -24);
  if (!PtInRect(pt, &slop)) return 0;
  const int32_t from = info.vertical ? info.thumb.top : info.thumb.left;
  const int32_t lo = info.vertical ? info.limit.top : info.limit.left;
  const int32_t hi = info.vertical ? info.limit.bottom : info.limit.right;
  // The mouse's displacement counts, not its position, so the place where the thumb was gripped
  // makes no difference.
  const int32_t moved = info.vertical ? pt.v - startPt.v : pt.h - startPt.h;
  // With the thumb at 42 and limits 16 to 68, a drag of 40 would reach 82 and is held at 68, so
  // posCntl gets 26.
  const int32_t to = std::clamp<int32_t>(from + moved, lo, std::max(lo, hi));
  if (to != from) {
    CallDef(control, posCntl, intptr_t(to - from));
    DrawNow(control);
  }
  return inThumb;
}

}  // namespace

// Follows the mouse from a press until the button is released, and returns the part if the release
// is still on it, else 0. A press on no part returns at once.
int16_t TrackControl(ControlHandle control, Point startPt, ControlActionProcPtr actionProc) {
  if (!Live(control) || !IsValidWindowPtr((**control).contrlOwner)) return 0;
  const int16_t part = TestControl(control, startPt);
  if (part == 0) return 0;
  // GetMouse answers in the current port's coordinates: the owner's, for the whole loop.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort((**control).contrlOwner);
  int16_t result = 0;
  if (part == inThumb) {
    result = TrackThumb(control, startPt);
  } else {
    Point pt = startPt;
    for (;;) {
      if (!Live(control)) break;
      const bool inside = TestControl(control, pt) == part;
      // Leaving the part releases its look and coming back presses it again.
      HiliteControl(control, inside ? part : 0);
      // Comes before the button is tested, so even a quick click runs the action once. While the
      // mouse is off the part it is told 0.
      if (actionProc) actionProc(control, inside ? part : int16_t(0));
      if (!StillDown()) break;
      GetMouse(&pt);
      SetPort((**control).contrlOwner);  // an action procedure may have changed it
    }
    GetMouse(&pt);
    if (Live(control)) {
      // Hit-tested as the control stands released (a pressed look must not change the parts).
      HiliteControl(control, 0);
      result = TestControl(control, pt) == part ? part : int16_t(0);
    }
  }
  // Gives the caller back the port that was current at the start.
  if (saved) SetPort(saved);
  return result;
}
