// Areas and volumes of OpenCASCADE shapes by a quadrature whose convergence is checked.
//
// OpenCASCADE's own rules are not safe to rely on: its adaptive rule reports an error of 1e-16
// on a whole elliptic cylinder whose side it measures 0.04 to 4 % short, and its fixed rule is
// off on rational patches and on trimmed sweeps. Here each face is integrated over its
// parameter domain through Green's theorem (an outer Gauss-Legendre rule along the boundary's
// parameter-space curves, an inner one across the domain), split at the breaks of continuity
// of the surface and of the curves, and the panels are halved until two successive results
// agree within the accuracy asked.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

namespace bi::occt {

struct Measure {
  double area = 0, volume = 0;
  double areaError = 0, volumeError = 0;  // the difference of the last two refinements
  bool converged = true;                  // false when the refinement ran out before agreeing
};

// One face's area.
bool MeasureFace(const TopoDS_Face& face, double accuracy, Measure& out);

// The whole shape: the sum of the areas of its faces and, when `volume` is set, the volume
// its forward and reversed faces enclose. The errors are sums over the faces.
// False when a face's boundary edge has no curve on the face.
bool MeasureShape(const TopoDS_Shape& shape, double accuracy, bool volume, Measure& out);

// The length of the shape's boundary: its edges that border exactly one face (the edges of a
// shape without faces, a wire, all count; seams and degenerate edges none), each measured at two
// tolerances, the finer result kept and their difference summed as its bound.
void BoundaryLength(const TopoDS_Shape& shape, double accuracy, double& length, double& bound);

}  // namespace bi::occt
