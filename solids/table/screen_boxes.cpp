/*
 * Projects modeller boxes and facet strips into window coordinates, to mark screen areas for
 * redrawing and to tell whether a solid touches a rectangle. Both uses rest on the hooks in gView;
 * without worldToView nothing can be projected. The display coordinate system must be set before
 * any point is projected, which ScreenRectOfBox does for boxes. The invalidating functions end in
 * InvalBiBoxInCS, while the touch test narrows from body parts to faces to triangles.
 */
#include "solids/table/screen_boxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solids/table/solid_table.h"

namespace {

SolidViewHooks gView;

// Rect holds 16-bit numbers, so 40000 becomes 32767 instead of wrapping to a negative. A value
// that is not a number must be sorted out beforehand, as ScreenRectOfBox does.
int16_t Clamp16(double v) {
  return int16_t(std::clamp(v, double(std::numeric_limits<int16_t>::min()),
                            double(std::numeric_limits<int16_t>::max())));
}

bool Project(const TPt3d& p, double* x, double* y) {
  return gView.worldToView && gView.worldToView(p, x, y);
}

// Coordinate system 0 leaves the current one in place.
void MakeCurrent(int16_t cs, int modellerFlag) {
  if (cs != 0 && gView.setDisplayCS) gView.setDisplayCS(cs, modellerFlag);
}

// True means there is nothing to invalidate, and *result is what the caller returns: 0 when the
// display items are off, 1 when a pending full redraw will cover the box anyway.
bool StopsInvalidation(int32_t* result) {
  *result = 0;
  if (!SolidDisplayBarItems6And7On()) return true;
  if (gView.isFullRedrawPending && gView.isFullRedrawPending()) {
    *result = 1;
    return true;
  }
  return false;
}

int32_t InvalEntity(const CBiEntity& e, int16_t cs) {
  int32_t result;
  if (StopsInvalidation(&result)) return result;
  InvalBiBoxInCS(e.bbox(), cs, 1, 1);
  return 0;
}

// Projected facet point of a strip.
void ProjectFacet(const SBiFacetPoint& f, double out[2]) {
  // A point that cannot be projected becomes not-a-number, and ScreenOutcode then marks it as
  // outside on all four sides.
  if (!Project(TPt3d{f.x, f.y, f.z}, &out[0], &out[1])) out[0] = out[1] = std::nan("");
}

bool StripsTouch(const CBiFace& face, const ScreenBox& box) {
  SBiFacetStrip* strips = nullptr;
  const int n = face.polygons(&strips);
  for (int s = 0; s < n; ++s) {
    const SBiFacetStrip& strip = strips[s];
    // The loop below fills two points before it looks for a third, so shorter strips must be
    // skipped here.
    if (strip.n < 3) continue;
    // Each point is projected once; a triangle is three consecutive points.
    double p[3][2];
    int code[3];
    for (int k = 0; k < 2; ++k) {
      ProjectFacet(strip.points[k], p[k]);
      code[k] = ScreenOutcode(p[k][0], p[k][1], box);
    }
    for (int k = 2; k < strip.n; ++k) {
      // The slots are reused in turn: point 3 overwrites slot 0, which leaves points 1, 2 and 3 as
      // the current triangle. The changing vertex order does not matter to the tests.
      const int at = k % 3;
      ProjectFacet(strip.points[k], p[at]);
      code[at] = ScreenOutcode(p[at][0], p[at][1], box);
      if (code[0] == 0 || code[1] == 0 || code[2] == 0) return true;
      // A bit common to all three means the whole triangle lies beyond one side of the box.
      if (code[0] & code[1] & code[2]) continue;
      if (!TriangleMissesRect(box, p[0], p[1], p[2])) return true;
    }
  }
  return false;
}

}  // namespace

void SetSolidViewHooks(const SolidViewHooks& hooks) { gView = hooks; }
const SolidViewHooks& GetSolidViewHooks() { return gView; }

bool SolidDisplayBarItems6And7On() {
  const int32_t item7 = gView.displayBarItem7 ? gView.displayBarItem7() : 0;
  // Both items must be on, and a hook that is not set counts as off, so nothing is invalidated
  // before the view hooks are installed.
  return item7 != 0 && gView.displayBarItem6On && gView.displayBarItem6On();
}

bool SolidDisplayBarItem11On() { return gView.displayBarItem11On && gView.displayBarItem11On(); }
bool SolidDisplayBarItem4On() { return gView.displayBarItem4On && gView.displayBarItem4On(); }

// One bit for each side the point lies beyond; 0 means inside, and the edges themselves count as
// inside.
int ScreenOutcode(double x, double y, const ScreenBox& box) {
  int code = 0;
  if (x < box.left) code |= kOutLeft;
  else if (x > box.right) code |= kOutRight;
  if (y < box.top) code |= kOutAbove;
  else if (y > box.bottom) code |= kOutBelow;
  // Comparisons with not-a-number are all false and would leave 0, which means inside.
  if (std::isnan(x) || std::isnan(y)) code = kOutLeft | kOutAbove | kOutRight | kOutBelow;
  return code;
}

// Looks for a triangle edge with no corner of the box on the third vertex's side. For (0,0),
// (10,0), (0,10) and a box from 8 to 12 both ways, the slanted edge gives inner = 100 and -60 or
// less at every corner, so they miss, although the outcodes share no bit.
bool TriangleMissesRect(const ScreenBox& box, const double p0[2], const double p1[2],
                        const double p2[2]) {
  const double corners[4][2] = {
      {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  const double* v[3] = {p0, p1, p2};
  for (int e = 0; e < 3; ++e) {
    const double* a = v[e];
    const double* b = v[(e + 1) % 3];
    const double* c = v[(e + 2) % 3];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double inner = ex * (c[1] - a[1]) - ey * (c[0] - a[0]);  // the third vertex's side
    bool anyInside = false;
    for (const auto& q : corners) {
      const double side = ex * (q[1] - a[1]) - ey * (q[0] - a[0]);
      // A corner exactly on the edge does not count. A triangle without area, or with an
      // unprojected vertex, has no positive product and is taken as a miss.
      if (side * inner > 0) {
        anyInside = true;
        break;
      }
    }
    if (!anyInside) return true;
  }
  return false;
}

bool ScreenRectOfBox(const CBox3d& box, int16_t cs, int modellerFlag, Rect* out) {
  *out = Rect{0, 0, 0, 0};
  if (box.IsEmpty() || !gView.worldToView) return false;
  MakeCurrent(cs, modellerFlag);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  // The bits of i choose the corner: i = 5 takes the maximum x, minimum y and maximum z.
  for (int i = 0; i < 8; ++i) {
    const TPt3d c{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                  (i & 4) ? box.max.z : box.min.z};
    double x, y;
    // One corner that cannot be projected makes the extent unknown, so the whole box is given up.
    if (!Project(c, &x, &y) || std::isnan(x) || std::isnan(y)) return false;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // Rounded outwards, so 10.2 to 19.1 covers 10 to 20. Rect takes top and left first, hence y
  // before x.
  Rect r{Clamp16(std::floor(y0)), Clamp16(std::floor(x0)), Clamp16(std::ceil(y1)),
         Clamp16(std::ceil(x1))};
  Rect port{0, 0, 0, 0};
  if (gView.portRect && gView.portRect(&port)) {
    // The port grown by one pixel: a box running off the window still invalidates its edge.
    r.top = std::max<int16_t>(r.top, int16_t(port.top - 1));
    r.left = std::max<int16_t>(r.left, int16_t(port.left - 1));
    r.bottom = std::min<int16_t>(r.bottom, int16_t(port.bottom + 1));
    r.right = std::min<int16_t>(r.right, int16_t(port.right + 1));
    // Wholly beyond the grown port: nothing of it is on the screen.
    if (r.left > r.right || r.top > r.bottom) return false;
  }
  *out = r;
  return true;
}

void BiBoxScreenRect(const CBiBBox& box, Rect* out, int16_t cs, int modellerFlag) {
  ScreenRectOfBox(BiBBoxToBox3d(box), cs, modellerFlag, out);
}

void InvalBiBoxInCS(const CBiBBox& box, int16_t cs, int modellerFlag, int16_t growth) {
  Rect r;
  if (!ScreenRectOfBox(BiBBoxToBox3d(box), cs, modellerFlag, &r)) return;
  // A negative inset enlarges: with growth 1, 10 to 20 becomes 9 to 21.
  InsetRect(&r, int16_t(-growth), int16_t(-growth));
  if (gView.refreshGeoWindow) gView.refreshGeoWindow(true, &r);
}

int32_t InvalSolidBox(int32_t solid) {
  int32_t result;
  if (StopsInvalidation(&result)) return result;
  SolidRec rec;
  if (!GetSolidRec(rec, solid)) return 0;
  InvalBiBoxInCS(CBiEntity(CBiId(rec.bodyId)).bbox(), rec.cs, 1, 1);
  return 0;
}

int32_t InvalBodyBox(CBiId body, int16_t cs) { return InvalEntity(CBiEntity(body), cs); }
int32_t InvalFaceBox(UBiEntity face, int16_t cs) { return InvalEntity(CBiEntity(face), cs); }
int32_t InvalEntityBox(UBiEntity entity, int16_t cs) { return InvalEntity(CBiEntity(entity), cs); }

bool BiBoxToScreenRect(const CBiBBox& box, int16_t cs, const Rect* clip, RgnHandle region,
                       Rect* intersection, bool* inside) {
  if (inside) *inside = false;
  if (intersection) *intersection = Rect{0, 0, 0, 0};
  Rect r;
  if (!ScreenRectOfBox(BiBBoxToBox3d(box), cs, 1, &r)) return false;
  Rect area{0, 0, 0, 0};
  // The area is the clip if given, else the region's bounding box, else the window's port. A
  // region is still tested below when a clip was given.
  if (clip) area = *clip;
  else if (region && *region) area = (*region)->rgnBBox;
  else if (!gView.portRect || !gView.portRect(&area)) return false;
  Rect sect;
  if (!SectRect(&r, &area, &sect)) return false;
  if (intersection) *intersection = sect;
  if (region && *region) {
    if (!RectInRgn(&r, region)) return false;
    if (inside) {
      // Wholly inside when nothing of the rectangle is left outside the region.
      RgnHandle rest = NewRgn();
      RectRgn(rest, &r);
      DiffRgn(rest, region, rest);
      *inside = EmptyRgn(rest);
      DisposeRgn(rest);
    }
    return true;
  }
  // Inside when cutting to the area took nothing off. The rectangle was already limited to the
  // port grown by a pixel, so parts off the window do not count.
  if (inside) *inside = EqualRect(&sect, &r);
  return true;
}

namespace {

bool Touches(const SolidRec& solid, const Rect& rect, bool rejectByBoxes) {
  const ScreenBox box = ScreenBox::Of(rect);
  const CBiBody body{CBiId(solid.bodyId)};
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    if (rejectByBoxes) {
      bool inside = false;
      if (!BiBoxToScreenRect(t.bbox(), solid.cs, &rect, nullptr, nullptr, &inside)) continue;
      // A box wholly inside the rectangle settles the answer without looking at triangles.
      if (inside) return true;
    } else {
      // The box test sets the coordinate system as it projects; without it this must happen before
      // StripsTouch.
      MakeCurrent(solid.cs, 1);
    }
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      if (rejectByBoxes) {
        bool inside = false;
        if (!BiBoxToScreenRect(f.bbox(), solid.cs, &rect, nullptr, nullptr, &inside)) continue;
        if (inside) return true;
      }
      if (StripsTouch(f, box)) return true;
    }
  }
  return false;
}

}  // namespace

bool SolidTouchesRect(const SolidRec& solid, const Rect& rect) { return Touches(solid, rect, true); }
// Skips the box tests, so the answer rests on the projected triangles alone, at the cost of
// visiting them until one touches.
bool SolidTouchesRectEveryTriangle(const SolidRec& solid, const Rect& rect) {
  return Touches(solid, rect, false);
}
