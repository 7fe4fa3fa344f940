#include "display/geowindow/geo_overlays.h"

#include "display/geowindow/cs_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"

void RequestGeoOverlays(uint16_t bits) { SetGeoOverlayBits(uint16_t(GetGeoOverlayBits() | bits)); }

void RunDeferredGeoDraws() {
  if (GetGeoWindow() == nullptr) return;
  const uint16_t bits = GetGeoOverlayBits();
  // Bits 0, 1, 3 and 4 belong to the utility-marker state, the profiler and the renderer, none
  // of which has anything to show yet.
  if ((bits & kOverlayCSMarker) && ShouldDrawCSMarkers()) DrawCSMarker();
  SetGeoOverlayBits(0);
}
