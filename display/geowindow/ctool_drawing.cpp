#include "display/geowindow/ctool_drawing.h"

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "services/ctool.h"
#include "toolkit/pictures/pic_cache.h"

namespace {

Point ToolWorldToScreen(const TPt3d& world, bool* clamped) {
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  // Tool positions are in the world CS: the base CS of work piece 1.
  SetDisplayCS(ViewWorldCS(), false);
  TPt3d p = world;
  bool c = false;
  const Point s = UnpackPoint(WorldToScreenPt(&p, &c));
  SetDisplayCS(saved, modeller);
  if (clamped) *clamped = c;
  return s;
}

GrafPtr ToolGeoPort() { return reinterpret_cast<GrafPtr>(GetGeoWindow()); }

void ToolUseOffscreen(bool on) { UseGeoOffscreen(on); }

void ToolRedrawRect(const Rect& r) { RedrawGeoRect(r, false); }

// One section for the selection's drawing; nested selections keep the outer one.
GLDrawSection gSection;
int gSectionDepth = 0;

void ToolBeginSection() {
  if (gSectionDepth++ == 0) BeginGLDraw(&gSection, false, false, false);
}

void ToolEndSection() {
  if (gSectionDepth > 0 && --gSectionDepth == 0) EndGLDraw(&gSection);
}

}  // namespace

void RedrawGeoRect(const Rect& r, bool flag) {
  if (GetGeoWindow() == nullptr || EmptyRect(&r)) return;
  if (!RepaintGeoFromImage(kGeoWindowSlot, &r)) {
    InvalWindowRect(kGeoWindowSlot, &r);
    return;
  }
  if (flag) ValidWindowRect(kGeoWindowSlot, &r);
}

void InstallCToolDrawing() {
  CToolDrawServices s;
  s.worldToScreen = ToolWorldToScreen;
  s.geoPort = ToolGeoPort;
  s.isGeoOffscreenInUse = IsGeoOffscreenInUse;
  s.useGeoOffscreen = ToolUseOffscreen;
  s.redrawGeoRect = ToolRedrawRect;
  s.beginDrawSection = ToolBeginSection;
  s.endDrawSection = ToolEndSection;
  // The pictures of the images file and the layers above it, as every dialog item finds them.
  s.getPicture = TKGetCachedPict;
  SetCToolDrawServices(s);
}
