/*
 * Runs a drawing pass on one shared PassState. BeginGeoUpdate points drawing at the offscreen
 * image, sets its clip and resets the dirty rect; primitives then widen that rect,
 * FlushGeoUpdateIfDue copies it to the window at intervals, and EndGeoUpdate adds labels and
 * callback drawing, copies the rest and restores the outer clip and mirror. Begin and end must
 * pair, since a level that does the set-up pushes one entry on both save stacks. Under OpenGL
 * inner levels only count, and a flush copies nothing. The callback lists live apart from the
 * state and outlast ResetGeoPass.
 */
#include "display/geowindow/geo_pass.h"
#include "display/opengl/pre_select.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "platform/in_win_dialog.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "platform/port_services.h"
#include "services/folders.h"
#include "services/font_resources.h"
#include "services/ticks.h"

namespace {

// The colour is taken when the label is queued, since the drawing comes later, when the pen may
// have another.
struct GeoLabel {
  int16_t v;
  int16_t h;
  char character;
  int32_t number;
  int32_t kind;
  RGBColor colour;
};

struct PassState {
  int32_t depth = 0;
  RgnHandle updateClip = nullptr;
  // A nested pass on the port path does the whole set-up again: what each level saved is kept
  // apart so that the outer level restores its own.
  std::vector<RgnHandle> savedClips;
  std::vector<bool> savedMirrors;
  Rect updateRect{0, 0, 0, 0};
  bool full = false;
  bool dirtyValid = false;
  Rect dirty{0, 0, 0, 0};
  bool progressive = false;
  uint32_t lastFlush = 0;
  uint32_t interval = 20;
  GrafPtr mirror = nullptr;
  bool bufferValid = false;
  int32_t colourKey = 0;
  uint16_t overlayBits = 0;
  std::vector<GeoLabel> labels;
  GeoCopyObserver observer = nullptr;
  int8_t whiteBackground = -1;  // not looked for yet
};

PassState& P() {
  static PassState s;
  return s;
}

std::vector<GeoDrawCallback>& Lists(int32_t list) {
  static std::vector<GeoDrawCallback> lists[10];
  return lists[list];
}

bool gInWinDialog = false;

int16_t Sat(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

void CopyBitsNormColors(CGrafPtr src, GrafPtr dst, const Rect& r, RgnHandle mask) {
  CopyBitsAsIs(GetPortBitMapForCopyBits(src), &dst->portBits, &r, &r, mask);
}

}  // namespace

// ---- Pass ------------------------------------------------------------------------------------

void BeginGeoUpdate(bool full) {
  PassState& s = P();
  // An inner level leaves the clip, labels and dirty rect of the outer pass alone; EndGeoUpdate
  // skips its work for the same levels.
  if (IsGLActive() && s.depth > 0) {
    ++s.depth;
    return;
  }
  CGrafPtr off = GetGeoOffscreenPort();
  if (off == nullptr) {
    // No window: the pass only counts, so that its end matches.
    s.savedClips.push_back(nullptr);
    s.savedMirrors.push_back(IsGeoOffscreenInUse());
    s.labels.clear();
    s.full = full;
    s.dirtyValid = false;
    ++s.depth;
    return;
  }
  // No highlight survives into a new drawing.
  UpdatePreSelect(nullptr);
  SetPort(off);
  const Rect portRect = GetGeoPortRect();
  if (s.updateClip) {
    RgnHandle saved = NewRgn();
    GetClip(saved);
    s.savedClips.push_back(saved);
    SetClip(s.updateClip);
    s.updateRect = (**s.updateClip).rgnBBox;
  } else {
    // Null tells the end that there is no clip to put back; the port then keeps the whole-port
    // clip set here.
    s.savedClips.push_back(nullptr);
    s.updateRect = portRect;
    ClipRect(&s.updateRect);
  }
  s.savedMirrors.push_back(IsGeoOffscreenInUse());
  // The offscreen port is itself the target now, so mirroring into it would draw everything twice.
  UseGeoOffscreen(false);
  const RGBColor back = IsGeoWhiteBackground() ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0, 0, 0};
  SetGeoBackColor(back);
  ResetPathPenState();
  s.interval = 20;
  s.lastFlush = CurrentTicks();
  s.full = full;
  s.progressive = !IsDisplayBarItem6And7On();
  // A full pass counts the whole update rect as changed, so it is copied even if no primitive
  // reports anything. A partial pass starts empty and copies only what is reported.
  s.dirtyValid = full;
  s.dirty = s.updateRect;
  s.labels.clear();
  ++s.depth;
}

namespace {
void (*gImageShownHook)() = nullptr;
}  // namespace

void SetGeoImageShownHook(void (*hook)()) { gImageShownHook = hook; }

int32_t EndGeoUpdate() {
  PassState& s = P();
  if (s.depth == 1 || !IsGLActive()) {
    // Labels and the procedures of list 8 must draw before the flush to be in the final copy. The
    // depth drops only at the end, so what they report in a partial pass still widens the dirty
    // rect.
    DrawQueuedGeoLabels(true);
    const Rect pr = GetGeoPortRect();
    int32_t params[4] = {pr.left, pr.top, pr.right, pr.bottom};
    RunDrawCallbacks(8, params);
    FlushGeoDirtyRect();
    bool mirror = false;
    if (!s.savedMirrors.empty()) {
      mirror = s.savedMirrors.back();
      s.savedMirrors.pop_back();
    }
    UseGeoOffscreen(mirror);
    if (CGrafPtr off = GetGeoOffscreenPort()) SetPort(off);
    if (!s.savedClips.empty()) {
      if (RgnHandle saved = s.savedClips.back()) {
        SetClip(saved);
        DisposeRgn(saved);
      }
      s.savedClips.pop_back();
    }
    // The window shows the image now: every overlay is to be drawn again.
    s.overlayBits = 0xFFFF;
    // Under OpenGL the renderer finishes the pass: the back buffer is shown.
    if (IsGLActive()) GetOpenGLRender()->EndWindowDraw();
    // The saved clean image is the old picture now.
    InvalidatePreSelectBackground();
    if (gImageShownHook) gImageShownHook();
  }
  s.depth = std::max(s.depth - 1, 0);
  return s.depth;
}

int32_t GetGeoUpdateDepth() { return P().depth; }
void SetGeoUpdateDepth(int32_t depth) { P().depth = std::max(depth, 0); }

// Keeps its own copy, so the caller still owns its region. It takes effect at the next
// BeginGeoUpdate and stays until it is replaced or ResetGeoPass runs.
void SetGeoUpdateClip(RgnHandle globalRegion) {
  PassState& s = P();
  if (s.updateClip) DisposeRgn(s.updateClip);
  s.updateClip = nullptr;
  if (globalRegion == nullptr) return;
  RgnHandle local = NewRgn();
  CopyRgn(globalRegion, local);
  if (WindowPtr w = GetGeoWindow()) {
    Point origin{0, 0};
    GrafPtr saved = GetQDPort();
    SetPort(w);
    // Global (0, 0) in window coordinates is the shift the region needs: with the window's corner
    // at h 100, v 50 it is (-100, -50).
    GlobalToLocal(&origin);
    SetPort(saved);
    OffsetRgn(local, origin.h, origin.v);
  }
  const Rect portRect = GetGeoPortRect();
  RgnHandle whole = NewRgn();
  RectRgn(whole, &portRect);
  if (ZMKEqualRect(&(**local).rgnBBox, &portRect) && EqualRgn(local, whole)) {
    DisposeRgn(local);
    local = nullptr;
  }
  DisposeRgn(whole);
  s.updateClip = local;
}

RgnHandle GetGeoUpdateClip() { return P().updateClip; }
Rect GetGeoUpdateRect() { return P().updateRect; }

// ---- Mirroring and flags ---------------------------------------------------------------------

bool UseGeoOffscreen(bool on) {
  PassState& s = P();
  s.mirror = on ? GetGeoOffscreenPort() : nullptr;
  const bool gl = IsGLActive();
  if (gl) s.mirror = nullptr;
  return gl;
}

bool IsGeoOffscreenInUse() { return P().mirror != nullptr; }
GrafPtr GetGeoMirrorPort() { return P().mirror; }
void SetGeoBufferValid(bool valid) { P().bufferValid = valid; }
bool IsGeoBufferValid() { return P().bufferValid; }
bool SetGeoProgressiveFlush(bool on) {
  const bool was = P().progressive;
  P().progressive = on;
  return was;
}
bool IsGeoFullPass() { return P().full; }

// ---- Dirty recording and copies --------------------------------------------------------------

void AddGeoDirtyPoint(int16_t h, int16_t v) {
  // A rect without area is enough: the union takes plain minima and maxima, and the flush grows
  // it. A single point at h 50, v 40 becomes 48 to 52 by 38 to 42 when labels are off.
  AddGeoDirtyRect(Rect{v, h, v, h});
}

void AddGeoDirtyRect(const Rect& r) {
  PassState& s = P();
  if (s.depth == 0 || s.full) return;
  // The old rect is stale until the first report after a flush, so it is replaced, not widened.
  if (!s.dirtyValid) {
    s.dirty = r;
    s.dirtyValid = true;
    return;
  }
  s.dirty.top = std::min(s.dirty.top, r.top);
  s.dirty.left = std::min(s.dirty.left, r.left);
  s.dirty.bottom = std::max(s.dirty.bottom, r.bottom);
  s.dirty.right = std::max(s.dirty.right, r.right);
}

bool GetGeoDirtyRect(Rect* out) {
  if (out) *out = P().dirty;
  return P().dirtyValid;
}

uint32_t GetGeoFlushInterval() { return P().interval; }

void FlushGeoUpdateIfDue() {
  PassState& s = P();
  if (s.depth == 0 || !s.progressive) return;
  const uint32_t now = CurrentTicks();
  if (now - s.lastFlush <= s.interval) return;
  FlushGeoDirtyRect();
  s.lastFlush = now;
  // From here on even a full pass copies only what is reported after this flush.
  s.full = false;
  s.dirtyValid = false;
  // Each flush makes the next wait longer, 20, 30, 40, 50 and then 60 ticks, so that a long pass
  // spends less of its time copying.
  if (s.interval + 10 <= 60) s.interval += 10;
}

void FlushGeoDirtyRect() {
  PassState& s = P();
  if (!s.dirtyValid || GetGeoWindowControlMode(true) != 0) return;
  if (!s.full) {
    int32_t grow = 2;
    if (AreEntityLabelsShown()) {
      GrafPtr saved = GetQDPort();
      if (CGrafPtr off = GetGeoOffscreenPort()) SetPort(off);
      // A label's text reaches beyond its anchor point, so the margin adds five widths of P,
      // measured in the offscreen port's font: 7 pixels each give 2 + 35 = 37.
      grow += 5 * CharWidth('P');
      SetPort(saved);
    }
    Rect grown{Sat(int32_t(s.dirty.top) - grow), Sat(int32_t(s.dirty.left) - grow),
               Sat(int32_t(s.dirty.bottom) + grow), Sat(int32_t(s.dirty.right) + grow)};
    Rect sect;
    if (!SectRect(&grown, &s.updateRect, &sect)) return;
    s.dirty = sect;
  }
  RemoveApertureCircles();
  if (!IsGLActive()) CopyGeoOffscreenToWindow(&s.dirty, true);
}

void SetGeoCopyObserver(GeoCopyObserver observer) { P().observer = observer; }

void CopyGeoOffscreenToWindow(const Rect* rect, bool useVisible) {
  // Clears the dirty-buffer flag for the length of the copy; as a destructor does the restoring,
  // every early return below puts it back too.
  struct DirtyFlagKeeper {
    bool saved = ZMKXGetDirtyBuffer();
    DirtyFlagKeeper() { ZMKXSetDirtyBuffer(false); }
    ~DirtyFlagKeeper() { ZMKXSetDirtyBuffer(saved); }
  } keeper;
  if (IsGeoWindowRendering()) return;
  WindowPtr w = GetGeoWindow();
  CGrafPtr off = GetGeoOffscreenPort();
  if (w == nullptr || off == nullptr) return;
  const Rect portRect = w->portRect;
  const Rect r = rect ? *rect : portRect;
  GrafPtr savedPort = GetQDPort();
  SetPort(w);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  RgnHandle mask = useVisible ? w->visRgn : w->clipRgn;
  SetClip(mask);
  CopyBitsNormColors(off, w, r, mask);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  if (P().observer) P().observer(r);
  // The origin marker lies in what was copied: it is to be drawn again.
  bool modeller = false;
  const int16_t cs = GetDisplayCS(&modeller);
  // The origin is projected in the current coordinate system, or in the displayed one when that is
  // 0; the display's own system and modeller flag come back right after.
  SetDisplayCS(GetCurCS() != 0 ? GetCurCS() : cs, false);
  TPt3d origin{0, 0, 0};
  bool clamped = false;
  const Point o = UnpackPoint(WorldToScreenPt(&origin, &clamped));
  if (rect == nullptr || (!clamped && PtInRect(o, &r))) P().overlayBits |= 0x10;
  SetDisplayCS(cs, modeller);
  SetPort(savedPort);
}

// ---- Draw callbacks --------------------------------------------------------------------------

void AddDrawCallback(int32_t list, GeoDrawCallback proc) {
  if (list < 0 || list > 9 || proc == nullptr) return;
  auto& l = Lists(list);
  // A procedure is listed once however often it is added, and procedures run in the order they
  // were added.
  if (std::find(l.begin(), l.end(), proc) == l.end()) l.push_back(proc);
}

void RemoveDrawCallback(int32_t list, GeoDrawCallback proc) {
  if (list < 0 || list > 9) return;
  auto& l = Lists(list);
  auto it = std::find(l.begin(), l.end(), proc);
  if (it != l.end()) l.erase(it);
}

void RunDrawCallbacks(int32_t list, void* params) {
  if (list < 0 || list > 9 || Lists(list).empty()) return;
  gInWinDialog = true;
  // The procedures are a plug-in's as much as the program's: the window layer leaves them the
  // events while they run, and a nested call keeps the flag for the rest of the outer one.
  const bool wasInDialog = bInWinDialog;
  bInWinDialog = true;
  // A copy: a procedure may add or remove procedures of its own list.
  const std::vector<GeoDrawCallback> procs = Lists(list);
  // Working from the copy, a procedure removed during the run is still called this time, and an
  // added one waits for the next run.
  for (GeoDrawCallback proc : procs) proc(params);
  bInWinDialog = wasInDialog;
  gInWinDialog = false;
}

int32_t DrawCallbackCount(int32_t list) {
  return list < 0 || list > 9 ? 0 : int32_t(Lists(list).size());
}

bool HasDrawCallback(int32_t list, GeoDrawCallback proc) {
  if (list < 0 || list > 9) return false;
  const auto& l = Lists(list);
  return std::find(l.begin(), l.end(), proc) != l.end();
}

bool IsInWinDialog() { return gInWinDialog; }

bool ComputeDrawCallbackExtents(double box[6]) {
  if (!IsDisplayBarItem6And7On() || box == nullptr) return false;
  bool any = false;
  gInWinDialog = true;
  const bool wasInDialog = bInWinDialog;
  bInWinDialog = true;
  const std::vector<GeoDrawCallback> procs = Lists(2);
  for (GeoDrawCallback proc : procs) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    // A nonzero result means the procedure has no box. The first box is copied rather than joined,
    // so that whatever the caller left in box does not count; after that, x 0 to 10 and 5 to 20
    // give 0 to 20.
    if (proc(b) != 0) continue;
    if (!any) {
      std::copy(b, b + 6, box);
      any = true;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], b[k]);
      box[k + 3] = std::max(box[k + 3], b[k + 3]);
    }
  }
  bInWinDialog = wasInDialog;
  gInWinDialog = false;
  return any;
}

// ---- Labels ----------------------------------------------------------------------------------

void QueueGeoLabel(Point where, char character, int32_t number, int32_t kind) {
  RGBColor c{0, 0, 0};
  GetForeColor(&c);
  P().labels.push_back(GeoLabel{where.v, where.h, character, number, kind, c});
}

int32_t GetQueuedGeoLabelCount() { return int32_t(P().labels.size()); }
void ClearGeoLabels() { P().labels.clear(); }

namespace {
void DrawOneLabel(const GeoLabel& l, const FontRec& first, const FontRec& second) {
  const FontRec& f = l.kind == 2 ? second : first;
  SetGeoPenKind(0);
  TextFont(f.font);
  TextSize(f.size);
  RGBForeColor(&l.colour);
  GeoMoveTo(l.h, l.v);
  DrawChar(uint8_t(l.character));
  Str255 digits;
  NumToString(l.number, digits);
  DrawString(digits);
}
}  // namespace

int32_t DrawQueuedGeoLabels(bool clear) {
  PassState& s = P();
  if (s.labels.empty()) return 0;
  Rect grid = GetGeoPortRect();
  // The margin of one cell lets labels anchored just outside the port still show. A port of 640 by
  // 480 gives 42 columns and 32 rows.
  InsetRect(&grid, -16, -16);
  const int32_t cols = std::max<int32_t>(2, (int32_t(grid.right) - grid.left) / 16);
  const int32_t rows = std::max<int32_t>(2, (int32_t(grid.bottom) - grid.top) / 16);
  std::vector<bool> used(size_t(rows) * size_t(cols), false);
  // The label fonts of the prompt file; without them, the system font at 10 and 9.
  FontRec first{0, 10}, second{0, 9};
  GetFontRes(&first, 21);
  GetFontRes(&second, 22);
  int32_t drawn = 0;
  RGBColor savedFg;
  GetForeColor(&savedFg);
  for (const GeoLabel& l : s.labels) {
    const Point pt{l.v, l.h};
    if (!PtInRect(pt, &grid)) continue;
    const int32_t index = ((l.v - grid.top) / 16) * cols + (l.h - grid.left) / 16;
    // Cell 0 is the corner of the margin, diagonally outside the port. In a 42-column grid
    // starting at -16, h 100, v 50 falls in row 4, column 7, cell 175; a later label at h 105, v
    // 60 lands there too and is dropped.
    if (index < 1 || index >= rows * cols || used[size_t(index)]) continue;
    used[size_t(index)] = true;
    ++drawn;
    DrawOneLabel(l, first, second);
    if (s.mirror && !IsGLActive()) {
      GrafPtr saved = GetQDPort();
      SetPort(s.mirror);
      DrawOneLabel(l, first, second);
      SetPort(saved);
    }
  }
  RGBForeColor(&savedFg);
  if (clear) s.labels.clear();
  return drawn;
}

// ---- Colour cache and overlays ---------------------------------------------------------------

void InvalidateGeoColorCache() { P().colourKey = 0; }
int32_t GetGeoColorCacheKey() { return P().colourKey; }
void SetGeoColorCacheKey(int32_t key) { P().colourKey = key; }
uint16_t GetGeoOverlayBits() { return P().overlayBits; }
void SetGeoOverlayBits(uint16_t bits) { P().overlayBits = bits; }

bool IsGeoWhiteBackground() {
  PassState& s = P();
  // Negative means not looked for yet; the answer is then 0 or 1 until ForgetGeoBackgroundMarker.
  // Only whether the file opens counts, and its name is joined to the folder with no separator
  // between.
  if (s.whiteBackground < 0) {
    char folder[kZmkPathMax];
    GetCatFolderPath(folder, sizeof folder);
    const std::string path = std::string(folder) + "BACKWHITE";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    s.whiteBackground = f != nullptr;
    if (f) std::fclose(f);
  }
  return s.whiteBackground > 0;
}

void ForgetGeoBackgroundMarker() { P().whiteBackground = -1; }

void ResetGeoPass() {
  PassState& s = P();
  // PassState holds bare handles, so the regions are disposed before the state is overwritten. The
  // observer and the background answer are carried over.
  for (RgnHandle r : s.savedClips) {
    if (r) DisposeRgn(r);
  }
  if (s.updateClip) DisposeRgn(s.updateClip);
  const GeoCopyObserver observer = s.observer;
  const int8_t white = s.whiteBackground;
  s = PassState{};
  s.observer = observer;
  s.whiteBackground = white;
}
