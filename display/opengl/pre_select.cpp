#include "display/opengl/pre_select.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

constexpr size_t kPrefsFaceEdgeHighlight = 3160;

struct State {
  PreSelectRecord current;
  int32_t style = 258;
  bool enabled = true;
  double shininess = 45.0;
  bool contourTrace = false;
  int32_t suspensions = 0;
  bool drawing = false;
  bool stale = true;
  Point lastMouse{-32767, -32767};
  std::vector<uint8_t> buffer;  // BGRA rows bottom-up
  int32_t width = 0, height = 0;
  GLuint texture = 0;
  int32_t textureW = 0, textureH = 0;
};
State& S() {
  static State s;
  return s;
}

bool gFaces = false;
bool FacePreSelection() { return gFaces; }
bool EdgePreSelection() { return GetDisplayBarItem(11) != 0; }
bool IsFaceId(int64_t id) { return (uint32_t(uint64_t(id)) & 0xC0000000u) == 0xC0000000u; }

int32_t PowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

bool PreSelectRecord::Equals(const PreSelectRecord& o) const {
  if (index != o.index || type != o.type || workgroup != o.workgroup) return false;
  if (type != 13) return true;
  if (solid != o.solid) return false;
  return !(FacePreSelection() || EdgePreSelection()) || id == o.id;
}

PreSelectRecord& GetCurrentPreSelect() { return S().current; }
void ClearPreSelectRecord(PreSelectRecord* record) {
  if (record) *record = PreSelectRecord{};
}

void GetPreSelectEvent(PreSelectEvent* e) {
  if (!e) return;
  *e = PreSelectEvent{};
  const PreSelectRecord& r = S().current;
  if (r.Equals(PreSelectRecord{})) return;
  e->workgroup = r.workgroup;
  e->entityCode = r.index * 20 + r.type;
  if (r.type == 13) {
    e->kind = EdgePreSelection() && !IsFaceId(r.id) ? 4 : FacePreSelection() ? 3 : 2;
    e->solid = r.solid;
    e->id = r.id;
  } else {
    e->kind = 1;
  }
}

int32_t GetPreSelectStyle() {
  S().style = S().contourTrace ? 0 : 2 + (GetOpenGLRender()->GetPrefsInt(kPrefsFaceEdgeHighlight) != 0 ? 256 : 0);
  return S().style;
}
bool GetPreselectContourTrace() { return S().contourTrace; }
void SetPreselectContourTrace(bool on) { S().contourTrace = on; }
double GetPreselectShininess() { return S().shininess; }
double GetPreselectScale() { return 1.0; }
bool GetTBFaces() { return gFaces; }
void SetTBFaces(bool on) { gFaces = on; }

void EnablePreSelect(bool on) {
  if (!on) UpdatePreSelect(nullptr);
  S().enabled = on;
}
bool IsPreSelectEnabled() { return S().enabled; }
bool IsPreSelectActive() {
  return S().enabled && S().suspensions < 1 && IsGLActive() && GetOpenGLRender()->IsHardwareAccelerated();
}
bool CanPreSelect() {
  return IsGeoPartOpen() && S().suspensions <= 0 && GetOpenGLRender()->IsHardwareAccelerated();
}

void SuspendPreSelect() {
  if (S().suspensions != 0) {
    ++S().suspensions;
    return;
  }
  if (IsPreSelectActive()) UpdatePreSelect(nullptr);
  S().suspensions = 1;
}

void ResumePreSelect(bool all) {
  if ((all && S().suspensions > 0) || S().suspensions == 1) {
    S().suspensions = 0;
    if (CanPreSelect()) InvalidatePreSelectBackground();
  } else if (S().suspensions > 0) {
    --S().suspensions;
  }
}
int32_t PreSelectSuspensions() { return S().suspensions; }

bool COpenGLRender::IsPreSelectDrawing() const { return S().drawing; }

void SetPreSelectDrawing(bool on) {
  if (S().drawing == on) return;
  if (on) {
    GLC(glEnable(GL_COLOR_LOGIC_OP));
    GLC(glEnable(GL_BLEND));
    GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  } else {
    GLC(glDisable(GL_BLEND));
    GLC(glFinish());
  }
  S().drawing = on;
}

bool IsPreSelectBackgroundStale() { return S().stale; }

void InvalidatePreSelectBackground() {
  S().stale = true;
  S().lastMouse = Point{-32767, -32767};
}

void PreSelectTextureSize(int32_t w, int32_t h, int32_t* w2, int32_t* h2, double* u, double* v) {
  const int32_t a = PowerOfTwo(w), b = PowerOfTwo(h);
  if (w2) *w2 = a;
  if (h2) *h2 = b;
  if (u) *u = double(w) / a;
  if (v) *v = 1 - double(h) / b;
}

void CapturePreSelectBackground() {
  State& s = S();
  if (!s.stale || !IsPreSelectActive()) return;
  s.stale = false;
  GLC(glFinish());
  COpenGLRender* r = GetOpenGLRender();
  if (GLSurface* d = r->CurrentDevice()->Drawable()) d->SelectReadBuffer(false);
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  const int32_t w = vp[2] - vp[0], h = vp[3] - vp[1];
  if (w != s.width || h != s.height) s.buffer.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
  s.width = w, s.height = h;
  GLC(glPixelStorei(GL_PACK_ALIGNMENT, 1));
  if (w > 0 && h > 0) GLC(glReadPixels(vp[0], vp[1], w, h, GL_BGRA, GL_UNSIGNED_BYTE, s.buffer.data()));
  if (s.texture) GLC(glDeleteTextures(1, &s.texture));
  s.texture = 0;
  s.textureW = s.textureH = 0;
  if (s.buffer.empty()) return;
  int32_t w2 = 0, h2 = 0;
  PreSelectTextureSize(w, h, &w2, &h2, nullptr, nullptr);
  GLC(glGenTextures(1, &s.texture));
  GLC(glBindTexture(GL_TEXTURE_2D, s.texture));
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
  GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w2, h2, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr));
  // The image in the texture's top rows: its bottom row at texture row h2 - h.
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GLC(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h2 - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, s.buffer.data()));
  GLC(glBindTexture(GL_TEXTURE_2D, 0));
  s.textureW = w2, s.textureH = h2;
}

void UpdatePreSelect(const Rect* rect) {
  State& s = S();
  if (s.stale || !IsPreSelectActive()) return;
  COpenGLRender* r = GetOpenGLRender();
  SetPreSelectDrawing(true);
  GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false);
  GLCapabilityGuard blend(GL_BLEND, false);
  const int32_t back = r->IsDrawingBack();
  r->SelectDrawBuffer(false);
  const Rect area = rect ? *rect : GetGeoPortRect();
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  int32_t w2 = 0, h2 = 0;
  double u = 0, v = 0;
  PreSelectTextureSize(s.width, s.height, &w2, &h2, &u, &v);
  // Drawn in window pixels, y downwards.
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glOrtho(vp[0], vp[0] + vp[2], vp[1] + vp[3], vp[1], -1, 1));
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLCapabilityGuard depth(GL_DEPTH_TEST, false);
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  if (s.texture && s.textureW == w2 && s.textureH == h2) {
    GLC(glBindTexture(GL_TEXTURE_2D, s.texture));
    GLC(glEnable(GL_TEXTURE_2D));
    GLC(glDisable(GL_POLYGON_STIPPLE));
    GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE));
    GLC(glColor4f(1, 1, 1, 1));
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1), glVertex2i(vp[0], vp[1]);
    glTexCoord2d(u, 1), glVertex2i(vp[0] + vp[2], vp[1]);
    glTexCoord2d(u, v), glVertex2i(vp[0] + vp[2], vp[1] + vp[3]);
    glTexCoord2d(0, v), glVertex2i(vp[0], vp[1] + vp[3]);
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
    GLC(glDisable(GL_TEXTURE_2D));
    GLC(glBindTexture(GL_TEXTURE_2D, 0));
  } else if (!s.buffer.empty() && area.right > area.left && area.bottom > area.top) {
    GLint saved[3];
    GLC(glGetIntegerv(GL_UNPACK_ROW_LENGTH, &saved[0]));
    GLC(glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &saved[1]));
    GLC(glGetIntegerv(GL_UNPACK_SKIP_ROWS, &saved[2]));
    GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GLC(glPixelStorei(GL_UNPACK_ROW_LENGTH, s.width));
    GLC(glPixelStorei(GL_UNPACK_SKIP_PIXELS, area.left));
    GLC(glPixelStorei(GL_UNPACK_SKIP_ROWS, s.height - area.bottom));
    GLC(glRasterPos2i(area.left, area.bottom));
    GLC(glDrawPixels(area.right - area.left, area.bottom - area.top, GL_BGRA, GL_UNSIGNED_BYTE, s.buffer.data()));
    GLC(glPixelStorei(GL_UNPACK_ROW_LENGTH, saved[0]));
    GLC(glPixelStorei(GL_UNPACK_SKIP_PIXELS, saved[1]));
    GLC(glPixelStorei(GL_UNPACK_SKIP_ROWS, saved[2]));
  }
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPopMatrix());
  GLC(glFinish());
  // Our screen is the window's port: it shows the front buffer.
  r->ShowFrontBuffer();
  r->SelectDrawBuffer(back == 1);
  SetPreSelectDrawing(false);
  MarkGLDrawn(false);
}

void ResetPreSelect() {
  State& s = S();
  if (s.texture) GLC(glDeleteTextures(1, &s.texture));
  s = State{};
  gFaces = false;
}
