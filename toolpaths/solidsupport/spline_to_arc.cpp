#include "toolpaths/solidsupport/spline_to_arc.h"

#include "pathdata/curves/curve_lines_arcs.h"

bool SplineToArc(const Geom::Spline& spline, CFeature& f, double x, TPt3d& normal) {
  (void)spline;
  (void)f;
  (void)x;
  (void)normal;
  return false;
}

void InstallSplineToArc() {
  SplineArcHooks hooks;
  hooks.splineAsArc = &SplineToArc;
  SetSplineArcHooks(hooks);
}
