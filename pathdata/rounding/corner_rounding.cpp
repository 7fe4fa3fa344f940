/*
 * Rounds corners while streaming a chain from a reader into an output path. One element is held
 * back until its successor is known, because a fillet trims both neighbours and the held element
 * can be appended only once its end is final. The region-level call runs this for each shape in
 * turn, appending to the output region's own path.
 */
#include "pathdata/rounding/corner_rounding.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/constructions/fillet_features.h"
#include "pathdata/elements/feature.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

// A corner whose turn has a sine below this counts as tangent.
constexpr double kCornerThreshold = 5e-5;

// Compares per axis, not by distance: gaps of 0.9 x xAccuracy in both x and y still meet, though
// the points lie about 1.27 x xAccuracy apart.
bool Meet(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy && std::fabs(a.z - b.z) <= xAccuracy;
}

}  // namespace

bool CornerNeedsFillet(const CFeature& a, const CFeature& b, int32_t side) {
  if (!Meet(a.end(), b.start())) return false;
  return TurnClass(a, b, side, kCornerThreshold, false, nullptr, nullptr) == kCornerOutside;
}

bool RoundOneCorner(double radius, int32_t side, CFeature& a, CFeature& fillet, CFeature& b) {
  if (IsRapidKind(a.type) || IsRapidKind(b.type) || !CornerNeedsFillet(a, b, side)) return false;
  CFeature f;
  if (!FilletFeatures(a, b, radius, side != 0 ? 1 : 0, f)) return false;
  f.u.std_feat.ref = a.u.std_feat.ref;
  f.u.std_feat.attr = a.u.std_feat.attr;
  f.u.std_feat.attr_kind = a.u.std_feat.attr_kind;
  f.u.std_feat.generated = 1;
  // Trimming waits until the fillet exists, so a failed attempt leaves both elements as they were.
  a.trFeature::set_end(f.start());
  b.trFeature::set_start(f.end());
  fillet = f;
  return true;
}

void RoundCornersOfPath(CLoopReader& reader, double radius, int32_t side, CPath& out) {
  // The chain's own elements start here: out may hold other chains already, and the closing
  // corner joins this chain's last element to its own first, never to another chain's.
  const int32_t base = out.count();
  CFeature a, b, fillet;
  bool haveA = false, wrote = false;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(b);
    if (!IsPathMotionType(b.type)) continue;
    if (!haveA) {
      a = b;
      haveA = true;
      continue;
    }
    const bool made = RoundOneCorner(radius, side, a, fillet, b);
    out.append(a);
    wrote = true;
    if (made) out.append(fillet);
    // b already carries its trimmed start into the next corner.
    a = b;
  }
  if (!haveA) return;
  CFeature w;
  // For a closed chain A, B, C, C is still held here and A is already written. A lone element
  // skips this, so it is never joined to itself.
  if (wrote && out.get(base, w) && Meet(a.end(), w.start())) {
    const bool made = RoundOneCorner(radius, side, a, fillet, w);
    out.put(base, w);
    out.append(a);
    if (made) out.append(fillet);
    return;
  }
  out.append(a);
}

void CPathShape::fillet_corners(CPath& path, double radius, int32_t side, CPathRgn& out) const {
  out.begin_shape(closed != 0, outer != 0);
  CPathReader reader(&path, first, last);
  // An empty range still opens and closes a shape, without elements.
  if (last >= first) RoundCornersOfPath(reader, radius, side, *out.path());
  out.end_shape();
}

CPathRgn& CPathRgn::fillet_corners(double radius, int32_t side, CPathRgn& out) {
  if (&out == this) return out;
  out.reset(direction_, z_);
  for (const CPathShape& s : shapes_) s.fillet_corners(*path(), radius, side, out);
  return out;
}
