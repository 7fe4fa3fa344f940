#pragma once
// Union, intersection, difference and exclusive or of two polygon sets, exact on the 20-bit
// grid: the operands are snapped against each other so that they meet only at shared vertices,
// every edge is labelled inside, outside or shared with respect to the other operand, and the
// kept edges are walked into new contours.
#include <cstdint>

#include "tools/polygons/poly_set.h"
#include "tools/polygons/snap_sweep.h"

constexpr int kPolyUnion = 0;
constexpr int kPolyIntersection = 1;
constexpr int kPolyDifference = 2;  // first operand minus second
constexpr int kPolyXor = 3;

// Edge labels (bits 0-2 of the edge's start vertex flags).
constexpr uint32_t kEdgeInside = 0;
constexpr uint32_t kEdgeOutside = 1;
constexpr uint32_t kEdgeSharedSame = 2;
constexpr uint32_t kEdgeSharedOpposite = 3;
constexpr uint32_t kEdgeDropped = 4;
constexpr uint32_t kEdgeUndecided = 5;
constexpr uint32_t kEdgeLabelMask = 0x7;
constexpr uint32_t kVertexUsed = 0x8;
constexpr uint32_t kVertexOfA = 0x10;

// Contour labels (bits 0-1 of the contour flags).
constexpr uint32_t kContourOutside = 0;
constexpr uint32_t kContourInside = 1;
constexpr uint32_t kContourUndecided = 2;
constexpr uint32_t kContourCrossed = 3;

// Stub flags.
constexpr int32_t kStubP = 0x1;
constexpr int32_t kStubSorted = 0x2;
constexpr int32_t kStubOfA = 0x4;

// One end of an edge at a hot pixel.
struct PolyStub {
  PolyStub* next;  // ring of the stubs at the pixel; once sorted, next runs counter-clockwise
  PolyStub* prev;
  PolyVertex* vertex;
  int32_t dx, dy;  // the other end of the stub's edge minus the pixel point
  int32_t flags;
  PolyVertex* partner;  // start vertex of the other operand's edge sharing this stub's edge
  PolyStub* poolLink;   // free chain; all ones while in use
};

struct PolyStubBlock {
  PolyStubBlock* prev;
  PolyStub stubs[16];
};

struct PolyStubPool {
  PolyStubBlock* blocks;
  PolyStub* free;
};

// The public entries: 0, or error code 1 (memory) or 3 (invalid data: an operand vertex off the
// grid, a result hole outside every result outer contour). *result is null after a failure.
int PolySetBoolean(PolySet* a, PolySet* b, PolySet* result, int op);
int PolySetBooleanCopy(PolySet a, PolySet b, PolySet* result, int op);
int RunPolyBoolean(PolySet a, PolySet b, PolySet* result, int op);

// Inner steps.
void ResetBooleanLabels(PolySet set, bool isA);
void BuildSweepEdges(PolySet set, SweepEdge* edges, uint32_t* at);
PolyStub* TakePolyStub(PolyStubPool* pool);
void ReleasePolyStubPool(PolyStubPool* pool);
void AddPixelStubs(PolyStub** ringHead, PolyVertex* vertex, void* pool);
bool CompareStubAngles(const PolyStub* a, const PolyStub* b);
PolyStub* SortStubList(PolyStub* list);
void SortCrossings(PolySet operand);
void LabelContours(PolySet x, PolySet y);
void LabelCrossedContour(PolyContour* contour, PolySet y);
void MarkSharedEdges(PolyStub* s, PolyStub* t);
void CollectResult(PolySet a, PolySet b, PolySet* result, int op);
void CollectContour(PolyContour* contour, PolySet* result, PolyContour** pending, int op);
