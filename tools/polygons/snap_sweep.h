#pragma once
// The snap-rounding edge sweep: finds every crossing of the edges of polygon rings exactly,
// rounds it to the nearest grid point, and bends every edge that passes through the unit square
// around such a point (a hot pixel; edge ends are hot pixels too) through the point, inserting
// a vertex into the edge's ring. Integer arithmetic only: on the 20-bit grid every product below
// fits in 64 bits.
#include <cstdint>
#include <vector>

#include "tools/polygons/poly_set.h"

struct SweepEdge {
  PolyVertex* left;   // the smaller end by (x, then y)
  PolyVertex* right;
  SweepEdge* up;      // status list links
  SweepEdge* down;
  uint8_t forward;    // 1 when the ring runs from left to right (left's edge is this one)
};

// Event kinds, in the order events at one point are handled.
constexpr int32_t kSweepEnd = 0;
constexpr int32_t kSweepCrossing = 1;
constexpr int32_t kSweepStart = 2;

struct SweepEvent {
  int32_t seq;
  int32_t x, y;
  int32_t flags;  // bits 0-1 kind; bits 2-3 and 4-5 the x and y rounding sides (-1, 0, +1)
  SweepEdge* edge;
  SweepEdge* other;  // the upper edge of a crossing
};

// Called for every vertex at a hot pixel, once per edge that reaches the pixel.
using SweepPixelCallback = void (*)(PolyStub** ringHead, PolyVertex* vertex, void* data);

struct SweepState {
  SweepPixelCallback callback;
  void* data;
  std::vector<SweepEvent> heap;
  SweepEdge sentinel;  // up: the lowest edge, down: the highest
  int32_t counter;
};

struct SweepPixel {
  int32_t y;
  PolyStub* ring;
};

void InitSweepState(SweepState* s, SweepPixelCallback callback, void* data);
void SnapSweep(SweepState* s, SweepEdge* edges, uint32_t count);

// Inner steps.
void PushEdgeEvents(SweepState* s, SweepEdge* edges, uint32_t count);
bool CompareSweepEvents(const SweepEvent& a, const SweepEvent& b);  // a first
void ProcessSweepEvent(SweepState* s, const SweepEvent& e);
bool IsEdgeAbove(const SweepEdge* p, const SweepEdge* q);
void AddCrossingEvent(SweepState* s, SweepEdge* lower, SweepEdge* upper);
// The crossing of p1p2 and p3p4 as numerators over the common positive denominator; true only
// when it lies strictly after both left ends and strictly before both right ends.
bool CrossEdges(PolyGridPoint p1, PolyGridPoint p2, PolyGridPoint p3, PolyGridPoint p4, int64_t* xn, int64_t* yn,
                int64_t* d);
// The nearest integer to n / d (d > 0), halves towards +infinity; *side is +1 when n / d lies
// above the result, -1 below, 0 when exact.
int32_t RoundQuotient(int64_t n, int64_t d, int32_t* side);
void SnapColumn(SweepState* s, const std::vector<SweepEvent>& batch, const std::vector<SweepEdge*>& snapshot);
void SnapEdgeInColumn(SweepState* s, SweepEdge* e, int32_t x, std::vector<SweepPixel>& pixels);
void SnapVertexAtPixel(SweepState* s, SweepEdge* e, SweepPixel* pixel, int32_t x);

inline int32_t SweepEventKind(const SweepEvent& e) { return e.flags & 3; }
inline int32_t SweepSide(int32_t flags, int shift) {
  const int32_t v = (flags >> shift) & 3;
  return v == 3 ? -1 : v;
}
inline int32_t SweepEventXSide(const SweepEvent& e) { return SweepSide(e.flags, 2); }
inline int32_t SweepEventYSide(const SweepEvent& e) { return SweepSide(e.flags, 4); }
inline int32_t SweepEventFlags(int32_t kind, int32_t xSide, int32_t ySide) {
  return kind | ((xSide & 3) << 2) | ((ySide & 3) << 4);
}
