#include "display/geowindow/geo_overlays.h"

#include "display/opengl/opengl_render.h"

#include "display/geowindow/cs_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/util_markers.h"

void RequestGeoOverlays(uint16_t bits) { SetGeoOverlayBits(uint16_t(GetGeoOverlayBits() | bits)); }

void RunDeferredGeoDraws() {
  if (GetGeoWindow() == nullptr) return;
  // Under OpenGL the overlays go over the presented frame, in a section on the front buffer
  // whose end shows them in the window.
  GLDrawSection section;
  const bool gl = IsGLActive();
  if (gl) BeginGLDraw(&section, false, false, false);
  const uint16_t bits = GetGeoOverlayBits();
  if (bits & kOverlayShapePreview) DrawUtilShapePreview(10);
  if (bits & kOverlayUtilMarkers) DrawUtilityMarkers();
  if ((bits & kOverlayCSMarker) && ShouldDrawCSMarkers()) DrawCSMarker();
  // Bit 3 (the profiler's selection) and bit 4 (the renderer's overlay) belong to the profiler
  // and the renderer, neither of which has anything to show yet.
  SetGeoOverlayBits(0);
  if (gl) EndGLDraw(&section);
}
