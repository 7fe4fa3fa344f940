#include "solids/modeller/edge_pick.h"

#include <cmath>
#include <vector>

#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The parameter (0..1) of the point of segment a-b nearest to p, and its squared distance.
double Nearest2(double ax, double ay, double bx, double by, double px, double py, double* t) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double u = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  u = std::fmax(0, std::fmin(1, u));
  *t = u;
  const double qx = ax + u * dx - px, qy = ay + u * dy - py;
  return qx * qx + qy * qy;
}

}  // namespace

bool PickSelectedEdge(const Point& where, EdgePick* out) {
  const SolidViewHooks& view = GetSolidViewHooks();
  if (!view.worldToView || !out) return false;
  CSolidList& list = GetSolidSelectList();
  double best = kEdgePickPixels * kEdgePickPixels;
  bool found = false;
  list.ResetIterator(kSolidListEdge);
  int32_t solid = 0;
  SolidListItem item;
  while (list.NextEntity(&solid, &item)) {
    const CBiEdge e{UBiEntity(item.tag)};
    if (!e.is()) continue;
    std::vector<CBiPoint> pts;
    if (e.points(&pts) < 2) continue;
    if (view.setDisplayCS) view.setDisplayCS(GetSolidCS(solid), 1);
    std::vector<double> xs(pts.size()), ys(pts.size());
    bool projected = true;
    for (size_t i = 0; i < pts.size() && projected; ++i) projected = view.worldToView(pts[i].pt3d(), &xs[i], &ys[i]);
    if (!projected) continue;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      double t = 0;
      const double d = Nearest2(xs[i], ys[i], xs[i + 1], ys[i + 1], where.h, where.v, &t);
      if (d <= best) {
        best = d;
        found = true;
        out->solid = solid;
        out->edge = e.entity();
        out->point = pts[i] + (pts[i + 1] - pts[i]) * t;
      }
    }
  }
  return found;
}

CBiPoint SnapToEdgeDisplay(const CBiEdge& edge, const CBiPoint& p) {
  std::vector<CBiPoint> pts;
  if (edge.points(&pts) < 1) return p;
  if (pts.size() == 1) return pts[0];
  CBiPoint best = pts[0];
  double bestD = 1e300;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const CBiVector d = pts[i + 1] - pts[i];
    const double l2 = d % d;
    double u = l2 > 0 ? ((p - pts[i]) % d) / l2 : 0;
    u = std::fmax(0, std::fmin(1, u));
    const CBiPoint q = pts[i] + d * u;
    const CBiVector r = q - p;
    if (r % r < bestD) bestD = r % r, best = q;
  }
  return best;
}
