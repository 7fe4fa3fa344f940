#pragma once
// The area a set of facets sweeps when spun about an axis, in the half-plane of the axis:
// a = (p - P) . V along it, r the distance from it. Each facet's image is the polygon through
// its corners' images and its edges' points nearest the axis (and the point where the axis
// pierces it); images thinner than the tolerance are widened to it, so that facets seen edge-on
// (the ends of a turned part) still cover their area. A facet square to the axis is widened on
// the body's side only, the side against its outward normal (its corners turn about that normal
// by the right-hand rule), so the outline does not grow past the end faces of a part. The images
// are united slab by slab across the axis (`UniteFilled`) and every enclosed hole is filled: the
// images are those of the surface, and the area a closed surface encloses is swept as well.
#include <array>
#include <vector>

#include "solids/bi/body_interface.h"

namespace bi {

struct SpinPoint {
  double a = 0, r = 0;
};

// The outer boundary loops of the union of closed polygons (each simple, either winding), every
// enclosed hole filled, counter-clockwise, largest first. The plane is cut across a at every
// corner; inside each slab every polygon covers strips between pairs of its edges, and the strips
// of all polygons are merged as intervals of r, so no two polygons' edges are ever intersected
// with one another: images sharing a line, corners a nanometre apart or spikes of a few
// milliradians give no contact to classify. Boundaries are followed within `tol` (a slab where the
// strips' arrangement changes is halved down to tol / 16 and then taken as boxes); strips closer
// than `gap` are one. With `floor`, r is cut at 0 and the axis closes the area: a gap between the
// axis and the polygons counts as enclosed unless it reaches past them along a.
std::vector<std::vector<SpinPoint>> UniteFilled(const std::vector<std::vector<SpinPoint>>& polygons, double tol,
                                                double gap, bool floor);

// The outer boundary loops of the united images, each a closed polygon (last point not
// repeated), largest first. False only for a tolerance that is not positive.
bool SpinImageLoops(const std::vector<std::array<CBiPoint, 3>>& facets, const CBiPoint& origin,
                    const CBiUnitVector& spin, double tolerance,
                    std::vector<std::vector<SpinPoint>>& loops);

}  // namespace bi
