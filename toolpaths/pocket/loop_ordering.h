#pragma once
// The loop ordering of the pocket engine that the rest of the system calls: the clean closed loops
// the pocket loop builder traces through a path, with one retry on the other variant. The path
// region cleaner (CleanLoopPath), the self-overlap resolver (ResolvePathOverlaps) and the stamped
// loop offset of face milling (OffsetStampedLoops) are this ordering under their own names.
#include <cstdint>
#include <utility>
#include <vector>

class CFeature;
class CPath;

// The variant picks how the builder treats crossings it cannot decide: set, the build stops
// there; clear, it goes on and keeps what it traced. The key is carried for the start search of
// the variant; the loop builder starts from its own nodes and reads nothing of it.
struct LoopOrderOptions {
  int32_t start_key = 0;
  uint8_t variant = 0;
};

// The clean loops the pocket loop builder traces through the moves of path (controls are left
// out: they would break a loop in two), written into out with their ranges. kind 0 boundary, 1
// island; boundary_ccw: boundary loops turn counter-clockwise; stop: the build stops at a
// crossing it cannot decide. False when the build failed.
bool TraceCleanLoops(CPath& path, int32_t kind, bool boundary_ccw, bool stop, bool flag, double tolerance, CPath& out,
                     std::vector<std::pair<int32_t, int32_t>>& ranges);

// One try: the loops of path as the builder traces them (kind 0 boundary, 1 island; direction 1:
// the loops of that kind turn counter-clockwise), at tolerance 0.0001, written into out. flag is handed on to the
// builder. True when out received moves.
bool OrderPathLoops(CPath& path, CPath& out, int32_t kind, int32_t direction, int32_t flag,
                    const LoopOrderOptions& options);
// OrderPathLoops, and once more with the variant inverted when the first try wrote no moves.
// A path without motion leaves out untouched. spare is not used (callers pass a tolerance).
CPath& OrderPathLoopsWithRetry(CPath& path, CPath& out, int32_t kind, int32_t direction, int32_t flag, double spare,
                               const LoopOrderOptions& options);

// The loops of a's moves as the pocket loop builder traces them (island: the loops are islands;
// direction: the turn asked of boundary loops, 1 counter-clockwise, taken the other way round for
// islands; distance and count are carried for the builder; flag is handed on), written into b
// with their ranges in loops. Overlaps are kept as crossings and the build does not stop at one.
// False, with loops empty, when no loop was traced or the operation creation was stopped.
bool OrderLoopsWithPocketReader(CPath& a, CPath& b, bool island, int32_t direction, double distance,
                                std::vector<std::pair<int32_t, int32_t>>& loops, bool flag, int32_t count);

// The process's one-operation-per-shape decision, stored in the engine's switch and returned.
bool CacheOneOpPerShape(int16_t process);
// Whether second continues first without turning back: a corner arc always does, as does a pair
// whose tangents at second's start cannot both be taken; otherwise their XY dot product is
// positive.
bool ContinuesForward(const CFeature& first, const CFeature& second);
