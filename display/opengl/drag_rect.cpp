#include "display/opengl/drag_rect.h"

#include "display/geowindow/geo_ports.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "platform/events.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

constexpr size_t kPrefsDragRectStyle = 3156;
constexpr int16_t kFirstViewportWindow = 337;
constexpr int16_t kLastPopupViewWindow = 368;
constexpr uint8_t kFillAlpha = 0x33;
// The frame pattern of the pattern flag: diagonal bands.
constexpr uint8_t kFramePattern[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};

uint32_t TableBGR(int n) {
  uint8_t r = 0, g = 0, b = 0;
  GetOpenGLRender()->TableColor8(n, &r, &g, &b);
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

RGBColor ToRGB(uint32_t c) {
  return RGBColor{uint16_t((c & 0xFF) * 0x101), uint16_t(((c >> 8) & 0xFF) * 0x101), uint16_t(((c >> 16) & 0xFF) * 0x101)};
}

bool EmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

Rect Spanned(Point a, Point b, int32_t width, int32_t height) {
  Rect r;
  r.left = int16_t(std::max<int32_t>(std::min(a.h, b.h), 0));
  r.top = int16_t(std::max<int32_t>(std::min(a.v, b.v), 0));
  r.right = int16_t(std::min<int32_t>(std::max(a.h, b.h), width));
  r.bottom = int16_t(std::min<int32_t>(std::max(a.v, b.v), height));
  return r;
}

}  // namespace

bool IsGeomWindowClass(WindowPtr window) {
  if (!window) return false;
  const int16_t n = ZMKXGetWindowNumber(window);
  return n == kGeoWindowSlot || (n >= kFirstViewportWindow && n <= kLastPopupViewWindow) ||
         (window == GetGeoWindow());
}

void DragRectColours(bool alphaStyle, bool pattern, uint32_t colour, int32_t thickness, uint32_t* fill,
                     uint32_t* frame, int32_t* drawnThickness) {
  uint32_t f = colour, fr = colour;
  int32_t t = thickness;
  if (alphaStyle) {
    t = 1;
    if (pattern) {
      f = TableBGR(53);
      fr = TableBGR(52);
    } else {
      fr = 0xFF9933;
      f = 0xEF645A;
    }
  }
  if (fill) *fill = f;
  if (frame) *frame = fr;
  if (drawnThickness) *drawnThickness = t;
}

CDrawDragRect::CDrawDragRect() {
  COpenGLRender* r = GetOpenGLRender();
  if (WindowPtr geo = GetGeoWindow()) {
    r->SelectDrawable(GrafPtr(geo));
    if (!IsGLActive()) r->AttachWindow(GrafPtr(geo));
  }
  portMode = !IsGLActive();
  vendorWorkaround = r->IsVendorWorkaround() != 0;
  alphaStyle = r->GetPrefsInt(kPrefsDragRectStyle) != 0;
}

void CDrawDragRect::Start(WindowPtr window, Point startPoint, uint32_t colour, int32_t width, int32_t pat, int32_t ex) {
  if (window != GetGeoWindow()) portMode = true;
  window_ = window;
  pattern = pat;
  extra = ex;
  start = startPoint;
  const Rect client = window ? GetWindowPort(window)->portRect : Rect{0, 0, 0, 0};
  clientWidth = client.right - client.left;
  clientHeight = client.bottom - client.top;
  current = Rect{start.v, start.h, start.v, start.h};
  DragRectColours(alphaStyle, pattern != 0, colour, width, &fillColour, &frameColour, &thickness);
  if (!IsGeomWindowClass(window)) portMode = true;
  if (!portMode) GetOpenGLRender()->AttachWindow(GrafPtr(window));
}

void CDrawDragRect::Prepare() {
  if (portMode) {
    if (alphaStyle && window_) {
      GrafPtr saved = GetQDPort();
      SetPort(GetWindowPort(window_));
      savedPort_.assign(size_t(clientWidth) * size_t(clientHeight), 0);
      for (int32_t v = 0; v < clientHeight; ++v)
        for (int32_t h = 0; h < clientWidth; ++h) {
          RGBColor c;
          GetCPixel(int16_t(h), int16_t(v), &c);
          savedPort_[size_t(v) * size_t(clientWidth) + size_t(h)] =
              uint32_t(c.red >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8) << 16;
        }
      SetPort(saved);
    }
    return;
  }
  GLC(glPushAttrib(GL_ALL_ATTRIB_BITS));
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glOrtho(vp[0], vp[0] + vp[2], vp[1] + vp[3], vp[1], -1, 1));
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glDisable(GL_LIGHTING));
  GLC(glDisable(GL_DEPTH_TEST));
  GLC(glDisable(GL_BLEND));
  GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  GLC(glEnable(GL_COLOR_MATERIAL));
  GetOpenGLRender()->SelectDrawBuffer(false);
  // The front buffer as the drawable names it (a framebuffer object's attachment off-screen).
  if (GLSurface* d = GetOpenGLRender()->CurrentDevice()->Drawable()) d->SelectReadBuffer(false);
  if (alphaStyle) {
    GLC(glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpack_[0]));
    GLC(glGetIntegerv(GL_UNPACK_SKIP_ROWS, &unpack_[1]));
    GLC(glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &unpack_[2]));
    saved_.assign(size_t(clientWidth) * size_t(clientHeight) * 4, 0);
    GLC(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GLC(glReadPixels(0, 0, clientWidth, clientHeight, GL_RGBA, GL_UNSIGNED_BYTE, saved_.data()));
  }
}

void CDrawDragRect::Draw(const Rect& r) {
  if (!begun) Prepare();
  begun = true;
  if (portMode)
    DrawPort(r);
  else
    DrawGL(r);
}

void CDrawDragRect::DrawPort(const Rect& r) {
  if (!window_) return;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(window_));
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  if (alphaStyle) {
    if (!EmptyRect(r)) {
      // The fill blended at constant alpha over the saved copy, then the frame.
      const uint32_t f = fillColour;
      for (int32_t v = std::max<int32_t>(r.top, 0); v < std::min<int32_t>(r.bottom, clientHeight); ++v)
        for (int32_t h = std::max<int32_t>(r.left, 0); h < std::min<int32_t>(r.right, clientWidth); ++h) {
          const uint32_t under = savedPort_[size_t(v) * size_t(clientWidth) + size_t(h)];
          uint32_t out = 0;
          for (int k = 0; k < 3; ++k) {
            const uint32_t a = (under >> (8 * k)) & 0xFF, b = (f >> (8 * k)) & 0xFF;
            out |= ((a * (255 - kFillAlpha) + b * kFillAlpha) / 255) << (8 * k);
          }
          const RGBColor c = ToRGB(out);
          SetCPixel(int16_t(h), int16_t(v), &c);
        }
      const RGBColor frame = ToRGB(frameColour);
      RGBForeColor(&frame);
      if (pattern == 1) {
        Pattern p;
        std::copy(kFramePattern, kFramePattern + 8, p.pat);
        PenPat(&p);
      }
      FrameRect(&r);
    }
  } else {
    // An inverted frame of the thickness: drawn again, it is gone.
    PenSize(int16_t(thickness), int16_t(thickness));
    PenMode(patXor);
    FrameRect(&r);
  }
  SetPenState(&pen);
  SetPort(saved);
}

void CDrawDragRect::DrawGL(const Rect& given) {
  COpenGLRender* render = GetOpenGLRender();
  render->SelectDrawBuffer(false);
  GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
  const Rect r{int16_t(given.top + 3), int16_t(given.left + 3), int16_t(given.bottom - 3), int16_t(given.right - 3)};
  if (EmptyRect(r)) {
    render->SelectDrawBuffer(true);
    return;
  }
  auto colour = [](uint32_t c, uint8_t alpha) {
    glColor4ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF), alpha);
    CheckGLCall("glColor4ub", __LINE__, __FILE__);
  };
  if (!alphaStyle) {
    GLC(glEnable(GL_BLEND));
    GLC(glEnable(GL_COLOR_LOGIC_OP));
    GLC(glLogicOp(GL_INVERT));
  } else {
    GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
    GLC(glDisable(GL_COLOR_LOGIC_OP));
    GLC(glDisable(GL_CULL_FACE));
    colour(fillColour, kFillAlpha);
    GLC(glEnable(GL_BLEND));
    glBegin(GL_QUADS);
    glVertex2i(r.left, r.top);
    glVertex2i(r.right, r.top);
    glVertex2i(r.right, r.bottom);
    glVertex2i(r.left, r.bottom);
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
    GLC(glDisable(GL_BLEND));
  }
  colour(frameColour, 0xFF);
  if (pattern) {
    GLC(glEnable(GL_LINE_STIPPLE));
    GLC(glLineStipple(3, 0x5555));
  } else {
    GLC(glDisable(GL_LINE_STIPPLE));
  }
  GLC(glLineWidth(GLfloat(thickness)));
  glBegin(GL_LINE_STRIP);
  glVertex2i(r.left, r.top);
  glVertex2i(r.right, r.top);
  glVertex2i(r.right, r.bottom);
  glVertex2i(r.left, r.bottom);
  glVertex2i(r.left, r.top);
  glEnd();
  CheckGLCall("glEnd()", __LINE__, __FILE__);
  if (!vendorWorkaround) GLC(glFlush());
  if (!alphaStyle) {
    GLC(glDisable(GL_COLOR_LOGIC_OP));
    GLC(glDisable(GL_BLEND));
    GLC(glLogicOp(GL_COPY));
  }
  GLC(glDisable(GL_LINE_SMOOTH));
  // Our screen is the window's port: it shows the front buffer.
  render->ShowFrontBuffer();
  render->SelectDrawBuffer(true);
}

void CDrawDragRect::Erase() {
  if (!begun || !shown) return;
  if (!alphaStyle) {
    Draw(previous);
    return;
  }
  if (portMode) {
    if (!window_) return;
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(window_));
    const Rect g{int16_t(previous.top - 1), int16_t(previous.left - 1), int16_t(previous.bottom + 1),
                 int16_t(previous.right + 1)};
    for (int32_t v = std::max<int32_t>(g.top, 0); v < std::min<int32_t>(g.bottom, clientHeight); ++v)
      for (int32_t h = std::max<int32_t>(g.left, 0); h < std::min<int32_t>(g.right, clientWidth); ++h) {
        const RGBColor c = ToRGB(savedPort_[size_t(v) * size_t(clientWidth) + size_t(h)]);
        SetCPixel(int16_t(h), int16_t(v), &c);
      }
    SetPort(saved);
    return;
  }
  const Rect& p = previous;
  if (EmptyRect(p)) return;
  COpenGLRender* render = GetOpenGLRender();
  render->SelectDrawBuffer(false);
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GLC(glPixelStorei(GL_UNPACK_ROW_LENGTH, clientWidth));
  GLC(glPixelStorei(GL_UNPACK_SKIP_ROWS, clientHeight - p.bottom));
  GLC(glPixelStorei(GL_UNPACK_SKIP_PIXELS, p.left));
  GLC(glRasterPos2i(p.left, p.bottom));
  GLC(glDrawPixels(p.right - p.left, p.bottom - p.top, GL_RGBA, GL_UNSIGNED_BYTE, saved_.data()));
  if (!vendorWorkaround) GLC(glFlush());
  render->ShowFrontBuffer();
  render->SelectDrawBuffer(true);
}

CDrawDragRect::~CDrawDragRect() {
  if (!begun || portMode) return;
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPopMatrix());
  GLC(glPopAttrib());
  if (alphaStyle) {
    GLC(glPixelStorei(GL_UNPACK_ROW_LENGTH, unpack_[0]));
    GLC(glPixelStorei(GL_UNPACK_SKIP_ROWS, unpack_[1]));
    GLC(glPixelStorei(GL_UNPACK_SKIP_PIXELS, unpack_[2]));
  }
}

bool COpenGLRender::TrackDragRect(WindowPtr window, int32_t startX, int32_t startY, int32_t minimum, uint32_t colour,
                                  int32_t thickness, Rect* out, int32_t pattern, int32_t extra) {
  CDrawDragRect drag;
  FlushEvents(3, 0);
  drag.Start(window, Point{int16_t(startY), int16_t(startX)}, colour, thickness, pattern, extra);
  if (!StillDown() || !window) {
    if (out) *out = drag.current;
    return false;
  }
  GrafPtr saved = GetQDPort();
  GrafPtr port = GetWindowPort(window);
  bool cancelled = false;
  for (;;) {
    EventRecord e{};
    const bool got = WaitNextEvent(mUpMask | keyDownMask, &e, 0, nullptr);
    if ((got && e.what == keyDown && (e.message & charCodeMask) == 0x1B) || GetAsyncKeyState(VK_ESCAPE) < 0) {
      cancelled = true;
      break;
    }
    Point m;
    const bool up = got && e.what == mouseUp;
    if (up) {
      m = e.where;
      SetPort(port);
      GlobalToLocal(&m);
    } else {
      SetPort(port);
      GetMouse(&m);
    }
    SetPort(saved);
    drag.final = up || !StillDown();
    drag.previous = drag.current;
    drag.current = Spanned(drag.start, m, drag.clientWidth, drag.clientHeight);
    const bool changed = !SameRect(drag.previous, drag.current);
    if (changed || drag.final) {
      drag.Erase();
      if (!drag.final) drag.shown = true;
      if (drag.final) break;
    }
    if (changed) drag.Draw(drag.current);
  }
  if (cancelled) {
    if (drag.begun && drag.shown) {
      if (drag.alphaStyle) {
        drag.previous = drag.current;
        drag.Erase();
        drag.shown = false;
      } else {
        drag.Draw(drag.current);
      }
    }
    drag.current = Rect{drag.start.v, drag.start.h, drag.start.v, drag.start.h};
  }
  GLDrawn() = 0;
  FlushEvents(0xFFFF, 0);
  if (out) *out = drag.current;
  return std::abs(drag.current.top - drag.current.bottom) > minimum &&
         std::abs(drag.current.left - drag.current.right) > minimum;
}
