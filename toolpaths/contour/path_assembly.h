#pragma once
// Turning region sets into a contour operation's toolpath: every shape of a set is written level
// by level behind jump markers, and the written path is then re-read group by group and cut into
// runs of genuine contour features, each entered where the chain would start, keeping or dropping
// the edges next to it and detouring along a boundary instead of reversing. The result is the
// segment-and-marker toolpath the finishing pass reads.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/vecmat.h"

struct CRgnContainer;
class CFeature;
class CPath;
class CPathReader;

// Replaces op's toolpath by every shape of set that holds a genuine contour feature: each behind
// NextLevJmpStart (the first of its level) or NextShapeJmpStart, and EndJump; closed by
// NextShapeJmpStart and EndJump.
void WriteRegionSetToOpPath(int16_t op, CRgnContainer* set);

// Re-assembles op's toolpath from its groups. r3: a region set whose first region, when it holds
// one shape, gives the start of every closed group; m: boundaries to follow; f1: the flagged
// levels. Nothing for an operation outside 1 to 16000 or without a stored toolpath.
void AssembleContourOpPath(int16_t op, CRgnContainer* r3, CRgnContainer* m, CRgnContainer* f1);

// Skips non-motion features (noting the first 25, 27 or 38 marker in marker, 10 when none),
// then copies the motion features that follow into out. Whether anything was copied.
bool ReadJumpGroup(CPathReader& reader, CPath& out, int32_t& marker);

// The feature index and parameter where cutting of group starts.
struct LoopStart {
  int32_t index = 0;
  double parameter = 0;
};
LoopStart ChooseLoopStart(CPath& group, bool freeStart, const TPt3d* start, CPath* s1);

// Copies the first shape of set (regions from the top, shapes in order) whose feature range holds
// index into out; false when none does.
bool CopyShapeContaining(int32_t index, CRgnContainer* set, CPath& out);
// The part of closed shape from a to b in the shape's direction, wrapping past its end, with the
// first and last features trimmed at a and b; nothing when the shape is open or a point is off it.
void ShapeArcBetween(CPath& shape, const TPt3d& a, const TPt3d& b, CPath& out);
// Whether e2 turns to side d after e1 (g set: to the left, else to the right; with g and d both
// 0 the end tangent of e1 is reversed first).
bool TurnsToSide(const CFeature& e1, const CFeature& e2, bool g, int32_t d);

// The detour along boundary m instead of arc (a neighbour of a run) where the cut would turn back
// at an arc of a flagged level (f1's feature at the arc's stamped index, an arc with its flag
// byte set): leading, the part of m's shape holding runEnd (the run's first feature) from that
// arc's end to runEnd's start; trailing, from runEnd's (the run's last feature's) end to the
// arc's start. Written at runEnd's Z into out; whether anything was written.
bool AppendBoundaryDetour(CRgnContainer* m, CRgnContainer* f1, const CFeature& arc, const CFeature& runEnd,
                          bool leading, CPath& out);
// A motion feature that is neither marked nor a check-region edge.
bool IsContourRunFeature(const CFeature& f);

// One node of a contour loop tree: a shape of one level, with the shapes of the level above it
// lies under (parents) and those of the level below (children), each keyed (column Z, index).
struct ContourLoopNode {
  uint8_t visited = 0;
  CPath* path = nullptr;  // owned: the shape's features (a temporary path)
  double columnZ = 0;
  std::set<std::pair<double, int32_t>> parents;
  std::set<std::pair<double, int32_t>> children;
  ContourLoopNode();
  ContourLoopNode(ContourLoopNode&& other) noexcept;
  ContourLoopNode& operator=(ContourLoopNode&& other) noexcept;
  ContourLoopNode(const ContourLoopNode&) = delete;
  ContourLoopNode& operator=(const ContourLoopNode&) = delete;
  ~ContourLoopNode();
};
// Writes node i after its unwritten parents (recursively, in key order), each and then the node
// behind NextLevJmpStart and EndJump, and marks them written.
void WriteLoopTreeToPath(std::vector<ContourLoopNode>& nodes, int32_t i, CPath& out);
