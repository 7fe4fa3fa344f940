#pragma once
// Small plane helpers of the form-tool sweep: its outlines are runs of straight segments held in
// memory between the passes through the merging path writer.
#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace formtool {

using Segs = std::vector<CFeature>;

// The reference pair's type of a straight element and of a chord.
constexpr int32_t kStraightRef = 1;
constexpr int32_t kChordRef = 2;
constexpr int32_t kFirstToolArc = 40001;

inline double TurnCross(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }
// c lies left of the directed line a -> b.
inline bool IsLeft(const TPt3d& a, const TPt3d& b, const TPt3d& c) { return TurnCross(b - a, c - a) > 0; }
inline bool IsLeftOrOn(const TPt3d& a, const TPt3d& b, const TPt3d& c) { return TurnCross(b - a, c - a) >= 0; }
inline double PlanLength(const TPt3d& v) { return std::hypot(v.x, v.y); }

// Move class: attribute field 0 (0 when the element has no attribute fields).
inline int MoveClass(const CFeature& f) { return f.nibble(0) < 0 ? 0 : f.nibble(0); }

// The motion elements of path, in order.
inline void ReadMoves(CPath& path, Segs& out) {
  out.clear();
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && IsPathMotionType(f.type)) out.push_back(f);
}

// A LINE from a to b with the attributes and reference of like.
inline CFeature SegmentLike(const CFeature& like, const TPt3d& a, const TPt3d& b) {
  CFeature s;
  s.set_type(kFeatLine);
  s.set_start(a);
  s.set_end(b);
  s.u.std_feat.ref = like.u.std_feat.ref;
  s.u.std_feat.attr = like.u.std_feat.attr;
  s.u.std_feat.attr_kind = like.u.std_feat.attr_kind;
  return s;
}

}  // namespace formtool
