/*
 * Highlights the entity under the cursor on top of the finished picture and takes the highlight
 * away again without redrawing the scene. TrackPreSelect drives it: it picks at the mouse, has
 * CapturePreSelectBackground save the picture while nothing is highlighted, then paints the new
 * highlight, and UpdatePreSelect later lays the saved picture back. The one State object carries
 * the current record, the saved picture and its stale flag, which decides whether capturing or
 * restoring may run. Suspension, the enabled switch and the hooks gate all this, and a changed
 * record is reported through the callback rows.
 */
#include "display/opengl/pre_select.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/entity_pick.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/solid_drawing.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_primitives.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/callback_lists.h"
#include "services/run_mode.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

// The do/while makes call and check one statement, so the macro can stand under an unbraced if.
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
  // True while the buffer does not match the window's picture: capturing runs only when it is set,
  // restoring only when it is clear.
  bool stale = true;
  // This value stands for no known place, so the next cursor position counts as a move.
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

// Kept outside State, so ResetPreSelect has to clear it separately.
bool gFaces = false;
PreSelectHooks gHooks;
PreSelectCounts gCounts;
std::vector<SolidCallBackProc> gRows[kSolidCallBackRows];

bool ViewportHidesGeoWindow() {
  return gHooks.viewportsEnabled && gHooks.viewportsEnabled() && gHooks.activeViewportWindow &&
         gHooks.activeViewportWindow() != kGeoWindowSlot;
}
bool ViewportShowsGeoWindow() { return gHooks.viewportShowsGeoWindow && gHooks.viewportShowsGeoWindow(); }
void EnableToolbarItem(bool on) {
  if (gHooks.enableToolbarItem) gHooks.enableToolbarItem(on);
}
bool FacePreSelection() { return gFaces; }
bool EdgePreSelection() { return GetDisplayBarItem(11) != 0; }
// Tests the top two bits of the low 32: 0xC0000005 passes, 0x80000005 does not.
bool IsFaceId(int64_t id) { return (uint32_t(uint64_t(id)) & 0xC0000000u) == 0xC0000000u; }

// The smallest power of two not below n: 800 gives 1024, 1024 stays, and zero or less gives 1.
int32_t PowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

// The id counts only for type 13 and only while face or edge pre-selection is on; otherwise two
// records of different faces of one solid are equal, and moving between those faces changes
// nothing. Comparing with a default record is how the code asks whether anything is highlighted.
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
  // Index and type packed into one number: index 3 with type 13 gives 73.
  e->entityCode = r.index * 20 + r.type;
  if (r.type == 13) {
    // An edge answers 4 while edge pre-selection is on; what remains answers 3 with face
    // pre-selection on and 2 without it.
    e->kind = EdgePreSelection() && !IsPreSelectFace(r) ? 4 : FacePreSelection() ? 3 : 2;
    e->solid = r.solid;
    e->id = r.id;
  } else {
    e->kind = 1;
  }
}

int32_t GetPreSelectStyle() {
  // Contour tracing gives 0; otherwise the style is 2, or 258 when the preference is set.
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
  // The highlight has to go before the switch does, because UpdatePreSelect returns at once when
  // pre-selection is not active.
  if (!on) UpdatePreSelect(nullptr);
  S().enabled = on;
}
bool IsPreSelectEnabled() { return S().enabled; }
bool IsPreSelectActive() {
  return S().enabled && S().suspensions < 1 && IsGLActive() && GetOpenGLRender()->IsHardwareAccelerated();
}
// Unlike IsPreSelectActive this ignores the enabled switch and wants an open part.
bool CanPreSelect() {
  return IsGeoPartOpen() && S().suspensions <= 0 && GetOpenGLRender()->IsHardwareAccelerated();
}

// Suspensions nest: only the first erases the highlight and disables the toolbar item, later ones
// just count. The erasing comes before the count is set, since a count of 1 already makes
// pre-selection inactive.
void SuspendPreSelect() {
  if (S().suspensions != 0) {
    ++S().suspensions;
    return;
  }
  if (IsPreSelectActive()) UpdatePreSelect(nullptr);
  EnableToolbarItem(false);
  S().suspensions = 1;
}

// Undoes one suspension, or all of them at once: from 3 a plain call goes to 2 and changes nothing
// else, while all goes straight to 0. Without a suspension nothing happens.
void ResumePreSelect(bool all) {
  if ((all && S().suspensions > 0) || S().suspensions == 1) {
    // Cleared first, because CanPreSelect refuses while a suspension is counted.
    S().suspensions = 0;
    const bool ok = CanPreSelect();
    if (ok) InvalidatePreSelectBackground();
    EnableToolbarItem(ok);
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

// To be called when the window's picture has changed. Forgetting the mouse as well makes the next
// tracking pick again even under a resting cursor. It does nothing while a viewport other than the
// geometry window is the active one.
void InvalidatePreSelectBackground() {
  if (ViewportHidesGeoWindow()) return;
  S().stale = true;
  S().lastMouse = Point{-32767, -32767};
}

void ForgetPreSelectMouse() { S().lastMouse = Point{-32767, -32767}; }

// Gives the power-of-two texture that holds a w by h image, and the image's right and lower limits
// in texture coordinates. For 800 by 600 the texture is 1024 by 1024, u is 0.78125 and v is 1 -
// 600/1024 = 0.4140625. Null outputs are skipped.
void PreSelectTextureSize(int32_t w, int32_t h, int32_t* w2, int32_t* h2, double* u, double* v) {
  const int32_t a = PowerOfTwo(w), b = PowerOfTwo(h);
  if (w2) *w2 = a;
  if (h2) *h2 = b;
  if (u) *u = double(w) / a;
  if (v) *v = 1 - double(h) / b;
}

// Saves the picture in client memory and in a texture. It has to run while no highlight is on the
// screen, or the highlight would become part of the picture that is later put back.
void CapturePreSelectBackground() {
  State& s = S();
  if (!s.stale || !IsPreSelectActive()) return;
  HideHelpPopups();
  s.stale = false;
  GLC(glFinish());
  COpenGLRender* r = GetOpenGLRender();
  if (GLSurface* d = r->CurrentDevice()->Drawable()) d->SelectReadBuffer(false);
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  const int32_t w = vp[2] - vp[0], h = vp[3] - vp[1];
  if (w != s.width || h != s.height) s.buffer.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
  s.width = w, s.height = h;
  // Rows are packed without padding, matching the buffer's size of w * h * 4 bytes.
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
  // The default minifying filter expects mipmaps, and without them the texture would be incomplete
  // and not be applied.
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
  // Only reserves storage; the texels outside the image stay undefined, and the coordinates from
  // PreSelectTextureSize keep the drawing away from them.
  GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w2, h2, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr));
  // The image in the texture's top rows: its bottom row at texture row h2 - h.
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GLC(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h2 - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, s.buffer.data()));
  GLC(glBindTexture(GL_TEXTURE_2D, 0));
  s.textureW = w2, s.textureH = h2;
}

// Erases the highlight by painting the saved picture over it. The rectangle limits only the
// glDrawPixels path; the texture path always restores the whole viewport. With a stale picture
// nothing is drawn, as the old image would cover the newer one.
void UpdatePreSelect(const Rect* rect) {
  State& s = S();
  if (s.stale || !IsPreSelectActive() || ViewportShowsGeoWindow()) return;
  HideHelpPopups();
  if (ViewportHidesGeoWindow()) return;
  COpenGLRender* r = GetOpenGLRender();
  SetPreSelectDrawing(true);
  // SetPreSelectDrawing has just switched logic operations and blending on, but the saved pixels
  // must replace what is there.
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
  // Bottom and top are swapped to turn y downwards.
  GLC(glOrtho(vp[0], vp[0] + vp[2], vp[1] + vp[3], vp[1], -1, 1));
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLCapabilityGuard depth(GL_DEPTH_TEST, false);
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  // The texture is used only when its size fits the saved picture; otherwise the client buffer is
  // drawn.
  if (s.texture && s.textureW == w2 && s.textureH == h2) {
    GLC(glBindTexture(GL_TEXTURE_2D, s.texture));
    GLC(glEnable(GL_TEXTURE_2D));
    GLC(glDisable(GL_POLYGON_STIPPLE));
    GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE));
    GLC(glColor4f(1, 1, 1, 1));
    glBegin(GL_QUADS);
    // Texture coordinate 1 is the image's top row and belongs at the window's top, which is the
    // smaller y in this projection.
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
    // The buffer starts with the bottom row, so the rows below the area are skipped: height 600
    // and area bottom 500 skip 100 rows.
    GLC(glPixelStorei(GL_UNPACK_SKIP_ROWS, s.height - area.bottom));
    // glDrawPixels fills upwards from the raster position, hence the lower left corner.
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
  // The texture must be deleted before State is replaced, which would lose its name.
  if (s.texture) GLC(glDeleteTextures(1, &s.texture));
  s = State{};
  gFaces = false;
  gCounts = {};
  gHooks = {};
  ClearSolidCallBacks();
  ResetPreSelectPattern();
}

// ---- Tracking -----------------------------------------------------------------------------------

void SetPreSelectHooks(const PreSelectHooks& hooks) { gHooks = hooks; }
PreSelectCounts& GetPreSelectCounts() { return gCounts; }
Point PreSelectLastMouse() { return S().lastMouse; }

void HideHelpPopups() {
  if (gHooks.hideHelpPopups) gHooks.hideHelpPopups();
}

std::string PreSelectFilePath(bool texture) {
  auto path = texture ? gHooks.texturePath : gHooks.patternPath;
  return path ? path() : std::string();
}

// Solid and id are filled in only for a solid picked with a sub-tag; with -1 they keep their
// defaults. The tag is turned into the entity's id, which IsPreSelectFace can look up in the body.
void MakePreSelectRecord(PreSelectRecord* out, int32_t workgroup, const GeoRef& picked, int64_t subTag) {
  if (!out) return;
  *out = PreSelectRecord{};
  out->workgroup = workgroup;
  out->index = picked.slot;
  out->type = picked.type;
  if (picked.type == kGeoSolid && subTag != -1) {
    out->solid = picked.slot;
    out->id = int64_t(uint64_t(CBiEntity(UBiEntity(uint32_t(subTag))).id()));
  }
}

// Asks the solid's body for the entity first and takes geometry type 2 as a face. When the id is
// 0, or solid or entity cannot be found, the id's own bits decide.
bool IsPreSelectFace(const PreSelectRecord& r) {
  DisplaySolid s;
  if (r.id != 0 && GetDisplaySolid(r.solid, &s)) {
    const CBiEntity e(s.body, CBiId(uint64_t(r.id)));
    if (e.valid()) return e.geometry_type() == 2;
  }
  return IsFaceId(r.id);
}

namespace {

// Active: the shell is not suspended and its X window has the focus (headless: it has).
bool ApplicationActive() { return (!gHooks.appActive || gHooks.appActive()) && X11ScreenHasFocus(); }

// The cursor over the geometry window's content, and its place there.
bool CursorOverGeoWindow(Point* local) {
  WindowPtr geo = GetGeoWindow();
  // A pointer outside the X window is over another application's window.
  if (!geo || !X11ScreenHasPointer()) return false;
  // GetMouse and LocalToGlobal work in the current port, so the geometry window's port must be set
  // first.
  GeoPortSaver port(geo);
  GetMouse(local);
  Point global = *local;
  LocalToGlobal(&global);
  WindowPtr under = nullptr;
  const int16_t part = FindWindow(global, &under);
  return part == inContent && under && (under == geo || ZMKXGetWindowNumber(under) == kGeoWindowSlot);
}

// Each display bar item adds its bits: items 6 and 7 with face pre-selection alone give 0x90 +
// 0x20 = 0xB0. Contour tracing leaves out this whole group, edge and face bits included.
uint32_t PickMask() {
  uint32_t mask = 0;
  if (IsDisplayBarItem14On()) mask |= 0x300;
  if (IsDisplayBarItem5On()) mask |= 0x100F;
  if (IsDisplayBarItem6And7On() && !S().contourTrace) {
    mask |= 0x90;
    if (FacePreSelection()) mask |= 0x20;
    if (EdgePreSelection()) mask |= 0x40;
  }
  return mask;
}

// Draws the highlight of the new record over the window's picture (the front buffer).
void DrawHighlight(const PreSelectRecord& n) {
  State& s = S();
  COpenGLRender* r = GetOpenGLRender();
  WindowPtr geo = GetGeoWindow();
  ++gCounts.drawings;
  GetPreSelectPattern();  // the pattern file is read at the first highlight
  GeoPortSaver port(geo);
  const int32_t back = r->IsDrawingBack();
  SetPreSelectDrawing(true);
  if (n.type == kGeoSolid) {
    r->InvalidateSolidColors(n.solid);
    r->AttachWindow(geo);
    r->BeginPortDrawing(0);
    r->SelectDrawBuffer(false);
    if (IsPreSelectFace(n)) {
      GLCapabilityGuard smooth(GL_POLYGON_SMOOTH, false);
      if (CPrivateOpenGLRenderData* d = r->Private()) {
        // glClear obeys the depth mask; with the mask off the old depths would stay and the passes
        // below would be tested against them.
        GLC(glDepthMask(GL_TRUE));
        GLC(glClear(GL_DEPTH_BUFFER_BIT));
        d->depthPrime = true;
        r->DrawSolidsPass();
        d->depthPrime = false;
      }
      r->DrawSolidsPass();
    } else {
      // An edge: the drawing section must not erase what it draws over.
      s.stale = true;
      GLDrawSection section;
      BeginGLDraw(&section, true, false, false);
      if (CPrivateOpenGLRenderData* d = r->Private()) d->DrawPreSelectedEdge(n.solid, n.id);
      EndGLDraw(&section);
    }
  } else {
    s.stale = true;
    r->BeginPortDrawing(0);
    r->SelectDrawBuffer(false);
    DrawGeoEntity(GeoRef{n.index, n.type}, false, 25);
  }
  if (CPrivateOpenGLRenderData* d = r->Private()) d->EndPortDrawing(nullptr);
  GLC(glFinish());
  r->Activate();
  r->ShowFrontBuffer();
  r->SelectDrawBuffer(back == 1);
  SetPreSelectDrawing(false);
  // The buffer still holds the picture without this highlight, so it is valid again. Left stale,
  // UpdatePreSelect would refuse to erase what was just drawn.
  s.stale = false;
  MarkGLDrawn(false);
}

}  // namespace

// One tracking step, with the record under the cursor or, when given, the forced one, which skips
// both the pick and the test for an unmoved mouse. The lambda lets each early exit still reach the
// clean-up and notification below it.
void TrackPreSelect(const PreSelectRecord* forced) {
  State& s = S();
  const PreSelectRecord entry = s.current;  // the change guard's copy
  bool lost = false;
  [&] {
    const bool active = ApplicationActive();
    if (!IsGeoPartOpen() || GetCurWG() == -1 || !active || !IsPreSelectActive()) {
      // The record is dropped without erasing anything; an inactive application keeps its record.
      if (active) s.current = PreSelectRecord{};
      return;
    }
    if (IsScript() || ViewportShowsGeoWindow()) return;
    Point p{0, 0};
    if (!CursorOverGeoWindow(&p)) {
      lost = true;
      return;
    }
    // A slow display keeps its highlight.
    if (GetOpenGLRender()->GetRedrawRate() < 10 && !s.current.Equals(PreSelectRecord{})) return;
    EntityPick first;
    bool hit = forced != nullptr;
    if (!forced) {
      // An unmoved mouse ends the step before the pick.
      if (p.h == s.lastMouse.h && p.v == s.lastMouse.v) return;
      ++gCounts.picks;
      std::vector<EntityPick> picks;
      if (PickEntitiesAtPoint(&picks, p, true, true, PickMask()) > 0) {
        first = picks.front();
        hit = true;
      }
    }
    s.lastMouse = p;
    // A stale picture means the window was changed since the highlight was drawn, so the record is
    // forgotten. That also lets the capture below take a new background.
    if (s.stale && !s.current.Equals(PreSelectRecord{})) s.current = PreSelectRecord{};
    if (!hit) {
      lost = true;
      return;
    }
    HideHelpPopups();
    PreSelectRecord n;
    if (forced) n = *forced;
    else MakePreSelectRecord(&n, GetCurWG(), first.ref, first.subTag);
    // Capture only when nothing is highlighted; moving from one entity straight to another reuses
    // the saved picture.
    if (s.current.Equals(PreSelectRecord{})) CapturePreSelectBackground();
    if (n.Equals(s.current)) return;
    const PreSelectRecord old = s.current;
    s.current = n;
    // The old highlight is wiped before the new one is painted, since both go over the same saved
    // picture.
    if (!old.Equals(PreSelectRecord{})) UpdatePreSelect(nullptr);
    DrawHighlight(n);
  }();
  // The cursor has left the window or points at nothing: the highlight is erased, then the record
  // emptied.
  if (lost && !s.current.Equals(PreSelectRecord{})) {
    UpdatePreSelect(nullptr);
    s.current = PreSelectRecord{};
  }
  // Compared with the record at entry, so moving about within one entity sends no notification,
  // while gaining, changing or losing one does.
  if (!s.current.Equals(entry)) {
    NotifyCallbackRow(10, 9, nullptr);
    // Plug-ins of the event kinds hear the change too, with the same record.
    PreSelectEvent e;
    GetPreSelectEvent(&e);
    CallEventKindCallbacks(10, 9, nullptr, &e);
  }
}

// ---- Callback rows ------------------------------------------------------------------------------

void AddSolidCallBack(int32_t row, SolidCallBackProc proc) {
  if (row < 0 || row >= kSolidCallBackRows || !proc) return;
  auto& r = gRows[row];
  if (std::find(r.begin(), r.end(), proc) == r.end()) r.push_back(proc);
}
void RemoveSolidCallBack(int32_t row, SolidCallBackProc proc) {
  if (row < 0 || row >= kSolidCallBackRows) return;
  auto& r = gRows[row];
  const auto it = std::find(r.begin(), r.end(), proc);
  if (it != r.end()) r.erase(it);
}
void ClearSolidCallBacks() {
  for (auto& r : gRows) r.clear();
}
// Calls the row's procedures until one answers non-zero, and returns that answer, or 0 when none
// does or the row is out of range. For row 10 the caller's record is replaced by an event built
// from the current pre-selection, which is why TrackPreSelect can pass null.
int32_t NotifyCallbackRow(int32_t row, int32_t event, void* record) {
  if (row < 0 || row >= kSolidCallBackRows) return 0;
  PreSelectEvent e;
  if (row == 10) {
    GetPreSelectEvent(&e);
    record = &e;
  }
  // A procedure may take itself off the row while it runs.
  const std::vector<SolidCallBackProc> procs = gRows[row];
  for (SolidCallBackProc p : procs)
    if (const int32_t answer = p(event, 0, record)) return answer;
  return 0;
}
