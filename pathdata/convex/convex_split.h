#pragma once
// Splitting a simple counter-clockwise polygon into convex pieces, for display meshes, section
// fills and the plug-in interface. The polygon becomes a planar face model (faces as loops of
// half-edges); each reflex corner is resolved by a diagonal to a vertex in the sector that
// removes it (nearest first, preferring one that also resolves the other end's corner); a corner
// whose sector holds no such vertex is cut along its bisector to the edge it faces, that edge
// split where the cut meets it (in both faces that share it). A face where neither works is
// finished by ear clipping, so every piece that comes back is convex.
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

// The planar model of one split: faces as circular, doubly linked loops of half-edges (fins).
// A fin starts at a vertex and carries the data of the edge to the next fin's vertex; the fin of
// the same edge in the neighbouring face, running the other way, is its twin (none on the
// polygon's own boundary).
struct FaceFin {
  int32_t vertex = 0;
  int32_t face = 0;
  FaceFin* twin = nullptr;
  int32_t tag = 0;
  int32_t reflex = 0;  // 1 when the face's corner at this vertex turns clockwise
  int32_t kind = 1;
  TPt3d a{0, 0, 0};
  TPt3d b{0, 0, 0};
  FaceFin* prev = nullptr;
  FaceFin* next = nullptr;
};
struct FaceVertex {
  FaceFin* fin = nullptr;  // one fin that starts here
  double x = 0, y = 0, z = 0;
};
class CFaceModel {
 public:
  CFaceModel() = default;
  ~CFaceModel();
  CFaceModel(const CFaceModel&) = delete;
  CFaceModel& operator=(const CFaceModel&) = delete;

  int32_t face_count() const { return int32_t(faces_.size()); }
  FaceFin* face(int32_t j) const { return faces_[size_t(j)]; }
  const FaceVertex& vertex(int32_t v) const { return vertices_[size_t(v)]; }
  int32_t vertex_count() const { return int32_t(vertices_.size()); }

  int32_t add_face();
  int32_t add_vertex(double x, double y, double z);
  // A new fin at the end of face j's loop (its first fin when the loop is empty).
  FaceFin* append_fin(int32_t j, const FaceFin& data);
  // A new fin after f in f's loop.
  FaceFin* insert_after(FaceFin* f, const FaceFin& data);
  void set_face(int32_t j, FaceFin* first) { faces_[size_t(j)] = first; }
  void set_vertex_fin(int32_t v, FaceFin* f) { vertices_[size_t(v)].fin = f; }

 private:
  std::vector<FaceFin*> faces_;
  std::vector<FaceVertex> vertices_;
  std::vector<FaceFin*> fins_;  // every fin made, freed with the model
};

// One face of the polygon, with the reflex flags of the listed vertices; answers the face.
int32_t BuildFaceModel(const Polygon& poly, const std::vector<int32_t>& reflex, CFaceModel& model);
// The faces of the model as polygons, one per face, each from its first fin.
void ExtractFaces(const CFaceModel& model, std::vector<Polygon>& out);

// Reads one face of a model as a closed chain of LINE elements, one per fin, the last from the
// last fin's vertex back to the first's; a face of one fin (or none) reads as empty.
class CFaceReader : public CLoopReader {
 public:
  CFaceReader(const CFaceModel& model, int32_t face) : model_(&model), first_(model.face(face)) { reset(); }
  CFaceReader(const CFaceReader& other) = default;
  void reset() override {
    index_ = 0;
    current_ = first_;
    following_ = current_ ? current_->next : nullptr;
    at_end_ = first_ == following_;
  }
  bool at_end() override { return at_end_; }
  void next() override {
    if (at_end_) return;
    current_ = following_;
    following_ = current_->next;
    if (current_ == first_) {
      index_ = 0;
      at_end_ = true;
    } else {
      ++index_;
    }
  }
  CFeature& current(CFeature& f) override;
  int32_t index() override { return index_; }
  CLoopReader* clone() override { return new CFaceReader(*this); }

 private:
  const CFaceModel* model_;
  const FaceFin* first_;
  const FaceFin* current_ = nullptr;
  const FaceFin* following_ = nullptr;
  int32_t index_ = 0;
  bool at_end_ = true;
};
