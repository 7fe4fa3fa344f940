#pragma once
// The stock mesh: a body made of closed convex pieces, for stock that is not a solid. Three
// counted arrays (malloc'ed; growth step 16): points, edges (two point indices and the two faces
// that meet there) and faces (outward unit normal and a loop of edge uses). Pieces never share
// points or edges, so a piece is a connected set of edges.
//
// A face loop's vertex k is the end of its edge use k, taken in the use's direction.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

#pragma pack(push, 4)
template <typename T>
struct StockMeshArray {
  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t grow = 16;
};
struct StockMeshEdge {
  int32_t start = 0;  // point indices
  int32_t end = 0;
  int32_t faces[2] = {};  // the faces on either side (-1: not known)
};
struct StockMeshCoedge {
  int32_t edge = 0;
  int32_t reversed = 0;  // 1: the edge is walked from its end to its start
};
struct StockMeshPolygon {
  double normal[3] = {};  // outward, unit length
  StockMeshArray<StockMeshCoedge> coedges;
};
struct StockMesh {
  StockMeshArray<TPt3d> points;  // part units
  StockMeshArray<StockMeshEdge> edges;
  StockMeshArray<StockMeshPolygon> polygons;
};
#pragma pack(pop)
static_assert(sizeof(StockMeshEdge) == 16);
static_assert(sizeof(StockMeshCoedge) == 8);
static_assert(sizeof(StockMeshPolygon) == 44);
using ConvexPieceMesh = StockMesh;

// Appends an item, growing the array by its step; false when memory runs out.
template <typename T>
bool StockMeshAppend(StockMeshArray<T>& a, const T& item);
// Frees the three arrays and every polygon's co-edge array; the mesh is empty afterwards.
void FreeStockMesh(StockMesh& mesh);
// Vertex k of a polygon: the end of co-edge k in its own direction. False for an index outside
// the polygon or an edge or point the mesh does not hold.
bool MeshLoopVertex(const StockMesh& mesh, const StockMeshPolygon& polygon, int32_t k, TPt3d& out);

// Owns a mesh for a scope.
struct StockMeshHolder {
  StockMesh mesh;
  StockMeshHolder() = default;
  StockMeshHolder(const StockMeshHolder&) = delete;
  StockMeshHolder& operator=(const StockMeshHolder&) = delete;
  ~StockMeshHolder() { FreeStockMesh(mesh); }
};

// Appends a copy of piece (its points, edges and faces renumbered after the mesh's own).
bool MeshAppend(StockMesh& mesh, const StockMesh& piece);
// Points and normals through the matrix; a mirroring matrix turns every face loop round so that
// the loops stay counter-clockwise seen from outside.
void MeshTransform(StockMesh& mesh, const trMatrix& matrix);
// One six-sided piece filling the box (nothing for an empty or flat box).
bool MeshFromBox(StockMesh& mesh, const CBox3d& box);
// A prism over a convex counter-clockwise plan polygon (x, y of its points), from z0 to z1
// (either order): 2n points, 3n edges, n sides and two caps. False for fewer than 3 points.
bool MeshAddPrism(StockMesh& mesh, const std::vector<TPt3d>& polygon, double z0, double z1);
// A closed convex piece of two copies of a convex polygon (same point count, same order):
// points of both, rings and uprights, sides between them and both copies as caps. The caps'
// normals come from their points; false for a degenerate piece.
bool MeshAddLoft(StockMesh& mesh, const std::vector<TPt3d>& a, const std::vector<TPt3d>& b);
// The section of every piece that reaches the plane z = depth, one convex polygon each
// (counter-clockwise, points at the depth); pieces that only touch it along an edge or at a
// point give none. Returns the number of polygons.
int32_t MeshSliceAtDepth(const StockMesh& mesh, double depth, std::vector<std::vector<TPt3d>>& out);
// The box of the mesh's points; false for an empty mesh.
bool MeshBox(const StockMesh& mesh, CBox3d& box);
// The enclosed volume by the divergence rule over the faces' fans.
double MeshVolume(const StockMesh& mesh);

// ---- Meshes of profiles ----------------------------------------------------------------------
class CPath;

// Steps of a revolution whose chord error stays within the tolerance at radius R:
// ceil(pi / arccos(1 - t / R)); 16 where that is undefined (t not above 0, t above 2R, R not
// above 0, or a value that is not finite), and never more than 65,535.
int32_t RevolveStepCount(double tolerance, double radius);
// The closed profile (read in its own order, plan x and y) cut into convex pieces, each a prism
// from z 0 to z height. Empty when the profile gives no polygon.
StockMesh& ExtrudeProfileMesh(CPath& profile, double height, double tolerance, StockMesh& mesh);
// The profile (in its XY plane) turned about the axis (1, 0, 0) or (0, 1, 0) through the origin
// in RevolveStepCount steps of its largest distance from the axis: one closed wedge piece per
// convex piece and step.
StockMesh& RevolveProfileMesh(CPath& profile, double tolerance, StockMesh& mesh, const TPt3d& axis);

// ---- Implementation of the template ----------------------------------------------------------
#include <cstdlib>
template <typename T>
bool StockMeshAppend(StockMeshArray<T>& a, const T& item) {
  if (a.count >= a.capacity) {
    const int32_t step = a.grow > 0 ? a.grow : 16;
    void* grown = std::realloc(static_cast<void*>(a.items), sizeof(T) * size_t(a.capacity + step));
    if (!grown) return false;
    a.items = static_cast<T*>(grown);
    a.capacity += step;
  }
  a.items[a.count++] = item;
  return true;
}
