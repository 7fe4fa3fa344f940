// The solid tessellation the slicing kernel cuts, and the radius of curvature that chooses each
// face's tolerance, over OpenCASCADE shapes.
#pragma once

#include <functional>
#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "solids/bi/kernel.h"

namespace bi::occt {

// The listed faces (faceIndex[i] is face i's index in the shape's order, the index written to
// facetFace) as one mesh, face i within tolerances[i]. Every face is meshed on its own, the
// finest first, so that an edge shared with a coarser face keeps the finer discretisation for
// both. edgeIndex names the interface edge of an OpenCASCADE edge, or -1 for a seam or a
// degenerated edge. May throw Standard_Failure; false when the mesher gives up.
bool TessellateFaces(const std::vector<TopoDS_Face>& faces, const std::vector<int>& faceIndex,
                     const std::vector<double>& tolerances,
                     const std::function<int(const TopoDS_Shape&)>& edgeIndex,
                     Kernel::SolidMesh& out);

// The signed smallest principal radius of a face (metres): positive where the face bulges out
// of the material, negative where it is hollow, 0 for a flat face. Analytic on cylinders, cones,
// spheres and tori; sampled on a grid of the face's parameters for other surfaces.
bool FaceRadiusOfCurvature(const TopoDS_Face& face, double& radius);

// The test bodies of the module's tests (metres), by number: 0 box, 1 cylinder, 2 cone
// frustum, 3 sphere, 4 torus, 5 block with a vertical hole of radius 5 mm, 6 block with a boss
// of radius 5 mm, 7 compound of two disjoint boxes, 8 the block of 5 with every face made a
// B-spline, 9 a 60 x 40 x 10 mm block with a vertical hole of radius 5 mm about (15, 20) and a
// boss of radius 5 mm about (45, 20) up to 20 mm, 10 a 70 x 50 x 25 mm block about it from
// (-5, -5, 0), 11 a sheet of one flat face 60 x 40 mm at z 0, 12 a 90 x 60 x 30 mm block with a
// stepped pocket and a boss, 13 a 10 x 5 x 15 mm clamp in the upper pocket of 12 (x 20 to 30,
// y 42 to 47, z -10 to 5 mm). A null shape for another number.
TopoDS_Shape TestBody(int kind);

}  // namespace bi::occt
