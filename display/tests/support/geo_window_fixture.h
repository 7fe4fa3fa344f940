#pragma once
// A geometry window for the display tests: a headless window of 200 x 150 pixels with its
// offscreen port, handed to the display, the default view, and every piece of drawing state put
// back to its start; with a part file and its workgroups from the geometry tests' fixture.
#include <gtest/gtest.h>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/geo_markers.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "geometry/tests/geo_fixture.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/ticks.h"

namespace geowin {

constexpr int16_t kWidth = 200;
constexpr int16_t kHeight = 150;

inline uint32_t gTicks = 0;
inline uint32_t FakeTicks() { return gTicks; }

inline uint32_t Rgb24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The colour of one pixel of a port.
inline uint32_t PortPixel(GrafPtr port, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return Rgb24(c);
}

// A headless window over bounds with its offscreen port, handed to the display as the geometry
// window of an open part, in the default view with the world origin panned to (100, 75).
inline void OpenTestGeoWindow(const Rect& bounds, WindowPtr* window, CGrafPtr* offscreen) {
  Rect b = bounds;
  *window = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(*window, nullptr);
  Rect r = (*window)->portRect;
  *offscreen = NewOffscreenPort(&r, 32);
  ASSERT_NE(*offscreen, nullptr);
  SetGeoWindowPorts(*window, *offscreen);
  SetGeoPartOpenHook([] { return true; });
  GetDefaultViewRecord(&CurrentView());
  CurrentView().panX = 100;
  CurrentView().panY = 75;
  ClearViewMatrixCache();
}

class GeoWindowTest : public geotest::GeoTest {
 protected:
  void SetUp() override {
    geotest::GeoTest::SetUp();
    InitGraf();
    InitWindows();
    ResetPortServices();
    ResetDisplayOptions();
    ResetGeoRepaint();
    ResetGeoPass();
    ResetPathPenState();
    GetOpenGLRender()->ResetPrefs();
    gTicks = 0;
    SetTickSource(FakeTicks);
    // The world origin at the window's centre.
    OpenTestGeoWindow(Rect{20, 0, int16_t(20 + kHeight), kWidth}, &window_, &offscreen_);
    if (HasFatalFailure()) return;
    SetDisplayCS(ViewWorldCS(), false);
    SetPort(offscreen_);
    Fill(offscreen_, 0x000000);
  }
  void TearDown() override {
    SetGeoCopyObserver(nullptr);
    SetGeoPartOpenHook(nullptr);
    SetGeoWindowPorts(nullptr, nullptr);
    ResetGeoPass();
    ResetGeoRepaint();
    ResetDisplayOptions();
    ResetPortServices();
    SetTickSource(nullptr);
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    InitWindows();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    QDShutdown();
    geotest::GeoTest::TearDown();
  }

  static void Fill(GrafPtr port, uint32_t rgb) {
    GrafPtr saved = GetQDPort();
    SetPort(port);
    const RGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                     uint16_t((rgb & 0xFF) * 0x101)};
    RGBForeColor(&c);
    PenNormal();
    // The port's own pixels, also while OpenGL's procedures are installed in it.
    QDProcsPtr procs = port->grafProcs;
    port->grafProcs = nullptr;
    PaintRect(&port->portRect);
    port->grafProcs = procs;
    SetPort(saved);
  }
  static uint32_t Px(GrafPtr port, int h, int v) { return PortPixel(port, h, v); }
  static int Count(GrafPtr port, uint32_t rgb) {
    int n = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) n += Px(port, h, v) == rgb;
    return n;
  }
  static int CountNot(GrafPtr port, uint32_t rgb) { return kWidth * kHeight - Count(port, rgb); }
  static uint32_t Table(int n) { return Rgb24(GetOpenGLRender()->TableColor(n)); }

  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
};

}  // namespace geowin
