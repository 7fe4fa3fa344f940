#pragma once
// Passes inside a machining boundary: the boundary chains are cut by a family of parallel
// section lines (one per offset value, points p with (p - origin) . u = v), the crossings of each
// line are sorted along it, and the inside stretches (crossings 0-1, 2-3, ... of a line) become
// passes, joined from line to line along the chains (zig-zag) or one per stretch (one way). The
// waterline scans only want the crossing points of each line.
//
// Running out of memory is never silent here: a crossing that cannot be stored ends the whole
// computation with -5262, because passes built from a partial crossing list cut outside the
// boundary.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"

class CPath;

#pragma pack(push, 1)
struct SectionCrossing {
  int32_t tag = 0;    // the negated tag of the chain point that ends the crossed segment
  int32_t used = 0;   // set when the linking has written it
  int32_t chain = 0;  // index of the chain
  double param = 0;   // (j - 1) + m on the segment from point j - 1 to point j at fraction m
  double x = 0, y = 0, z = 0;
};
#pragma pack(pop)
static_assert(sizeof(SectionCrossing) == 44);

// The crossings of all section lines, one C block that grows by doubling.
struct SectionCrossingBuffer {
  int32_t count = 0;
  int32_t capacity = 0;
  SectionCrossing* records = nullptr;

  SectionCrossingBuffer() = default;
  ~SectionCrossingBuffer() { Free(); }
  SectionCrossingBuffer(const SectionCrossingBuffer&) = delete;
  SectionCrossingBuffer& operator=(const SectionCrossingBuffer&) = delete;

  // Room for 100 records, none in use. 0, or -5262 with an empty buffer.
  int32_t Init();
  // Appends one record, doubling the block when it is full. 0, or -5262 with the buffer as it
  // was when the block cannot grow.
  int32_t Add(int32_t chain, double param, const TPt3d& p, int32_t tag);
  void Free();
};

// The allocator the crossing buffer grows with (std::realloc unless replaced; tests put one in
// that fails). Returns the one replaced; null restores std::realloc.
using SectionReallocProc = void* (*)(void* block, size_t bytes);
SectionReallocProc SetSectionCrossingRealloc(SectionReallocProc proc);

// Per section line k the records [first, end) of the buffer; entry n repeats the end of the
// last line in both fields.
struct SectionRange {
  int32_t first = 0;
  int32_t end = 0;
};

// The chain starts (and, being closed, ends) at its first point of smallest u . p. Left as it
// was when the new point block cannot be had.
void RotateChainToMin(BoundaryChain& chain, const TPt3d& u);

// The crossings of every chain with the line of value v appended to the buffer, the new ones
// sorted along the line (u.y x - u.x y ascending). The number appended, or -5262 (the records
// of this line that fitted stay; the caller gives up).
int32_t ChainCrossings(int32_t chainCount, const BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                       double v, SectionCrossingBuffer& buffer);

// The passes inside the chains along every offset line, zig-zag or one way, into the scan set
// (one point list per pass) and as LINEs into the pass path. The chains are rotated in place.
// An empty offset set gives no pass and touches nothing. 0, or -5262 when the crossings cannot
// be stored (nothing is written then).
int32_t ChainSectionPasses(int32_t chainCount, BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                           const std::vector<double>& offsets, PassChainList& scanSet, CPath& passPath,
                           bool zigzag);
// For every offset line that meets a chain, one new list in the scan set with the line's
// crossing points in along order, each tagged with the list's index (repeats kept). 0, or -5262
// (no list added).
int32_t ChainSectionPoints(int32_t chainCount, BoundaryChain* chains, const TPt3d& origin, const TPt3d& u,
                           const std::vector<double>& offsets, PassChainList& scanSet);

// The two linkings over a filled crossing buffer (n lines, n + 1 ranges). Each returns 0.
int32_t LinkSectionsZigZag(const BoundaryChain* chains, int32_t n, const SectionRange* ranges,
                           SectionCrossingBuffer& buffer, PassChainList& scanSet, CPath& passPath);
int32_t LinkSectionsOneWay(int32_t n, const SectionRange* ranges, SectionCrossingBuffer& buffer,
                           PassChainList& scanSet, CPath& passPath);
