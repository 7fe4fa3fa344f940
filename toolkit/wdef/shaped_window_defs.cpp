/*
 * Computes, draws and hit-tests window frames that have no title bar. For each definition the
 * regions message sets the content and structure regions from the port rectangle, and drawing and
 * hit-testing then read those regions, so regions must be calculated before either gives a useful
 * result. Frame thickness is therefore decided in the region step alone, and the panel's drawing
 * has to match it. Drawing state is saved and restored around the painting.
 */
#include "toolkit/wdef/shaped_window_defs.h"

#include <algorithm>

#include "platform/themed_controls.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wdef/frame_drawing.h"

namespace {

using wdef::DrawScope;
using wdef::GlobalPortRect;
using wdef::HitPoint;

// Definition 4's way to P: the port rectangle less the top-left of the port's pixel bounds.
Rect PanelPortRect(WindowPtr w) {
  // Works from the window's own fields, so unlike GlobalPortRect it does not switch the port.
  const Rect b = w->pixMapRec.bounds;
  Rect r = w->portRect;
  OffsetRect(&r, int16_t(-b.left), int16_t(-b.top));
  // The bounds' top-left is the local origin's offset from the port's global position.
  OffsetRect(&r, w->globalOrigin.h, w->globalOrigin.v);
  return r;
}

// A negative inset moves every edge outward: grown by 4, a box from 10 to 50 runs from 6 to 54.
Rect Grown(Rect r, int16_t by) {
  InsetRect(&r, int16_t(-by), int16_t(-by));
  return r;
}

bool RendererShapesWindows() {
  // A hook that is not set counts as no.
  const ToolkitHooks& h = GetToolkitHooks();
  return h.rendererShapesWindows && h.rendererShapesWindows();
}

int32_t HitContentThenFrame(WindowPtr w, Point p) {
  // The content lies inside the structure, so it must be tested first; the other way round each
  // content click would answer as a drag.
  if (PtInRgn(p, w->contRgn)) return wInContent;
  return PtInRgn(p, w->strucRgn) ? wInDrag : wNoHit;
}

// Points on a frame count as a miss here, so such a window cannot be dragged by its edge.
int32_t HitContentOnly(WindowPtr w, Point p) { return PtInRgn(p, w->contRgn) ? wInContent : wNoHit; }

// ---- 2: oval

// Region recording needs a port: the window's own, given back after.
class RecordScope {
 public:
  // OpenRgn records in the current port and CloseRgn ends that recording, so the scope has to
  // outlive both calls.
  explicit RecordScope(WindowPtr w) {
    GetPort(&saved_);
    SetPort(w);
  }
  ~RecordScope() {
    if (saved_) SetPort(saved_);
  }

 private:
  GrafPtr saved_ = nullptr;
};

void OvalRegions(WindowPtr w) {
  const Rect p = GlobalPortRect(w);
  RecordScope scope(w);
  OpenRgn();
  FrameOval(&p);
  CloseRgn(w->contRgn);
  const Rect g = Grown(p, 4);
  if (RendererShapesWindows()) {
    // The structure is then the full box and not an oval, so its corners belong to the window and
    // a hit there answers as a drag.
    RectRgn(w->strucRgn, &g);
    return;
  }
  OpenRgn();
  FrameOval(&g);
  CloseRgn(w->strucRgn);
}

void DrawOval(WindowPtr w) {
  if (!w->visible) return;
  DrawScope scope;
  const bool shaped = RendererShapesWindows();
  // The regions are made again with the hook's present answer, so that the ring below and the
  // themed backgrounds agree with it.
  if (shaped) OvalRegions(w);
  RgnHandle ring = NewRgn();
  if (!ring) return;
  // Structure less content keeps the paint off the window's content.
  DiffRgn(w->strucRgn, w->contRgn, ring);
  PenNormal();
  RGBColor c = ZmkColor(11);
  RGBForeColor(&c);
  PaintRgn(ring);
  DisposeRgn(ring);
  c = ZmkColor(15);
  RGBForeColor(&c);
  FrameRgn(w->strucRgn);
  if (shaped) {
    // The themed backgrounds take rectangles, so the regions' bounding boxes stand in for the
    // ovals.
    const Rect s = (**w->strucRgn).rgnBBox;
    const Rect inner = Grown((**w->contRgn).rgnBBox, 1);
    ZMKXDrawControlBackground(38, 0, &s);
    ZMKXDrawControlBackground(39, 0, &inner);
  }
}

// ---- 3, 5: callouts

void CalloutRegions(WindowPtr w, int16_t variant, bool rounded) {
  const Rect p = GlobalPortRect(w);
  RectRgn(w->contRgn, &p);
  // The content stays the plain port rectangle, and only the structure takes the rounding and the
  // pointer. A port from 100 to 200 gives a box from 97 to 203.
  const Rect g = Grown(p, 3);
  if (rounded) {
    RecordScope scope(w);
    OpenRgn();
    FrameRoundRect(&g, 12, 12);
    CloseRgn(w->strucRgn);
  } else {
    RectRgn(w->strucRgn, &g);
  }
  // Joined last, because both branches above replace the structure region. The pointer starts from
  // the grown box and so lies outside the content.
  AddCalloutPointer(w->strucRgn, &g, variant);
}

void DrawCallout(WindowPtr w, bool rounded) {
  // The rounded callout leaves its drawing out in native mode, though its regions are still
  // calculated; the square one draws in both modes.
  if (!w->visible || (rounded && ZMKXGetNativeMode())) return;
  DrawScope scope;
  PenNormal();
  const RGBColor fill = rounded ? ZmkColor(9) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  const RGBColor edge = rounded ? RGBColor{0, 0, 0} : RGBColor{0xFFFF, 0, 0};
  RGBForeColor(&fill);
  // Fills the whole structure, content included, where the oval and the thin frame paint only a
  // ring. The outline follows, so that the fill does not cover it.
  PaintRgn(w->strucRgn);
  RGBForeColor(&edge);
  FrameRgn(w->strucRgn);
}

// ---- 4: bevelled panel

void PanelRegions(WindowPtr w) {
  // Must be read before RectRgn replaces the structure: native mode shifts both new regions by the
  // old structure's top-left.
  Rect before = (**w->strucRgn).rgnBBox;
  const Rect p = PanelPortRect(w);
  RectRgn(w->contRgn, &p);
  const Rect g = Grown(p, 4);
  RectRgn(w->strucRgn, &g);
  if (ZMKXGetNativeMode()) {
    OffsetRgn(w->contRgn, before.left, before.top);
    OffsetRgn(w->strucRgn, before.left, before.top);
  }
}

void TopLeftPass(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  // The pen paints to the right of and below its point, so the far ends stop one short to stay
  // inside. For a box from 0 to 10 the line runs from (9,0) through (0,0) to (0,9).
  MoveTo(int16_t(r.right - 1), r.top);
  LineTo(r.left, r.top);
  LineTo(r.left, int16_t(r.bottom - 1));
}

void BottomRightPass(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  // Starts and ends one pixel in, which leaves the two shared corners in the colour of
  // TopLeftPass.
  MoveTo(int16_t(r.left + 1), int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), int16_t(r.top + 1));
}

void DrawPanel(WindowPtr w) {
  constexpr RGBColor kNearWhite{0xFFFE, 0xFFFE, 0xFFFE};
  constexpr RGBColor kLight{0xD2D2, 0xD2D2, 0xD2D1};
  constexpr RGBColor kMid{0x9B9B, 0x9B9B, 0x9B99};
  constexpr RGBColor kDark{0x5050, 0x5050, 0x504C};
  constexpr RGBColor kNearBlack{0x2323, 0x2323, 0x231F};
  // Four one-pixel rings, each inset by 1, fill the 4-pixel frame set by PanelRegions; changing
  // one thickness means changing the other. Colours and pen are left altered here, and the scope
  // in WindowDefProc4 gives them back.
  Rect r = (**w->strucRgn).rgnBBox;
  PenNormal();
  TopLeftPass(r, kNearWhite);
  BottomRightPass(r, kNearBlack);
  InsetRect(&r, 1, 1);
  TopLeftPass(r, kLight);
  BottomRightPass(r, kDark);
  InsetRect(&r, 1, 1);
  RGBForeColor(&kMid);
  FrameRect(&r);
  InsetRect(&r, 1, 1);
  // Light and dark change places against the outer ring, so the inner edge looks sunken.
  TopLeftPass(r, kNearBlack);
  BottomRightPass(r, kNearWhite);
}

// ---- 6: thin frame

void ThinRegions(WindowPtr w) {
  const Rect p = GlobalPortRect(w);
  RectRgn(w->contRgn, &p);
  const Rect g = Grown(p, 2);
  RectRgn(w->strucRgn, &g);
}

void DrawThin(WindowPtr w) {
  if (!w->visible) return;
  DrawScope scope;
  RgnHandle ring = NewRgn();
  // Without a region nothing is painted, and the scope still restores the port's state.
  if (!ring) return;
  DiffRgn(w->strucRgn, w->contRgn, ring);
  PenNormal();
  const RGBColor dark{0x8000, 0x8000, 0x8000};
  RGBForeColor(&dark);
  PaintRgn(ring);
  DisposeRgn(ring);
}

}  // namespace

// Builds a triangle with two base points on one side of the box and a tip 18 pixels outside it,
// then adds it to the region in row spans. The variants go clockwise from the upper left side. For
// variant 0 on a box with left 100 and top 50, the base points are (100,59) and (100,68) and the
// tip is (82,50).
void AddCalloutPointer(RgnHandle rgn, const Rect* r, int16_t variant) {
  if (!rgn || !r || variant < 0 || variant > 7) return;
  const int16_t t = r->top, l = r->left, b = r->bottom, rt = r->right;
  struct P {
    int h, v;
  };
  P a{}, tip{}, c{};
  switch (variant) {
    case 0: a = {l, t + 9}, tip = {l - 18, t}, c = {l, t + 18}; break;
    case 1: a = {l + 9, t}, tip = {l, t - 18}, c = {l + 18, t}; break;
    case 2: a = {rt - 9, t}, tip = {rt, t - 18}, c = {rt - 18, t}; break;
    case 3: a = {rt, t + 9}, tip = {rt + 18, t}, c = {rt, t + 18}; break;
    case 4: a = {rt, b - 9}, tip = {rt + 18, b}, c = {rt, b - 18}; break;
    case 5: a = {rt - 9, b}, tip = {rt, b + 18}, c = {rt - 18, b}; break;
    case 6: a = {l + 9, b}, tip = {l, b + 18}, c = {l + 18, b}; break;
    default: a = {l, b - 9}, tip = {l - 18, b}, c = {l, b - 18}; break;
  }
  // The pixels whose centres lie inside the triangle (its edges included), row by row.
  auto side = [](P p, P q, double h, double v) { return (q.h - p.h) * (v - p.v) - (q.v - p.v) * (h - p.h); };
  const int top = std::min({a.v, tip.v, c.v}), bottom = std::max({a.v, tip.v, c.v});
  const int left = std::min({a.h, tip.h, c.h}), right = std::max({a.h, tip.h, c.h});
  // One scratch region serves all the spans; if it cannot be had, rgn stays without a pointer.
  RgnHandle row = NewRgn();
  if (!row) return;
  for (int v = top; v < bottom; ++v) {
    int from = -1;
    for (int h = left; h <= right; ++h) {
      bool in = false;
      if (h < right) {
        // The half moves the test to the pixel's centre. A centre is inside when the three side
        // values do not mix signs, so the corners may run either way round, as they do among the
        // variants.
        const double x = h + 0.5, y = v + 0.5;
        const double d1 = side(a, tip, x, y), d2 = side(tip, c, x, y), d3 = side(c, a, x, y);
        in = !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
      }
      if (in && from < 0) from = h;
      if (!in && from >= 0) {
        // Here h is the first column outside, which suits a rectangle's exclusive right edge:
        // pixels 90 to 95 give 90 and 96.
        const Rect span{int16_t(v), int16_t(from), int16_t(v + 1), int16_t(h)};
        RectRgn(row, &span);
        UnionRgn(rgn, row, rgn);
        from = -1;
      }
    }
  }
  DisposeRgn(row);
}

int32_t WindowDefProc2(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw: DrawOval(window); return 0;
    case wHit: return HitContentThenFrame(window, HitPoint(param));
    case wCalcRgns: OvalRegions(window); return 0;
    default: return 0;
  }
}

int32_t WindowDefProc3(int16_t varCode, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw: DrawCallout(window, true); return 0;
    case wHit: return HitContentThenFrame(window, HitPoint(param));
    case wCalcRgns: CalloutRegions(window, varCode, true); return 0;
    default: return 0;
  }
}

int32_t WindowDefProc4(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  DrawScope scope;  // every message: port, pen and colours come back
  // DrawPanel draws at the structure region's coordinates in whichever port is current, so this
  // choice decides where the bevel lands.
  if (!ZMKXGetNativeMode()) {
    CGrafPtr wmgr = nullptr;
    GetCWMgrPort(&wmgr);
    SetPort(wmgr);
  } else {
    SetPort(window);
  }
  switch (message) {
    case wDraw: DrawPanel(window); return 0;
    case wHit: return HitContentOnly(window, HitPoint(param));
    case wCalcRgns: PanelRegions(window); return 0;
    default: return 0;
  }
}

int32_t WindowDefProc5(int16_t varCode, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw: DrawCallout(window, false); return 0;
    case wHit: return HitContentThenFrame(window, HitPoint(param));
    case wCalcRgns: CalloutRegions(window, varCode, false); return 0;
    default: return 0;
  }
}

int32_t WindowDefProc6(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw: DrawThin(window); return 0;
    case wHit: return HitContentThenFrame(window, HitPoint(param));
    case wCalcRgns: ThinRegions(window); return 0;
    default: return 0;
  }
}

int32_t WindowDefProc7(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw: return 0;
    case wHit: return HitContentOnly(window, HitPoint(param));
    case wCalcRgns: {
      const Rect p = GlobalPortRect(window);
      // Both regions get the same rectangle, so there is no frame to draw or to hit.
      RectRgn(window->contRgn, &p);
      RectRgn(window->strucRgn, &p);
      return 0;
    }
    default: return 0;
  }
}
