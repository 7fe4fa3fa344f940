#pragma once
// The closed planar polygons of the lathe render (tool outlines, swept areas, stock outlines and
// their overlaps) live as rings of vertices in one process-wide pool, so that they are built,
// spliced, rotated and thrown away without an allocation per polygon. A polygon is named by the
// index of one of its vertices (its head); indices, never pointers, link the vertices, so growth
// of the pool leaves every ring intact (a pointer into the pool is stale after AddPolyVertex).
// In the lathe plane x is axial and y radial; z rides along.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "platform/vecmat.h"

struct PolyVertexPool {
#pragma pack(push, 1)
  struct PolyVertex {
    uint8_t free;  // 1 when the record is free (its links are stale)
    int32_t prev;
    int32_t next;
    double x, y, z;
  };
#pragma pack(pop)
  std::vector<PolyVertex> records;
  // The lowest free record, or the pool's length when none is free.
  int32_t freeHint = 0;
};

PolyVertexPool& GetPolyVertexPool();
// Empties the pool: at program exit, and for a fresh start.
void ClearPolyVertexPool();
// The record of an index; the index must be in the pool.
const PolyVertexPool::PolyVertex& PolyVertexAt(int32_t v);
TPt3d PolyPoint(int32_t v);
int32_t PolyNext(int32_t v);
int32_t PolyPrev(int32_t v);
// Number of vertices of the ring through v (0 when v is not an in-use vertex).
int32_t PolyRingSize(int32_t v);

// Stores a vertex and returns its index. neighbour < 0 starts a ring of its own; otherwise the
// vertex goes directly after (after true) or before neighbour in next order.
int32_t AddPolyVertex(const TPt3d& p, int32_t neighbour, bool after);
// Frees the whole ring through v; nothing for an index outside the pool or already free.
void FreePolyRing(int32_t v);
// The y range of the ring through v, starting at v's y.
void PolyRingYRange(int32_t v, double& low, double& high);
// The y range of every ring of the list (which must not be empty), widened by one pixel of the
// current view on each side.
void PolyRingsYRange(const std::vector<int32_t>& heads, double& low, double& high);
// The vertex count next links on from v (v itself for a count of 0 or less).
int32_t AdvancePolyRing(int32_t v, int32_t count);
// Turns every vertex of the ring about the origin in the x-y plane.
void RotatePolyRing(int32_t v, double sine, double cosine);

struct RingRotator {
  double sine = 0, cosine = 1;
  void operator()(int32_t head) const { RotatePolyRing(head, sine, cosine); }
};
struct RingFreer {
  void operator()(int32_t head) const { FreePolyRing(head); }
};

// A ring read as LINE features, one per edge: from start along next links (forward) or prev
// links. A ring of n vertices gives n edges, a one-vertex ring none.
class CPolyReader : public CLoopReader {
 public:
  CPolyReader(int32_t start, bool forward);
  CPolyReader(const CPolyReader&) = default;

  void reset() override;
  bool at_end() override { return atEnd_; }
  void next() override;
  // A LINE from the current vertex to the following one; the corner flag is 0 for an edge whose
  // ends agree within 1e-15.
  CFeature& current(CFeature& f) override;
  int32_t index() override { return index_; }
  CLoopReader* clone() override { return new CPolyReader(*this); }

 private:
  int32_t Link(int32_t v) const;
  bool atEnd_ = false;
  bool forward_ = true;
  int32_t start_ = 0;
  int32_t current_ = 0;
  int32_t following_ = 0;
  int32_t index_ = 0;
};
