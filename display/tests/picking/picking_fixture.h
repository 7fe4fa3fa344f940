#pragma once
// A geometry window for the picking tests: 200 x 150 pixels, the world origin at local (100, 75),
// 20 pixels a unit, y upward, so that a world point (x, y) lies on pixel (100 + 20 x, 75 - 20 y)
// and a pixel converts back exactly. The tilted view turns the world about X by 60 degrees: a
// point (x, y, 0) then lies on pixel (100 + 20 x, 75 - 10 y).
#include "display/picking/hit_tests.h"
#include "display/picking/pick_scans.h"
#include "display/tests/annotations/annotation_fixture.h"

#include <cmath>

namespace picktest {

constexpr double kZoom = 20;

// The pixel of a world point of the plain view.
inline Point PixelOf(double x, double y) {
  return Point{int16_t(std::lround(75 - kZoom * y)), int16_t(std::lround(100 + kZoom * x))};
}

class PickingTest : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    CurrentView().zoom = kZoom;
    ClearViewMatrixCache();
    SetDisplayBarItem(5, 1);
    SetPointsShown(true);
    SetPickModeFlags(false, false, false, false);
    SetRememberedPick(PickRec{});
    for (uint32_t bit : {0x800u, 0x1000u, 0x40u, 0x80u, 0x10u, 0x400u}) SetPickSearch(bit, nullptr);
  }
  void TearDown() override {
    SetPickModeFlags(false, false, false, false);
    SetRememberedPick(PickRec{});
    for (uint32_t bit : {0x800u, 0x1000u, 0x40u, 0x80u, 0x10u, 0x400u}) SetPickSearch(bit, nullptr);
    AnnotationTest::TearDown();
  }
  void Tilt() {
    trMatrix m;
    RotationMatrix(m, TPt3d{1, 0, 0}, std::sin(M_PI / 3), std::cos(M_PI / 3));
    CurrentView().orientation = m;
    CurrentView().kind = 0;
    ClearViewMatrixCache();
  }
  int16_t Cs() const { return GetCurCS(); }
  GeoRef PointAtOrigin() { return Point3(0, 0); }
};

}  // namespace picktest
