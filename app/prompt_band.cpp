#include "app/prompt_band.h"

#include "app/window_table.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/constructions/constructions.h"
#include "geometry/coord_systems.h"
#include "geometry/nearest_points.h"
#include "pathdata/constructions/palette_constructions.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kPromptWindow = 11;
constexpr int16_t kDepthItem = 9;
constexpr int16_t kReadoutX = 19, kReadoutY = 20;
constexpr int16_t kNoEnd = -32000;  // 0x8300: no line drawn

struct Band {
  TPt3d anchor{};
  bool anchorSet = false;
  Point lastEnd{kNoEnd, kNoEnd};
  bool skipErase = false;
  int32_t repaintsSeen = -1;  // the geometry window's full repaints when the band was last drawn
  Point lastHover{kNoEnd, kNoEnd};
};
Band gBand;

// Sets the port to the geometry window's for the life of the object; restores the caller's.
class GeoPort {
 public:
  GeoPort() {
    GetPort(&saved_);
    window_ = GetWindowOfNumber(kGeoWindow);
    if (window_) SetPort(window_);
  }
  ~GeoPort() {
    if (saved_) SetPort(saved_);
  }
  bool Open() const { return window_ != nullptr; }

 private:
  GrafPtr saved_ = nullptr;
  WindowPtr window_ = nullptr;
};

// A pixel of the geometry window in the current CS at the prompt's depth, on the grid; false
// when the line of sight does not meet the plane.
bool PixelInCS(Point local, TPt3d* out) {
  const double depth = GetItemReal(kPromptWindow, kDepthItem, true);
  SetDisplayCS(GetCurCS(), false);
  if (!ScreenToWorld(PackPoint(local), depth, out)) return false;
  SnapToGrid(*out);
  return true;
}

// The mouse as PixelInCS gives it. The current port must be the geometry window's.
bool MouseInCS(TPt3d* out) {
  Point mouse{0, 0};
  GetMouse(&mouse);
  return PixelInCS(mouse, out);
}

// Each readout item is written only when its value changes, so the field is not redrawn on
// every pass.
void ShowReadout(const TPt3d& p) {
  if (!GetWindowOfNumber(kPromptWindow)) return;
  if (GetItemReal(kPromptWindow, kReadoutX) != p.x) SetItemReal(kPromptWindow, kReadoutX, p.x);
  if (GetItemReal(kPromptWindow, kReadoutY) != p.y) SetItemReal(kPromptWindow, kReadoutY, p.y);
}

Point ScreenOf(TPt3d p) {
  return UnpackPoint(WorldToScreenPt(&p, nullptr));
}

void Line(Point from, Point to) {
  MoveTo(from.h, from.v);
  LineTo(to.h, to.v);
}

}  // namespace

void SetRubberBandAnchor(const TPt3d* anchor) {
  gBand.anchorSet = anchor != nullptr;
  if (anchor) gBand.anchor = *anchor;
}

bool RubberBandAnchorSet() { return gBand.anchorSet; }

void SetRubberBandSkipErase() { gBand.skipErase = true; }

Point RubberBandLastEnd() { return gBand.lastEnd; }

void RedrawRubberBand3() {
  GeoPort port;
  if (!port.Open()) return;
  TPt3d p{};
  MouseInCS(&p);  // an unprojection that fails still shows the point at screen depth 0
  ShowReadout(p);
}

void RedrawRubberBand15(bool draw) {
  GeoPort port;
  if (!port.Open()) return;
  TPt3d p{};
  if (!MouseInCS(&p)) return;
  ShowReadout(p);
  if (!gBand.anchorSet) {
    gBand.lastEnd = Point{kNoEnd, kNoEnd};
    return;
  }
  // A full repaint since the last line has removed it already: drawing it again would show it.
  const int32_t repaints = GetFullGeoRepaintCount();
  if (gBand.repaintsSeen >= 0 && repaints != gBand.repaintsSeen) gBand.skipErase = true;
  gBand.repaintsSeen = repaints;
  // The section clears the pre-selection highlight before it draws.
  GLDrawSection section;
  BeginGLDraw(&section, false, false, false);
  PenState pen;
  GetPenState(&pen);
  PenSize(1, 1);
  PenMode(patXor);
  PenPat(&qd.gray);
  const Point from = ScreenOf(gBand.anchor);
  if (!gBand.skipErase && gBand.lastEnd.h != kNoEnd) Line(from, gBand.lastEnd);
  gBand.lastEnd = ScreenOf(p);
  if (draw) Line(from, gBand.lastEnd);
  gBand.skipErase = false;
  SetPenState(&pen);
  EndGLDraw(&section);
}

bool PromptBandIdleStep(Point mouse, bool force) {
  if (gPaletteToolState != 3 && gPaletteToolState != 15) return false;
  const bool moved = mouse.h != gBand.lastHover.h || mouse.v != gBand.lastHover.v;
  if (!moved && !force) return true;
  if (gPaletteToolState == 3)
    RedrawRubberBand3();
  else
    RedrawRubberBand15(true);
  gBand.lastHover = mouse;
  return true;
}

bool PromptPointClick(EventRecord* event, int16_t n) {
  if (!event || event->what != mouseDown || n != kGeoWindow) return false;
  if (gPaletteToolState != 3 && gPaletteToolState != 15) return false;
  if (!GetWindowOfNumber(kPromptWindow)) return false;
  GeoPort port;
  if (!port.Open()) return false;
  Point local = event->where;
  GlobalToLocal(&local);
  TPt3d p{};
  // Seen edge-on the plane has no point under the click: the click makes nothing.
  if (!PixelInCS(local, &p)) return true;
  // The construction reads the click's position where the readout shows it.
  SetItemReal(kPromptWindow, kReadoutX, p.x);
  SetItemReal(kPromptWindow, kReadoutY, p.y);
  DoConstruction();
  // The band of a chain runs from its last point; a chain that ended has none.
  if (gPaletteToolState == 15) SetRubberBandAnchor(CursorChainActive() ? &p : nullptr);
  return true;
}
