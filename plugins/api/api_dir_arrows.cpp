#include "plugins/api/api_dir_arrows.h"

#include <cmath>

#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/util_markers.h"
#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "plugins/api/api_drawing.h"
#include "plugins/api/qv_plugin.h"
#include "ui/markers/util_markers.h"

namespace {

RgnHandle gArrows[2] = {nullptr, nullptr};

// A pixel coordinate as the arrow's origin takes it: cut to a whole pixel, kept in 16 bits.
int16_t WholePixel(double v) {
  if (!(v > -32768.0)) return -32768;
  if (!(v < 32767.0)) return 32767;
  return int16_t(v);
}

void MakeArrow(int32_t which, Point at, double deg) {
  if (gArrows[which] == nullptr) gArrows[which] = NewRgn();
  ArrowRegionAt(at, deg, gArrows[which]);
}

}  // namespace

RgnHandle ApiDirArrowRegion(int32_t which) { return which == 0 || which == 1 ? gArrows[which] : nullptr; }

void ForgetApiDirArrows() {
  for (RgnHandle& r : gArrows) {
    if (r) DisposeRgn(r);
    r = nullptr;
  }
}

extern "C" {

void qv_MakeDirArrows(const double* origin, const double* dir, uint8_t forward, uint8_t reverse) {
  if (!origin || !dir) return;
  const Point at{WholePixel(origin[1]), WholePixel(origin[0])};
  // The polygon is laid out with y up; the screen's y runs down, so the direction's angle is
  // taken of (x, -y) for the arrow to point along (x, y) on the screen.
  const double deg = VecAngleDeg(TPt3d{dir[0], -dir[1], 0});
  if (forward) MakeArrow(0, at, deg);
  if (reverse) MakeArrow(1, at, deg + 180.0);
}

int32_t qv_DrawDirArrow(uint8_t forward, uint8_t reverse) {
  if ((forward && gArrows[0] == nullptr) || (reverse && gArrows[1] == nullptr)) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  // The forward arrow framed over the background, the reverse one filled, as the chain markers
  // show the two directions.
  OnGeoPorts([&] {
    if (forward) PaintArrowRegion(gArrows[0]);
    if (reverse) PaintBlueArrowRegion(gArrows[1]);
  });
  return 0;
}

int32_t qv_DrawVecArrow(const double* point, const double* vector) {
  if (!point || !vector) return -1;
  TPt3d v{vector[0], vector[1], vector[2]};
  TransformNorm(v, *CurrentViewMatrix());
  const double xy = std::hypot(v.x, v.y);
  if (!(xy >= 1e-15)) return -1;  // along the line of sight: no direction on the screen
  TPt3d at{point[0], point[1], point[2]};
  WorldToView(&at);
  const double origin[3] = {at.x, at.y, at.z};
  const double dir[3] = {v.x / xy, v.y / xy, 0};
  qv_MakeDirArrows(origin, dir, 1, 0);
  return qv_DrawDirArrow(1, 0);
}

}  // extern "C"
