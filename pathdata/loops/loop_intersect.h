#pragma once
// Loop-to-loop intersection: every crossing of two loops, known on both, classified by side, and
// the hit filters that turn the list into the transitions of a region boolean.
#include <cstdint>
#include <exception>
#include <vector>

#include "pathdata/loops/loop_collect.h"

// Thrown when a walk along two loops cycles (cycle guard set).
struct LoopLoopException : std::exception {
  const char* what() const noexcept override { return "loop walk cycles"; }
};

// The cross product of two unit tangents up to which they count as parallel.
constexpr double kTangentCross = 0.001;

// Side of b against a by c = a.y b.x - b.y a.x: 0 for c > kTangentCross (b turns clockwise from
// a), 1 for c < -kTangentCross, 2 (parallel) otherwise.
int SideOfVector(const TPt3d& a, const TPt3d& b);

// Unit XY tangent of a line or arc element at a point on it (any other kind: at its nearer end).
// False when the element has no direction there.
bool LoopTangentAtPoint(const CFeature& f, const TPt3d& p, TPt3d& t);

// Side of two features of the other loop meeting at a vertex against feature f of the first loop
// (taken reversed when reversed is set): arriving prev, leaving next. 0, 1 or 2 (undecided).
int VertexSide(const CFeature& f, bool reversed, const CFeature& prev, const CFeature& next);

// Callback of IntersectLoops: forward hits, backward hits, classes, start-inside, argument.
using LoopCrossingCallback = void (*)(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                                      std::vector<int>& classes, uint8_t start_inside, int arg);

// All hits of loop a with loop b (probe_index/probe_place on a, index/place on b). Boxes may be
// null. A vertex hit is walked along any stretch the loops share, back and on along a, to where
// they part: fwd holds where they part going on, back where they part going back, and its class
// is the side b takes going on (0 to a's right, 1 to its left, 2 undecided). The callback gets the lists when there is at least one hit and the state at a's start
// could be taken. start_inside: 1 when a's start state is outside b (as PointOutsideLoop says).
// Throws LoopLoopException when cycle_guard is set and a vertex walk cycles.
void IntersectLoops(CLoopReader& a, CLoopReader& b, const CBox3d* box_a, const CBox3d* box_b,
                    int arg, LoopCrossingCallback callback, bool cycle_guard,
                    uint8_t* start_inside, std::vector<LoopHit>& hits);
// The same with both plan boxes computed.
void IntersectLoops(CLoopReader& a, CLoopReader& b, int arg, LoopCrossingCallback callback,
                    bool cycle_guard, uint8_t* start_inside, std::vector<LoopHit>& hits);

// Hit filters (callbacks of IntersectLoops); they rewrite the three lists in place.
void UnionHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                    std::vector<int>& classes, uint8_t start_inside, int arg);
void CutHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                  std::vector<int>& classes, uint8_t start_inside, int arg);
void KeepSideHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                       std::vector<int>& classes, uint8_t start_inside, int arg);
