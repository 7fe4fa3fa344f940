/*
 * Converts modeller edges and neutral curves to path elements. EdgeAsFeature extracts a neutral
 * copy of the edge and picks the route: B-spline curves go to SplineEdgeAsFeature, the others to
 * UiEdgeAsFeature. The latter builds the whole curve with UiCurveAsFeature, turns it to the edge's
 * direction and then cuts it at the vertices, an order the cutting depends on. Face loops take a
 * separate way through FaceParamRegion, which uses parameter-plane coordinates as they stand,
 * without a change of units or CS.
 */
#include "solids/selection/edge_features.h"

#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_splines.h"
#include "solids/table/modeller_boxes.h"

namespace {

// A circle counts as parallel to the target X-Y plane when its normal leans by less than this.
constexpr double kFlatNormal = ANG_TOL;

void MakeLine(CFeature& f, const TPt3d& a, const TPt3d& b) {
  f.clear();
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
}

// A full counter-clockwise circle of radius r about the origin, starting on +x.
void MakeFullCircle(CFeature& f, double r) {
  // Start and end are the same point, which makes the circle a full one; direction 1 is
  // counter-clockwise.
  f.clear();
  f.set_type(kFeatCircle);
  f.set_start({r, 0, 0});
  f.set_end({r, 0, 0});
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = r;
  c.centre[0] = c.centre[1] = c.centre[2] = 0;
  c.direction = 1;
}

TPt3d VertexInTarget(const CUiVertex& v, int16_t solidCS, int16_t targetCS) {
  TPt3d p{v.point->x, v.point->y, v.point->z};
  // Units change first, then the CS. Both calls get the address of x and work on three consecutive
  // doubles, so x, y and z must stay adjacent in TPt3d.
  VectorFromModeller(&p.x);
  TransformPosCS(&p.x, solidCS, targetCS);
  return p;
}

bool SamePoint(const TPt3d& a, const TPt3d& b) {
  // Compared axis by axis, so the distance between two matching points can be a little more than
  // xAccuracy.
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy && std::fabs(a.z - b.z) <= xAccuracy;
}

}  // namespace

bool UiCurveAsFeature(const CUiCurve* curve, int16_t solidCS, int16_t targetCS, CFeature& f) {
  f.clear();
  if (!curve) return false;
  trMatrix m;
  switch (curve->curve_type()) {
    case kUiLine: {
      const auto* l = static_cast<const CUiLine*>(curve);
      const CBiPoint e = l->origin + l->vector;
      // The line is as long as its vector. Its ends are provisional for an edge with two vertices,
      // because UiEdgeAsFeature replaces both.
      MakeLine(f, l->origin.pt3d(), e.pt3d());
      f.transform(ModellerToCSMatrix(solidCS, targetCS, m));
      return true;
    }
    case kUiEllipse: {
      const auto* e = static_cast<const CUiEllipse*>(curve);
      const double r = e->major_radius * PartUnitsPerModellerUnit();
      const double q = e->ratio;
      TPt3d n{e->normal.x, e->normal.y, e->normal.z};
      TransformVecCS(n, solidCS, targetCS);
      bool down = false;
      // (1 - q) * r is the difference between the two radii: r = 10 and q = 0.9 differ by 1, so
      // that curve becomes a spline. The normal is tested in the target CS, so the same circle can
      // be a CIRCLE for one target and a SPLINE for another.
      if (xAccuracy > (1 - q) * r && std::hypot(n.x, n.y) < kFlatNormal) {
        MakeFullCircle(f, r);
        down = n.z < 0;
      } else {
        Geom::Spline s;
        EllipseArcSpline(r, q * r, {r, 0, 0}, {r, 0, 0}, s);
        f.set_geom(s);
        if (f.type != kFeatSpline) return false;
      }
      // The conic was built about the origin with its radius already in part units; this matrix
      // puts it in its place in the target CS.
      f.transform(ConicToCSMatrix(*e, solidCS, targetCS, m));
      // A circle that is counter-clockwise about a normal pointing to -Z runs clockwise when seen
      // from +Z, so its direction flag is turned over once the matrix has been applied.
      if (down) {
        int32_t& d = f.u.std_feat.feat_type.acircle.direction;
        d = d == 1 ? 0 : 1;
      }
      return true;
    }
    case kUiBCurve: {
      Geom::Spline s;
      if (!UiBCurveToSpline(*static_cast<const CUiBCurve*>(curve), false, s)) return false;
      f.set_geom(s);
      if (f.type != kFeatSpline) return false;
      f.transform(ModellerToCSMatrix(solidCS, targetCS, m));
      return true;
    }
    default:
      return false;
  }
}

bool UiEdgeAsFeature(const CUiEdge* edge, int16_t solidCS, int16_t targetCS, CFeature& f) {
  f.clear();
  if (!edge || !edge->curve || !UiCurveAsFeature(edge->curve.get(), solidCS, targetCS, f)) return false;
  // Must come before the vertices are applied: start and end below are meant in the edge's
  // direction, not the curve's.
  if (edge->sense == 0) f.reverse();
  const CUiVertex* v0 = edge->start.get();
  const CUiVertex* v1 = edge->end.get();
  // An edge without both vertices keeps its whole curve and still counts as converted.
  if (!v0 || !v1 || !v0->point || !v1->point) return true;
  const TPt3d p0 = VertexInTarget(*v0, solidCS, targetCS);
  if (f.is_closed()) {
    const double t = f.param(p0);
    // Moving the seam keeps a closed element closed. When that is refused, the element is cut at
    // the vertex instead, which can open it. The flag false stands for the start side, true for
    // the end side.
    if (!f.reseat_closed(t)) f.trim_at(t, &p0, false);
  } else {
    f.set_end(p0, false);
  }
  const TPt3d p1 = VertexInTarget(*v1, solidCS, targetCS);
  // Asked again because the start step may have opened the element. For an edge from (10, 0) to
  // (0, 10) on a counter-clockwise circle of radius 10, the circle starts at (10, 0) and the cut
  // at (0, 10) leaves the quarter arc.
  if (f.is_closed()) {
    // A loop that ends at the vertex it now starts from stays whole.
    if (!SamePoint(p1, f.start())) f.trim_at(f.param(p1), &p1, true);
  } else {
    f.set_end(p1, true);
  }
  return true;
}

bool SplineEdgeAsFeature(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, CFeature& f) {
  f.clear();
  Geom::Spline s;
  // SplineFromEdge is given both CSs, so no transform follows here as it does for the neutral
  // curves.
  if (!SplineFromEdge(edge, solidCS, targetCS, s)) return false;
  f.set_geom(s);
  return f.type == kFeatSpline;
}

bool EdgeAsFeature(const CBiEdge& edge, int16_t solidCS, int16_t targetCS, int extractFlag, CFeature& f) {
  f.clear();
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiEdge> ne = edge.extract(extractFlag);
  BiErrorSilent(silent);
  if (!ne) return false;
  // The neutral copy only decides the route here; the spline is read from the edge itself, so
  // extractFlag has no bearing on its shape.
  if (ne->curve && ne->curve->curve_type() == kUiBCurve) return SplineEdgeAsFeature(edge, solidCS, targetCS, f);
  return UiEdgeAsFeature(ne.get(), solidCS, targetCS, f);
}

void AppendSplineFeature(const Geom::Spline& s, int32_t tag, CPath& path) {
  CFeature f;
  f.set_geom(s);
  if (f.type != kFeatSpline) return;
  TPt3d last;
  int32_t index = -1;
  // An empty path has no last point, and the spline keeps its direction. With the last point at
  // (0, 0), a start at (5, 0) and an end at (1, 0), 25 > 1 and the spline is reversed. Equal
  // distances, as for a closed spline, leave it alone.
  if (path.last_point(&last, &index)) {
    auto d2 = [&](const TPt3d& p) { return (p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y); };
    if (d2(f.start()) > d2(f.end())) f.reverse();
  }
  *f.ref() = GeoRef{tag, 4};
  path.append(f);
}

void FaceParamRegion(const CUiFace& face, CPathRgn& region) {
  region.reset(1, 0);
  for (const auto& loop : face.loops) {
    CPath path;
    // Returning here leaves the shapes of the earlier loops in the region.
    if (!path.open(2, -1)) return;
    for (const auto& node : loop->param_nodes) {
      if (!node || !node->curve) continue;
      const GeoRef ref{node->tag, 4};
      switch (node->curve->curve_type()) {
        case kUiLine: {
          const auto* l = static_cast<const CUiLine*>(node->curve.get());
          CFeature f;
          // The line reaches 50 vector lengths to either side of its origin: origin (1, 2) with
          // vector (1, 0) runs from (-49, 2) to (51, 2).
          MakeLine(f, (l->origin + l->vector * -50.0).pt3d(), (l->origin + l->vector * 50.0).pt3d());
          *f.ref() = ref;
          path.append(f);
          break;
        }
        case kUiEllipse: {
          const auto* e = static_cast<const CUiEllipse*>(node->curve.get());
          // Not scaled to part units, unlike in UiCurveAsFeature, because this radius is measured
          // in the parameter plane.
          const double r = e->major_radius;
          if (std::fabs(e->ratio - 1) <= 1e-10) {
            CFeature f;
            MakeFullCircle(f, r);
            *f.ref() = ref;
            path.append(f);
          } else {
            Geom::Spline s;
            EllipseArcSpline(r, e->ratio * r, {r, 0, 0}, {0, 0, 0}, s);
            s.ToBezier();
            // Computed after ToBezier, so the box belongs to the final form of the spline.
            s.calc_bbox();
            if (s.c_count() > 0) AppendSplineFeature(s, node->tag, path);
          }
          break;
        }
        case kUiBCurve: {
          Geom::Spline s;
          // A curve that does not convert is left out and the loop goes on with its next node.
          if (UiBCurveToSpline(*static_cast<const CUiBCurve*>(node->curve.get()), false, s)) {
            s.calc_bbox();
            AppendSplineFeature(s, node->tag, path);
          }
          break;
        }
        default:
          break;
      }
    }
    // The shape is read from the path, so this has to happen before the path is closed. It is also
    // done for a loop whose nodes gave no element.
    CPathReader reader(&path);
    region.add_shape(reader, true, true);
    path.close();
  }
}
