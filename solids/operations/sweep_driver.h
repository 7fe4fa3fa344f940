#pragma once
// The net of a swept surface: every control point of the sections is expressed in the frame its
// section has on the rail, and the curve that point traces along the rail (SweepAlongPath) is
// one row of the surface's control net.
//
// The rails and the corner table are the sweep's program-wide state (curve_sweep.h): the driver
// registers them for one run and frees them again on every way out.
#include <cstdint>
#include <vector>

#include "pathdata/curves/curve_sweep.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

struct SweepFrame {
  TPt3d origin{0, 0, 0};
  TPt3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The rail in Bezier form with its corners rounded (SmoothSplineCorners), or left sharp for a
// sweep that mitres them. False when the rail cannot be evaluated.
bool SweepPrepareRail(Geom::Spline& rail, const SweepOptions& options);

// The frame the trace uses at rail parameter t: from the options' frame kind and the pull
// direction, mitred at a corner when the options say so; with a second rail (at its parameter
// t2), x points from the rail to the second rail. The rail's corner table must be in place for
// mitred corners (SweepDriver builds it).
SweepFrame SweepSectionFrame(const SweepOptions& options, const Geom::Spline& rail, double t,
                             const TPt3d& pull, const Geom::Spline* rail2, double t2);

// The net curves, one per control point of the sections (which must be compatible), each a cubic
// along the prepared rail. params: rail parameters of the sections in 0..49 and, with a second
// rail, its parameters in 50..99. False (net empty) for no section, more than the sweep holds,
// a section frame that lost an axis (a levelled frame where the rail runs along the pull),
// sections of different control counts, a trace that gave nothing or a stop asked for by the
// user (polled in interrupt mode).
bool SweepDriver(const SweepOptions& options, const Geom::Spline& rail, const Geom::Spline* rail2,
                 const std::vector<Geom::Spline>& sections, const double* params,
                 const TPt3d& pull, std::vector<Geom::Spline>& net);
