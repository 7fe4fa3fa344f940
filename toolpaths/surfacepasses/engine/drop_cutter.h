#pragma once
// The drop-cutter: a cutter lowered along -Z onto a triangle mesh until it first touches it.
//
// Heights are corner-centre heights (tip + corner radius r), so a ball gives its centre and a
// flat cutter its tip. Each triangle is tested exactly against the cutter's lower surface: its
// plane where the contact falls inside it, each edge (rim circle, sphere or torus against the
// segment) and each vertex; the highest answer wins. A contact inside the facet ends the
// triangle's test (nothing on the plane rises above it), and with a corner the edges that face
// away from the plane's contact are left to the others. A vertex on the rim counts (within a
// rounding slack of a billionth of R), so a flat cutter rests on it. Heights are compared exactly, so the
// answer does not depend on the order in which triangles are tested: the indexed and the
// brute-force drop give the same height.
//
// The cutter's lower surface is a convex height field over its footprint, so the contact along
// any line is unique; that is why an edge contact outside its segment can be left to the
// segment's end vertices.
#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vecmat.h"

namespace SurfEngine {

// Vertices as doubles, three 32-bit vertex indices per triangle, the face of every triangle.
struct DropMesh {
  std::vector<TPt3d> vertices;
  std::vector<uint32_t> indices;
  std::vector<int32_t> faces;

  size_t TriangleCount() const { return indices.size() / 3; }
  // Indices in range, a whole number of triangles, one face per triangle.
  bool IsValid() const;
};

// Radius R and corner radius r: flat (r = 0), ball (r = R) or bull nose (0 < r < R). R = 0 is
// a point: the tool point rests on the facets themselves, so its waterline is the section.
struct DropTool {
  double radius = 0;
  double cornerRadius = 0;

  bool IsValid() const {
    return radius >= 0 && radius <= DBL_MAX && cornerRadius >= 0 && cornerRadius <= radius;
  }
  double FlatRadius() const { return radius - cornerRadius; }
};

enum class ContactKind : uint8_t { kNone = 0, kFacet = 1, kEdge = 2, kVertex = 3 };

struct DropContact {
  ContactKind kind = ContactKind::kNone;
  double height = 0;      // corner-centre height
  TPt3d point;            // where the cutter touches the mesh
  TPt3d normal{0, 0, 1};  // unit, from the mesh towards the cutter (Z >= 0)
  uint32_t triangle = 0;

  bool HasContact() const { return kind != ContactKind::kNone; }
};

// Lowers the tool over (x, y) onto one triangle; keeps the contact in best when it is higher
// (on an exactly equal height the lower kind number, then the lower triangle, wins).
void DropOnTriangle(const DropMesh& mesh, uint32_t tri, const DropTool& tool, double x, double y,
                    DropContact& best);

// Every triangle in turn: the reference the index is checked against. An invalid mesh or tool
// gives no contact.
DropContact Drop(const DropMesh& mesh, const DropTool& tool, double x, double y);

// The triangles' XY boxes sorted into a grid of buckets, built once per mesh: a triangle no
// wider than a bucket in the bucket of its box's centre, a larger one in every bucket its box
// meets. Each bucket keeps the box of all its triangles, their highest point and a plane above
// their vertices, so a query bounds the highest contact each bucket under the footprint could
// hold; buckets and the triangles of the buckets opened share one queue, highest bound first,
// and the search stops when the highest bound left cannot beat the contact found. A triangle is
// tested exactly only when it reaches the top of the queue (or is the first bucket's highest,
// tested at once for a first contact): its box meets the footprint and neither its box, its
// plane nor the cutter's corner rules it out. Each thread first tests the triangle its last drop
// through the same index rested on, when it lies under the footprint: along a pass or a raster
// that contact is close to the answer, so the buckets and triangles it rules out are never
// queued. Any triangle's contact is a true one and ties are settled by kind and triangle, so this
// changes how fast a drop is found, never what it finds. The index keeps a pointer to the mesh,
// which must outlive it unchanged. Queries are independent: any number of threads may drop
// through one index at once, in any order.
class DropIndex {
 public:
  // cellSize is the buckets' side; 0 picks one from the mesh (about eight triangles a bucket).
  // An invalid mesh gives an index that is not valid and never finds a contact.
  explicit DropIndex(const DropMesh& mesh, double cellSize = 0);

  bool IsValid() const { return valid_; }

  DropContact Drop(const DropTool& tool, double x, double y) const;
  // The drops at points[i] into out[i], over up to `threads` threads (0: all the machine's
  // cores). Each point is dropped as Drop drops it, so the answers are the same whatever the
  // number of threads.
  void DropMany(const DropTool& tool, const std::vector<std::pair<double, double>>& points,
                std::vector<DropContact>& out, unsigned threads = 0) const;
  const DropMesh& Mesh() const { return *mesh_; }
  // About the size of the mesh's triangles.
  double CellSize() const { return cell_; }
  // The triangles' XY extent (empty box for an empty mesh).
  const CBox3d& Box() const { return box_; }

 private:
  struct TriBox {
    // zPad: maxZ with the room for rounding every bound built on it takes.
    double minX, minY, maxX, maxY, maxZ, zPad;
    // The triangle's plane z = c0 - gx x - gy y, g its slope and sec = sqrt(1 + g^2); dev the
    // farthest the vertices lie off it in Z, pad the part of the plane bound's margin that is
    // the triangle's own, gsum = |gx| + |gy|. planeOk is false for planes too steep to bound by.
    double c0, gx, gy, g, sec, dev, pad, gsum;
    // For a triangle filed in more than one bucket, its number among those (a query meets it
    // once); kOneBucket for the rest, which no query can meet twice.
    uint32_t shared;
    bool planeOk;
  };
  static constexpr uint32_t kOneBucket = UINT32_MAX;
  struct Bucket {
    double minX, minY, maxX, maxY, maxZ;  // over its triangles' boxes
    double zPad;                          // maxZ with the room for rounding, as a triangle's
    // A plane over all its vertices: z <= gx x + gy y + top, the slope their triangles' mean;
    // g the slope's size, sec = sqrt(1 + g^2).
    double gx, gy, top, g, sec;
  };
  const DropMesh* mesh_;
  bool valid_ = false;
  CBox3d box_;
  double cell_ = 1;     // the size reported
  double bucket_ = 1;   // the grid's own cell
  int nx_ = 0, ny_ = 0;
  // How far a query widens its footprint to meet the triangles filed by their centre: the
  // widest of them (twice the most one reaches past its centre, room for that centre's
  // rounding), plus a hair.
  double overhang_ = 0;
  std::vector<TriBox> triBoxes_;
  std::vector<Bucket> buckets_;
  std::vector<uint32_t> cellStart_;  // nx_ * ny_ + 1 offsets into cellTris_
  std::vector<uint32_t> cellTris_;   // per bucket, highest first
  uint32_t sharedCount_ = 0;         // triangles filed in more than one bucket
};

}  // namespace SurfEngine
