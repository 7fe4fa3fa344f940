/*
 * Runs the titled window frames: three entry points share one dispatcher and differ by a kind
 * value. Creation turns the variant into flags in a state record held by the window's data handle,
 * and the later messages work from that record. Region calculation sets content and structure, and
 * drawing and hit-testing derive the title bar and its boxes from those bounds through the same
 * rectangle helpers, so what is drawn and what answers a click stay aligned. Disposal frees the
 * record; without one, regions fall back to the bare port rectangle and nothing is drawn.
 */
#include "toolkit/wdef/window_def_procs.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/themed_controls.h"
#include "toolkit/wdef/frame_drawing.h"

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kDarkGrey{0x8000, 0x8000, 0x8000};
constexpr RGBColor kLightGrey{0xC000, 0xC000, 0xC000};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

constexpr uint8_t kCloseGlyph = 'r';
constexpr uint8_t kZoomGlyph = '1';

// The kind selects the close box's anchor, the width of the content box in the title, the split
// into columns, the grow outline's margin and some native-mode behaviour.
enum class Kind { k0, k8, k9 };

using wdef::DrawScope;
using wdef::GlobalPortRect;
using wdef::HitPoint;

// The left and top edges in the first colour from the bottom-left corner, then the right and
// bottom edges in the second. The pen runs on the rectangle's own edges, its right and bottom
// lines included (the list frame's bevel of the items stays inside its rectangle instead).
// The foreground colour is restored.
void FrameBevel(const Rect* rect, const RGBColor* first, const RGBColor* second) {
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(first);
  MoveTo(rect->left, rect->bottom);
  LineTo(rect->left, rect->top);
  LineTo(rect->right, rect->top);
  RGBForeColor(second);
  LineTo(rect->right, rect->bottom);
  LineTo(rect->left, rect->bottom);
  RGBForeColor(&fore);
}

// A null region gives an empty rectangle, so callers need no check of their own.
Rect Bounds(RgnHandle r) { return r ? (**r).rgnBBox : Rect{0, 0, 0, 0}; }

bool In(Point p, Rect r, int16_t grow) {
  // Widens the target on each side: with grow 1, a box from 10 to 20 accepts 9 to 20, since the
  // right and bottom edges are exclusive.
  InsetRect(&r, int16_t(-grow), int16_t(-grow));
  return PtInRect(p, &r);
}

// Title bar T, from the structure's bounds.
Rect TitleRect(Kind kind, const WindowDefState& st, const Rect& s) {
  Rect t{int16_t(s.top + 4), int16_t(s.left + 4), int16_t(s.top + 22), int16_t(s.right - 4)};
  // The title gives way to the content box at its right. With the structure's right edge at 400
  // the bar ends at 396 normally, at 362 for k8 and at 328 otherwise.
  if (st.titleContent) t.right = int16_t(s.right - (kind == Kind::k8 ? 38 : 72));
  return t;
}

Rect CloseRect(Kind kind, const Rect& t, const Rect& s) {
  // For a full-width title both formulas agree: a structure ending at 400 has its title end at
  // 396, and each gives 378 to 393. They part only when the title is shortened, where the box
  // moves left with it.
  if (kind == Kind::k9)
    return Rect{int16_t(s.top + 6), int16_t(s.right - 22), int16_t(s.top + 19), int16_t(s.right - 7)};
  return Rect{int16_t(t.top + 2), int16_t(t.right - 18), int16_t(t.top + 15), int16_t(t.right - 3)};
}

Rect ZoomRect(WindowPtr w, Rect k) {
  // The zoom box stands left of the close box, or in its place when the window has none.
  if (w->goAwayFlag) OffsetRect(&k, -18, 0);
  return k;
}

Rect GrowRect(const Rect& c) { return Rect{int16_t(c.bottom - 16), int16_t(c.right - 16), c.bottom, c.right}; }

void FrameGrow(const WindowDefState& st, Rect* r) {
  if (!st.frame) return;
  if (st.growBox)
    InsetRect(r, int16_t(-kSizingFrameWidth), int16_t(-kSizingFrameHeight));
  else
    InsetRect(r, int16_t(-kDialogFrameWidth), int16_t(-kDialogFrameHeight));
}

void StructOf(const WindowDefState& st, Rect* r) {
  // The bar's height is added once even when both flags are set, and before the frame, which then
  // encloses the bar too.
  if (st.titleBar || st.titleContent) r->top = int16_t(r->top - kTitleBarHeight);
  FrameGrow(st, r);
}

// ---- messages

int32_t New(Kind kind, int16_t variant, WindowPtr w) {
  // The record comes zeroed, so each flag not set below is off. If the allocation fails, the
  // window keeps the data handle it had.
  Handle h = NewHandleClear(sizeof(WindowDefState));
  if (!h) return 0;
  WindowDefState& st = *reinterpret_cast<WindowDefState*>(*h);
  st.frame = variant != 2;
  // Variants 1 to 3 have neither title bar nor grow box, and variant 2 has no frame either.
  if (variant < 1 || variant > 3) {
    if (kind == Kind::k9 || !ZMKXGetNativeMode()) st.titleBar = 1;
    // Variant 5 means two things: for k9 it removes the close box, for the others it puts a
    // content box into the title bar, outside native mode only.
    if (variant == 5) {
      if (kind == Kind::k9)
        w->goAwayFlag = false;
      else if (!ZMKXGetNativeMode())
        st.titleContent = 1;
    }
    if (variant & 8) w->spareFlag = true;
    // Masking out the zoom bit lets just variants 0 and 8 have a grow box; 8 has the zoom box as
    // well.
    if ((variant & ~8) == 0) st.growBox = 1;
  }
  if (w->dataHandle) DisposeHandle(w->dataHandle);
  w->dataHandle = h;
  if (w->spareFlag) {
    // The zoomed size is the desktop less a 5-pixel margin, with room left on top for the title
    // bar. The present port rectangle is the size to return to.
    Rect desk = Bounds(GetGrayRgn());
    InsetRect(&desk, 5, 5);
    desk.top = int16_t(desk.top + kTitleBarHeight);
    st.stdState = desk;
    st.userState = GlobalPortRect(w);
  }
  return 0;
}

void CalcRegions(Kind kind, WindowPtr w) {
  const Rect p = GlobalPortRect(w);
  const WindowDefState* st = GetWindowDefState(w);
  if (!st) {
    RectRgn(w->contRgn, &p);
    RectRgn(w->strucRgn, &p);
    return;
  }
  Rect body = p;
  if (st->titleContent) {
    // The port's top strip becomes the title bar here, so the content is the part below it joined
    // with a box at the strip's right end.
    body.top = int16_t(p.top + kTitleBarHeight);
    RectRgn(w->contRgn, &body);
    const int16_t width = kind == Kind::k8 ? kTitleContentBox8 : kTitleContentBox0;
    const Rect box{p.top, int16_t(p.right - width), int16_t(p.top + kTitleBarHeight), p.right};
    RgnHandle b = NewRgn();
    if (b) {
      RectRgn(b, &box);
      UnionRgn(w->contRgn, b, w->contRgn);
      DisposeRgn(b);
    }
  } else {
    RectRgn(w->contRgn, &p);
  }
  // Starts from the body and not the port: StructOf raises the top by the bar's height, which
  // brings it back to the port's top before the frame is added.
  Rect s = body;
  GetWindowStructRect(w, &s);
  RectRgn(w->strucRgn, &s);
}

int32_t Hit(Kind kind, WindowPtr w, Point p) {
  WindowDefState* st = GetWindowDefState(w);
  if (!st) return PtInRgn(p, w->contRgn) ? wInContent : wNoHit;
  if (!PtInRgn(p, w->strucRgn)) return wNoHit;
  const Rect c = Bounds(w->contRgn);
  // Content is tested before the title bar, because a title's content box lies in the same strip
  // and has to win there.
  if (PtInRgn(p, w->contRgn)) return st->growBox && In(p, GrowRect(c), 1) ? wInGrow : wInContent;
  const Rect s = Bounds(w->strucRgn);
  const Rect t = TitleRect(kind, *st, s);
  // The frame outside the title bar drags, like the bar itself.
  if (!PtInRect(p, &t)) return wInDrag;
  int32_t result = wInDrag;
  const Rect k = CloseRect(kind, t, s);
  // In native mode only k9 answers for its close box; for the other kinds the click stays a drag.
  if (w->goAwayFlag && (kind == Kind::k9 || !ZMKXGetNativeMode()) && In(p, k, 1)) result = wInGoAway;
  if (w->spareFlag && In(p, ZoomRect(w, k), 1)) {
    // Content that already equals the standard state zooms back in. Otherwise the hit itself
    // stores the present bounds as the user state, so this test changes the record.
    if (EqualRect(&c, &st->stdState)) return wInZoomIn;
    st->userState = c;
    return wInZoomOut;
  }
  return result;
}

void DrawFrame(WindowPtr w) {
  Rect r = Bounds(w->strucRgn);
  // FrameBevel paints on the right and bottom lines themselves, so both move in by one to stay
  // within the structure.
  r.right = int16_t(r.right - 1);
  r.bottom = int16_t(r.bottom - 1);
  PenNormal();
  FrameBevel(&r, &kLightGrey, &kBlack);
  InsetRect(&r, 1, 1);
  FrameBevel(&r, &kWhite, &kDarkGrey);
  // Only the top and left advance, because FrameRect paints inside its right and bottom edges
  // where FrameBevel paints on them. For a structure from 0 to 10 the bevels take columns 0, 9 and
  // 1, 8, and the two grey frames 2, 7 and 3, 6, without a gap.
  r.top = int16_t(r.top + 1);
  r.left = int16_t(r.left + 1);
  RGBForeColor(&kLightGrey);
  FrameRect(&r);
  InsetRect(&r, 1, 1);
  FrameRect(&r);
  RGBForeColor(&kBlack);
  PenNormal();
}

void DrawBox(const Rect& box, bool pressed, uint8_t glyph) {
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  Rect b = box;
  RGBBackColor(&kLightGrey);
  EraseRect(&b);
  // A pressed box swaps light and dark in both bevels and moves its glyph one pixel right and
  // down.
  if (!pressed) {
    FrameBevel(&b, &kWhite, &kBlack);
    InsetRect(&b, 1, 1);
    FrameBevel(&b, &kLightGrey, &kDarkGrey);
  } else {
    FrameBevel(&b, &kBlack, &kWhite);
    InsetRect(&b, 1, 1);
    FrameBevel(&b, &kDarkGrey, &kLightGrey);
  }
  RGBForeColor(&kBlack);
  const int16_t shift = pressed ? 1 : 0;
  OSKDrawTitleButton(int16_t(box.left + 3 + shift), int16_t(box.top + 2 + shift), glyph);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

void DrawCloseBox(Kind kind, WindowPtr w, const WindowDefState& st) {
  if (!w->goAwayFlag) return;
  const Rect s = Bounds(w->strucRgn);
  // The same rectangle chain as in Hit; a change to one place must be made in both.
  DrawBox(CloseRect(kind, TitleRect(kind, st, s), s), st.closePressed != 0, kCloseGlyph);
}

void DrawZoomBox(Kind kind, WindowPtr w, const WindowDefState& st) {
  if (!w->spareFlag) return;
  const Rect s = Bounds(w->strucRgn);
  DrawBox(ZoomRect(w, CloseRect(kind, TitleRect(kind, st, s), s)), st.zoomPressed != 0, kZoomGlyph);
}

// The columns of a definition-9 title: the text split at ";".
void DrawColumns(const Rect& t, ConstStr255Param title) {
  const std::string text(reinterpret_cast<const char*>(title + 1), title[0]);
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(';', from);
    pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // Columns start 17, 66 and 131 pixels from the bar's left edge, then every 65.
  int32_t h = t.left + 17;
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (pieces[k].empty()) continue;  // strtok-like: an empty piece takes no column
    Str255 s;
    // The length fits its byte, because a piece is never longer than the title, which has at most
    // 255 characters.
    s[0] = uint8_t(pieces[k].size());
    std::memcpy(s + 1, pieces[k].data(), pieces[k].size());
    MoveTo(int16_t(h), int16_t(t.bottom - 5));
    DrawTruncatedTitle(s, 65);
    h = h == t.left + 17 ? t.left + 66 : h + 65;
  }
}

void DrawTitleBar(Kind kind, WindowPtr w, const WindowDefState& st) {
  const Rect s = Bounds(w->strucRgn);
  const Rect t = TitleRect(kind, st, s);
  PenNormal();
  RGBForeColor(&kLightGrey);
  // Drawn on the row just below the bar's rectangle, so the erase that follows does not wipe it
  // out.
  MoveTo(t.left, t.bottom);
  LineTo(t.right, t.bottom);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor bg = ZmkColor(w->hilited ? 0 : 2), ink = ZmkColor(w->hilited ? 1 : 3);
  RGBBackColor(&bg);
  EraseRect(&t);
  RGBForeColor(&ink);
  GrafPtr port = nullptr;
  GetPort(&port);
  // DrawScope does not cover the text settings, so they are saved here and written back to the
  // port below.
  const int16_t font = port->txFont, size = port->txSize, mode = port->txMode;
  const uint8_t face = port->txFace;
  TextFont(0);
  TextSize(12);
  TextFace(normal);
  TextMode(srcOr);
  if (kind == Kind::k9) {
    DrawColumns(t, w->title);
  } else {
    MoveTo(int16_t(t.left + 9), int16_t(t.bottom - 5));
    DrawTruncatedTitle(w->title, int16_t(t.right - t.left - 9));
  }
  port->txFont = font;
  port->txSize = size;
  port->txMode = mode;
  port->txFace = face;
  RGBForeColor(&fore);
  RGBBackColor(&back);
  // The boxes come last, since the bar's erase and its text would otherwise cover them.
  DrawCloseBox(kind, w, st);
  DrawZoomBox(kind, w, st);
}

int32_t Draw(Kind kind, WindowPtr w, intptr_t param) {
  WindowDefState* st = GetWindowDefState(w);
  if (!st || !w->visible) return 0;
  DrawScope scope;
  // Zero asks for the whole frame, a part code for one box. Nothing tells whether the button is
  // down: each call flips the stored state, so calls must come in pairs to leave the box raised.
  switch (param) {
    case 0:
      if (st->frame) DrawFrame(w);
      if (st->titleBar) DrawTitleBar(kind, w, *st);
      break;
    case wInGoAway:
      st->closePressed = !st->closePressed;
      DrawCloseBox(kind, w, *st);
      break;
    case wInZoomIn:
    case wInZoomOut:
      st->zoomPressed = !st->zoomPressed;
      DrawZoomBox(kind, w, *st);
      break;
    default:
      break;
  }
  return 0;
}

void DrawGrowBox(WindowPtr w) {
  const WindowDefState* st = GetWindowDefState(w);
  if (!st || !w->visible || !st->growBox) return;
  DrawScope scope;
  Rect g = GrowRect(Bounds(w->contRgn));
  RGBBackColor(&kLightGrey);
  EraseRect(&g);
  if (ZMKXGetNativeMode()) {
    ZMKXDrawControlBackground(26, 0, &g);
  } else {
    RGBForeColor(&kBlack);
    OSKDrawGrowIcon(int16_t(g.left + 2), int16_t(g.top + 2));
  }
}

void GrowOutline(Kind kind, WindowPtr w, intptr_t param) {
  const WindowDefState* st = GetWindowDefState(w);
  const Rect* given = reinterpret_cast<const Rect*>(param);
  if (!st || !given) return;
  // Works on a copy, so the caller's rectangle is not changed.
  Rect r = *given;
  if (st->titleBar) r.top = int16_t(r.top - kTitleBarHeight);
  if (kind == Kind::k0)
    FrameGrow(*st, &r);
  else
    InsetRect(&r, -4, -4);
  FrameRect(&r);
  if (st->titleBar) {
    // The top moves to the line under the title, and the grow box's vertical line below then
    // starts from there and not from the outline's top.
    r.top = int16_t(r.top + 22);
    MoveTo(r.left, r.top);
    LineTo(int16_t(r.right - 2), r.top);
  }
  if (st->growBox) {
    MoveTo(int16_t(r.right - 20), int16_t(r.top + 1));
    LineTo(int16_t(r.right - 20), int16_t(r.bottom - 2));
    MoveTo(r.left, int16_t(r.bottom - 20));
    LineTo(int16_t(r.right - 2), int16_t(r.bottom - 20));
  }
}

int32_t Dispatch(Kind kind, int16_t variant, WindowPtr w, int16_t message, intptr_t param) {
  if (!w) return 0;
  switch (message) {
    case wDraw:
      return Draw(kind, w, param);
    case wHit:
      return Hit(kind, w, HitPoint(param));
    case wCalcRgns:
      CalcRegions(kind, w);
      return 0;
    case wNew:
      return New(kind, variant, w);
    case wDispose:
      if (w->dataHandle) DisposeHandle(w->dataHandle);
      // Cleared so that a later message finds no state and a second disposal does nothing.
      w->dataHandle = nullptr;
      return 0;
    case wGrow:
      GrowOutline(kind, w, param);
      return 0;
    case wDrawGIcon:
      DrawGrowBox(w);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

WindowDefState* GetWindowDefState(WindowPtr window) {
  if (!window || !window->dataHandle || !*window->dataHandle) return nullptr;
  // A handle of another size is not taken for this record. The pointer returned goes straight into
  // the handle's block, so it must not be kept across disposal or a new wNew.
  if (GetHandleSize(window->dataHandle) != Size(sizeof(WindowDefState))) return nullptr;
  return reinterpret_cast<WindowDefState*>(*window->dataHandle);
}

void GetWindowStructRect(WindowPtr window, Rect* rect) {
  const WindowDefState* st = GetWindowDefState(window);
  if (!st || !rect) return;
  // Our windows have no native frame: the drawn frame's sizes stand for the system's.
  StructOf(*st, rect);
}

void DrawTruncatedTitle(ConstStr255Param text, int16_t width) {
  if (!text) return;
  if (StringWidth(text) <= width) {
    DrawString(text);
    return;
  }
  // Room for the ellipsis is set aside first. With width 65, an ellipsis of 12 and characters of
  // 10, the room is 53 and five characters are drawn.
  const int32_t room = width - CharWidth(kTitleEllipsis);
  int32_t sum = 0;
  int n = 0;
  while (n < text[0]) {
    sum += CharWidth(text[1 + n]);
    if (sum > room) break;
    ++n;
  }
  // When not even one character fits, the ellipsis stands alone.
  if (n > 0) DrawText(text + 1, 0, int16_t(n));
  DrawChar(kTitleEllipsis);
}

int32_t WindowDefProc0(int16_t varCode, WindowPtr window, int16_t message, intptr_t param) {
  return Dispatch(Kind::k0, varCode, window, message, param);
}
int32_t WindowDefProc8(int16_t varCode, WindowPtr window, int16_t message, intptr_t param) {
  return Dispatch(Kind::k8, varCode, window, message, param);
}
int32_t WindowDefProc9(int16_t varCode, WindowPtr window, int16_t message, intptr_t param) {
  return Dispatch(Kind::k9, varCode, window, message, param);
}
