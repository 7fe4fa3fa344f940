#pragma once
// Pencil chains: the corner points found on the cuts along X and along Y joined into polylines
// that follow each valley, walking from point to nearby point over neighbouring cut lines of
// both families. Each chain is written as LINEs into the operation path; a PencilChain record
// keeps its range of elements there.
#include <cstdint>

#include "platform/types.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
struct CornerPointSet;
struct SurfaceParams;
struct trOpInfo;

struct PencilChain {
  int32_t first = 0;  // first and last element of the chain in the operation path
  int32_t last = 0;
  uint8_t used = 0;
};

// A point a walk may step to.
struct ChainCandidate {
  double x = 0, y = 0, z = 0;
  double dist2 = 0;      // squared distance from the current point
  double direction = 0;  // ChainDirectionValue against the walk's last step
  int32_t point = 0;
  int32_t line = 0;
  uint8_t set = 0;  // 1 the first set, 0 the second
};

// A corner point of one of the two sets.
struct ChainWalkPos {
  uint8_t set = 1;  // 1 first, 0 second
  int32_t line = -1;
  int32_t point = -1;
};

// Records in a handle grown 16 at a time; the holder keeps the count.
inline PencilChain* PencilChains(Handle h) { return h ? reinterpret_cast<PencilChain*>(*h) : nullptr; }
bool AddPencilChain(Handle* chains, int32_t count, const PencilChain& c);

// The first point whose start-free flag is set: the first set's lines in order, each line's
// points in order, then the second set. False (line and point -1) when none is left.
bool FindChainSeed(const CornerPointSet& first, const CornerPointSet& second, ChainWalkPos& out);
// The lines to look at from pos: in its own set lines - 3 .. + 3 (within the set), in the other
// set every line; [begin, end) for each.
struct CandidateRanges {
  int32_t ownBegin = 0, ownEnd = 0;
  int32_t otherBegin = 0, otherEnd = 0;
};
CandidateRanges CandidateLines(const ChainWalkPos& pos, const CornerPointSet& first, const CornerPointSet& second);
// Against the last step of a walk, a LINE from P to Q: (p - Q) . (Q - P) in XY, at least 0
// for a point ahead of Q. -1 without a step.
double ChainDirectionValue(const CFeature* lastStep, const TPt3d& p);
// Of candidates with a direction value of 0 or more the nearest, else the nearest of all; ties
// keep the first. False for no candidate.
bool NearestCandidate(const ChainCandidate* candidates, int32_t n, ChainWalkPos& pos, TPt3d& point);

// Links the corner points of both sets into chains written into path (link distance squared:
// how near the next point must be). A walk of three points or fewer makes no chain; a chain
// whose ends lie within 2 x the pass spacing is closed by a LINE; chains are joined by link
// moves. chains is a handle the caller disposes. 0, or -5262 when memory runs out.
int16_t LinkPencilChains(CornerPointSet& first, CornerPointSet& second, const SurfaceParams& params,
                         int32_t& chainCount, Handle& chains, CPath& path, double linkDist2, const trOpInfo& info);
