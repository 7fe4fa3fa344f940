#pragma once
// A geometry window beside the headless sheet: 200 x 150 pixels with its image, the world origin
// at pixel (100, 75) and 8 pixels to the unit, for the tests of what the sheet draws there.
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/coord_systems.h"

#include <gtest/gtest.h>

#include <vector>

namespace sheettest {

class SheetGeoWindow {
 public:
  void Open() {
    ResetPortServices();
    ResetDisplayOptions();
    ResetGeoRepaint();
    ResetGeoPass();
    ResetPathPenState();
    GetOpenGLRender()->ResetPrefs();
    geowin::OpenTestGeoWindow(Rect{20, 0, int16_t(20 + geowin::kHeight), geowin::kWidth}, &window_, &image_);
    SetDisplayCS(ViewWorldCS(), false);
    Clear();
  }
  void Close() {
    SetGeoPartOpenHook(nullptr);
    SetGeoWindowPorts(nullptr, nullptr);
    ResetGeoPass();
    ResetGeoRepaint();
    ResetDisplayOptions();
    ResetPortServices();
    SetPort(nullptr);
    if (image_) DisposeOffscreenPort(image_);
    if (window_) DisposeWindow(window_);
    image_ = nullptr;
    window_ = nullptr;
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  // The window's image painted black.
  void Clear() {
    GrafPtr saved = GetQDPort();
    SetPort(image_);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PenNormal();
    PaintRect(&image_->portRect);
    SetPort(saved);
  }
  // The image's pixel at world (x, y) moved by (dh, dv) pixels.
  uint32_t At(double x, double y, int dh = 0, int dv = 0) const {
    return geowin::PortPixel(image_, int(100 + 8 * x) + dh, int(75 - 8 * y) + dv);
  }
  uint32_t Pixel(int h, int v) const { return geowin::PortPixel(image_, h, v); }
  int Drawn() const {
    int n = 0;
    for (int v = 0; v < geowin::kHeight; ++v)
      for (int h = 0; h < geowin::kWidth; ++h) n += Pixel(h, v) != 0;
    return n;
  }
  bool IsOpen() const { return window_ != nullptr && image_ != nullptr; }
  CGrafPtr Image() const { return image_; }

 private:
  WindowPtr window_ = nullptr;
  CGrafPtr image_ = nullptr;
};

}  // namespace sheettest
