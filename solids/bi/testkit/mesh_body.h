#pragma once
// Mesh bodies of the test implementation: bodies given as triangles, which the solid
// tessellation hands back as they are (no re-meshing), so that slicing tests know every facet.
// Each face may carry an analytic surface (what surf_class and extract answer) and its signed
// radius of curvature. The model edges are the triangle edges between two faces, one edge per
// pair of faces; a triangle edge is shared when the other triangle runs it the other way
// between the same positions. Each set of triangles connected through shared edges is one
// region (solid when closed), which BiSetFission makes a body of its own. Mesh bodies have no
// vertices, are not written to a database, and the other modelling operations refuse them.
#include <array>
#include <string>
#include <vector>

#include "solids/bi/kernel.h"

namespace bi {

struct MeshFaceSpec {
  bool selected = true;
  NeutralSurface surface;  // kind kNoSurface: none
  int sense = 1;           // what extract answers: 0 for a face reversed against its surface
  double radius = 0;       // metres; negative where the face is concave, 0 flat
};

struct MeshBodySpec {
  std::vector<CBiPoint> points;                   // metres
  std::vector<std::array<int, 3>> triangles;      // indices into points, turning outward
  std::vector<std::array<CBiVector, 3>> normals;  // one per triangle corner
  std::vector<int> triangleFace;                  // index into faces
  std::vector<MeshFaceSpec> faces;
};

// A new body of the test kit from the mesh; 0 with *why naming the fault when the mesh does
// not hold together (a corner that is no point, a face that is not there, counts that do not
// match, a triangle edge used twice the same way).
CBiId MakeMeshBody(const MeshBodySpec& spec, std::string* why = nullptr);

// The per-face tolerances (metres) the last solid tessellation of the body was given, by face
// index; 0 for a face it did not ask for. Empty for a body that is not a mesh body.
std::vector<double> MeshBodyTolerances(CBiId body);

// ---- Test bodies (metres) ------------------------------------------------------------------
// A prism over a polygon (counter-clockwise in XY) from z0 to z1: bottom, top and one side
// face per polygon edge (`oneSide`: all sides one smooth face, normals averaged at the
// corners, as a cylinder of many sides). The top and the bottom are ear-clipped, so the polygon
// need not be convex; one that runs clockwise or crosses itself raises std::invalid_argument.
MeshBodySpec MeshPrism(const std::vector<CBiPoint>& polygon, double z0, double z1, bool oneSide = false);
MeshBodySpec MeshBlock(const CBiPoint& lo, const CBiPoint& hi);
// A frustum about the vertical axis through `centre` (its z the bottom): radius r0 at the
// bottom, r1 at height h, `sides` segments; faces bottom, top (none when r1 is 0) and the side
// on a cone (a cylinder when r0 == r1), with surface normals at the corners.
MeshBodySpec MeshFrustum(const CBiPoint& centre, double r0, double r1, double h, int sides);
// The part of the sphere about `centre` above z = centre.z + cut (|cut| < radius): the sphere
// face in `rings` bands of `sides` segments and the flat base disc.
MeshBodySpec MeshSphereCap(const CBiPoint& centre, double radius, double cut, int rings, int sides);
// A height field z(x, y) over nx x ny cells from (x0, y0) with cells dx x dy, standing on a
// base at zBase: the top face, four sides and the bottom; top normals from the height's
// gradient (central differences of the grid).
MeshBodySpec MeshHeightField(double x0, double y0, double dx, double dy, int nx, int ny,
                             const std::vector<double>& heights, double zBase);

// ---- What the test kernel answers for mesh shapes (internal to the test kit) --------------
bool IsMeshShape(const Shape& s);
std::unique_ptr<Shape> CopyMeshShape(const Shape& s, const CBiTransform* t);
bool MeshTessellate(const Shape& s, const std::vector<int>& faces, const std::vector<double>& tols,
                    Kernel::SolidMesh& out);
bool MeshRadius(const Shape& s, int face, double& radius);
// Region `region` of a mesh shape (its connected triangles) as a shape of its own, with the
// history of its faces and edges; null for another shape or region.
std::unique_ptr<Shape> MeshRegionShape(const Shape& s, int region, History& h);

}  // namespace bi
