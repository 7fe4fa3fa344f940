#pragma once
// Point-in-loop tests by ray casting over the intersection collector. The loop's own direction,
// loop-in-loop and loops-meet tests are members of CLoopReader (path_reader.h).
#include "pathdata/store/path_reader.h"
#include "platform/vecmat.h"

// True when the point lies outside the loop. on_loop: the point lies on the loop, or no clean ray
// was found (the answer is then false). The loop's plan box is computed first and used.
bool PointOutsideLoop(const TPt3d& point, CLoopReader& loop, bool& on_loop);
// With a given box; null skips the box pre-test.
bool PointOutsideLoop(const TPt3d& point, CLoopReader& loop, const CBox3d* box, bool& on_loop);
// The same on the loop already read (at the current xAccuracy): the answer the loop's reader gives.
bool PointOutsideLoop(const TPt3d& point, const CPreparedLoop& loop, const CBox3d* box, bool& on_loop);

// The same tests under the names some callers use. PointInLoop answers exactly as
// PointOutsideLoop: true when the point lies OUTSIDE.
inline bool PointInLoop(const TPt3d& point, CLoopReader& loop, bool& on_loop) {
  return PointOutsideLoop(point, loop, on_loop);
}
inline bool PointInLoop(const TPt3d& point, CLoopReader& loop, const CBox3d* box, bool& on_loop) {
  return PointOutsideLoop(point, loop, box, on_loop);
}
// True when inner lies inside outer; direction is inner's (0, 1 or 2).
inline bool LoopInsideLoop(CLoopReader& inner, CLoopReader& outer, int direction,
                           bool* undecided = nullptr) {
  return inner.is_inside(outer, direction, undecided);
}
