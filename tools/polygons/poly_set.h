#pragma once
// Exact planar polygon sets on the 20-bit integer grid: areas (an outer contour and its holes)
// held as plain linked structures, their cleaning, containment queries, copies and a text form.
//
// The library keeps a plain C style: nodes come zero-filled from the C heap and go back with
// free, and a failure is thrown as a small integer code (PolyError) that the public entries of
// the boolean operations and the file functions catch and return.
#include <cstddef>
#include <cstdint>
#include <string>

// The grid: every product of two coordinate differences fits in 64 bits only within it.
constexpr int32_t kPolyGridMin = -0x80000;
constexpr int32_t kPolyGridMax = 0x7FFFF;

// Error codes thrown and returned.
constexpr int kPolyErrMemory = 1;   // a node or array could not be allocated
constexpr int kPolyErrIO = 2;       // read or write failure, malformed text
constexpr int kPolyErrInvalid = 3;  // a contour that cannot be prepared, a hole outside every outer

struct PolyError {
  int code;
};

struct PolyGridPoint {
  int32_t x, y;
};
struct PolyRealPoint {
  double x, y;
};
// A 16-byte slot: grid values, or doubles while a set is held in real coordinates.
union PolyPointSlot {
  PolyGridPoint g;
  PolyRealPoint r;
};
static_assert(sizeof(PolyPointSlot) == 16);

// Contour flags.
constexpr uint32_t kContourLabelMask = 0x3;  // boolean label: 0 outside, 1 inside, 2 undecided, 3 crossed
constexpr uint32_t kContourOuter = 0x100;    // counter-clockwise ring

struct PolyStub;

struct PolyVertex {
  PolyVertex* next;
  PolyVertex* prev;
  uint32_t flags;  // boolean: bits 0-2 edge label, bit 3 visited, bit 4 vertex of the first operand
  PolyPointSlot point;
  PolyStub* prevStub;  // also the cross-link of a copy (a PolyVertex) while copying an area
  PolyStub* nextStub;
};

struct PolyContour {
  PolyContour* next;  // next hole of the area, or next contour of a pending list
  PolyVertex* head;
  uint32_t count;
  uint32_t flags;
  PolyPointSlot boxMin;
  PolyPointSlot boxMax;
};

struct PolyArea {
  PolyArea* next;
  PolyArea* prev;
  PolyContour* contours;  // the outer contour, then the holes
  PolyVertex* (*triangles)[3];
  uint32_t triangleCount;
};

// The first area of a ring of areas; null is the empty set.
using PolySet = PolyArea*;

// Construction and cleaning (these throw PolyError).
PolyArea* NewPolyArea();
PolyContour* NewPolyContour(PolyGridPoint p);
PolyVertex* NewPolyVertex(PolyGridPoint p);
void AppendVertex(PolyContour** contour, PolyGridPoint p);
bool PrepareContour(PolyContour* contour);
void ReverseContour(PolyContour* contour);
void AddContour(PolySet* set, PolyContour* contour);
void AppendArea(PolySet* set, PolyArea* area);

// Copy and release.
PolyContour* CopyContour(const PolyContour* contour, bool crossLink);
PolySet CopyPolyArea(const PolyArea* area);
PolySet CopyPolySet(PolySet set);
void FreeContour(PolyContour** contour);
void ClearPolyArea(PolyArea* area);
void FreePolySet(PolySet* set);

// Queries on grid points.
bool PointInContour(PolyGridPoint p, const PolyContour* contour);
bool ContourInContour(const PolyContour* a, const PolyContour* b);
bool PointInPolySet(PolyGridPoint p, PolySet set);
bool ContourInPolySet(const PolyContour* contour, PolySet set);

// Small helpers with the same arithmetic.
inline bool PolyPointsEqual(PolyGridPoint a, PolyGridPoint b) { return a.x == b.x && a.y == b.y; }
inline bool PolyPointsDiffer(PolyGridPoint a, PolyGridPoint b) { return !PolyPointsEqual(a, b); }
bool PolyPointsCollinear(PolyGridPoint a, PolyGridPoint b, PolyGridPoint c);
inline bool PolyPointOnGrid(PolyGridPoint p) {
  return p.x >= kPolyGridMin && p.x <= kPolyGridMax && p.y >= kPolyGridMin && p.y <= kPolyGridMax;
}
void WidenPolyBox(PolyGridPoint* min, PolyGridPoint* max, PolyGridPoint p);
void WidenRealRange(PolyRealPoint* min, PolyRealPoint* max, PolyRealPoint p);
bool PolyBoxInBox(const PolyContour* a, const PolyContour* b);
bool PointStrictlyInBox(PolyGridPoint p, const PolyContour* c);
inline bool IsOuterContour(const PolyContour* c) { return (c->flags & kContourOuter) != 0; }
// Unlinks a node from its circular doubly linked ring (vertices and areas alike).
template <class Node>
void UnlinkPolyNode(Node* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->next = n->prev = n;
}
// True when some area's outer contour passes the test and none of its holes does.
bool PolySetAreaTest(PolySet set, bool (*test)(const PolyContour*, const void*), const void* data);
// Whether every vertex of the set lies on the grid.
bool PolySetOnGrid(PolySet set);
uint32_t CountPolySetVertices(PolySet set);

// Text form, one number or point a line. The readers parse bytes with their length and
// advance *pos over what they read.
void ReadPolySetText(const char* bytes, size_t size, size_t* pos, PolySet* set);
void ReadContourText(const char* bytes, size_t size, size_t* pos, PolyContour** contour);
void WritePolySetText(std::string* out, PolySet set);
void WriteContourText(std::string* out, const PolyContour* contour);
// The file forms read the whole file first; they return 0 or the error code. Saving writes a
// temporary file beside the path and renames it over the old one.
int LoadPolySetFile(const char* path, PolySet* set);
int LoadContourFile(const char* path, PolyContour** contour);
int SavePolySetFile(const char* path, PolySet set);
int SaveContourFile(const char* path, const PolyContour* contour);

// Grid conversion for a real box min .. max.
PolyGridPoint GridFromPoint(PolyRealPoint p, PolyRealPoint min, PolyRealPoint max);
PolyRealPoint PointFromGrid(PolyGridPoint g, PolyRealPoint min, PolyRealPoint max);
void PolySetToGrid(PolySet* set, PolyRealPoint min, PolyRealPoint max);
void PolySetFromGrid(PolySet set, PolyRealPoint min, PolyRealPoint max);
void PolySetRealBox(PolySet set, PolyRealPoint* min, PolyRealPoint* max);
