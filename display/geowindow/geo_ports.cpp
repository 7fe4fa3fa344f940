/*
 * Holds the window and offscreen pointers for the drawing code; both are replaced together, and a
 * null window yields an empty port rectangle.
 */
#include "display/geowindow/geo_ports.h"

namespace {
WindowPtr gGeoWindow = nullptr;
CGrafPtr gGeoOffscreen = nullptr;
}  // namespace

void SetGeoWindowPorts(WindowPtr window, CGrafPtr offscreen) {
  gGeoWindow = window;
  gGeoOffscreen = offscreen;
}

WindowPtr GetGeoWindow() { return gGeoWindow; }
CGrafPtr GetGeoOffscreenPort() { return gGeoOffscreen; }
bool GeoOffscreenPortExists() { return gGeoOffscreen != nullptr; }

Rect GetGeoPortRect() {
  if (gGeoWindow) return gGeoWindow->portRect;
  return Rect{0, 0, 0, 0};
}
