#pragma once
// A small boundary representation of a closed polyhedron (vertices, edges, faces with outward
// unit normals) answering three questions quickly: the section loops at a height, the outline
// seen from above, and which faces and edges face a direction. It owns nothing but its arrays.
#include <cstdint>

#include "geometry/plane_geom.h"
#include "platform/vecmat.h"

// Arrays of the model grow by 16 elements at first (the array type refuses to grow with a step
// of 0 or less, so the model names its step).
constexpr int32_t kPolyModelStep = 16;

using PolyLoopList = TArray<TArray<TPt3d>>;

class CPolyModel {
 public:
  struct Edge {
    int32_t v1, v2;  // first and second vertex
    int32_t f1, f2;  // first and second face
  };
  struct Fin {
    int32_t edge;
    int32_t sense;  // 1: the face runs the edge from its first to its second vertex
  };
  struct Face {
    TPt3d normal;  // outward, unit length
    TArray<Fin> fins{kPolyModelStep};  // the face's boundary, a closed cycle of edges in order
  };

  TArray<TPt3d> points{kPolyModelStep};
  TArray<Edge> edges{kPolyModelStep};
  TArray<Face> faces{kPolyModelStep};

  void MakeBox(const CBox3d& box);
  void Transform(const trMatrix& mat);
  int32_t SectionAtZ(double z, PolyLoopList& loops) const;
  int32_t OutlineAboveZ(double z, PolyLoopList& loops) const;
  void SplitFacesByDirection(const TPt3d& d, TArray<int32_t>* first, TArray<int32_t>* second) const;
  void ClassifyEdges(const TPt3d& d, TArray<int32_t>* both, TArray<int32_t>* none, TArray<int32_t>* one) const;
  void EdgesAroundVertex(int32_t a, int32_t end, TArray<int32_t>& list) const;
};

int32_t FindFin(const TArray<CPolyModel::Fin>& fins, int32_t edge);

// Small 2-D helpers beside the model.
TPt3d PointFromInts(int32_t x, int32_t y);
TPt3d DividePoint(const TPt3d& p, const TPt3d& by);
