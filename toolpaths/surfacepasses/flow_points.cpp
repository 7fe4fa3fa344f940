/*
 * Readers that walk chains of flow points piece by piece, each call taking up where the last one
 * stopped. They store integer positions and turn them into iterators with At, at the cost of a
 * walk along the list. FaceRunReader cuts one chain where the face changes; CornerStepper and
 * CoEdgeWalker::NextPoint visit the chains in turn, one sweep being one visit to each.
 */
#include "toolpaths/surfacepasses/flow_points.h"

#include <cmath>

namespace {

// Negative positions count from the back, -1 being the last point; either way the walk stops at
// the chain's ends.
FlowChain::iterator At(FlowChain& c, int32_t pos) {
  if (pos >= 0) {
    auto it = c.begin();
    for (int32_t i = 0; i < pos && it != c.end(); ++i) ++it;
    return it;
  }
  auto it = c.end();
  for (int32_t i = 0; i < -pos && it != c.begin(); ++i) --it;
  return it;
}

double Distance(const FlowPoint& a, const FlowPoint& b) {
  const double dx = a.position[0] - b.position[0], dy = a.position[1] - b.position[1],
               dz = a.position[2] - b.position[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void TakeSurfaceData(FlowPoint* out, const FlowPoint& p) {
  out->u = p.u, out->v = p.v;
  out->face = p.face;
  out->tag = p.tag;
  out->flag = p.flag;
}

}  // namespace

// The point that changes face stays unread and opens the next run. A new run needs an empty out,
// since the face is compared with out's last point.
void FaceRunReader::NextRun(FlowChain& out) {
  auto it = At(*chain, position);
  for (; it != chain->end(); ++it) {
    if (!out.empty() && out.back().face != it->face) return;
    out.push_back(*it);
    ++position;
  }
  done = 1;
}

CornerStepper::CornerStepper(FlowChainSet* set)
    : chains(set), count(int32_t(set->size())), positions(set->size(), 0) {}

void CornerStepper::NextCorner(FlowPoint* out, bool* lastOfSweep) {
  if (current < 0 || current >= count) return;
  FlowChain& c = (*chains)[size_t(current)];
  for (auto it = At(c, positions[size_t(current)]); it != c.end(); ++it) {
    // Counted before the corner test, so skipped points are not visited again.
    ++positions[size_t(current)];
    if (!it->corner) continue;
    *out = *it;
    *lastOfSweep = current == count - 1;
    if (*lastOfSweep) {
      current = 0;
      if (std::next(it) == c.end()) done = 1;
    } else {
      ++current;
    }
    return;
  }
}

CoEdgeWalker::CoEdgeWalker(FlowChainSet* set, const double* lengths)
    : chains(set), sweepLengths(lengths), count(int32_t(set->size())), positions(set->size(), 0),
      done(set->size(), 0) {}

void CoEdgeWalker::NextSegment(FlowChain& out) {
  if (current < 0 || current >= count) return;
  FlowChain& c = (*chains)[size_t(current)];
  auto it = At(c, positions[size_t(current)]);
  int32_t appended = 0, corners = 0;
  bool reachedEnd = it == c.end();
  for (; it != c.end(); ++it) {
    out.push_back(*it);
    ++appended;
    if (it->corner && ++corners == 2) break;
  }
  if (it == c.end() || std::next(it) == c.end()) reachedEnd = true;
  // The closing corner also opens the next segment: corners at 0, 3 and 5 give points 0 to 3, then
  // 3 to 5. Without the guard an empty chain's position would become -1.
  if (appended > 0) positions[size_t(current)] += appended - 1;
  if (reachedEnd) done[size_t(current)] = 1;
}

void CoEdgeWalker::NextPoint(FlowPoint* out) {
  FlowChain segment;
  NextSegment(segment);
  if (!segment.empty()) {
    if (current == 0) {
      *out = segment.front();
      point = segment.front();
    } else {
      double L = 0;
      for (auto a = segment.begin(), b = std::next(a); b != segment.end(); ++a, ++b) L += Distance(*a, *b);
      accumulated += Distance(point, segment.front());
      point = segment.front();
      if (current == count - 1) {
        *out = segment.back();
      } else {
        // f is the share of the sweep's length covered between segment starts, so sweepLengths
        // needs an entry for each sweep.
        const double f = sweepLengths ? accumulated / sweepLengths[sweep] : 1;
        bool placed = false;
        if (f < 1) {
          double sum = 0;
          for (auto a = segment.begin(), b = std::next(a); b != segment.end(); ++a, ++b) {
            const double M = Distance(*a, *b);
            sum += M;
            if (sum >= f * L) {
              // For steps of 4 and 6 and f = 0.5 the target is 5, so t = 1 - 5/6 = 1/6 of the
              // second step. A zero step takes its end, avoiding 0/0.
              const double t = M > 0 ? 1 - (sum - f * L) / M : 1;
              out->u = a->u + t * (b->u - a->u);
              out->v = a->v + t * (b->v - a->v);
              out->face = b->face, out->tag = b->tag, out->flag = b->flag;
              placed = true;
              break;
            }
          }
        }
        // Rounding can leave the summed steps just short of f x L: the point is then the
        // segment's end, as for f >= 1, never the caller's untouched values.
        if (!placed) TakeSurfaceData(out, segment.back());
      }
    }
  }
  if (++current >= count) {
    current = 0;
    accumulated = 0;
    ++sweep;
    // Checked only between sweeps, so a started sweep is completed.
    bool all = true;
    for (int32_t d : done) all = all && d;
    if (all) finished = 1;
  }
}
