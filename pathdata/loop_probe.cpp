/*
 * Tests on which side of a loop a probe starts and thins a probe's hits to those that change its
 * state. Both parts work by parity: ProbeStartInside counts the crossings of a long ray, while
 * ProbeTransitions flips a state at each hit it keeps. Both read callback_flag in the pair; the
 * first leaves it alone, the second starts from it and stores its final state there. Hits have to
 * be in order along the probe.
 */
#include "pathdata/loop_probe.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loop_intersect.h"
#include "pathdata/path_reader.h"

bool ProbeStartInside(LoopCursor& cursor, FeaturePair& pair) {
  const TPt3d start = pair.probe.start();
  TPt3d dir = pair.probe.end() - start;
  // A full circle starts and ends at one point, so the chord gives no direction; the ray is aimed
  // at the centre instead.
  if (IsCircleKind(pair.probe.type) && SamePoint3d(pair.probe.start(), pair.probe.end())) {
    const FeatCircle& c = pair.probe.u.std_feat.feat_type.acircle;
    dir = TPt3d{c.centre[0], c.centre[1], c.centre[2]} - start;
  }
  std::unique_ptr<CLoopReader> clone(cursor.loop->clone());
  CBox3d box;
  LoopPlanBox(*clone, box);
  // With start included, the length also suffices from outside the loop: a 30 by 40 box gives 2 *
  // 50 + 1 = 101.
  box.AddPoint(start);
  // Long enough to leave the loop's box from anywhere in it.
  const double length =
      box.IsEmpty() ? 1.0 : 2.0 * std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) + 1.0;
  dir.z = 0;
  dir.normalize(length, 1e-15);  // no direction: along +x
  FeaturePair ray;
  ray.record_overlap_start = ray.record_overlap_end = 1;
  ray.set_line_probe(start, {start.x + dir.x, start.y + dir.y, start.z});
  CollectLoopIntersections(*clone, nullptr, ray);
  const size_t n = ray.hits.size();
  size_t leading = 0;
  while (leading < n && ray.hits[leading].probe_place == 2) ++leading;
  // The leading term cancels hits at the ray's own start: 3 hits with 1 leading count as 2, so the
  // result is false, or true when callback_flag is 0.
  return ((n % 2) == 1) ^ (pair.callback_flag == 0) ^ ((leading % 2) == 1);
}

namespace {

void ProbeTransitions(LoopCursor& cursor, FeaturePair& pair, bool strict) {
  bool s = pair.callback_flag != 0;
  const bool mode0 = pair.mode == 0;
  std::vector<LoopHit>& hits = pair.hits;
  // A vertex with differing sides can still count if the last kept hit was on the previous element
  // at place 0.
  int32_t last_kept_index = -1;
  int32_t last_kept_place = -1;
  for (size_t i = 0; i < hits.size();) {
    const LoopHit h = hits[i];
    const TPt3d p = h.pt();
    bool keep = true;
    if (h.place == 3 || (h.place == 0 && h.probe_place != 2) ||
        (h.place == 2 && h.probe_place == 3)) {
      keep = true;
    } else if (h.place == 2 && h.probe_place == 0) {
      // The probe passes through a vertex: sides of the leaving and the arriving feature.
      int leave = 2, arrive = 2;
      uint8_t opposed = 0;
      const bool left = cursor.side_at(h.index, leave, &p, pair.probe, &opposed);
      const int32_t prev = cursor.prev_index_or(h.index, h.index);
      bool arrived = false;
      if (prev == h.index) {
        arrive = leave;
        arrived = left;
      } else {
        arrived = cursor.side_at(prev, arrive, nullptr, pair.probe);
      }
      if (!left || !arrived) {
        keep = !strict;
      } else {
        if (opposed) std::swap(leave, arrive);
        // With mode non-zero and s false, sides 1 and 1 are kept and a mixed pair is dropped; mode
        // 0 reverses the meaning of side 1.
        const bool k = (leave == 1) != mode0;
        if (s) {
          keep = !k && (leave == arrive || (last_kept_index == prev && last_kept_place == 0));
        } else {
          keep = k && leave == arrive;
        }
      }
    } else {
      // The loop touches or crosses the probe's start.
      int side = 2;
      if (cursor.side_at(h.index, side, &p, pair.probe)) {
        // With mode non-zero, side 1 is kept only while s is false, and another side only while s
        // is true.
        keep = !(mode0 != !s != (side == 1));
      } else {
        keep = strict ? false : !s;
      }
    }
    if (keep) {
      s = !s;
      last_kept_index = h.index;
      last_kept_place = h.place;
      ++i;
    } else {
      // The next hit moves into slot i, so i must not advance.
      hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  pair.callback_flag = s ? 1 : 0;
}

}  // namespace

void ProbeTransitionsStrict(LoopCursor& cursor, FeaturePair& pair) {
  ProbeTransitions(cursor, pair, true);
}
void ProbeTransitionsLoose(LoopCursor& cursor, FeaturePair& pair) {
  ProbeTransitions(cursor, pair, false);
}
