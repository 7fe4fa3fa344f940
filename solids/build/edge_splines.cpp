/*
 * Turns edge curves from the modeller into part splines and conic frames into matrices.
 * SplineFromEdge fetches the spline record and hands it to SplineFromSplineCurve, which checks it,
 * rebuilds the knots, fills the spline and only then transforms and splits it. ConicToCSMatrix
 * stands apart and builds its frame directly from the conic's centre and axes.
 */
#include "solids/build/edge_splines.h"

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "solids/bi/neutral.h"
#include "solids/table/modeller_boxes.h"

bool SplineFromSplineCurve(const SBiSplineCurve& c, int16_t solidCS, int16_t targetCS, Geom::Spline& s) {
  s.reset();
  const int p = c.degree;
  if (p <= 0 || c.n_controls < 2 || c.n_knots != c.n_controls + p + 1 || !c.controls || !c.knots)
    return false;
  // The modeller's knot vector holds the two outermost knots that ours leaves out.
  std::vector<Knot> knots;
  // A cubic with 4 controls has 8 knots, 0 0 0 0 1 1 1 1; skipping both ends leaves {0, 3} and {1,
  // 3}, together n_controls + p - 1 = 6.
  for (int32_t i = 1; i + 1 < c.n_knots; ++i) {
    const double v = c.knots[i];
    if (!std::isfinite(v)) return false;
    if (!knots.empty() && knots.back().value == v) knots.back().mult += 1;
    else knots.push_back({v, 1});
  }
  // The last knot carries the degree, taking multiplicity from the knot before it, as long as
  // more than two distinct knots remain.
  while (knots.size() > 2 && knots.back().mult < p) {
    // Moving multiplicity keeps the knot total unchanged. For degree 3, {0, 3} {0.5, 1} {1, 2}
    // becomes {0, 3} {1, 3}, the emptied middle knot being erased.
    Knot& before = knots[knots.size() - 2];
    before.mult -= 1;
    knots.back().mult += 1;
    if (before.mult <= 0) knots.erase(knots.end() - 2);
  }
  s.set_degree(p);
  s.set_rational(c.rational != 0);
  s.set_closed(c.closed != 0);
  s.set_periodic(c.periodic != 0);
  s.resize_knots(int32_t(knots.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  s.resize_ctrl(c.n_controls);
  for (int32_t i = 0; i < c.n_controls; ++i) {
    // Controls are four doubles apart even when the curve is not rational; the fourth is then
    // ignored and the weight is 1.
    const double* q = c.controls + 4 * size_t(i);
    s.ctrl(i) = Ctrl{q[0], q[1], q[2], c.rational ? q[3] : 1.0};
  }
  trMatrix m;
  s.transform(ModellerToCSMatrix(solidCS, targetCS, m));
  s.calc_bbox();
  if (!s.ToBezier()) {
    s.reset();
    return false;
  }
  // This follows the transform, so xAccuracy is measured in target CS lengths; the box is computed
  // again for the segments that remain.
  DropDegenerateSegments(s, xAccuracy);
  s.calc_bbox();
  return true;
}

bool SplineFromEdge(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, Geom::Spline& s) {
  s.reset();
  const int silent = BiErrorSilent(1);
  std::unique_ptr<SBiSplineCurve> c = edge.spline_edge();
  BiErrorSilent(silent);
  return c && SplineFromSplineCurve(*c, solidCS, targetCS, s);
}

trMatrix& ConicToCSMatrix(const CUiEllipse& conic, int16_t from, int16_t to, trMatrix& out) {
  TPt3d n{conic.normal.x, conic.normal.y, conic.normal.z};
  TPt3d x{conic.x_axis.x, conic.x_axis.y, conic.x_axis.z};
  n.normalize(1.0, 1e-15);
  x.normalize(1.0, 1e-15);
  const TPt3d y = Cross(n, x);
  TPt3d o{conic.centre.x, conic.centre.y, conic.centre.z};
  // Only the centre is a position with a length unit; the axes are unit directions and stay
  // unscaled.
  VectorFromModeller(&o.x);
  trMatrix frame;
  const TPt3d cols[4] = {x, y, n, o};
  for (int c = 0; c < 4; ++c) {
    frame.m[0][c] = cols[c].x;
    frame.m[1][c] = cols[c].y;
    frame.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(frame);
  out = *GetMatrixCSToCS(from, to, true);
  ConcatMatrices(out, frame);
  ClassifyMatrix(out);
  return out;
}
