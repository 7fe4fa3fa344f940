#pragma once
// The window and 400 x 400 offscreen port that the cut-part render tests draw into, with the
// top view at 100 pixels per inch, and that top view alone for tests with ports of their own.
#include "display/cutpart/render_colors.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace rendertest {

struct RenderPort {
  WindowPtr window = nullptr;
  CGrafPtr port = nullptr;
};

// The identity (top) view at zoom pixels per inch with the view origin at pixel (panX, panY).
inline void SetIdentityView(double zoom, double panX, double panY) {
  GetDefaultViewRecord(&CurrentView());
  GetIdentityMatrix(CurrentView().orientation);
  CurrentView().zoom = zoom;
  CurrentView().panX = panX;
  CurrentView().panY = panY;
  ClearViewMatrixCache();
}

// Opens the window and port, makes them the geometry window's, loads the render colours and
// sets the identity view at 100 pixels per inch with the view origin at pixel (panX, panY).
// Either pointer is null when it could not be made.
inline RenderPort OpenRenderPort(double panX, double panY) {
  RenderPort out;
  Rect b{20, 0, 420, 400};
  out.window = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  Rect r{0, 0, 400, 400};
  out.port = NewOffscreenPort(&r, 32);
  SetGeoWindowPorts(out.window, out.port);
  InitRenderColors();
  SetIdentityView(100, panX, panY);
  return out;
}

}  // namespace rendertest
