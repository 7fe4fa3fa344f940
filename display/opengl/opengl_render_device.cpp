/*
 * Runs the GL contexts behind each drawable: it makes them on GLX or, failing that, on EGL, sets
 * up view and lights, clears, draws pending lines, picks, reads pixels back and presents.
 * CreateContext comes first; Activate then makes the context current and SetupView loads the
 * matrices that drawing, projection and picking rely on. While a capture context exists, Drawable
 * prefers it to the window's, so reading and view setup follow the capture. Colour, stipple, width
 * and logic operation are cached per device to skip repeated GL calls, so code that sets them
 * directly must bring the cache back in step. The selection and drawn flags are shared by all
 * devices, as is the list of contexts from which new ones take a sharing partner.
 */
#include "display/opengl/opengl_render_device.h"

#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/gl_surface_form.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/glx_display.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/view_camera.h"
#include "platform/x11/x11_screen.h"
#include "services/log.h"

// Defined ahead of the GL headers below so that they declare prototypes for later entry points
// such as glWindowPos2i.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

// The call's own text goes to CheckGLCall, and the do/while makes the macro one statement, usable
// in an unbraced if/else. It must not wrap calls between glBegin and glEnd, where glGetError is
// not allowed; that is why the vertices go bare and just glEnd is wrapped.
#define GLC(call)                               \
  do {                                          \
    call;                                       \
    CheckGLCall(#call, __LINE__, __FILE__);     \
  } while (0)

namespace {

struct CheckState {
  bool on = false;
  // Keeps the earliest error, since later ones are often consequences of it; zero means none so
  // far.
  uint32_t first = 0;
  GLCallObserver observer = nullptr;
};
CheckState& C() {
  static CheckState s;
  return s;
}

// Every context made, in creation order: new window contexts share with the first one.
// Kept to the very end: the renderer's devices unregister from their destructors at exit.
std::vector<GLSurface*>& Shared() {
  static auto* v = new std::vector<GLSurface*>;
  return *v;
}
// Has to run before a surface is deleted, or FirstShared could hand out a dangling pointer. A
// surface that is not listed is ignored.
void Unregister(GLSurface* d) {
  auto& v = Shared();
  v.erase(std::remove(v.begin(), v.end(), d), v.end());
}
// Lists are shared only between contexts of one window system: the first of that kind.
GLSurface* FirstShared(GLSurface::Kind kind) {
  for (GLSurface* d : Shared())
    if (d->SurfaceKind() == kind) return d;
  return nullptr;
}

// A value above zero replaces the choice made by PickPixelFormat for every device; zero leaves the
// choice to it.
int32_t gForcedWindowFormat = 0;

void ReportGlxFailureOnce(const std::string& why) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  KvLogInfo("OpenGL: %s; the geometry window is drawn through EGL", why.c_str());
}

// These four belong to the file and not to a device, so one selection at a time is possible,
// whichever device started it.
bool gSelecting = false;
uint8_t gSelectionOption = 0;
// While nonzero, MarkGLDrawn(true) is recorded in gDrawn; otherwise drawing goes unnoticed.
// Sections that update the window switch it on and off.
uint8_t gTracking = 0;
uint8_t gDrawn = 0;

COpenGl* CurrentDevice() { return GetOpenGLRender()->CurrentDevice(); }

void TableColorF(int n, float rgb[3]) {
  uint8_t c[3];
  (void)c;
  const RGBColor col = GetOpenGLRender()->TableColor(n);
  rgb[0] = float(col.red) / 65535.0f;
  rgb[1] = float(col.green) / 65535.0f;
  rgb[2] = float(col.blue) / 65535.0f;
}

// The table entry as packed bytes (each channel x 255, truncated).
int32_t TablePacked(int n) {
  uint8_t r, g, b;
  GetOpenGLRender()->TableColor8(n, &r, &g, &b);
  // Red is in the low byte: 255, 128, 0 packs to 0x0080FF. SetColor takes the bytes apart in the
  // same order.
  return int32_t(r) | int32_t(g) << 8 | int32_t(b) << 16;
}

// Brings a capability to the wanted state for one scope and puts it back at the end, touching GL
// just when the state found differs. Several guards in a block are undone in reverse order. Both
// ends make GL calls, so the context has to stay current for the whole scope.
class CapabilityGuard {
 public:
  CapabilityGuard(GLenum cap, bool wanted) : cap_(cap) {
    GLboolean found = GL_FALSE;
    GLC(glGetBooleanv(cap, &found));
    found_ = found == GL_TRUE;
    if (found_ != wanted) {
      if (wanted) GLC(glEnable(cap));
      else GLC(glDisable(cap));
      changed_ = true;
    }
  }
  ~CapabilityGuard() {
    if (!changed_) return;
    if (found_) GLC(glEnable(cap_));
    else GLC(glDisable(cap_));
  }
  CapabilityGuard(const CapabilityGuard&) = delete;
  CapabilityGuard& operator=(const CapabilityGuard&) = delete;

 private:
  GLenum cap_;
  bool found_ = false;
  bool changed_ = false;
};

}  // namespace

// ---- GL call checks -----------------------------------------------------------------------------

int CheckGLCall(const char* call, int line, const char* file) {
  (void)line;
  (void)file;
  // The observer hears of each checked call whether or not error checking is on.
  if (C().observer) C().observer(call);
  if (C().on) {
    // glGetError also clears the error it returns, so with checking on, code that asks GL itself
    // afterwards will not see it.
    const GLenum e = glGetError();
    if (e != GL_NO_ERROR && C().first == 0) C().first = e;
  }
  return 0;
}
int VerifyGLCall(int result, const char* call, const char* file, int line) {
  (void)call;
  (void)file;
  (void)line;
  return result;
}
void SetGLCallChecking(bool on) { C().on = on; }
uint32_t FirstGLError() { return C().first; }
void ClearGLErrors() {
  C().first = 0;
  if (EglDrawable::DisplayAvailable()) {
    // Errors are drained one at a time; the limit of 8 keeps the loop finite should GL go on
    // reporting one.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
  }
}
void SetGLCallObserver(GLCallObserver observer) { C().observer = observer; }

std::vector<uint64_t> SharedGLContextHandles() {
  std::vector<uint64_t> out;
  for (const GLSurface* d : Shared()) out.push_back(d->Serial());
  return out;
}

// ---- The pen state and the polyline buffer ------------------------------------------------------

void CopyPortPen(GLPenState* s, const GrafPort* port, uint8_t kind) {
  *s = GLPenState();
  s->kind = kind;
  s->notColorPort = 0;
  // A colour port carries 0xC000 in its row bytes, as its version word.
  if (!port || (uint16_t(port->portBits.rowBytes) & 0xC000) != 0xC000) {
    // For a null or non-colour port the record keeps its default values apart from the kind and
    // this mark.
    s->notColorPort = 1;
    return;
  }
  s->penWidth = port->pnSize.h;
  std::memcpy(s->penPattern, port->pnPat.pat, 8);
  s->textMode = port->txMode;
  s->penMode = port->pnMode;
  s->fore = port->rgbFgColor;
  // The pen's location becomes the first point of the next stroke in GLPolylineBuffer::Start.
  s->penH = port->pnLoc.h;
  s->penV = port->pnLoc.v;
  // A port without a clip region leaves the default box.
  if (port->clipRgn && *port->clipRgn) s->clipBox = (**port->clipRgn).rgnBBox;
  std::memcpy(s->fillPattern, port->fillPat.pat, 8);
  std::memcpy(s->backPattern, port->bkPat.pat, 8);
  s->back = port->rgbBkColor;
}

// Compares style and clip but not penH and penV: a moved pen is no change of style, and Flush
// compares the position separately.
bool SamePenState(const GLPenState& a, const GLPenState& b) {
  return a.kind == b.kind && a.notColorPort == b.notColorPort && a.penWidth == b.penWidth &&
         std::memcmp(a.penPattern, b.penPattern, 8) == 0 && a.textMode == b.textMode && a.penMode == b.penMode &&
         a.fore.red == b.fore.red && a.fore.green == b.fore.green && a.fore.blue == b.fore.blue &&
         a.clipBox.top == b.clipBox.top && a.clipBox.left == b.clipBox.left && a.clipBox.bottom == b.clipBox.bottom &&
         a.clipBox.right == b.clipBox.right && std::memcmp(a.fillPattern, b.fillPattern, 8) == 0 &&
         std::memcmp(a.backPattern, b.backPattern, 8) == 0 && a.back.red == b.back.red &&
         a.back.green == b.back.green && a.back.blue == b.back.blue;
}

void GLPolylineBuffer::Start(const GLPenState& s) {
  pen_ = s;
  count_ = 0;
  // The buffer starts with the pen's location, so a count of 1 means that no segment is pending
  // yet.
  points_[0][0] = s.penH;
  points_[0][1] = s.penV;
  count_ = 1;
}

void GLPolylineBuffer::Append(Point p) {
  if (count_ >= kCapacity) {
    // Drawn as collected; the next stroke goes on from the last point.
    GLPenState s = pen_;
    s.penH = points_[count_ - 1][0];
    s.penV = points_[count_ - 1][1];
    // The full buffer passes Flush's early test, is drawn and starts again with its last point at
    // index 0. The new point goes to index 1, so the line has no gap at the seam.
    Flush(s, false);
  }
  points_[count_][0] = p.h;
  points_[count_][1] = p.v;
  ++count_;
}

void GLPolylineBuffer::Flush(const GLPenState& s, bool force) {
  // An unforced call returns at once when the stroke can simply go on: there is room, the style is
  // the same and the pen stands at the last point. In the other cases the segments are drawn and a
  // new stroke starts at the given pen.
  const bool full = count_ >= kCapacity;
  if (!force && !full && count_ > 0 && SamePenState(s, pen_) && s.penH == points_[count_ - 1][0] &&
      s.penV == points_[count_ - 1][1])
    return;
  if (count_ > 1) {
    // The pen's own colour, width and stipple come with the port drawing state.
    device_->SetLineWidth(pen_.penWidth > 0 ? double(pen_.penWidth) : 1.0);
    GLC(glEnableClientState(GL_VERTEX_ARRAY));
    GLC(glVertexPointer(2, GL_INT, 0, points_));
    if (IsLineStippled()) {
      const COpenGLRender* r = GetOpenGLRender();
      const bool inverted = r->CaptureMode() && r->FrameMode() == 1;
      // A dashed stroke is drawn segment by segment, which restarts the stipple at every point.
      // Each segment is first drawn solid in the background colour, so the gaps between dashes
      // cover what lay beneath. Three points give the segments 0-1 and 1-2. The inverted capture
      // leaves the solid pass out.
      for (int32_t i = 0; i + 1 < count_; ++i) {
        if (!inverted) {
          int32_t saved[2];
          BeginBackgroundPen(saved);
          GLC(glDrawArrays(GL_LINE_STRIP, i, 2));
          MarkGLDrawn(true);
          EndBackgroundPen(saved);
        }
        GLC(glDrawArrays(GL_LINE_STRIP, i, 2));
        MarkGLDrawn(true);
      }
    } else {
      GLC(glDrawArrays(GL_LINE_STRIP, 0, count_));
      MarkGLDrawn(true);
    }
    GLC(glDisableClientState(GL_VERTEX_ARRAY));
    // GL is flushed when forced or when the style changed. A stroke cut by a full buffer or a
    // moved pen goes on without waiting for GL.
    if (force || !SamePenState(s, pen_)) GetOpenGLRender()->Flush();
  }
  count_ = 0;
  Start(s);
}

// ---- Render state -------------------------------------------------------------------------------

void ApplyGLColor(int32_t r, int32_t g, int32_t b) {
  COpenGLRender* render = GetOpenGLRender();
  int32_t o[3];
  // The override wins over everything below, including the capture swap and the pre-select alpha.
  if (render->GetOverrideColor(o)) {
    GLC(glColor3ub(GLubyte(o[0]), GLubyte(o[1]), GLubyte(o[2])));
    return;
  }
  if (render->CaptureMode() && render->FrameMode() == 1) {
    // Swaps pure white and pure black in this capture mode and keeps other colours: 255 * 3 = 765
    // turns black and 0 turns white, while a sum of 764 passes unchanged.
    if (r + g + b >= 765) r = g = b = 0;
    else if (r + g + b <= 0) r = g = b = 255;
  }
  if (render->IsPreSelectDrawing())
    GLC(glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(render->GetPrefsInt(kPrefsPreSelectAlpha))));
  else
    GLC(glColor3ub(GLubyte(r), GLubyte(g), GLubyte(b)));
}

void COpenGl::SetColor(int32_t packed) {
  // The cache holds the colour asked for, not the one ApplyGLColor finally sends. Switching the
  // override or the capture mode therefore does not cause a resend by itself; a cached -1 does, as
  // it matches no packed colour.
  if (packed == currentColor_) return;
  GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
  currentColor_ = packed;
  ApplyGLColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

void COpenGl::SetRGBColor(const RGBColor* c) {
  // The high byte of each 16-bit channel is taken: 0xFFFF gives 255 and 0x80FF gives 128. A null
  // colour sends the cached one again without changing the cache.
  const int32_t packed = c ? int32_t(c->red >> 8) | int32_t(c->green >> 8) << 8 | int32_t(c->blue >> 8) << 16 : 0;
  if (c && packed == currentColor_) return;
  GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
  if (c) currentColor_ = packed;
  ApplyGLColor(currentColor_ & 0xFF, (currentColor_ >> 8) & 0xFF, (currentColor_ >> 16) & 0xFF);
}

void COpenGl::SetLineStipple(int32_t kind) {
  // The cache is compared before GL is called, so code that alters the stipple behind it, other
  // than through a guard or a pushed attribute, would leave the two out of step.
  if (kind == stippleKind_) return;
  if (kind == 1) {
    GLC(glEnable(GL_LINE_STIPPLE));
    // GL uses the pattern from its lowest bit and repeats each bit three times, so this gives 24
    // pixels off and then 24 on. The other pattern, 0x5555, alternates 3 on and 3 off.
    GLC(glLineStipple(3, 0xFF00));
  } else if (kind == 2) {
    GLC(glEnable(GL_LINE_STIPPLE));
    GLC(glLineStipple(3, 0x5555));
  } else {
    GLC(glDisable(GL_LINE_STIPPLE));
  }
  stippleKind_ = kind;
}

// Gives back the previous width so that a caller can restore it. A width of -1 or less is stored
// but not sent to GL.
double COpenGl::SetLineWidth(double w) {
  const double was = lineWidth_;
  if (w != lineWidth_) {
    if (w > -1.0) GLC(glLineWidth(GLfloat(w)));
    lineWidth_ = w;
  }
  return was;
}

void COpenGl::SetLogicOp(int32_t kind) {
  if (kind == logicOpKind_) return;
  static const GLenum kOps[16] = {GL_COPY,           GL_NOR, GL_INVERT, GL_NOR, GL_COPY_INVERTED, GL_OR,
                                  GL_XOR,            GL_OR,  GL_COPY,   GL_OR,  GL_INVERT,        GL_NOR,
                                  GL_COPY_INVERTED,  GL_OR,  GL_XOR,    GL_OR};
  // Kinds outside 1 to 15 fall back to plain copying, so entry 0 of the table is not reached.
  // Kinds 6 and 14 both give GL_XOR. The operation takes effect while GL_COLOR_LOGIC_OP is
  // enabled, which is not done here.
  const GLenum op = kind >= 1 && kind <= 15 ? kOps[kind] : GL_COPY;
  GLC(glLogicOp(op));
  logicOpKind_ = kind;
}

bool IsLineStippled() {
  COpenGl* d = CurrentDevice();
  return d && d->StippleKind() != 0;
}

void BeginBackgroundPen(int32_t saved[2]) {
  COpenGl* d = CurrentDevice();
  if (!d) return;
  // The caller keeps these two values and hands them to EndBackgroundPen, so the calls belong in
  // pairs with the same array.
  saved[0] = d->StippleKind();
  saved[1] = d->CurrentColor();
  d->SetLineStipple(0);
  // Entry 5 is the background that EraseRect and ClearFrame also use. A capture takes white in
  // mode 1 and black in mode 3 instead, so that the gaps match its cleared frame.
  int32_t packed = TablePacked(5);
  const COpenGLRender* r = GetOpenGLRender();
  if (r->CaptureMode()) {
    if (r->FrameMode() == 1) packed = 0xFFFFFF;
    else if (r->FrameMode() == 3) packed = 0;
  }
  d->SetColor(packed);
}

void EndBackgroundPen(const int32_t saved[2]) {
  COpenGl* d = CurrentDevice();
  if (!d) return;
  d->SetColor(saved[1]);
  d->SetLineStipple(saved[0]);
}

void FillGLRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  glBegin(GL_POLYGON);
  glVertex2d(left, top);
  glVertex2d(right, top);
  glVertex2d(right, bottom);
  glVertex2d(left, bottom);
  GLC(glEnd());
}

// The rectangle is left, top, right, bottom with rows running downward. With a gradient the
// picture of the whole viewport is drawn again and the scissor box lets just this part through, so
// the patch joins the gradient around it.
void COpenGl::EraseRect(const int32_t r[4]) {
  const int32_t kept = currentColor_;
  const COpenGLRender* render = GetOpenGLRender();
  if (render->GradientBackground() && !render->CaptureMode()) {
    GLC(glPushAttrib(GL_ALL_ATTRIB_BITS));
    {
      CapabilityGuard scissor(GL_SCISSOR_TEST, true);
      GLint vp[4], box[4];
      GLC(glGetIntegerv(GL_VIEWPORT, vp));
      GLC(glGetIntegerv(GL_SCISSOR_BOX, box));
      // GL measures the scissor box from the bottom: in a viewport 600 high, a rectangle whose
      // bottom is 150 starts at 600 - 150 = 450.
      GLC(glScissor(r[0], vp[3] - r[3], r[2] - r[0], r[3] - r[1]));
      CapabilityGuard g1(GL_COLOR_MATERIAL, false), g2(GL_LIGHTING, false), g3(GL_DEPTH_TEST, false),
          g4(GL_CULL_FACE, false), g5(GL_POLYGON_STIPPLE, false), g6(GL_LINE_STIPPLE, false),
          g7(GL_COLOR_LOGIC_OP, true);
      const int32_t x = vp[0], y = vp[1], w = vp[2], h = vp[3];
      // Colours between glBegin and glEnd go straight to GL: no state call is allowed there.
      auto vertex = [&](int n, int32_t vx, int32_t vy) {
        uint8_t c[3];
        render->TableColor8(n, &c[0], &c[1], &c[2]);
        glColor3ub(c[0], c[1], c[2]);
        glVertex2i(vx, vy);
      };
      glBegin(GL_QUADS);
      MarkGLDrawn(true);
      vertex(6, x, y + h);
      vertex(7, x + w, y + h);
      vertex(8, x + w, y);
      vertex(9, x, y);
      // GL_QUADS takes vertices in fours, so the fifth draws nothing; it leaves the colour of
      // entry 6 as the current one.
      vertex(6, x, y + h);
      GLC(glEnd());
      currentColor_ = TablePacked(6);
      GLC(glScissor(box[0], box[1], box[2], box[3]));
    }
    // The guards were undone when the inner block closed, so the attributes are popped over a
    // state that is already consistent.
    GLC(glPopAttrib());
  } else {
    uint8_t c[3];
    render->TableColor8(5, &c[0], &c[1], &c[2]);
    if (render->CaptureMode()) {
      if (render->FrameMode() == 1) c[0] = c[1] = c[2] = 255;
      else if (render->FrameMode() == 3) c[0] = c[1] = c[2] = 0;
    }
    GLC(glColor3ub(c[0], c[1], c[2]));
    currentColor_ = -1;
    GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
    FillGLRect(r[0], r[1], r[2], r[3]);
    return;  // the cached colour stays -1, so the next SetColor is sent
  }
  // The cached colour is set again here because the gradient changed both GL's colour and the
  // cache.
  SetColor(kept);
}

bool COpenGl::ViewportQuery(int32_t, int32_t, int32_t) {
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  return false;
}

namespace {
void ProjectAll(Point3* p, int32_t n, bool unproject) {
  GLint vp[4];
  GLdouble proj[16], model[16];
  // The viewport and matrices are read once from the current context and applied to every point in
  // place, so a view must have been set up beforehand. Window y counts from the bottom here, as
  // usual in GL.
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLC(glGetDoublev(GL_PROJECTION_MATRIX, proj));
  GLC(glGetDoublev(GL_MODELVIEW_MATRIX, model));
  for (int32_t i = 0; i < n; ++i) {
    GLdouble x, y, z;
    if (unproject) gluUnProject(p[i].x, p[i].y, p[i].z, model, proj, vp, &x, &y, &z);
    else gluProject(p[i].x, p[i].y, p[i].z, model, proj, vp, &x, &y, &z);
    p[i] = Point3{x, y, z};
  }
}
}  // namespace

void UnprojectPoints(Point3* p, int32_t n) { ProjectAll(p, n, true); }
void ProjectPoints(Point3* p, int32_t n) { ProjectAll(p, n, false); }

void MarkGLDrawn(bool drawn) {
  // Selection mode produces no pixels, so drawing for a pick must not count as a drawn frame.
  // Otherwise a false argument always clears the flag, while a true one sets it just during
  // tracking.
  if (gSelecting) return;
  if (gTracking || !drawn) gDrawn = drawn ? 1 : 0;
}
bool AcceptPickPoint(const void*) { return true; }
uint8_t& GLDrawTracking() { return gTracking; }
uint8_t& GLDrawn() { return gDrawn; }

// ---- The device ---------------------------------------------------------------------------------

COpenGl::COpenGl() {
  // These are the file's shared flags and not members: constructing any device resets them for the
  // others too.
  gSelecting = false;
  gSelectionOption = 0;
  gDrawn = 0;
}

COpenGl::~COpenGl() {
  // The capture context goes first, and each context leaves the shared list before it is deleted.
  if (bitmapContext_) {
    Unregister(bitmapContext_);
    delete bitmapContext_;
  }
  if (windowContext_) {
    Unregister(windowContext_);
    delete windowContext_;
  }
  ReleaseCurrentGLSurface();
}

// The capture context, while it exists, stands in for the window's in everything that goes through
// this method.
GLSurface* COpenGl::Drawable() const {
  return bitmapContext_ ? static_cast<GLSurface*>(bitmapContext_) : windowContext_;
}
void COpenGl::ForceWindowFormat(int32_t format) { gForcedWindowFormat = format; }
uint64_t COpenGl::ContextHandle() const { return windowContext_ ? windowContext_->Serial() : 0; }
bool COpenGl::IsGLSelecting() { return gSelecting; }
uint8_t COpenGl::SelectionOption() { return gSelecting ? gSelectionOption : 0; }

RgnHandle COpenGl::PickRegion() const {
  RgnHandle rgn = NewRgn();
  Rect r;
  // The region is centred on the pick point: x 100 and width 5 give left 100 - 2 = 98 and right
  // 103. The caller owns the returned region and has to dispose of it.
  const int16_t top = int16_t(pickY_ - pickHeight_ / 2), left = int16_t(pickX_ - pickWidth_ / 2);
  ZMKSetRect(&r, left, top, int16_t(left + pickWidth_), int16_t(top + pickHeight_));
  RectRgn(rgn, &r);
  return rgn;
}

void GLFlushFinish() {
  // glFinish returns when the drawing is complete, so this waits for GL and is costly inside a
  // loop.
  GLC(glFlush());
  GLC(glFinish());
}

// Does the same as CapabilityGuard above, for code in other files, which cannot see the one in the
// unnamed namespace.
GLCapabilityGuard::GLCapabilityGuard(uint32_t capability, bool wanted) : capability_(capability) {
  GLboolean found = GL_FALSE;
  GLC(glGetBooleanv(capability, &found));
  found_ = found == GL_TRUE;
  if (found_ != wanted) {
    if (wanted) GLC(glEnable(capability));
    else GLC(glDisable(capability));
    changed_ = true;
  }
}
GLCapabilityGuard::~GLCapabilityGuard() {
  if (!changed_) return;
  if (found_) GLC(glEnable(capability_));
  else GLC(glDisable(capability_));
}

// Makes the window context, or brings an existing one up to date with the drawable's size. It
// returns 0 on success and -1 when neither GLX nor EGL yields a context. Reusing a context returns
// early and keeps the picture; a new one is cleared at the end.
int32_t COpenGl::CreateContext(GLDrawTarget target, const Rect* bounds) {
  bounds_ = bounds ? *bounds : Rect{0, 0, 64, 64};
  const int32_t w = std::abs(bounds_.right - bounds_.left), h = std::abs(bounds_.bottom - bounds_.top);
  windowDC_ = target;
  GlxDisplay* glx = GlxFormDisplay();
  const GLSurface::Kind kind = glx ? GLSurface::Kind::kGlx : GLSurface::Kind::kEgl;
  if (windowContext_ && windowContext_->SurfaceKind() != kind) {
    // The form changed (the X window went away, say): the context is made again on the other.
    DestroyContext(target);
    // DestroyContext sets this field to null, so the target has to be stored again.
    windowDC_ = target;
  }
  if (windowContext_) {
    // Already made: current again, with buffers of the drawable's size (and its place).
    auto again = [&] {
      if (windowContext_->SurfaceKind() == GLSurface::Kind::kGlx) {
        // A capture's size is the bitmap's, not the window's: the child window keeps its own.
        if (GetOpenGLRender()->CaptureMode()) return windowContext_->MakeCurrent();
        return static_cast<GlxWindowSurface*>(windowContext_)->Place(originH_, originV_, w, h);
      }
      return windowContext_->MakeCurrent() && windowContext_->Resize(w, h);
    };
    if (again()) return 0;
    // Once more with nothing current; then the context is made anew, for software OpenGL from
    // now on.
    ReleaseCurrentGLSurface();
    if (again()) return 0;
    SetForceSoftwareGL(true);
    DestroyContext(target);
    windowDC_ = target;
  }
  if (!glx && !EglDrawable::DisplayAvailable()) return -1;
  // Either the forced switch, which the failure path above sets, or the preference asks for
  // software rendering.
  const bool software = GetForceSoftwareGL() || GetOpenGLRender()->GetPrefsInt(kPrefsSoftwareGL) == 1;
  const PixelFormatTable& formats = glx ? glx->Formats() : EglDrawable::Formats();
  int32_t format = gForcedWindowFormat > 0 ? gForcedWindowFormat : PickPixelFormat(formats, 24, false, software);
  PixelFormatDesc pfd;
  // Format 0 counts as double buffered and accelerated, but not as a format whose swap keeps the
  // back buffer; Present therefore copies for it.
  if (format < 1 || !formats.Describe(format, &pfd)) format = 0;  // a configuration-less context
  doubleBuffered_ = format == 0 || (pfd.flags & kPfdDoubleBuffer);
  // Present may swap when the format keeps the back buffer's contents, because later partial
  // updates build on them. Bit 0x80 of the flag word rules that out.
  swapCopies_ = format != 0 && (pfd.flags & kPfdSwapCopy) && !(GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & 0x80);
  accelerated_ = format == 0 || !(pfd.flags & kPfdGenericFormat);
  // Looked up before the new context enters the list, so it cannot be given itself as a partner.
  GLSurface* share = FirstShared(kind);
  if (glx) {
    std::string error;
    windowContext_ = format > 0 ? GlxWindowSurface::Create(glx, format, static_cast<GlxWindowSurface*>(share),
                                                           GlxFormParentWindow(), originH_, originV_, w, h, &error)
                                : nullptr;
    // The child window's exposures are answered with the X window's input.
    if (windowContext_) SetX11PumpListener(&AnswerGlxExposures);
    if (!windowContext_) {
      ReportGlxFailureOnce(format > 0 ? error : "the X display offers no GLX configuration");
      // The surfaceless drawable serves instead.
      if (!EglDrawable::DisplayAvailable()) return -1;
      // Clearing this makes the rest treat the context as an EGL one. The partner and the format
      // are chosen again too, since neither a GLX context nor a GLX format number means anything
      // to EGL.
      glx = nullptr;
      share = FirstShared(GLSurface::Kind::kEgl);
      format = PickPixelFormat(EglDrawable::Formats(), 24, false, software);
      if (format < 1 || !EglDrawable::Formats().Describe(format, &pfd)) format = 0;
      doubleBuffered_ = format == 0 || (pfd.flags & kPfdDoubleBuffer);
      swapCopies_ = false;
      accelerated_ = format == 0 || !(pfd.flags & kPfdGenericFormat);
    }
  }
  if (!windowContext_) windowContext_ = EglDrawable::Create(format, static_cast<EglDrawable*>(share), w, h);
  if (!windowContext_) return -1;
  // Zero records that the context shares its lists with no other.
  sharedWith_ = share ? share->Serial() : 0;
  Shared().push_back(windowContext_);
  if (accelerated_) {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    vendorText_.clear();
    if (v && *v) {
      // The vendor text is upper-cased so that the match does not depend on case, and the zero
      // pushed after it ends the buffer for strstr. A match also rules out swapping, so Present
      // copies.
      for (const char* p = v; *p; ++p) vendorText_.push_back(char(std::toupper(static_cast<unsigned char>(*p))));
      vendorText_.push_back(0);
      vendorWorkaround_ = std::strstr(vendorText_.data(), "ATI ") != nullptr;
      if (vendorWorkaround_) swapCopies_ = false;
    }
    // With the window current, so that the swap interval is set for its drawable.
    CGLExtPBuffer probe(glx ? glx->ExtSource() : EglDrawable::ExtensionSource());
    probe.LoadExtensions();
    probe.ApplySwapInterval();
  }
  // A fresh context has undefined contents, so its first frame starts from the background.
  ClearFrame(GetOpenGLRender()->FrameMode());
  return 0;
}

int32_t COpenGl::Activate(GLDrawTarget target, const GLViewRecord* view) {
  if (!windowContext_) return -1;
  if (!windowContext_->MakeCurrent()) return -1;
  SetupView(target, view);
  return 0;
}

void COpenGl::SetupView(GLDrawTarget, const GLViewRecord* view) {
  // A null view keeps the last one, so the view can be set up again for a new size or for picking.
  if (view) view_ = *view;
  const GLSurface* d = Drawable();
  int32_t right = d ? d->Width() : bounds_.right - bounds_.left;
  int32_t bottom = d ? d->Height() : bounds_.bottom - bounds_.top;
  // A width or height of zero is raised to 1, which keeps the viewport from being empty.
  if (bottom <= 0) bottom = 1;
  if (right <= 0) right = 1;
  double model[16], proj[16];
  GetViewAndProjection(model, proj);
  GLC(glViewport(0, 0, right, bottom));
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLC(glMatrixMode(GL_PROJECTION));
  if (gSelecting) {
    GLC(glLoadIdentity());
    // The pick matrix has to come before the projection, so it is multiplied onto the identity and
    // the projection follows. Its y counts from the bottom: a viewport 600 high and pick row 150
    // give 450.
    GLC(gluPickMatrix(pickX_, vp[3] - pickY_, pickWidth_, pickHeight_, vp));
    GLC(glMultMatrixd(proj));
  } else {
    GLC(glLoadMatrixd(proj));
    // Lights matter just for drawing; a selection produces no colours and skips them.
    SetupLights();
  }
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glLoadMatrixd(model));
  if (gSelecting) {
    GLC(glScissor(pickX_, vp[3] - pickY_, pickWidth_, pickHeight_));
    GLC(glEnable(GL_SCISSOR_TEST));
  } else {
    // Normal drawing starts unclipped, so a clip such as the one from SetSwapHintRect has to be
    // set after this.
    GLC(glDisable(GL_SCISSOR_TEST));
    GLC(glScissor(0, 0, right, bottom));
  }
}

void COpenGl::SetupLights() {
  const uint8_t* p = GetOpenGLRender()->Prefs().data();
  auto f = [](uint8_t b) { return GLfloat(b / 255.0); };
  auto dir = [&](int i, int k) {
    float v;
    // A light takes 16 bytes: three colour bytes, three floats from offset 3, and at 3 + 12 = 15
    // the byte that says whether it is on. The floats are not aligned, hence memcpy and not a
    // pointer cast.
    std::memcpy(&v, p + kPrefsLights + i * 16 + 3 + 4 * k, 4);
    return v;
  };
  const GLfloat ambient[4] = {f(p[kPrefsAmbient]), f(p[kPrefsAmbient + 1]), f(p[kPrefsAmbient + 2]), 1};
  const GLfloat specular[4] = {f(p[kPrefsSpecular]), f(p[kPrefsSpecular + 1]), f(p[kPrefsSpecular + 2]), 1};
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  // GL transforms a light's position by the current modelview matrix. With the identity the lights
  // stay fixed to the viewer, however the view is turned.
  GLC(glLoadIdentity());
  const bool bitmap = bitmapContext_ != nullptr;
  // A capture is lit by one light that stands for the four: the brightest of those switched on.
  // Ambient light is added once if at least one is on.
  if (bitmap) {
    GLfloat amb[4] = {0, 0, 0, 0}, col[4] = {0, 0, 0, 0}, pos[4] = {0, 0, 0, 0};
    double best = 0;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
      const uint8_t* l = p + kPrefsLights + i * 16;
      if (!l[15]) continue;
      if (first) {
        std::copy(ambient, ambient + 4, amb);
        first = false;
      }
      const double bright = 0.5 * l[0] + 0.3 * l[1] + 0.2 * l[2];
      // With the weights above, 200, 100, 50 scores 100 + 30 + 10 = 140 and beats 100, 200, 100
      // with 130. A tie keeps the earlier light, and a black light never wins.
      if (bright > best) {
        best = bright;
        col[0] = f(l[0]), col[1] = f(l[1]), col[2] = f(l[2]), col[3] = 1;
        // With a fourth component of 1 this is a light at a point, so the factor 1e10 moves it far
        // enough away for its rays to be practically parallel. The window's lights use 0 there,
        // which makes them directional outright.
        pos[0] = GLfloat(dir(i, 0) * 1e10), pos[1] = GLfloat(dir(i, 1) * 1e10), pos[2] = GLfloat(dir(i, 2) * 1e10);
        pos[3] = 1;
      }
    }
    GLC(glLightfv(GL_LIGHT0, GL_AMBIENT, amb));
    GLC(glLightfv(GL_LIGHT0, GL_DIFFUSE, col));
    GLC(glLightfv(GL_LIGHT0, GL_SPECULAR, col));
    GLC(glLightfv(GL_LIGHT0, GL_POSITION, pos));
  } else {
    bool first = true;
    for (int i = 0; i < 4; ++i) {
      const uint8_t* l = p + kPrefsLights + i * 16;
      const GLfloat none[4] = {0, 0, 0, 1};
      const GLfloat col[4] = {f(l[0]), f(l[1]), f(l[2]), 1};
      const GLfloat pos[4] = {GLfloat(dir(i, 0) * 1e10), GLfloat(dir(i, 1) * 1e10), GLfloat(dir(i, 2) * 1e10), 0};
      // Just the first light that is on carries the ambient colour. GL adds up the lights' ambient
      // parts, so giving it to four lights would make it four times as strong.
      const bool ambientHere = l[15] && first;
      if (l[15]) first = false;
      GLC(glLightfv(GL_LIGHT0 + GLenum(i), GL_AMBIENT, ambientHere ? ambient : none));
      GLC(glLightfv(GL_LIGHT0 + GLenum(i), GL_DIFFUSE, col));
      GLC(glLightfv(GL_LIGHT0 + GLenum(i), GL_SPECULAR, col));
      GLC(glLightfv(GL_LIGHT0 + GLenum(i), GL_POSITION, pos));
    }
  }
  GLC(glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular));
  // The stored byte is halved to fit GL's limit of 128: 255 gives 127.5.
  GLC(glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(p[kPrefsShininess] * 0.5f, 0.0f, 128.0f)));
  GLC(glDisable(GL_COLOR_MATERIAL));
  GLC(glPopMatrix());
  GLC(glEnable(GL_LIGHTING));
  for (int i = 0; i < 4; ++i) {
    // The lights not in use are switched off explicitly, since a reused context still has the
    // state of its last setup.
    const bool on = bitmap ? i == 0 : p[kPrefsLights + i * 16 + 15] != 0;
    if (on) GLC(glEnable(GL_LIGHT0 + GLenum(i)));
    else GLC(glDisable(GL_LIGHT0 + GLenum(i)));
  }
}

void COpenGl::ClearFrame(int32_t mode) {
  float bg[3];
  TableColorF(5, bg);
  const bool bitmap = bitmapContext_ != nullptr;
  if (bitmap) {
    if (mode == 1) bg[0] = bg[1] = bg[2] = 1;
    else if (mode == 3) bg[0] = bg[1] = bg[2] = 0;
  } else {
    // Marks a freshly cleared window frame, which lets DrawTriad draw once.
    wholeFrame_ = 1;
  }
  GLC(glDisable(GL_COLOR_LOGIC_OP));
  GLC(glClearColor(bg[0], bg[1], bg[2], 1.0f));
  SetRGBColor(nullptr);
  // Modes 1 and 3 apply to a capture alone, while mode 2 asks for the gradient in either case. A
  // capture in another mode is cleared plainly even if the window has a gradient.
  if ((!bitmap && GetOpenGLRender()->GradientBackground()) || mode == 2) {
    GLC(glPushAttrib(GL_ALL_ATTRIB_BITS));
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPushMatrix());
    // With both matrices at identity, the corners -1 to 1 of the quad cover the whole viewport.
    GLC(glLoadIdentity());
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPushMatrix());
    GLC(glLoadIdentity());
    GLC(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    {
      CapabilityGuard g1(GL_COLOR_MATERIAL, false), g2(GL_LIGHTING, false), g3(GL_DEPTH_TEST, false),
          g4(GL_CULL_FACE, false), g5(GL_BLEND, false), g6(GL_POLYGON_SMOOTH, false), g7(GL_LINE_SMOOTH, false),
          g8(GL_POLYGON_STIPPLE, false), g9(GL_LINE_STIPPLE, false);
      float c[3];
      glBegin(GL_QUADS);
      TableColorF(6, c), glColor3f(c[0], c[1], c[2]), glVertex2i(-1, -1);
      TableColorF(7, c), glColor3f(c[0], c[1], c[2]), glVertex2i(1, -1);
      TableColorF(8, c), glColor3f(c[0], c[1], c[2]), glVertex2i(1, 1);
      TableColorF(9, c), glColor3f(c[0], c[1], c[2]), glVertex2i(-1, 1);
      TableColorF(6, c), glColor3f(c[0], c[1], c[2]), glVertex2i(-1, -1);
      GLC(glEnd());
      MarkGLDrawn(true);
    }
    // glPushAttrib does not save matrices, so both stacks are popped by hand, each in its own
    // matrix mode.
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPopMatrix());
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPopMatrix());
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPopAttrib());
    // The colour the quad left behind is not the cached one.
    currentColor_ = -1;
  } else {
    GLC(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
  }
}

void COpenGl::DrawTriad(int32_t x, int32_t y, int32_t size) {
  // The triad is left out of captures, and on a window it needs a frame cleared since the last
  // triad; otherwise repeated partial updates would draw it over itself.
  if (GetOpenGLRender()->GetPrefsInt(kPrefsOrientationTriad) == 0 || bitmapContext_ || !wholeFrame_) return;
  // The context's 16 lists, made with the first triad that shows its letters (list base + 1).
  if (displayListBase_ == 0 && !(GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & 0x8)) {
    // Made once per context and deleted by DestroyContext. Zero means no lists yet, so if GL gives
    // none, the next triad tries again.
    displayListBase_ = glGenLists(16);
    CheckGLCall("glGenLists(16)", __LINE__, __FILE__);
    MakeTriadLabelList(displayListBase_);
  }
  DrawOrientationTriad(windowDC_, x, y, size, displayListBase_, accelerated_);
  wholeFrame_ = 0;  // once a cleared frame
}

int32_t COpenGl::BeginSelection(GLDrawTarget target, const GLViewRecord* view, int32_t pickX, int32_t pickY,
                                int32_t width, int32_t height, uint32_t* buffer, int32_t size, uint8_t option) {
  // A selection may be asked for before the window has a context. One of the pick's size is made
  // then, and EndSelection destroys it again. Rect lists top and left first, so the height comes
  // before the width.
  if (!windowContext_) {
    const Rect r{0, 0, int16_t(height), int16_t(width)};
    if (CreateContext(target, &r) != 0 || !windowContext_) return -1;
    madeForSelection_ = true;
  }
  if (!windowContext_->MakeCurrent()) return -1;
  // Has to be set before SetupView, which chooses the pick matrix by it.
  gSelecting = true;
  // GL requires the buffer before GL_SELECT is entered. It writes to the caller's memory until
  // EndSelection, so the buffer must live that long; the size counts 32-bit entries, not bytes.
  GLC(glSelectBuffer(size, buffer));
  glRenderMode(GL_SELECT);
  CheckGLCall("glRenderMode(GL_SELECT)", __LINE__, __FILE__);
  // The pick values are stored before SetupView reads them for the pick matrix and the scissor
  // box.
  pickX_ = pickX;
  pickY_ = pickY;
  pickWidth_ = width;
  pickHeight_ = height;
  gSelectionOption = option;
  SetupView(target, view);
  GLC(glEnable(GL_DEPTH_TEST));
  GLC(glClearDepth(1.0));
  GLC(glClear(GL_DEPTH_BUFFER_BIT));
  GLC(glDepthFunc(GL_LEQUAL));
  GLC(glEnable(GL_CULL_FACE));
  GLC(glCullFace(GL_BACK));
  // The name stack can be changed in selection mode alone, so it is emptied after the switch.
  GLC(glInitNames());
  return 0;
}

int32_t COpenGl::EndSelection(GLDrawTarget target) {
  if (!gSelecting) return 0;
  gSelecting = false;
  GLC(glDisable(GL_CULL_FACE));
  // Leaving selection mode returns the number of hits, or a negative number if the buffer was too
  // small. It is read before a context made just for the pick is destroyed.
  const GLint hits = glRenderMode(GL_RENDER);
  CheckGLCall("glRenderMode(GL_RENDER)", __LINE__, __FILE__);
  if (madeForSelection_) DestroyContext(target);
  madeForSelection_ = false;
  return hits;
}

int32_t COpenGl::BeginBitmapDrawing(GLDrawTarget memory, const GLViewRecord* view, int32_t width, int32_t height) {
  // A context that already exists is used again; it is just given the new view and cleared.
  if (!bitmapContext_) {
    const int32_t format = PickPixelFormat(EglDrawable::Formats(), 24, true, false);
    // The capture context shares lists and textures with the window contexts too, when they
    // are EGL's (a GLX context's lists cannot be shared with it).
    auto* share = static_cast<EglDrawable*>(FirstShared(GLSurface::Kind::kEgl));
    bitmapContext_ = EglDrawable::Create(format, share, width, height);
    bitmapDC_ = memory;
  }
  if (!bitmapContext_) return -1;
  // ReadBuffer takes its size from these bounds, so they are changed to the capture's here and
  // stay so until CreateContext sets them again.
  bounds_ = Rect{0, 0, int16_t(height), int16_t(width)};
  if (!bitmapContext_->MakeCurrent()) return -1;
  if (std::find(Shared().begin(), Shared().end(), bitmapContext_) == Shared().end()) Shared().push_back(bitmapContext_);
  bitmapContext_->SelectDrawBuffer(true);
  CheckGLCall("glDrawBuffer(GL_BACK)", __LINE__, __FILE__);
  SetupView(memory, view);
  ClearFrame(GetOpenGLRender()->FrameMode());
  return 0;
}

GLImage* COpenGl::EndBitmapDrawing(GLDrawTarget) {
  // The pixels are fetched while the capture context still exists; it is then released before it
  // is deleted. The image returned is the device's own and is overwritten by the next read.
  ReadBack(false);
  ReleaseCurrentGLSurface();
  if (bitmapContext_) {
    Unregister(bitmapContext_);
    delete bitmapContext_;
  }
  bitmapContext_ = nullptr;
  // Present does nothing while this field is set, so clearing it lets the window be presented
  // again.
  bitmapDC_ = nullptr;
  return &image_;
}

GLImage* COpenGl::ReadFront() {
  // A window the screen shows is read as shown.
  GLSurface* d = Drawable();
  const int32_t w = std::abs(bounds_.right - bounds_.left), h = std::abs(bounds_.bottom - bounds_.top);
  // ReadShown is given a size but no origin, so it is tried just for bounds that start at 0, 0. If
  // it fails, the front buffer is read through GL.
  if (d && w > 0 && h > 0 && bounds_.left == 0 && bounds_.top == 0) {
    if (w != image_.width || h != image_.height) {
      image_.width = w;
      image_.height = h;
      image_.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    }
    if (d->ReadShown(image_.pixels.data(), w, h)) return &image_;
  }
  return ReadBuffer(false);
}

// Skipping returns the image of the last read without asking GL.
GLImage* COpenGl::ReadBack(bool skip) { return skip ? &image_ : ReadBuffer(true); }

GLImage* COpenGl::ReadBuffer(bool back) {
  GLSurface* d = Drawable();
  if (d) {
    d->SelectReadBuffer(back);
    CheckGLCall(back ? "glReadBuffer(GL_BACK)" : "glReadBuffer(GL_FRONT)", __LINE__, __FILE__);
  }
  const int32_t w = std::abs(bounds_.right - bounds_.left), h = std::abs(bounds_.bottom - bounds_.top);
  if (w != image_.width || h != image_.height) {
    image_.width = w;
    image_.height = h;
    // Allocated when the size changes and zeroed then; empty bounds give an empty buffer, which
    // skips the read below.
    image_.pixels.assign(w > 0 && h > 0 ? size_t(w) * size_t(h) * 4 : 0, 0);
  }
  if (!image_.pixels.empty() && d) {
    GLC(glFlush());
    GLC(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    // Rows arrive from the bottom up with four bytes per pixel in the order blue, green, red,
    // alpha. CopyReadBackToPort turns the rows over.
    GLC(glReadPixels(bounds_.left, bounds_.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, image_.pixels.data()));
  }
  return &image_;
}

void COpenGl::SelectBuffers(bool back) {
  if (GLSurface* d = Drawable()) d->SelectDrawBuffer(back);
}

void COpenGl::Present() {
  // Nothing happens during a capture, without a window context, or with a single buffer, where the
  // drawing is already in place.
  if (!windowDC_ || bitmapDC_ || !doubleBuffered_ || !windowContext_) return;
  if (swapCopies_) {
    // A software context is made current afresh before its swap.
    if (!accelerated_) {
      ReleaseCurrentGLSurface();
      windowContext_->MakeCurrent();
    }
    if (windowContext_->Swap()) return;
    ReleaseCurrentGLSurface();
    // A failed swap is tried once more after releasing the context and making it current again. If
    // that fails too, this device goes over to copying, and this frame is shown by the copy below.
    if (windowContext_->MakeCurrent() && windowContext_->Swap()) return;
    swapCopies_ = false;  // for good
  }
  // No swap that keeps the back buffer (the surfaceless drawable has none at all): the back
  // buffer is copied to the front one.
  if (!windowContext_->MakeCurrent()) return;
  // Copied pixels pass through blending and the logic operation like drawn ones, so both are
  // switched off to carry the picture over unchanged.
  CapabilityGuard g1(GL_COLOR_LOGIC_OP, false), g2(GL_BLEND, false);
  GLint drawBuffer = 0, readBuffer = 0;
  GLC(glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer));
  GLC(glGetIntegerv(GL_READ_BUFFER, &readBuffer));
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  // Reading from the back and drawing to the front sets the direction of glCopyPixels. The buffers
  // in use before were saved above and are put back after the copy.
  windowContext_->SelectReadBuffer(true);
  windowContext_->SelectDrawBuffer(false);
  // The copied pixels also meet the depth and stencil tests, so what the scene left there is
  // cleared first. Drawing after a copied frame cannot count on the old depth values.
  GLC(glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
  // Under identity matrices this is the lower left corner of the viewport, where the copy starts
  // when no scissor is active.
  GLC(glRasterPos2i(-1, -1));
  GLint area[4];
  GLboolean scissor = GL_FALSE;
  GLC(glGetBooleanv(GL_SCISSOR_TEST, &scissor));
  // With the scissor test on, just the clipped part is copied, so the front picture outside it
  // stays.
  GLC(glGetIntegerv(scissor ? GL_SCISSOR_BOX : GL_VIEWPORT, area));
  if (scissor) {
    // The raster position is at the viewport's corner: the copy goes to the same place.
    GLint vp[4];
    GLC(glGetIntegerv(GL_VIEWPORT, vp));
    GLC(glWindowPos2i(area[0], area[1]));
  }
  GLC(glCopyPixels(area[0], area[1], area[2], area[3], GL_COLOR));
  // The modelview mode is still current here, so its matrix is popped first; the projection
  // follows after the switch.
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glReadBuffer(GLenum(readBuffer)));
  GLC(glDrawBuffer(GLenum(drawBuffer)));
  GLC(glFinish());
}

int32_t COpenGl::DestroyContext(GLDrawTarget) {
  if (windowContext_) {
    // Lists can be deleted just with their context current. If it cannot be made so, the number is
    // forgotten all the same, since the context is about to go.
    if (displayListBase_ && windowContext_->MakeCurrent()) GLC(glDeleteLists(displayListBase_, 16));
    displayListBase_ = 0;
    // The surface is released and leaves the shared list before it is deleted. Calling this
    // without a window context does no more than clear the fields.
    ReleaseCurrentGLSurface();
    Unregister(windowContext_);
    delete windowContext_;
  }
  windowContext_ = nullptr;
  windowDC_ = nullptr;
  return 0;
}

bool COpenGl::SetSwapHintRect(const int32_t r[4]) {
  // With update clipping switched off, GL's scissor state is left as it was and just the mark is
  // cleared.
  if (GetOpenGLRender()->GetPrefsInt(kPrefsUpdateClipSwitch) == 0) {
    swapHintActive_ = false;
    return false;
  }
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  // Turns top-down rows into GL's bottom-up ones. In a viewport 600 high, 10, 20, 110, 70 becomes
  // x 10, y 530, width 100 and height 50.
  const int32_t x = r[0], y = vp[3] - r[3], w = r[2] - r[0], h = r[3] - r[1];
  // No swap-hint call exists here: the stand-in does nothing.
  GLC(glScissor(x, y, w, h));
  // Stored as left, top, right, bottom in bottom-up coordinates, so the top is the larger number:
  // the same example gives 10, 580, 110, 530.
  swapHint_[0] = x;
  swapHint_[1] = y + h;
  swapHint_[2] = x + w;
  swapHint_[3] = y;
  swapHintActive_ = true;
  // The scissor test stays on after this, limiting drawing and the copy in Present to the
  // rectangle until SetupView switches it off.
  GLC(glEnable(GL_SCISSOR_TEST));
  return true;
}
