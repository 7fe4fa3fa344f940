#pragma once
// An orthographic view of known scale for the screen-box tests: metres of the solid's CS map to
// pixels by x' = ox + s (cos a x - sin a y), y' = oy - s (sin a x + cos a y), inside a port of
// 800 by 600 pixels; every repaint asked for is recorded.
#include <cmath>
#include <vector>

#include "solids/table/screen_boxes.h"

namespace solidtest {

struct TestView {
  double scale = 1000, ox = 100, oy = 500, angle = 0;
  bool item6 = true, item11 = false, fullRedraw = false;
  int32_t item7 = 1;
  std::vector<Rect> repaints;
  std::vector<std::pair<int16_t, int>> csMade;
  std::vector<int32_t> staleSolids;
  std::vector<UBiEntity> hilitedEdges;
  std::vector<int32_t> drawnSolids;
  std::vector<CBiId> staleBodies;
  int listedEdgeDraws = 0;

  static TestView& Get() {
    static TestView v;
    return v;
  }
  // Screen point of a point of metres (the test's own oracle of the view).
  void Map(double x, double y, double* sx, double* sy) const {
    const double c = std::cos(angle), s = std::sin(angle);
    *sx = ox + scale * (c * x - s * y);
    *sy = oy - scale * (s * x + c * y);
  }
  static void Install() {
    Get() = TestView{};
    SolidViewHooks h;
    h.setDisplayCS = [](int16_t cs, int flag) { Get().csMade.push_back({cs, flag}); };
    h.worldToView = [](const TPt3d& p, double* x, double* y) {
      Get().Map(p.x, p.y, x, y);
      return true;
    };
    h.portRect = [](Rect* r) {
      *r = Rect{0, 0, 600, 800};
      return true;
    };
    h.refreshGeoWindow = [](bool, const Rect* r) { Get().repaints.push_back(r ? *r : Rect{}); };
    h.isFullRedrawPending = [] { return Get().fullRedraw; };
    h.displayBarItem6On = [] { return Get().item6; };
    h.displayBarItem7 = [] { return Get().item7; };
    h.displayBarItem11On = [] { return Get().item11; };
    h.invalidateSolidDisplay = [](int32_t s, UBiEntity) { Get().staleSolids.push_back(s); };
    h.hiliteSolidEdge = [](int32_t, UBiEntity e, int16_t) { Get().hilitedEdges.push_back(e); };
    h.drawListedEdges = [] { ++Get().listedEdgeDraws; };
    h.drawSolidEntity = [](int32_t s) { Get().drawnSolids.push_back(s); };
    h.invalidateBodyDisplay = [](CBiId b) { Get().staleBodies.push_back(b); };
    SetSolidViewHooks(h);
  }
  static void Remove() { SetSolidViewHooks(SolidViewHooks{}); }
};

}  // namespace solidtest
