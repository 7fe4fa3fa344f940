/*
 * Finds what lies under a point by two routes and appends the finds to one list. Geometry,
 * dimensions and texts are drawn one at a time into a cached offscreen port of the window's size,
 * and a changed pixel in the aperture square counts as a hit. Solids come from the renderer's
 * pick, sorted by depth, with an optional search for the nearest edge in screen space. The routes
 * run in a fixed order, so the position of a record in the list carries meaning.
 */
#include "display/opengl/entity_pick.h"

#include "display/annotations/annot_list.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_curves.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_matrices.h"
#include "pathdata/curves/modeller_units.h"
#include "geometry/annotation_list.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <functional>

namespace {

// The scratch port's ground: a colour no entity colour of the tables takes.
constexpr RGBColor kGround{0x0101, 0x0202, 0x0303};

struct Scratch {
  CGrafPtr port = nullptr;
  int16_t width = 0, height = 0;
  ~Scratch() {
    if (port) DisposeOffscreenPort(port);
  }
};

// The port is kept between calls and replaced when the window's size changes. It belongs to the
// static object, so callers must not dispose of it. If making it fails, the null pointer makes the
// next call try again.
CGrafPtr ScratchPort(const Rect& window) {
  static Scratch s;
  const int16_t w = int16_t(window.right - window.left), h = int16_t(window.bottom - window.top);
  if (!s.port || s.width != w || s.height != h) {
    if (s.port) DisposeOffscreenPort(s.port);
    Rect r{0, 0, h, w};
    s.port = NewOffscreenPort(&r, 32);
    s.width = w, s.height = h;
  }
  return s.port;
}

// Whether drawing changes a pixel of the box (in the scratch port, which is current).
bool Touches(const Rect& box, const std::function<void()>& draw) {
  // The clip keeps drawing inside the box, and erasing first removes what the previous entity left
  // there. Without the erase one hit would make the following entities hit too.
  RGBBackColor(&kGround);
  ClipRect(&box);
  EraseRect(&box);
  PenNormal();
  draw();
  for (int16_t v = box.top; v < box.bottom; ++v)
    for (int16_t h = box.left; h < box.right; ++h) {
      // The high bytes are compared because a 32-bit port keeps 8 bits a channel; the ground reads
      // as 1, 2, 3. The first differing pixel settles it.
      RGBColor c;
      GetCPixel(h, v, &c);
      if ((c.red >> 8) != (kGround.red >> 8) || (c.green >> 8) != (kGround.green >> 8) ||
          (c.blue >> 8) != (kGround.blue >> 8))
        return true;
    }
  return false;
}

void PickGeometry(std::vector<EntityPick>* out, const Rect& box, uint32_t mask) {
  const int16_t wg = GetCurWG();
  const WGRec* w = GetWGRec(wg);
  WindowPtr window = GetGeoWindow();
  if (!w || !window || !IsDisplayBarItem5On()) return;
  CGrafPtr port = ScratchPort(window->portRect);
  if (!port) return;
  // Touches draws into and reads from the current port, so the saver has to live until the loops
  // are done.
  GeoPortSaver saver(port);
  const struct {
    uint32_t bit;
    int32_t type;
  } kinds[] = {{kPickPoints, kGeoPoint}, {kPickLines, kGeoLine}, {kPickCircles, kGeoCircle}, {kPickCurves, kGeoCurve}};
  for (const auto& k : kinds) {
    if (!(mask & k.bit) || (k.type == kGeoPoint && !ArePointsShown())) continue;
    const int32_t count = WGArrayCount(*w, k.type);
    for (int32_t i = 1; i <= count; ++i) {
      const GeoRef ref{i, k.type};
      if (!IsGeoNotDeleted(wg, ref) || IsGeoHiddenNow(wg, ref)) continue;
      bool hit = false;
      switch (k.type) {
        case kGeoPoint: {
          trPoint rec;
          // The record is read first; if that fails, nothing is drawn and the point is no hit.
          // Lines and circles work alike.
          hit = GetPointRecord(i, false, rec) && Touches(box, [&] { DrawPointRec(rec, 0, false, i, false); });
          break;
        }
        case kGeoLine: {
          trLine rec;
          hit = GetLineRecord(i, false, rec) && Touches(box, [&] { DrawLineRec(rec, 0, false, i); });
          break;
        }
        case kGeoCircle: {
          trCircle rec;
          hit = GetCircleRecord(i, false, rec) && Touches(box, [&] { DrawCircleRec(rec, 0, false, i); });
          break;
        }
        // Curves are the one kind left here; they are drawn by workgroup and slot, with no record
        // fetched.
        default:
          hit = Touches(box, [&] { DrawCurveEntity(wg, i, 0, false); });
          break;
      }
      if (hit) out->push_back(EntityPick{ref, -1});
    }
  }
}

// Dimensions (0x100) and texts (0x200) of the current workgroup, while annotations are shown:
// each drawn as the window draws it into the aperture square, dimensions first, in list order.
void PickAnnotations(std::vector<EntityPick>* out, const Rect& box, uint32_t mask) {
  WindowPtr window = GetGeoWindow();
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!window || !store || !IsDisplayBarItem14On()) return;
  CGrafPtr port = ScratchPort(window->portRect);
  if (!port) return;
  GeoPortSaver saver(port);
  CAnnotationList list(store);
  const struct {
    uint32_t bit;
    int32_t kind, type, count;
  } kinds[] = {{kPickDimensions, 2, kGeoDimension, list.DimensionCount()},
               {kPickTexts, 3, kGeoText, list.TextCount()}};
  for (const auto& k : kinds) {
    if (!(mask & k.bit)) continue;
    // The list counts from 0 and the reported slot from 1, so the first text, i = 0, is given as
    // slot 1.
    for (int32_t i = 0; i < k.count; ++i)
      if (Touches(box, [&] { list.Draw(k.kind, i, 0); })) out->push_back(EntityPick{GeoRef{i + 1, k.type}, -1});
  }
}

// Squared distance in pixels from (x, y) to the segment a-b.
double SegmentDistance2(double x, double y, const double a[2], const double b[2]) {
  // t is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that beyond
  // an end the end point counts. For (3, 4) against (0, 0)-(10, 0), t is 0.3 and the result 16. A
  // segment of no length gives t = 0, the distance to a.
  const double dx = b[0] - a[0], dy = b[1] - a[1], len = dx * dx + dy * dy;
  double t = len > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
  return ex * ex + ey * ey;
}

// The edge of the face nearest the point on the screen, within the aperture; 0 when none.
UBiEntity NearestEdgeOfFace(int32_t solid, UBiEntity face, Point p, int32_t half) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return 0;
  const double from = ModellerFromFactor();
  auto screen = [&](const SBiFacetPoint& q, double out[2]) {
    TPt3d d = s.PointToDisplay({q.x * from, q.y * from, q.z * from});
    WorldToView(&d);
    out[0] = d.x, out[1] = d.y;
  };
  const CBiFace f(face);
  UBiEntity best = 0;
  // Squared like the distances, so no root is needed: half = 2 gives 4. The small addition lets an
  // edge exactly at the limit pass despite rounding.
  double bestD = double(half) * half + 1e-9;
  for (int i = 0; i < f.n_edges(); ++i) {
    const CBiEdge e = f.edge_n(i);
    const SBiFacetPoint* pts = nullptr;
    const int n = e.points(&pts);
    if (n < 2 || !pts) continue;
    double a[2], b[2];
    screen(pts[0], a);
    // The end of one segment becomes the start of the next, so each point is projected once.
    for (int k = 1; k < n; ++k, a[0] = b[0], a[1] = b[1]) {
      screen(pts[k], b);
      // The half pixel moves the test point to the centre of the pixel under the cursor. With <=,
      // the later of two equally near edges wins, as where two edges meet in a corner.
      const double d = SegmentDistance2(p.h + 0.5, p.v + 0.5, a, b);
      if (d <= bestD) bestD = d, best = e.entity();
    }
  }
  return best;
}

void PickSolidsAt(std::vector<EntityPick>* out, Point p, int32_t half, bool edges) {
  if (!IsGLActive() || !IsDisplayBarItem6And7On()) return;
  std::vector<SolidHit> hits;
  // The face under the point is asked whatever the face switch: the highlight of a whole solid
  // is drawn through the face drawing too.
  GetOpenGLRender()->PickSolids(&hits, p.h, p.v, 2 * half + 1, 2 * half + 1, true, true);
  // Smaller depth is nearer. Hits of equal depth come in no fixed order.
  std::sort(hits.begin(), hits.end(), [](const SolidHit& a, const SolidHit& b) { return a.nearDepth < b.nearDepth; });
  // Edges first: of the faces that show at the point, the edge nearest it on the screen.
  if (edges)
    for (const SolidHit& h : hits)
      if (h.solid >= 1 && h.face > 0)
        if (const UBiEntity e = NearestEdgeOfFace(h.solid, UBiEntity(uint32_t(h.face)), p, half)) {
          // One edge at most is reported. A face with no edge inside the aperture passes the
          // search on to the next deeper hit.
          out->push_back(EntityPick{GeoRef{h.solid, kGeoSolid}, int64_t(e)});
          break;
        }
  for (const SolidHit& h : hits) {
    if (h.solid < 1) continue;
    out->push_back(EntityPick{GeoRef{h.solid, kGeoSolid}, h.face > 0 ? int64_t(uint32_t(h.face)) : -1});
  }
}

}  // namespace

// Sizes below 1 count as 1, so the result is at least 2; a size of 3 gives 4.
int32_t PickApertureHalfSize() { return std::max<int32_t>(GetPickApertureSize(), 1) + 1; }

int32_t PickEntitiesAtPoint(std::vector<EntityPick>* out, Point local, bool, bool, uint32_t mask) {
  if (!out) return 0;
  out->clear();
  const int32_t half = PickApertureHalfSize();
  // The right and bottom sides are exclusive. With half = 2 and v = 20 the rows are 18 to 22, five
  // in all, the same 2 * half + 1 that PickSolidsAt asks for.
  const Rect box{int16_t(local.v - half), int16_t(local.h - half), int16_t(local.v + half + 1),
                 int16_t(local.h + half + 1)};
  // kPickGeometry covers the whole low byte, so a mask of 0x80 enters here as well; the tests by
  // kind inside then add nothing.
  if (mask & kPickGeometry) PickGeometry(out, box, mask);
  if (mask & (kPickDimensions | kPickTexts)) PickAnnotations(out, box, mask);
  // The edge bit only adds to a solid pick: a mask of 0x40 alone does not start one.
  if (mask & (kPickSolids | kPickSolidBodies)) PickSolidsAt(out, local, half, (mask & kPickSolidEdges) != 0);
  return int32_t(out->size());
}
