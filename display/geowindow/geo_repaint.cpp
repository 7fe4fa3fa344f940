/*
 * Decides how the geometry window gets its picture back: by copying the offscreen image, by
 * showing the solid render, or by drawing everything anew. Changes arrive as invalidations, which
 * mark the image stale and set the dirty buffer flag; the idle call sees that flag and runs
 * RedrawGeoWindow, which tries RepaintGeoFromImage first and falls back to a render pass or
 * FullRepaint. Overlays are raised and drawn again after the offscreen image is copied. A second,
 * resumable path draws the current workgroup entity by entity, with its position kept in the
 * shared state.
 */
#include "display/geowindow/geo_repaint.h"

#include "display/cutpart/render_slots.h"

#include <cmath>
#include <cstring>

#include "display/annotations/annot_list.h"
#include "display/cutpart/solid_port.h"
#include "display/cutpart/solid_lines.h"
#include "display/geowindow/cs_markers.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_overlays.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/profile_overlays.h"
#include "display/geowindow/render_ports.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/port_services.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/profiles/solid_profile_seam.h"

namespace {

struct RepaintState {
  bool redrawAllowed = true;
  bool wholeInvalid = false;
  bool inFullRedraw = true;  // true: no full repaint runs
  bool renderImageCurrent = false;
  bool renderCurrent = false;
  bool viewChanged = false;
  ViewRecord renderView;  // the view the render was drawn in
  bool idleNeeded = false;
  int32_t controlMode = 0;
  int32_t savedMetric = 0;
  int32_t userInterrupt = 1;
  int32_t fullRepaints = 0;
  bool geometryOnly = false;
  // Background drawing.
  int32_t bgState = 0;
  int32_t bgCounter = 0;
  bool linesPending = false;
  bool circlesPending = false;
  uint32_t bgDeadline = 0;
};

RepaintState& R() {
  static RepaintState s;
  return s;
}

void (*gDrawToolpaths)() = nullptr;
void (*gRepaintNotice)() = nullptr;
bool (*gPartOpen)() = nullptr;

bool PartOpen() { return gPartOpen && gPartOpen(); }

// Callbacks get bare numbers, so the order is part of each list's contract: for a port at the
// origin, 640 wide and 480 high, list 3 gets 0, 0, 480, 640 and list 7 gets 0, 0, 640, 480.
void RunPortRectCallbacks(int32_t list, bool leftTopFirst) {
  const Rect r = GetGeoPortRect();
  int32_t params[4];
  if (leftTopFirst) {
    params[0] = r.left;
    params[1] = r.top;
    params[2] = r.right;
    params[3] = r.bottom;
  } else {
    params[0] = r.top;
    params[1] = r.left;
    params[2] = r.bottom;
    params[3] = r.right;
  }
  RunDrawCallbacks(list, params);
}

// FillRect draws with the port's colours, so they are forced to black on white and put back
// afterwards. The gradient call also covers a plain coloured background, which leaves just black
// or white to this code.
void PaintBackground(const Rect& update) {
  if (DrawGradientBackground(update)) return;
  RGBColor fg, bg;
  GetForeColor(&fg);
  GetBackColor(&bg);
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  // Black on white: the white pattern gives the white background, the black one the black.
  RGBForeColor(&black);
  RGBBackColor(&white);
  FillRect(&update, IsGeoWhiteBackground() ? &qd.white : &qd.black);
  RGBForeColor(&fg);
  RGBBackColor(&bg);
}

// Draws in layers, where later ones cover earlier ones: background, solids, work pieces,
// workgroups, toolpaths, CS markers, profiler. In capture mode the geometry, toolpaths and
// overlays are left out. Needs a window and an offscreen port, which RedrawGeoWindow checks before
// the call.
void FullRepaint(bool drawEverything) {
  RepaintState& s = R();
  ++s.fullRepaints;
  // Rows 0 and 1 learn whether this repaint draws the selected operations' toolpaths too.
  int32_t withToolpaths = drawEverything && ActionsPaletteCamItemOn() ? 1 : 0;
  RunDrawCallbacks(0, &withToolpaths);
  BeginGeoUpdate(true);
  s.inFullRedraw = false;
  // Under OpenGL the renderer takes the window: attached with the offscreen port as its image,
  // back buffer, a pass open, and the frame cleared in its current mode.
  COpenGLRender* render = GetOpenGLRender();
  if (render->UseOpenGL()) {
    render->PrepareWindow(GetGeoWindow(), GetGeoOffscreenPort());
    render->AttachWindow(GetGeoWindow());
    if (IsGLActive()) {
      render->BeginWindowDraw(GetGeoOffscreenPort());
      render->SetMarkChanges(true);
      render->ClearFrame();
      MarkGLDrawn(true);
      render->SetMarkChanges(false);
    }
  }
  ZMKXSetDirtyBufferUpdateFlag(1);
  if (!IsGLActive()) PaintBackground(GetGeoUpdateRect());
  SetGeoBackColor(IsGeoWhiteBackground() ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0, 0, 0});
  // The colour setters skip their port calls while the key matches, so the key has to go before
  // the first entity picks its colour.
  InvalidateGeoColorCache();
  // With true this invalidates nothing; it marks the image valid and clears wholeInvalid. It runs
  // before the drawing, so that an invalidation arriving during the drawing is not wiped out
  // afterwards.
  RefreshGeoWindow(true, nullptr);
  // Under OpenGL the renderer draws the solids first: the geometry lies over them.
  if (IsGLActive()) render->DrawSolidsPass();
  // Without OpenGL the software polygon renderer shades them into the offscreen port and their
  // edges (and in line mode the meshes of bodies whose edges do not show them) are drawn.
  else if (*GetGeoCaptureFlag() == 0) DrawSolids2D();
  if (CGrafPtr off = GetGeoOffscreenPort()) SetPort(off);
  if (*GetGeoCaptureFlag() == 0) DrawWorkPieces();
  if (*GetGeoCaptureFlag() == 0) {
    if (IsDisplayBarItem6And7On()) RunPortRectCallbacks(3, false);
    SetGeoProgressiveFlush(true);
    // The current workgroup last, so that it lies on top.
    const int16_t current = GetCurWG();
    for (int16_t i = 1; i <= GetWGListCount(); ++i) {
      const int16_t wg = GetWGListEntry(i);
      if (wg > 0 && wg != current) DrawWorkgroupGeometry(wg);
    }
    if (current > 0) DrawWorkgroupGeometry(current);
    if (drawEverything && gDrawToolpaths) gDrawToolpaths();
    if (ShouldDrawCSMarkers()) {
      for (int16_t i = 0; i < GetCSListCount(); ++i) DrawMarkedCSCross(GetCSListEntry(i));
      DrawCSProfile();
    }
    if (IsProfilerActive()) DrawProfilerOverlay();
  }
  // The frame's deferred transparent polygons go last, farthest first.
  if (IsGLActive() && *GetGeoCaptureFlag() == 0) render->DrawTransparentPolygons();
  ZMKXSetDirtyBufferUpdateFlag(0);
  EndGeoUpdate();
  // The image port keeps the GL picture, so later partial repaints are served from it.
  if (IsGLActive()) render->CopyWindowToImage();
  s.inFullRedraw = true;
  // The pass left every overlay flag raised: the overlays go on top at once.
  if (*GetGeoCaptureFlag() == 0) RunDeferredGeoDraws();
  RunDrawCallbacks(1, &withToolpaths);
  RunPortRectCallbacks(7, true);
}

}  // namespace

void SetDrawToolpathsHook(void (*hook)()) { gDrawToolpaths = hook; }
void SetGeoRepaintNoticeHook(void (*hook)()) { gRepaintNotice = hook; }
void SetGeoPartOpenHook(bool (*hook)()) { gPartOpen = hook; }
bool IsGeoPartOpen() { return PartOpen(); }

// A valid image is copied, not redrawn: a caller that needs fresh drawing must clear the buffer
// flag first, as IdleGeoRepaint and CaptureGeoImage do.
void RedrawGeoWindow(int16_t window, bool drawEverything, bool /*keepCursor*/) {
  RepaintState& s = R();
  if (!s.redrawAllowed) return;
  if (!PartOpen()) return;
  // The circles are XORed onto the window. If the picture changed under them, the later removal
  // would draw them instead of taking them off.
  RemoveApertureCircles();
  if (!RepaintGeoFromImage(window, nullptr)) {
    if (IsGeoWindowRendering()) {
      // The render no longer matches the window: it is drawn again in the current view, and the
      // window shows the old one meanwhile.
      RememberRenderView();
      SetRenderPlaybackRequest(1);
      DrawRenderInWindow();
    } else if (window == kGeoWindowSlot && GetGeoWindow() && GetGeoOffscreenPort()) {
      FullRepaint(drawEverything);
    }
  }
  if (s.userInterrupt == 0) s.userInterrupt = 1;
}

// Returning false sends RedrawGeoWindow on to real drawing. While the window shows a render, only
// the render image counts and the offscreen image is not looked at. A null rect stands for the
// whole port.
bool RepaintGeoFromImage(int16_t window, const Rect* rect) {
  if (IsGeoWindowRendering()) {
    RepaintState& s = R();
    if (GetGeoWindow() == nullptr || !s.renderImageCurrent || !RenderPortsOpen()) return false;
    // The comparison runs once per noted view change. Small differences keep the render: a zoom of
    // 1.00004 against 1 passes, 1.0001 does not, and pans are cut to whole numbers, so 10.2 and
    // 10.9 agree.
    if (s.viewChanged) {
      s.viewChanged = false;
      const ViewRecord& v = CurrentView();
      const ViewRecord& was = s.renderView;
      if (!EqualMatrix(v.orientation, was.orientation) || std::fabs(v.zoom - was.zoom) > 5e-5 ||
          int16_t(v.panX) != int16_t(was.panX) || int16_t(v.panY) != int16_t(was.panY)) {
        s.renderImageCurrent = false;
        return false;
      }
    }
    CopyRenderToWindow(rect);
    const Rect r = GetGeoPortRect();
    int32_t params[4] = {r.left, r.top, r.right, r.bottom};
    RunDrawCallbacks(7, params);
    return window == kGeoWindowSlot;
  }
  if (window != kGeoWindowSlot || GetGeoWindow() == nullptr || !IsGeoBufferValid()) return false;
  const Rect r = rect ? *rect : GetGeoPortRect();
  {
    GeoPortSaver port(GetGeoWindow());
    CopyGeoOffscreenToWindow(&r, true);
    SetGeoOverlayBits(0xFFFF);
    RunDeferredGeoDraws();
  }
  int32_t params[4] = {r.top, r.left, r.bottom, r.right};
  RunDrawCallbacks(5, params);
  return true;
}

// With keepImage true this is bookkeeping: the image counts as valid, nothing is invalidated and
// rect is ignored. With false the whole image turns stale even for a small rect, which limits just
// the window's update area. While a render is shown the window itself is left alone.
void RefreshGeoWindow(bool keepImage, const Rect* rect) {
  RepaintState& s = R();
  SetGeoBufferValid(keepImage);
  if (keepImage) {
    s.wholeInvalid = false;
    return;
  }
  if (rect == nullptr) s.wholeInvalid = true;
  if (!IsGeoWindowRendering()) InvalWindowRect(kGeoWindowSlot, rect);
}

void RefreshGeoWindowIfPartOpen() {
  if (PartOpen()) RefreshGeoWindow(false, nullptr);
}

// Stops a stepwise background draw, since the repaint that follows draws those entities too.
// InvalRect works on the current port, hence the port saver.
void InvalWindowRect(int16_t window, const Rect* rect) {
  if (window != kGeoWindowSlot) return;
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return;
  ResetBackgroundDraw();
  // The offscreen image no longer shows what the window must: the idle repaint redraws it.
  ZMKXSetDirtyBuffer(true);
  const Rect r = rect ? *rect : w->portRect;
  GeoPortSaver port(w);
  InvalRect(&r);
}

void ValidWindowRect(int16_t window, const Rect* rect) {
  if (window != kGeoWindowSlot) return;
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return;
  ResetBackgroundDraw();
  const Rect r = rect ? *rect : w->portRect;
  GeoPortSaver port(w);
  ValidRect(&r);
}

// The margin is in pixels and is added after the projection, so it does not grow with the zoom:
// left 100 and right 200 with margin 5 become 95 and 205.
void InvalGeoBox(const CBox3d& box, int16_t cs, int16_t margin) {
  DrawingCSSaver saver;
  Rect r;
  BoxToScreenRect(&box, &r, cs, false);
  InsetRect(&r, int16_t(-margin), int16_t(-margin));
  RefreshGeoWindow(false, &r);
}

// The box comes from the stored record, so moving an entity takes one call before the change for
// the old place and one after it for the new. A record that cannot be read invalidates nothing.
void InvalGeoEntity(const GeoRef& ref) {
  if (R().wholeInvalid) return;
  if (ref.type == kGeoSolid) return;  // the solid's box comes with the solid table
  // The boxes below come from the unwrapped records, so with wrap active the whole window is
  // invalidated instead.
  if (IsWrapActive(GetCurCS())) {
    RefreshGeoWindow(false, nullptr);
    return;
  }
  CBox3d box;
  int16_t margin = 2;
  int16_t cs = 0;
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      if (!GetPointRecord(ref.slot, false, p)) return;
      BoxAroundPoint(TPt3d{p.x, p.y, p.z}, box, xAccuracy);
      // The point's own box is tiny; the margin is what makes room for its marker, and for the
      // label when labels are shown.
      margin = AreEntityLabelsShown() ? 9 : 5;
      cs = p.cs;
      break;
    }
    case kGeoLine: {
      trLine l;
      if (!GetLineRecord(ref.slot, false, l)) return;
      const trLineGeo seg{{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}};
      SegmentExtents3d(seg, box);
      cs = l.cs;
      break;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(ref.slot, false, c)) return;
      // A joined circle uses the extents of its arc, any other the full circle: centre (10, 5)
      // with radius 3 gives x 7 to 13 and y 2 to 8.
      if (c.joined) {
        ArcExtentsWithZ(c, box);
      } else {
        box.min = TPt3d{c.centre[0] - c.radius, c.centre[1] - c.radius, c.centre[2]};
        box.max = TPt3d{c.centre[0] + c.radius, c.centre[1] + c.radius, c.centre[2]};
      }
      cs = c.cs;
      break;
    }
    case kGeoCurve: {
      trCurve c;
      if (!GetCurveRecord(ref.slot, c)) return;
      // The record stores the maximum in its first three numbers and the minimum in the last
      // three.
      box.max = TPt3d{c.box[0], c.box[1], c.box[2]};
      box.min = TPt3d{c.box[3], c.box[4], c.box[5]};
      cs = c.cs;
      break;
    }
    case kGeoDimension:
    case kGeoText: {
      // The box the workgroup's annotation list gives (slots count from 1).
      const int32_t kind = ref.type == kGeoDimension ? 2 : 3;
      AnnotationList* store = GetWGAnnotations(GetCurWG());
      box = GetAnnotationBox(store, kind, ref.slot - 1);
      // A minimum above the maximum marks an empty box, which has nothing to invalidate.
      if (box.min.x > box.max.x) return;
      cs = GetAnnotationCS(store, kind, ref.slot - 1);
      break;
    }
    default:
      return;
  }
  InvalGeoBox(box, cs, margin);
}

void IdleGeoRepaint() {
  RepaintState& s = R();
  if ((s.idleNeeded || ZMKXGetDirtyBuffer()) && IsIdleGeoRepaintEnabled() && GetGeoWindow()) {
    // Without this RedrawGeoWindow could find the stale image valid and just copy it.
    SetGeoBufferValid(false);
    s.idleNeeded = false;
    {
      GeoPortSaver port(GetGeoWindow());
      RedrawGeoWindow(kGeoWindowSlot, true, true);
    }
    if (gRepaintNotice) gRepaintNotice();
  }
  // Overlays requested since the last pass go on top now.
  if (GetGeoOverlayBits() != 0 && GetGeoWindow()) RunDeferredGeoDraws();
  // Cleared last, so that marks set by the repaint itself do not start another one on the next
  // idle call.
  ZMKXSetDirtyBuffer(false);
}

bool SetRedrawAllowed(bool allowed) {
  const bool was = R().redrawAllowed;
  R().redrawAllowed = allowed;
  return was;
}

bool IsWholeGeoWindowInvalid() { return R().wholeInvalid; }
int32_t GetFullGeoRepaintCount() { return R().fullRepaints; }

// Passing false leaves renderCurrent as it was; that flag is lowered by ClearRenderCurrent and
// ResetGeoRepaint. In render mode, false also asks for a new playback and invalidates the window,
// so that the render is made again.
void SetRenderCurrent(bool current, int32_t, bool) {
  RepaintState& s = R();
  s.renderImageCurrent = current;
  // In a window control mode the machine simulation holds the picture: it hears of the change.
  const MachSimRenderHooks& sim = GetMachSimRenderHooks();
  if (s.controlMode != 0 && sim.initRender) sim.initRender(current ? 1 : -2);
  if (current) {
    s.renderCurrent = true;
  } else {
    if (IsRenderMode()) {
      SetRenderPlaybackRequest(1);
      InvalWindowRect(kGeoWindowSlot, nullptr);
    }
    *GetRenderPendingFlag() = 0;
    NotifyRenderState(5);
  }
  s.viewChanged = false;
}

// Takes the snapshot that RepaintGeoFromImage later compares with the current view.
void RememberRenderView() { R().renderView = CurrentView(); }

namespace {
bool (*gGeoWindowShown)() = nullptr;
}  // namespace

void SetGeoWindowShownHook(bool (*hook)()) { gGeoWindowShown = hook; }
void ClearRenderCurrent() { R().renderCurrent = false; }
bool IsRenderCurrent() { return R().renderCurrent; }
void NoteGeoViewChanged() { R().viewChanged = true; }

int32_t GetGeoWindowControlMode(bool onlyWhenActive) {
  // Without the viewport layout and OpenGL the mode is never active in the window.
  if (onlyWhenActive && !GetOpenGLRender()->UseOpenGL()) return 0;
  return R().controlMode;
}

// The user metric is set to 0 on the step from mode 0 to another and written back on the return to
// 0. For the modes 0, 2, 3, 0 it is saved once, at 2, so the temporary 0 is not mistaken for the
// user's value at 3.
int32_t SetGeoWindowControlMode(int32_t mode) {
  RepaintState& s = R();
  if (!OSKOSWinIsOSWMComposited()) {
    if (mode != 0 && s.controlMode == 0) {
      s.savedMetric = ZMKXGetUserMetric(0, 1);
      if (s.savedMetric != 0) ZMKXSetUserMetric(0, 0);
    } else if (mode == 0 && s.controlMode != 0 && s.savedMetric != 0) {
      ZMKXSetUserMetric(0, s.savedMetric);
    }
  }
  s.controlMode = mode;
  return 0;
}

int32_t SetUserInterruptEnabled(int32_t on) {
  const int32_t was = R().userInterrupt;
  R().userInterrupt = on;
  return was;
}

bool IsGeoWindowRendering() {
  if (GetGeoWindow() == nullptr) return false;
  if (gGeoWindowShown && !gGeoWindowShown()) return false;
  return IsRenderMode() || GetGeoWindowControlMode(true) != 0;
}

// The image is marked invalid first, since a capture needs a fresh drawing. Display bar items 11
// and 7 are forced off and on for that drawing alone and get their former values back right after
// it.
void CaptureGeoImage(GrafPtr port, bool, bool capture) {
  *GetGeoCaptureFlag() = capture ? 1 : 0;
  SetGeoBufferValid(false);
  const int32_t item11 = GetDisplayBarItem(11);
  const int32_t item7 = GetDisplayBarItem(7);
  if (capture) {
    if (item11 != 0) SetDisplayBarItem(11, 0);
    SetDisplayBarItem(7, 1);
  }
  RedrawGeoWindow(kGeoWindowSlot, !capture, true);
  if (capture) {
    SetDisplayBarItem(11, item11);
    SetDisplayBarItem(7, item7);
  }
  *GetGeoCaptureFlag() = 0;
  // The picture reaches the target port from the offscreen image.
  CGrafPtr off = GetGeoOffscreenPort();
  if (port && off && port != off) {
    GeoPortSaver saver(port);
    const Rect r = GetGeoPortRect();
    // CopyBits scales the window's rectangle to the target's portRect when their sizes differ.
    CopyBits(GetPortBitMapForCopyBits(off), &port->portBits, &r, &port->portRect, srcCopy, nullptr);
  }
}

// Also true for a single plain colour other than black, because the fallback in PaintBackground
// can fill just black or white. A real gradient needs more than 8 bits per pixel.
bool IsGeoGradientBackground() {
  if (IsGLActive()) return false;
  CGrafPtr off = GetGeoOffscreenPort();
  if (off == nullptr) return false;
  const COpenGLRender* render = GetOpenGLRender();
  const RGBColor back = render->TableColor(5);
  const bool gradient = render->GradientBackground() && off->pixMapRec.pixelSize > 8;
  return gradient || back.red != 0 || back.green != 0 || back.blue != 0;
}

// Blends the corner colours over the whole port, not over rect, so that a partly repainted area
// joins its surroundings. True means the background is dealt with, even where nothing overlaps;
// false would make PaintBackground fill the area.
bool DrawGradientBackground(const Rect& rect) {
  if (!IsGeoGradientBackground()) return false;
  CGrafPtr off = GetGeoOffscreenPort();
  const COpenGLRender* render = GetOpenGLRender();
  const bool gradient = render->GradientBackground() && off->pixMapRec.pixelSize > 8;
  uint8_t c[4][3];
  const int corners[4] = {9, 8, 6, 7};  // top left, top right, bottom left, bottom right
  for (int k = 0; k < 4; ++k) render->TableColor8(gradient ? corners[k] : 5, &c[k][0], &c[k][1], &c[k][2]);
  const Rect port = GetGeoPortRect();
  const int32_t w = int32_t(port.right) - port.left;
  const int32_t h = int32_t(port.bottom) - port.top;
  Rect area;
  if (w <= 0 || h <= 0 || !SectRect(&rect, &port, &area)) return true;
  const PixMap& pm = off->pixMapRec;
  const bool direct = pm.pixelSize == 32 && pm.baseAddr != nullptr;
  // QuickDraw keeps flags in the top two bits of rowBytes; left in, they would give wrong row
  // offsets.
  const int32_t stride = pm.rowBytes & 0x3FFF;
  GeoPortSaver saver(off);
  // A port one pixel wide or high has no steps to divide: the row takes its left colour and the
  // column its top colour.
  auto lerp = [](double a, double b, double f) { return a + (b - a) * f; };
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Dividing by h - 1 lets the last row reach the bottom colour: in a port 101 high, row 50
    // gives 0.5 and row 100 gives 1.
    const double fy = h > 1 ? double(y - port.top) / double(h - 1) : 0.0;
    double left[3], right[3];
    for (int k = 0; k < 3; ++k) {
      left[k] = lerp(c[0][k], c[2][k], fy);
      right[k] = lerp(c[1][k], c[3][k], fy);
    }
    for (int32_t x = area.left; x < area.right; ++x) {
      const double fx = w > 1 ? double(x - port.left) / double(w - 1) : 0.0;
      uint32_t rgb = 0;
      for (int k = 0; k < 3; ++k) rgb = (rgb << 8) | (uint32_t(lerp(left[k], right[k], fx)) & 0xFF);
      if (direct) {
        // 32-bit maps hold little-endian words 0x00RRGGBB.
        uint8_t* px = reinterpret_cast<uint8_t*>(pm.baseAddr) + size_t(y - pm.bounds.top) * size_t(stride) +
                      size_t(x - pm.bounds.left) * 4;
        px[0] = uint8_t(rgb);
        px[1] = uint8_t(rgb >> 8);
        px[2] = uint8_t(rgb >> 16);
        px[3] = 0;
      } else {
        // Multiplying by 0x101 spreads 8 bits over 16: 0x80 becomes 0x8080 and 0xFF becomes the
        // full 0xFFFF.
        const RGBColor col{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                           uint16_t((rgb & 0xFF) * 0x101)};
        SetCPixel(int16_t(x), int16_t(y), &col);
      }
    }
  }
  return true;
}

// ---- Background drawing ----------------------------------------------------------------------

void StartBackgroundDraw(const GeoRef& ref) {
  RepaintState& s = R();
  s.bgState = ref.type == kGeoCircle ? 2 : 1;
  s.bgCounter = 0;
  s.linesPending = s.circlesPending = true;
}

void ResetBackgroundDraw() {
  RepaintState& s = R();
  s.bgState = 0;
  s.bgCounter = 0;
  s.linesPending = s.circlesPending = false;
}

void SetBackgroundDrawDeadline() { R().bgDeadline = CurrentTicks() + 20; }
int32_t GetBackgroundDrawState() { return R().bgState; }
int32_t GetBackgroundDrawCounter() { return R().bgCounter; }

// State and counter stay in RepaintState, so a call ended by CheckUserAbort goes on with the next
// entity when it is called again.
void RunBackgroundDraw() {
  RepaintState& s = R();
  WindowPtr w = GetGeoWindow();
  if (s.bgState == 0 || w == nullptr) return;
  GeoPortSaver port(w);
  BeginGeoUpdate(true);
  // keepImage has to be true: false could pass through InvalWindowRect, which resets the
  // background state and so ends this draw.
  if (IsGeoBufferValid()) RefreshGeoWindow(true, nullptr);
  GeoForeColorSaver fore;
  GeoBackColorSaver back;
  GeoPenSaver pen(0);
  const int16_t wg = GetCurWG();
  const WGRec* rec = GetWGRec(wg);
  const bool labels = AreEntityLabelsShown();
  // One entity of a kind; past the kind's count the state moves on.
  auto step = [&](int32_t type, int32_t count, auto draw) {
    ++s.bgCounter;
    if (s.bgCounter > count) {
      s.bgCounter = 0;
      return false;
    }
    const GeoRef ref{s.bgCounter, type};
    if (IsDisplayBarItem5On() && IsGeoNotDeleted(wg, ref) && !IsGeoHiddenNow(wg, ref)) draw(s.bgCounter);
    return true;
  };
  for (;;) {
    const int32_t lines = rec ? WGArrayCount(*rec, kGeoLine) : 0;
    const int32_t circles = rec ? WGArrayCount(*rec, kGeoCircle) : 0;
    const int32_t curves = rec ? WGArrayCount(*rec, kGeoCurve) : 0;
    const int32_t points = rec ? WGArrayCount(*rec, kGeoPoint) : 0;
    switch (s.bgState) {
      case 1:
        if (!step(kGeoLine, lines, [&](int32_t i) {
              trLine l;
              if (GetLineRecord(i, false, l)) DrawLineRec(l, 0, labels, i);
            })) {
          s.linesPending = false;
          s.bgState = s.circlesPending ? 2 : 3;
        }
        break;
      case 2:
        if (!step(kGeoCircle, circles, [&](int32_t i) {
              trCircle c;
              if (GetCircleRecord(i, false, c)) DrawCircleRec(c, 0, labels, i);
            })) {
          s.circlesPending = false;
          s.bgState = s.linesPending ? 1 : 3;
        }
        break;
      case 3:
        if (!step(kGeoCurve, curves, [&](int32_t i) { DrawCurveEntity(wg, i, 0, labels); })) s.bgState = 4;
        break;
      case 4:
        if (!ArePointsShown()) {
          s.bgState = 6;
        } else if (!step(kGeoPoint, points, [&](int32_t i) {
                     trPoint p;
                     if (GetPointRecord(i, false, p)) DrawPointRec(p, 0, labels, i, false);
                   })) {
          s.bgState = 6;
        }
        break;
      case 6:
        DrawWorkPieces();
        s.bgState = 7;
        break;
      default:
        ResetBackgroundDraw();
        break;
    }
    FlushGeoUpdateIfDue();
    if (s.bgState == 0) break;
    // The signed difference stays right when the tick counter wraps: at 0xFFFFFFF0 with deadline 4
    // it is -20, not yet due, where a plain comparison would call it due.
    if (s.userInterrupt != 0 && int32_t(CurrentTicks() - s.bgDeadline) >= 0) {
      s.bgDeadline = CurrentTicks() + 20;
      if (CheckUserAbort(3)) break;
    }
  }
  EndGeoUpdate();
}

// Draws straight into the visible part of the window with the mirror off. The kinds are chained,
// so the first one that returns false stops the rest; the old clip is put back either way.
void RedrawGeometryOnly(bool) {
  RepaintState& s = R();
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return;
  s.geometryOnly = true;
  const int32_t interrupt = SetUserInterruptEnabled(0);
  {
    GeoPortSaver port(w);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    SetClip(w->visRgn);
    InvalidateGeoColorCache();
    GeoMirrorSaver mirror(false);
    // Made after the mirror saver and so destroyed before it: the pen is both set and restored
    // while the mirror is off.
    GeoPenSaver pen(0);
    const int16_t wg = GetCurWG();
    if (DrawWGPoints(wg, 0) && DrawWGLines(wg, 0) && DrawWGCircles(wg, 0)) DrawWGCurves(wg, 0);
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }
  SetUserInterruptEnabled(interrupt == 0 ? 1 : interrupt);
  s.geometryOnly = false;
}

// The hooks live outside the state and survive the reset.
void ResetGeoRepaint() { R() = RepaintState{}; }
