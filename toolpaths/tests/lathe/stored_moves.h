#pragma once
// The moves of a lathe toolpath as straight pieces for the Boost.Geometry measures.
#include <utility>

#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/tests/lathe/rough_oracles.h"

namespace roughtest {

// Every motion element of a path as the straight piece from its start to its end (the roughing
// paths these measure hold no arcs).
inline Moves MotionOf(CPath& path) {
  Moves out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (path.get(i, f) && IsPathMotionType(f.type)) out.emplace_back(f.start(), f.end());
  }
  return out;
}

// The lines, rapids and arcs (in 64 chords) of a path in their order, each marked rapid or not.
inline PathMoves OrderedMovesOf(CPath& p) {
  PathMoves out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    if (f.type == kFeatLine || f.type == kFeatRapid) {
      out.push_back({f.start(), f.end(), f.type == kFeatRapid});
    } else if (f.type == kFeatCircle) {
      TPt3d prev = f.start();
      for (int k = 1; k <= 64; ++k) {
        const TPt3d q = f.point_at(k / 64.0);
        out.push_back({prev, q, false});
        prev = q;
      }
    }
  }
  return out;
}

// Lines and rapids as they are, arcs cut into 64 chords.
inline Moves MovesOf(CPath& p) {
  Moves out;
  for (const PathMove& m : OrderedMovesOf(p)) out.emplace_back(m.from, m.to);
  return out;
}

// What `read` makes of the stored toolpath of an operation slot; nothing when it cannot be opened.
template <class Read>
inline auto ReadToolpath(int16_t slot, Read read) -> decltype(read(std::declval<CPath&>())) {
  CPath p;
  if (!p.open(kOpPathToolpath, slot)) return {};
  auto out = read(p);
  p.close();
  return out;
}

// The stored toolpath of an operation slot as its moves, with or without their rapid marks.
inline PathMoves ToolpathOrderedMovesOf(int16_t slot) { return ReadToolpath(slot, &OrderedMovesOf); }
inline Moves ToolpathMovesOf(int16_t slot) { return ReadToolpath(slot, &MovesOf); }

}  // namespace roughtest
