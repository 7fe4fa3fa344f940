#include "pathdata/offsets/offset_calls.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"

namespace {

// The source's way round from the area it encloses (1 counter-clockwise, 0 clockwise): the
// shoelace over the ends of its moves and each arc's segment, in one pass over the source. The
// ray test would read a long source into primitives and their search tree just to cast one ray.
// Only a clear area answers; a loop enclosing about nothing is left to the rays (false).
bool AreaWayRound(CLoopReader& reader, int& direction) {
  double a = 0, length = 0;
  bool first = true;
  TPt3d o{};  // the shoelace about the first start: small terms wherever the part lies
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsLoopMotionKind(f.type) || f.u.std_feat.state == 0) continue;
    if (first) o = f.start(), first = false;
    const TPt3d p = f.start() - o, q = f.end() - o;
    a += 0.5 * (p.x * q.y - q.x * p.y);
    if (IsCircleKind(f.type)) {
      // The plan sweep: a helix encloses what its plan does.
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = ArcSweepDeg(FeatureCircleGeo(f)) * (M_PI / 180.0);
      const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
      length += std::fabs(r) * sweep;
    } else {
      length += std::hypot(q.x - p.x, q.y - p.y);
    }
  }
  // A loop thinner than the accuracy along its length has no clear way round.
  if (!(std::fabs(a) > xAccuracy * length)) return false;
  direction = a > 0 ? 1 : 0;
  return true;
}

}  // namespace

OffsetSettings MakeOffsetSettings(double distance, int32_t side, int32_t sharpCorners, int32_t closed,
                                  int32_t defaultCornerClass, double filletRadius, double cornerThreshold) {
  OffsetSettings s;
  s.distance = distance;
  s.side = side;
  s.sharpCorners = sharpCorners;
  s.closed = closed;
  s.defaultCornerClass = defaultCornerClass;
  s.filletRadius = filletRadius;
  s.cornerThreshold = cornerThreshold;
  s.smallFactor = 0.0002;
  s.useSourceTangents = 0;
  s.dropNonMotion = 1;
  return s;
}

void OffsetPathWithoutLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings) {
  CPath temp;
  if (!temp.open(2, -1)) return;
  StampPathCopyWith(reader, temp, settings, CNullStamper());
  RemovePathLoops(temp, out, false, true, false);
  temp.close();
}

OffsetLoopResult OffsetPathRemovingLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings) {
  return OffsetPathRemovingLoopsWith(reader, out, settings, CNullStamper());
}

OffsetLoopResult OffsetPathRemovingLoopsWith(CLoopReader& reader, CPath& out, const OffsetSettings& settings,
                                             const CAttStamper& stamper) {
  reader.reset();
  StampPathCopyWith(reader, out, settings, stamper);
  if (!HasBridgeLine(out)) return OffsetLoopResult::NoBridges;
  // The offset runs round the way its source does: that direction tells its true loop.
  int direction = 2;
  reader.reset();
  if (settings.closed == 1 && !AreaWayRound(reader, direction)) {
    reader.reset();
    if (!reader.find_direction(direction)) direction = 2;
  }
  CPath cut;
  if (!cut.open(2, -1)) return OffsetLoopResult::LoopsKept;
  bool removed = false;
  try {
    removed = RemoveOffsetLoops(out, true, false, cut, direction);
  } catch (const TrimException& e) {
    KvLogInfo("offset path: loops not removed (%s); the offset crosses itself", e.what());
    cut.close();
    return OffsetLoopResult::LoopsKept;
  }
  if (removed) out.swap(cut);
  else KvLogInfo("offset path: loops not removed; the offset crosses itself");
  cut.close();
  return removed ? OffsetLoopResult::LoopsRemoved : OffsetLoopResult::LoopsKept;
}
