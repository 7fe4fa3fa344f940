// The geometry window's 2-D port drawing under OpenGL: the port-drawing mode, the pen snapshot
// of a port applied per drawing verb, the GL port procedures, and the toolpath cache's calls.
#include "display/opengl/gl_port_drawing.h"

#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_bitmap_font.h"
#include "display/opengl/gl_bitmap_text.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_outline_text.h"
#include "display/view/view_matrices.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

CPrivateOpenGLRenderData* Data() {
  COpenGLRender* r = GetOpenGLRender();
  return r ? r->Private() : nullptr;
}

bool IsColour(const GrafPort* port) { return port && (uint16_t(port->portBits.rowBytes) & 0xC000) == 0xC000; }

GLPenState Snapshot(GrafPtr port, bool text) {
  GLPenState s;
  CopyPortPen(&s, port, text ? 1 : 0);
  return s;
}

// Draws the device's pending lines now, so that what is drawn next lands over them; the
// polyline restarts at the snapshot's pen.
void DrawPendingLines(COpenGl& dev, const GLPenState& s) {
  if (dev.Polyline().Count() < 2) return;
  GLPenState elsewhere = s;
  elsewhere.penH = INT32_MIN;  // a point the polyline cannot end at: it is drawn
  dev.Polyline().Flush(elsewhere, false);
  dev.Polyline().Start(s);
}

// The polygon mode of both faces, put back on every way out.
class PolygonModeScope {
 public:
  explicit PolygonModeScope(GLenum mode) {
    GLC(glGetIntegerv(GL_POLYGON_MODE, saved_));
    GLC(glPolygonMode(GL_FRONT_AND_BACK, mode));
  }
  ~PolygonModeScope() {
    GLC(glPolygonMode(GL_FRONT, GLenum(saved_[0])));
    GLC(glPolygonMode(GL_BACK, GLenum(saved_[1])));
  }
  PolygonModeScope(const PolygonModeScope&) = delete;
  PolygonModeScope& operator=(const PolygonModeScope&) = delete;

 private:
  GLint saved_[2] = {GL_FILL, GL_FILL};
};

// The exit of every GL port procedure, also when an exception passes.
struct ProcEpilogue {
  ~ProcEpilogue() { PortCallEpilogue(); }
};

// The frame shared by the shape procedures: the port and private data, the rectangle meeting
// the port, the recording ports left to the toolbox, and the 2-D mode entered. False: the
// standard procedure draws (nothing to do with GL).
enum class Frame { kNothing, kStandard, kGL };
Frame EnterProc(const Rect* r, GrafPtr* port) {
  CPrivateOpenGLRenderData* data = nullptr;
  if (!GetGLDrawingPort(r, port, &data)) return Frame::kNothing;
  if ((*port)->rgnSave || (*port)->polySave) return Frame::kStandard;
  // A port the procedures stayed in after its drawable moved on draws as standard.
  if (*port != data->CurrentPort() && *port != data->CurrentImagePort()) return Frame::kStandard;
  data->BeginPortDrawing(*port);
  // A window whose context could not be made draws with the standard procedures.
  if (!IsGLActive() || !data->portDrawing) return Frame::kStandard;
  return Frame::kGL;
}

void Quad(int32_t l, int32_t t, int32_t r, int32_t b) {
  glBegin(GL_QUADS);
  glVertex2i(l, t);
  glVertex2i(r, t);
  glVertex2i(r, b);
  glVertex2i(l, b);
  GLC(glEnd());
  MarkGLDrawn(true);
}

// An outline (points relative to the origin) as one GL_POLYGON.
void OutlinePolygon(const std::vector<std::pair<double, double>>& pts, double ox, double oy) {
  glBegin(GL_POLYGON);
  for (const auto& [x, y] : pts) glVertex2d(x + ox, y + oy);
  GLC(glEnd());
  MarkGLDrawn(true);
}

// A framed outline: with a line stipple on, the background colour goes under the dashes first.
template <typename Draw>
void StippledFrame(Draw draw) {
  if (IsLineStippled()) {
    int32_t saved[2];
    BeginBackgroundPen(saved);
    draw();
    EndBackgroundPen(saved);
  }
  draw();
}

// Inverting draws with GL_INVERT; the pen's own operation is put back after, so that the
// device's cache keeps telling the truth.
struct InvertScope {
  COpenGl& dev;
  int32_t mode;
  InvertScope(COpenGl& d, int32_t penMode) : dev(d), mode(penMode) {
    dev.LogicOpKind() = -1;
    GLC(glLogicOp(GL_INVERT));
  }
  ~InvertScope() {
    dev.LogicOpKind() = -1;
    dev.SetLogicOp(mode);
  }
};

struct OvalEntry {
  int32_t width = 0, height = 0, uses = 0;
  std::vector<std::pair<double, double>> points;
};
std::map<uint32_t, OvalEntry>& Ovals() {
  static auto* m = new std::map<uint32_t, OvalEntry>;
  return *m;
}
uint32_t OvalKey(const Rect& r) {
  const uint32_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  return (h << 16) | w;
}

// The logic op of text: the port's text modes give ink in the foreground colour (copy and or)
// or flip what lies under it (exclusive or); the GL operation that draws that picture.
int32_t TextLogicOp(int32_t textMode) { return textMode == srcXor ? patXor : patCopy; }

// A port's text in the port's font with its baseline at (h, v): the toolbox's own one-bit
// glyphs, through glBitmap, or (display flag 0x1) as a texture of the same glyphs on a quad of
// the same pixels. Returns the text's width.
int32_t DrawGLPortText(GrafPtr port, int32_t h, int32_t v, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return 0;
  CGLBitmapRenderer* br = CurrentBitmapRenderer();
  if (!br) return 0;
  const std::string text(bytes.begin(), bytes.end());
  const GLFontHandle font = GetPortGLFont(port);
  int32_t size[2] = {0, 0}, ascent = 0;
  const std::vector<uint8_t> bits = RenderStringBits(br->Labels(), font, text, size, &ascent);
  if (bits.empty()) return size[0];
  const int32_t top = v - ascent;
  if (GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & 1) {
    uint32_t texture = 0;
    CFontStringTextureCache::Extent ext;
    if (!br->FindOrCreateString(text, font, &texture, &ext, size)) return size[0];
    GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false), line(GL_LINE_SMOOTH, false), poly(GL_POLYGON_SMOOTH, false),
        stipple(GL_POLYGON_STIPPLE, false), blend(GL_BLEND, true), tex(GL_TEXTURE_2D, true);
    GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    GLC(glBindTexture(GL_TEXTURE_2D, texture));
    GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex2i(h, top);
    glTexCoord2d(0, 1 - ext.y);
    glVertex2i(h, top + size[1]);
    glTexCoord2d(ext.x, 1 - ext.y);
    glVertex2i(h + size[0], top + size[1]);
    glTexCoord2d(ext.x, 1);
    glVertex2i(h + size[0], top);
    GLC(glEnd());
    GLC(glBindTexture(GL_TEXTURE_2D, 0));
    MarkGLDrawn(true);
    return size[0];
  }
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLint alignment = 4;
  GLC(glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 2));
  GLC(glWindowPos2i(vp[0] + h, vp[1] + vp[3] - (top + size[1])));
  GLC(glBitmap(size[0], size[1], 0, 0, 0, 0, bits.data()));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, alignment));
  MarkGLDrawn(true);
  return size[0];
}

constexpr uint32_t kTransparentKey = 0xFF00FF;  // magenta: the pixels a bit copy leaves alone

// A bit copy into the GL frame: the source scaled into a bitmap of the destination size that
// starts magenta (clipped to the mask region), drawn with magenta transparent.
void DrawGLPortBits(GrafPtr port, const BitMap* src, const Rect* srcRect, const Rect* dstRect, RgnHandle mask) {
  const int16_t w = int16_t(dstRect->right - dstRect->left), h = int16_t(dstRect->bottom - dstRect->top);
  const Rect r{0, 0, h, w};
  CGrafPtr tmp = NewOffscreenPort(&r, 32);
  if (!tmp) return;
  PixMap& pm = **tmp->portPixMap;
  const int32_t stride = pm.rowBytes & 0x3FFF;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pm.baseAddr + size_t(y) * size_t(stride));
    std::fill(row, row + w, kTransparentKey);
  }
  RgnHandle moved = nullptr;
  if (mask) {
    moved = NewRgn();
    CopyRgn(mask, moved);
    OffsetRgn(moved, int16_t(-dstRect->left), int16_t(-dstRect->top));
  }
  SetPort(tmp);
  CopyBits(src, &tmp->portBits, srcRect, &r, srcCopy, moved);
  SetPort(port);
  if (moved) DisposeRgn(moved);
  // The bitmap renderer draws it centred on the destination's centre, magenta transparent.
  const Point3 centre{dstRect->left + w / 2.0, dstRect->top + h / 2.0, 0};
  DrawBitmap(CurrentBitmapRenderer(), &centre, *tmp->portPixMap, kTransparentKey, nullptr, 0, false);
  DisposeOffscreenPort(tmp);
}

}  // namespace

// ---- Patterns and the pen snapshot ------------------------------------------------------------

int32_t PatternWeight(const uint8_t pattern[8]) {
  int32_t w = 0;
  for (int i = 0; i < 8; ++i) w += uint8_t(~pattern[i]);
  return w;
}

const Pattern& XorOutlinePattern() { return qd.gray; }

// The pattern of the verb as the bits that take the drawing colour: the pen, fill and XOR
// patterns draw where their bits are set; the back pattern erases where its bits are clear.
// Inverting flips every pixel of the shape, whatever the patterns.
void VerbPatternBits(const GLPenState& s, int32_t verb, uint8_t bits[8]) {
  switch (verb) {
    case 0: std::memcpy(bits, s.penPattern, 8); break;
    case 1:
      std::memcpy(bits, s.penMode == patXor ? XorOutlinePattern().pat : s.penPattern, 8);
      break;
    case 3: std::memset(bits, 0xFF, 8); break;
    case 2:
    case 5:
      for (int i = 0; i < 8; ++i) bits[i] = uint8_t(~s.backPattern[i]);
      break;
    default: std::memcpy(bits, s.fillPattern, 8); break;
  }
}

bool ApplyPenState(const GLPenState& s, int32_t verb, bool flushFirst) {
  CPrivateOpenGLRenderData* data = Data();
  if (!data) return false;
  COpenGl& dev = data->CurrentDevice();
  if (flushFirst) dev.Polyline().Flush(s, false);
  const bool changed = !SamePenState(s, dev.PenState());
  if (changed) {
    dev.PenState() = s;
    int32_t stipple = 0;
    if (s.penWidth == 1) {
      const int32_t w = PatternWeight(s.penPattern);
      stipple = w == 0 ? 0 : w == 1020 ? 2 : 1;
    }
    dev.SetLineStipple(stipple);
    dev.SetLogicOp(s.kind == 1 ? TextLogicOp(s.textMode) : s.penMode);
    dev.SetLineWidth(double(s.penWidth));
    dev.SetRGBColor(&s.fore);
    if (EmptyRect(&s.clipBox)) {
      GLC(glDisable(GL_SCISSOR_TEST));
    } else {
      GLint vp[4];
      GLC(glGetIntegerv(GL_VIEWPORT, vp));
      GLC(glEnable(GL_SCISSOR_TEST));
      GLC(glScissor(s.clipBox.left, vp[3] - s.clipBox.bottom, s.clipBox.right - s.clipBox.left,
                    s.clipBox.bottom - s.clipBox.top));
    }
  }
  // The same pen state serves verbs of different patterns (a fill, then a paint), so the
  // stipple is checked against the verb's own pattern every time.
  uint8_t bits[8];
  VerbPatternBits(s, verb, bits);
  COpenGl::PolygonStipple& last = dev.PortPolygonStipple();
  if (changed || !last.known || std::memcmp(last.bits, bits, 8) != 0) {
    last.known = true;
    std::memcpy(last.bits, bits, 8);
    if (PatternWeight(bits) != 0) {
      GLubyte mask[128];
      for (int row = 0; row < 32; ++row)
        for (int k = 0; k < 4; ++k) mask[row * 4 + k] = bits[row % 8];
      GLC(glEnable(GL_POLYGON_STIPPLE));
      GLC(glPolygonStipple(mask));
    } else {
      GLC(glDisable(GL_POLYGON_STIPPLE));
    }
  }
  return changed;
}

// ---- The oval outline cache and regions -------------------------------------------------------

const std::vector<std::pair<double, double>>& GetOvalOutline(const Rect& r) {
  const uint32_t key = OvalKey(r);
  auto& cache = Ovals();
  if (auto it = cache.find(key); it != cache.end()) {
    ++it->second.uses;
    return it->second.points;
  }
  if (cache.size() >= 10) cache.clear();
  OvalEntry e;
  e.width = r.right - r.left;
  e.height = r.bottom - r.top;
  const int32_t rx = e.width / 2, ry = e.height / 2;
  const int32_t q = int32_t(6.28318 * rx / 1.5);
  int32_t n = (q % 2 != 0) ? q : q + 1;
  n = std::max(std::min(n, 1024), 12);
  e.points.reserve(size_t(n) + 1);
  for (int32_t i = 0; i < n; ++i) {
    const double a = 6.28318 / double(n - 1) * i;
    e.points.emplace_back(std::cos(a) * rx + rx, std::sin(a) * ry + ry);
  }
  if (e.points.back() != e.points.front()) e.points.push_back(e.points.front());
  return cache.emplace(key, std::move(e)).first->second.points;
}

size_t OvalOutlineCacheSize() { return Ovals().size(); }
int32_t OvalOutlineUseCount(const Rect& r) {
  auto it = Ovals().find(OvalKey(r));
  return it == Ovals().end() ? -1 : it->second.uses;
}
void ClearOvalOutlineCache() { Ovals().clear(); }

RgnHandle FrameRegionOutline(RgnHandle region, int16_t w, int16_t h) {
  RgnHandle inner = NewRgn(), shifted = NewRgn(), border = NewRgn();
  CopyRgn(region, inner);
  const int16_t shifts[4][2] = {{int16_t(-w), 0}, {w, 0}, {0, int16_t(-h)}, {0, h}};
  for (const auto& d : shifts) {
    CopyRgn(region, shifted);
    OffsetRgn(shifted, d[0], d[1]);
    SectRgn(inner, shifted, inner);
  }
  DiffRgn(region, inner, border);
  DisposeRgn(inner);
  DisposeRgn(shifted);
  return border;
}

void FillRegionGL(RgnHandle region) {
  if (!Data() || !region || !*region || EmptyRgn(region)) return;
  // The record's bands: {top, bottom, spans, left0, right0, ...} after the 12-byte header.
  const Size size = GetHandleSize(reinterpret_cast<Handle>(region));
  const int32_t total = std::min<int32_t>(int32_t(size), (**region).rgnSize);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(*region);
  std::vector<int16_t> words(size_t(std::max<int32_t>(0, total - 12)) / 2);
  std::memcpy(words.data(), base + 12, words.size() * 2);
  size_t i = 0;
  while (i + 3 <= words.size()) {
    const int16_t top = words[i], bottom = words[i + 1], spans = words[i + 2];
    i += 3;
    if (spans < 0 || i + size_t(spans) * 2 > words.size()) break;
    for (int16_t k = 0; k < spans; ++k, i += 2) Quad(words[i], top, words[i + 1], bottom);
  }
}

// ---- The current drawable ---------------------------------------------------------------------

GrafPtr CPrivateOpenGLRenderData::CurrentPort() {
  Drawable* d = Current();
  return d ? d->port : nullptr;
}
GrafPtr CPrivateOpenGLRenderData::CurrentImagePort() {
  Drawable* d = Current();
  return d ? d->imagePort : nullptr;
}
bool CPrivateOpenGLRenderData::CurrentDrawableValid() {
  Drawable* d = Current();
  return d && d->valid;
}
COpenGl& CPrivateOpenGLRenderData::FindDeviceForPort(GrafPtr port) {
  for (auto& d : drawables)
    if (d && d->port == port) return d->device;
  return defaultDevice;
}

void CPrivateOpenGLRenderData::ApplyCurrentView() {
  GLViewRecord view;
  GetCurrentViewRecord(&view);
  COpenGl& dev = CurrentDevice();
  if (dev.Drawable()) dev.SetupView(CurrentPort(), &view);
}

bool GetGLDrawingPort(const Rect* r, GrafPtr* port, CPrivateOpenGLRenderData** data) {
  *port = GetQDPort();
  *data = Data();
  if (!*port || !*data) return false;
  if (r) {
    Rect sect;
    return SectRect(r, &(*port)->portRect, &sect);
  }
  return true;
}

// ---- The port-drawing mode --------------------------------------------------------------------

void CPrivateOpenGLRenderData::BeginPortDrawing(GrafPtr port) {
  if (portDrawing) return;
  if (!port) port = CurrentPort();
  COpenGLRender* render = GetOpenGLRender();
  if (!IsGLActive() && port) render->AttachWindow(port);
  if (!port || !port->grafProcs || !IsGLActive()) return;
  render->Activate();
  GLint vpi[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vpi));
  double v[4] = {double(vpi[0]), double(vpi[1]), double(vpi[2]), double(vpi[3])};
  if (v[0] >= v[2]) v[2] = v[0] + 1;
  if (v[1] >= v[3]) v[3] = v[1] + 1;
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glOrtho(v[0], v[0] + v[2], v[3] + v[1], v[1], -1, 1));
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glDisable(GL_LIGHTING));
  GLC(glDisable(GL_DEPTH_TEST));
  GLC(glEnable(GL_BLEND));
  GLC(glEnable(GL_COLOR_LOGIC_OP));
  GLC(glDisable(GL_LINE_SMOOTH));
  GLC(glDisable(GL_CULL_FACE));
  GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
  if (render->IsPreSelectDrawing()) {
    GLC(glDisable(GL_COLOR_LOGIC_OP));
    GLC(glDisable(GL_LINE_SMOOTH));
  }
  COpenGl& dev = CurrentDevice();
  dev.StippleKind() = -1;
  dev.LogicOpKind() = -1;
  dev.CurrentColor() = -1;
  dev.LineWidth() = -1;
  dev.PenState().notColorPort = 1;  // the next snapshot always counts as changed
  ApplyPenState(Snapshot(port, false), 1, true);
  portDrawing = true;
  portDrawingPort = port;
}

void CPrivateOpenGLRenderData::EndPortDrawing(GrafPtr port) {
  if (!port) port = portDrawingPort;
  if (!port) return;
  if (!IsGLActive()) return;
  if (!portDrawing) {
    GLC(glDisable(GL_LINE_STIPPLE));
    GLC(glDisable(GL_POLYGON_STIPPLE));
    GLC(glDisable(GL_COLOR_LOGIC_OP));
    GLC(glDisable(GL_LINE_SMOOTH));
    return;
  }
  GLC(glFlush());
  COpenGl& dev = CurrentDevice();
  if (port->grafProcs && IsColour(port)) {
    const GLPenState s = Snapshot(port, false);
    DrawPendingLines(dev, s);
    ApplyPenState(s, 1, true);
  }
  GLC(glEnable(GL_LIGHTING));
  GLC(glEnable(GL_CULL_FACE));
  GLC(glEnable(GL_DEPTH_TEST));
  GLC(glDisable(GL_LINE_STIPPLE));
  GLC(glDisable(GL_POLYGON_STIPPLE));
  GLC(glDisable(GL_COLOR_LOGIC_OP));
  GLC(glDisable(GL_LINE_SMOOTH));
  GLC(glDisable(GL_SCISSOR_TEST));
  dev.StippleKind() = -1;
  dev.LogicOpKind() = -1;
  dev.CurrentColor() = -1;
  dev.LineWidth() = -1;
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPopMatrix());
  GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
  SetImmediateFlush(nullptr, false);
  portDrawing = false;
  portDrawingPort = nullptr;
  ApplyCurrentView();
}

void EndPortDrawing(GrafPtr port) {
  if (CPrivateOpenGLRenderData* data = Data()) data->EndPortDrawing(port);
}

void SyncPortPenState() {
  CPrivateOpenGLRenderData* data = Data();
  GrafPtr port = GetQDPort();
  if (!data || !IsColour(port)) return;
  data->CurrentDevice().Polyline().Flush(Snapshot(port, false), false);
}

void COpenGLRender::BeginPortDrawing(int32_t) {
  if (private_) private_->BeginPortDrawing(nullptr);
}

// ---- Installing the procedures ----------------------------------------------------------------

void CPrivateOpenGLRenderData::SetGLPortProcs(GrafPtr port, bool on) {
  if (on) {
    SetStdProcs(&portProcs);
    portProcs.textProc = &GLTextProc;
    portProcs.lineProc = &GLLineProc;
    portProcs.rectProc = &GLRectProc;
    portProcs.ovalProc = &GLOvalProc;
    portProcs.polyProc = &GLPolyProc;
    portProcs.rgnProc = &GLRgnProc;
    portProcs.bitsProc = &GLBitsProc;
  }
  // The drawing layer draws the window's picture into its image port: under OpenGL that port
  // takes the window's procedures too, so that its drawing reaches the window's GL frame.
  for (auto& d : drawables) {
    if (!d || (port && d->port != port) || !d->port) continue;
    d->port->grafProcs = on ? &portProcs : nullptr;
    if (d->imagePort && d->imagePort != d->port) {
      if (on) d->imagePort->grafProcs = &portProcs;
      else if (d->imagePort->grafProcs == &portProcs) d->imagePort->grafProcs = nullptr;
    }
    d->portProcs = on;
  }
}

void CPrivateOpenGLRenderData::RemoveDrawables(GrafPtr port) {
  if (!port) return;
  Drawable* cur = Current();
  if (portDrawingPort == port) {
    portDrawing = false;
    portDrawingPort = nullptr;
  }
  for (auto it = drawables.begin(); it != drawables.end();) {
    Drawable* d = it->get();
    if (!d || d->port != port) {
      ++it;
      continue;
    }
    if (d->port->grafProcs == &portProcs) d->port->grafProcs = nullptr;
    if (d->imagePort && d->imagePort->grafProcs == &portProcs) d->imagePort->grafProcs = nullptr;
    d->device.DestroyContext(d->port);
    if (d == cur) cur = nullptr;
    it = drawables.erase(it);
  }
  current = -1;
  for (size_t i = 0; i < drawables.size(); ++i)
    if (drawables[i].get() == cur) current = int32_t(i);
}

void COpenGLRender::ReleaseWindow(GrafPtr port) {
  if (private_) private_->RemoveDrawables(port);
}

void COpenGLRender::SetPortProcs(GrafPtr port, bool on) {
  if (private_) private_->SetGLPortProcs(port, on);
}

bool COpenGLRender::PortProcsInstalled(GrafPtr port) const {
  CPrivateOpenGLRenderData::Drawable* d = private_ ? private_->FindDrawable(port) : nullptr;
  return d && d->portProcs && d->port->grafProcs == &private_->portProcs;
}

// ---- The procedures ---------------------------------------------------------------------------

void GLLineProc(Point newPt) {
  GrafPtr port = nullptr;
  const Frame f = EnterProc(nullptr, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdLine(newPt);
  ProcEpilogue exit;
  COpenGl& dev = Data()->CurrentDevice();
  ApplyPenState(Snapshot(port, false), 1, true);
  dev.Polyline().Append(newPt);
  port->pnLoc = newPt;
}

// A shape procedure's pen: the port's state taken, the lines still held drawn with the state
// they were started in, then the state set for the verb.
GLPenState PrepareShapePen(GrafPtr port, int16_t verb) {
  const GLPenState s = Snapshot(port, false);
  DrawPendingLines(Data()->CurrentDevice(), s);
  ApplyPenState(s, verb, false);
  return s;
}

void GLRectProc(int16_t verb, const Rect* r) {
  GrafPtr port = nullptr;
  if (!r) return;
  const Frame f = EnterProc(r, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdRect(verb, r);
  if (verb > 5) return;
  ProcEpilogue exit;
  COpenGl& dev = Data()->CurrentDevice();
  const GLPenState s = Snapshot(port, false);
  DrawPendingLines(dev, s);
  if (verb == kErase || verb == 5) {
    Rect e = *r;
    const Rect clip = dev.PenState().clipBox;
    if (!EmptyRect(&clip)) SectRect(&e, &clip, &e);
    ApplyPenState(s, verb, true);
    PolygonModeScope fill(GL_FILL);
    if (GetOpenGLRender()->IsPreSelectDrawing()) {
      Quad(e.left, e.top, e.right, e.bottom);
    } else if (int32_t(s.back.red) + s.back.green + s.back.blue == 0) {
      const int32_t box[4] = {e.left, e.top, e.right, e.bottom};
      dev.EraseRect(box);
      MarkGLDrawn(true);
    } else {
      dev.SetRGBColor(&s.back);
      Quad(e.left, e.top, e.right, e.bottom);
    }
    // The erase left its own colour and stipple: the next drawing of the same pen state must
    // set the fore colour and its pattern again.
    dev.PenState().notColorPort = 1;
    return;
  }
  ApplyPenState(s, verb, false);
  if (verb == kFrame) {
    PolygonModeScope line(GL_LINE);
    Quad(r->left, r->top, r->right, r->bottom);
    return;
  }
  PolygonModeScope fill(GL_FILL);
  if (verb == kInvert) {
    InvertScope inv(dev, s.penMode);
    Quad(r->left, r->top, r->right, r->bottom);
    return;
  }
  Quad(r->left, r->top, r->right, r->bottom);
}

void GLOvalProc(int16_t verb, const Rect* r) {
  GrafPtr port = nullptr;
  if (!r) return;
  const Frame f = EnterProc(r, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdOval(verb, r);
  if (verb == kErase || verb > 4) return;
  ProcEpilogue exit;
  COpenGl& dev = Data()->CurrentDevice();
  const GLPenState s = PrepareShapePen(port, verb);
  if (verb == kFrame) {
    PolygonModeScope line(GL_LINE);
    const auto& pts = GetOvalOutline(*r);
    StippledFrame([&] { OutlinePolygon(pts, r->left, r->top); });
    return;
  }
  // The pattern-XOR paint's rectangle: one pixel more to the left and top.
  const Rect a{int16_t(r->top - 1), int16_t(r->left - 1), r->bottom, r->right};
  PolygonModeScope fill(GL_FILL);
  auto paint = [&] {
    if (verb == kPaint && s.penMode == patXor) {
      Quad(a.left, a.top, a.right, a.bottom);
      const int32_t t = a.top + 1, b = a.bottom + 1;
      const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
      dev.SetRGBColor(&white);
      GLC(glPointSize(1.0f));
      // At the pixels' centres: a point at a pixel corner would fall on either side.
      glBegin(GL_POINTS);
      glVertex2d(a.left + 0.5, t + 0.5);
      glVertex2d(a.left + 0.5, b - 0.5);
      glVertex2d(a.right - 0.5, t + 0.5);
      glVertex2d(a.right - 0.5, b - 0.5);
      GLC(glEnd());
      dev.SetRGBColor(&s.fore);
      return;
    }
    // The toolbox's own oval area, band by band: an outline polygon of whole-pixel radii covers
    // a pixel more or less than it at some edges, and a point marker would move off its pixel.
    RgnHandle area = NewRgn();
    OpenOvalRgn(area, r);
    FillRegionGL(area);
    DisposeRgn(area);
    MarkGLDrawn(true);
  };
  if (verb == kInvert) {
    InvertScope inv(dev, s.penMode);
    paint();
  } else {
    paint();
  }
}

void GLPolyProc(int16_t verb, PolyHandle poly) {
  if (!poly || !*poly) return;
  const Rect box = (**poly).polyBBox;
  GrafPtr port = nullptr;
  const Frame f = EnterProc(&box, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdPoly(verb, poly);
  if (verb == kErase || verb > 4) return;
  // The record's own size bounds the points: (size - 14) / 4 + 1 for at least 14 bytes.
  const int32_t size = std::min<int32_t>((**poly).polySize, int32_t(GetHandleSize(reinterpret_cast<Handle>(poly))));
  const int32_t n = size >= 14 ? (size - 14) / 4 + 1 : 0;
  std::vector<std::pair<double, double>> pts;
  for (int32_t i = 0; i < n; ++i) {
    const Point p = PolyPointAt(poly, i);
    pts.emplace_back(p.h, p.v);
  }
  ProcEpilogue exit;
  COpenGl& dev = Data()->CurrentDevice();
  const GLPenState s = PrepareShapePen(port, verb);
  if (verb == kFrame) {
    PolygonModeScope line(GL_LINE);
    StippledFrame([&] { OutlinePolygon(pts, 0, 0); });
    return;
  }
  PolygonModeScope fill(GL_FILL);
  if (verb == kInvert) {
    InvertScope inv(dev, s.penMode);
    OutlinePolygon(pts, 0, 0);
  } else {
    OutlinePolygon(pts, 0, 0);
  }
}

void GLRgnProc(int16_t verb, RgnHandle rgn) {
  if (!rgn || !*rgn) return;
  const Rect box = (**rgn).rgnBBox;
  GrafPtr port = nullptr;
  const Frame f = EnterProc(&box, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdRgn(verb, rgn);
  ProcEpilogue exit;
  PrepareShapePen(port, verb);
  PolygonModeScope fill(GL_FILL);
  if (verb == kFrame) {
    RgnHandle border = FrameRegionOutline(rgn, port->pnSize.h, port->pnSize.v);
    FillRegionGL(border);
    DisposeRgn(border);
  } else if (verb == kPaint || verb == kFill) {
    FillRegionGL(rgn);
  }
}

std::vector<uint8_t> PortTextBytes(const uint8_t* text, int32_t count) {
  std::vector<uint8_t> out;
  const int32_t n = std::clamp<int32_t>(count, 0, kPortTextBuffer - 1);
  // The zero-filled buffer ends the text for the byte-type walk.
  char buffer[kPortTextBuffer] = {};
  if (text && n > 0) std::memcpy(buffer, text, size_t(n));
  const ScriptCode script = FontScript();
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(buffer[i]);
    // A two-byte character of the font's script is kept whole: its second byte may look like an
    // ellipsis or a control byte.
    if (script != smRoman && i + 1 < n && CharacterByteType(buffer, int16_t(i), script) == smFirstByte) {
      out.push_back(b);
      out.push_back(uint8_t(buffer[++i]));
    } else if (b == 0x85) {
      out.insert(out.end(), 3, '.');
    } else if (b > 31) {
      out.push_back(b);
    }
  }
  return out;
}

void GLTextProc(int16_t byteCount, const void* textBuf, Point numer, Point denom) {
  GrafPtr port = nullptr;
  if (!textBuf || byteCount <= 0) return;
  const Frame f = EnterProc(nullptr, &port);
  if (f == Frame::kNothing) return;
  if (f == Frame::kStandard) return StdText(byteCount, textBuf, numer, denom);
  ProcEpilogue exit;
  COpenGl& dev = Data()->CurrentDevice();
  const GLPenState s = Snapshot(port, true);
  DrawPendingLines(dev, s);
  ApplyPenState(s, 1, false);
  const std::vector<uint8_t> bytes = PortTextBytes(static_cast<const uint8_t*>(textBuf), byteCount);
  const int32_t v = port->pnLoc.v + ((GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & 1) ? 1 : 0);
  const int32_t width = DrawGLPortText(port, port->pnLoc.h, v, bytes);
  // The pen moves by the text's width, as the toolbox's text does: a label drawn in two calls
  // (its letter, then its number) keeps the toolbox's spacing.
  port->pnLoc.h = int16_t(std::clamp<int32_t>(port->pnLoc.h + width, -32768, 32767));
}

void GLBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  GrafPtr port = nullptr;
  if (!srcBits || !srcRect || !dstRect) return;
  const Frame f = EnterProc(dstRect, &port);
  if (f == Frame::kNothing) return;
  const int16_t w = int16_t(dstRect->right - dstRect->left), h = int16_t(dstRect->bottom - dstRect->top);
  if (w <= 0 || h <= 0) return;
  if (f == Frame::kStandard) {
    // Destination-size pixels from the source's top-left, unscaled.
    const Rect src{srcRect->top, srcRect->left, int16_t(srcRect->top + h), int16_t(srcRect->left + w)};
    return StdBits(srcBits, &src, dstRect, srcCopy, maskRgn);
  }
  (void)mode;
  ProcEpilogue exit;
  PrepareShapePen(port, 1);
  DrawGLPortBits(port, srcBits, srcRect, dstRect, maskRgn);
}

// ---- Calls of the toolpath display cache ------------------------------------------------------

void SetPathColor(const RGBColor& colour) {
  if (CPrivateOpenGLRenderData* data = Data()) data->CurrentDevice().SetRGBColor(&colour);
}

void SetPathDashed(bool on) {
  if (CPrivateOpenGLRenderData* data = Data()) data->CurrentDevice().SetLineStipple(on ? 2 : 0);
}

void DrawPointMarker(const TPt3d& point) {
  CPrivateOpenGLRenderData* data = Data();
  if (!data || !IsGLActive()) return;
  EndPortDrawing(nullptr);
  // The model length of 3.5 pixels at the current matrices.
  Point3 ends[2] = {{0, 0, 0}, {3.5, 0, 0}};
  UnprojectPoints(ends, 2);
  const double radius =
      std::sqrt((ends[1].x - ends[0].x) * (ends[1].x - ends[0].x) + (ends[1].y - ends[0].y) * (ends[1].y - ends[0].y) +
                (ends[1].z - ends[0].z) * (ends[1].z - ends[0].z));
  GLUquadric* q = gluNewQuadric();
  if (!q) return;
  gluQuadricDrawStyle(q, GLU_FILL);
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glTranslated(point.x, point.y, point.z));
  gluSphere(q, radius, 12, 12);
  CheckGLCall("gluSphere(q, radius, 12, 12)", __LINE__, __FILE__);
  GLC(glPopMatrix());
  gluDeleteQuadric(q);
  MarkGLDrawn(true);
}

namespace {
void LineStrip(const std::vector<TPt3f>& points) {
  glBegin(GL_LINE_STRIP);
  for (const TPt3f& p : points) glVertex3f(p.x, p.y, p.z);
  GLC(glEnd());
  MarkGLDrawn(true);
}
}  // namespace

void DrawPolyline(const std::vector<TPt3f>& points, bool dashed) {
  CPrivateOpenGLRenderData* data = Data();
  if (!data || !IsGLActive() || points.empty()) return;
  EndPortDrawing(nullptr);
  if (dashed) SetPathDashed(true);
  if (IsLineStippled()) {
    int32_t saved[2];
    BeginBackgroundPen(saved);
    LineStrip(points);
    EndBackgroundPen(saved);
  }
  LineStrip(points);
  if (dashed) SetPathDashed(false);
}

void DrawPointStrip(int32_t count, const double* points, const RGBColor& colour, int32_t step) {
  CPrivateOpenGLRenderData* data = Data();
  if (!data || !IsGLActive() || !points || count <= 0 || step <= 0) return;
  EndPortDrawing(nullptr);
  data->CurrentDevice().SetRGBColor(&colour);
  glBegin(GL_LINE_STRIP);
  for (int32_t i = 0; i < count; i += step) glVertex3dv(points + size_t(i) * 3);
  GLC(glEnd());
  MarkGLDrawn(true);
}

// ---- Outline labels of the 2-D drawing ----------------------------------------------------------

namespace {
// Outline glyphs projected to the window: an outline a quarter as bright, then the filled glyph.
class CLocal2DTTFR : public CTrueTypePolyFontRenderer {
 public:
  explicit CLocal2DTTFR(const RGBColor& fore) : fore_(fore) {}
  void DrawContours(int32_t n, const Point3* p, int32_t contours, const int32_t* lengths) override {
    CPrivateOpenGLRenderData* data = Data();
    if (!data || !PrepareVertices(p, n) || !lengths) return;
    COpenGl& dev = data->CurrentDevice();
    std::vector<Point3> win;
    win.reserve(prepared_.size());
    // The glyphs are laid out in window pixels with y upward; the 2-D mode draws in port
    // pixels, y downward. A label point is already a window position, so projecting the
    // glyph points as model points would move them by the view.
    for (const Point3& q : prepared_) win.push_back(Point3{std::round(q.x), std::round(-q.y), 0});
    GLCapabilityGuard blend(GL_BLEND, true), logic(GL_COLOR_LOGIC_OP, false), line(GL_LINE_SMOOTH, false),
        poly(GL_POLYGON_SMOOTH, true);
    PolygonModeScope mode(GL_LINE);
    dev.SetLineWidth(2);
    const RGBColor dim{uint16_t(fore_.red / 4), uint16_t(fore_.green / 4), uint16_t(fore_.blue / 4)};
    dev.SetRGBColor(&dim);
    int32_t at = 0;
    for (int32_t c = 0; c < contours; ++c) {
      glBegin(GL_POLYGON);
      for (int32_t k = 0; k < lengths[c] && at < n; ++k, ++at) glVertex2i(int32_t(win[size_t(at)].x), int32_t(win[size_t(at)].y));
      GLC(glEnd());
    }
    GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
    dev.SetLineWidth(1);
    dev.SetRGBColor(&fore_);
    GLUtesselator* tess = gluNewTess();
    if (tess) {
      using Callback = void (*)();
      gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&glBegin));
      gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&glVertex3dv));
      gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&glEnd));
      gluTessBeginPolygon(tess, nullptr);
      at = 0;
      for (int32_t c = 0; c < contours; ++c) {
        gluTessBeginContour(tess);
        for (int32_t k = 0; k < lengths[c] && at < n; ++k, ++at) gluTessVertex(tess, &win[size_t(at)].x, &win[size_t(at)].x);
        gluTessEndContour(tess);
      }
      gluTessEndPolygon(tess);
      CheckGLCall("gluTessEndPolygon(tess)", __LINE__, __FILE__);
      gluDeleteTess(tess);
    }
    MarkGLDrawn(true);
    ++glyphs;
  }
  int32_t glyphs = 0;

 private:
  RGBColor fore_;
};
}  // namespace

std::string PortLabelText(const char* text, int32_t length) {
  if (!text || length <= 0) return {};
  const size_t n = std::min<size_t>(size_t(length), size_t(kPortTextBuffer - 1));
  return std::string(text, strnlen(text, n));
}

void DrawText3D(Point pt, int32_t length, const char* text, int32_t size, double scale) {
  CPrivateOpenGLRenderData* data = Data();
  GrafPtr port = GetQDPort();
  if (!data || !port || !IsGLActive()) return;
  data->BeginPortDrawing(port);
  ApplyPenState(Snapshot(port, true), 1, false);
  CLocal2DTTFR renderer(port->rgbFgColor);
  const std::string label = PortLabelText(text, length);
  const Point3 origin{(pt.h - size / 2.0) * scale, (-pt.v - size / 2.0) * scale, 0};
  GLLogFont font;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Tahoma Bold");
  font.lfHeight = 16;
  font.lfWeight = 400;
  renderer.SetFont(&font, size * 2 * scale, 0);
  GLCapabilityGuard cull(GL_CULL_FACE, false);
  renderer.DrawText3D(&origin, nullptr, false, "%s", label.c_str());
  renderer.FreeGlyphs();
}
