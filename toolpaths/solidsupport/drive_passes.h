#pragma once
// Passes that fill the band between two drive chains at one Z: along the chains (each pass an
// interpolation between them at a fixed fraction, or one continuous spiral between two closed
// chains) or across them (straight segments from a point of one chain to the matching point of
// the other). The passes are written twice: as point lists, each point tagged with the number of
// elements of the flat pass path when it was added (the index of the LINE that ends at it), and
// as the LINE elements of that path. The projection step drops them onto the faces later.
#include <cstddef>
#include <cstdint>

#include "geometry/plane_geom.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"

class CPath;

// One rung between the chains: a point of chain A and one of chain B.
struct ChainRung {
  TPt3d a, b;
};

// The C allocation the pass builders take their work arrays from (null puts malloc back); a
// caller may put in one that fails to play a memory shortage. Its blocks are released with free;
// a grown buffer is a new block of it, the old contents copied.
using DrivePassAlloc = void* (*)(size_t);
void SetDrivePassAlloc(DrivePassAlloc alloc);

// table[j]: the 3-D length of the chain up to point j (table[0] = 0). The chain's length; 0 for
// an empty chain, with nothing written.
double ChainArcLengths(const BoundaryChain& chain, double* table);

// n points evenly spaced by arc length from the chain's first point to its last (all the first
// point when the chain has no length). The number written: n, or 0 for an empty chain or n < 1.
int32_t ResampleChain(const BoundaryChain& chain, const double* table, int32_t n, TPt3d* out);

// The rungs of the two chains merged by normalised arc length (a chain without length gives each
// vertex the parameter 2): the first points, one rung per vertex passed on either chain with the
// matching point of the other interpolated, the last points. No chain is ever advanced past its
// last vertex. rungs holds room for a.count + b.count. The rung count; 0 when a chain is empty.
int32_t MatchChainRungs(const BoundaryChain& a, const BoundaryChain& b, const double* tableA,
                        const double* tableB, ChainRung* rungs);

// Passes along chains pairStart and pairStart + 1. Their count is (the length of the second rung
// / stepover + 1.5), at least 2; 2 when a chain has fewer than two points. zigzag: the passes
// alternate in one list; closed (both chains closed): one list, every pass forward, with spiral
// (and zigzag off) two more passes: the first chain, one spiral between the two, the second chain.
// Otherwise one list per pass, each forward. 0, or -5262 when a work array cannot be had (nothing
// added).
int16_t MakeAlongPasses(int32_t pairStart, const BoundaryChain* chains, double stepover, bool zigzag,
                        bool spiral, bool closed, PassChainList& lists, CPath& path);

// Passes across every pair (0, 1), (2, 3) ... below chainCount: K samples of each chain (K - 1 the
// longer chain's length over the stepover, at least 2 samples), each pass from the sample on the
// first chain to the one on the second (zigzag: alternating, in one list). A pair that starts where
// the last pass ended skips its first sample and goes on in the same list. 0, or -5262 when a work
// array cannot be had.
int16_t MakeAcrossPasses(int32_t chainCount, const BoundaryChain* chains, double stepover, bool zigzag,
                         PassChainList& lists, CPath& path);
