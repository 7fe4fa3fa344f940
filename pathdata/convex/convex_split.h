#pragma once
// Splitting a simple counter-clockwise polygon into convex pieces, for display meshes, section
// fills and the plug-in interface. Each reflex corner is resolved by a diagonal to a vertex in the
// sector that removes it (nearest first, preferring one that also resolves the other end's
// corner); a corner whose sector holds no such vertex is cut along its bisector to the edge it
// faces, that edge split where the cut meets it (in both faces that share it). A face where
// neither works is finished by ear clipping, so every piece that comes back is convex.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "platform/vecmat.h"

class CPath;

// A vertex and the data of the edge that leaves it.
struct PolyVertex {
  double x = 0, y = 0, z = 0;
  int32_t kind = 1;  // 1: vector A holds along the edge; 2: A at its start, B at its end
  TPt3d a{0, 0, 0};
  TPt3d b{0, 0, 0};
  int32_t tag = 0;  // carried; -1 on the diagonals the split adds
};
using Polygon = std::vector<PolyVertex>;

// The vertices whose corner turns clockwise (indices, in order); a polygon of 3 or fewer
// vertices has none, and collinear vertices are not reflex.
void FindReflexVertices(const Polygon& poly, std::vector<int32_t>& out);
// 0: already convex, out holds a copy; 1: split into convex pieces; -1: the polygon crosses
// itself and a face could not be finished (out holds the pieces reached).
int32_t SplitPolygonConvex(const Polygon& poly, std::vector<Polygon>& out);
// The closed chain of LINE elements of the polygon, from the last vertex to the first, then
// vertex to vertex; nothing for an empty polygon.
void WritePolygonPath(const Polygon& poly, CPath& path);
void CopyPolygon(const Polygon& poly, Polygon& out);
// The first crossing of the segment p -> p + d with the polygon's edges (hits at p skipped);
// false when it reaches its end first or meets nothing.
bool SegmentHitsPolygon(const Polygon& poly, const TPt3d& p, const TPt3d& d, TPt3d& out);

// Reads a polygon as a closed chain of LINE elements, one per edge; a polygon of fewer than two
// vertices reads as empty.
class CFaceReader : public CLoopReader {
 public:
  explicit CFaceReader(const Polygon& face) : face_(&face) { reset(); }
  CFaceReader(const CFaceReader& other) = default;
  void reset() override {
    index_ = 0;
    at_end_ = face_->size() < 2;
  }
  bool at_end() override { return at_end_; }
  void next() override {
    if (at_end_) return;
    if (++index_ >= int32_t(face_->size())) {
      index_ = 0;
      at_end_ = true;
    }
  }
  CFeature& current(CFeature& f) override;
  int32_t index() override { return index_; }
  CLoopReader* clone() override { return new CFaceReader(*this); }

 private:
  const Polygon* face_;
  int32_t index_ = 0;
  bool at_end_ = true;
};
