#pragma once
// Where one spline comes closest to another: the sweep takes the first place along a rail that
// meets a section that lies in no plane. Parameters are normalised, [0, 1].
#include <vector>

#include "pathdata/elements/geom_spline.h"

struct CurveApproach {
  double t = 0;         // on the first spline
  double u = 0;         // on the other
  double distance = 0;  // between the two points
};

// One entry per local minimum of the distance from the first spline's points to the other
// spline, refined by alternate nearest-point steps until the two points stop moving by tol;
// nearest first, equal distances (within tol) in the order of t. A stretch at one distance
// (parallel curves) gives its first point. The number of entries; none, with out empty, when
// either spline is not evaluable.
int ClosestApproach(const Geom::Spline& a, const Geom::Spline& b, std::vector<CurveApproach>& out,
                    double tol);
