/*
 * Asks the drawing code whether geometry meets a rectangle and leaves the display as it was. The
 * display coordinate system is shared state, so each function saves it first and puts it back
 * before returning.
 */
#include "display/geowindow/geo_hit_tests.h"

#include "display/geowindow/geo_curves.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "pathdata/elements/geom_spline.h"

bool DrawCurveHitTest(int16_t wg, int32_t slot, const Rect& rect) {
  const int16_t saved = GetDisplayCS();
  const bool hit = DrawCurveByIndex(wg, slot, false, false, &rect);
  SetDisplayCS(saved, false);
  return hit;
}

bool DrawSplineHitTest(const Geom::Spline& spline, int16_t cs, const Rect& rect) {
  const int16_t saved = GetDisplayCS();
  SetDisplayCS(cs, false);
  const bool hit = DrawOrHitSpline(spline, false, &rect, false, 0);
  SetDisplayCS(saved, false);
  return hit;
}

// False only says that the boxes meet; the arc itself may still pass by the rectangle.
bool ArcBoxMissesRect(const trCircle& arc, int16_t cs, const Rect& rect) {
  CBox3d plan;
  ArcExtents(arc, plan);
  const int16_t saved = GetDisplayCS();
  SetDisplayCS(cs, false);
  CBox3d screen;
  BoxToScreenBox(&plan, &screen);
  SetDisplayCS(saved, false);
  return screen.max.x < rect.left || screen.min.x > rect.right || screen.max.y < rect.top ||
         screen.min.y > rect.bottom;
}
