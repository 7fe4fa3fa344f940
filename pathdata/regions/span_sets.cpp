#include "pathdata/regions/span_sets.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// Order of x on the cycle counted from s.start: positions at or after the start come first.
std::pair<int, const ShapePos*> CycleRank(const ShapeSpan& s, const ShapePos& x) {
  return {(s.wraps() && x < s.start) ? 1 : 0, &x};
}

bool RankLess(const std::pair<int, const ShapePos*>& a, const std::pair<int, const ShapePos*>& b) {
  if (a.first != b.first) return a.first < b.first;
  return *a.second < *b.second;
}

// Unites q into s; q's start lies on s.
void MergeInto(ShapeSpan& s, const ShapeSpan& q) {
  if (s.full()) return;
  if (q.full()) {
    s.end = s.start;
    return;
  }
  if (!s.contains(q.end)) {
    s.end = q.end;
    return;
  }
  // q ends inside s again: either within s after its own start, or after going once round,
  // in which case together they cover the whole shape.
  if (RankLess(CycleRank(s, q.end), CycleRank(s, q.start))) s.end = s.start;
}

struct Event {
  ShapePos pos;
  uint8_t enter;  // 1 at a span's start, 0 at its end
  uint8_t source; // 1 first set, 2 second set
};

bool EventLess(const Event& a, const Event& b) {
  if (a.pos < b.pos) return true;
  if (b.pos < a.pos) return false;
  return a.enter < b.enter;  // ends before starts at one position
}

}  // namespace

bool operator<(const ShapePos& a, const ShapePos& b) {
  if (a.region != b.region) return std::less<const CPathRgn*>()(a.region, b.region);
  return std::tie(a.shape, a.elem, a.param) < std::tie(b.shape, b.elem, b.param);
}

bool operator==(const ShapePos& a, const ShapePos& b) {
  return a.region == b.region && a.shape == b.shape && a.elem == b.elem && a.param == b.param;
}

bool SameKey(const ShapePos& a, const ShapePos& b) {
  return a.region == b.region && a.shape == b.shape;
}

bool ShapeSpan::contains(const ShapePos& x) const {
  if (!SameKey(start, x)) return false;
  if (full()) return true;
  if (!wraps()) return start <= x && x <= end;
  return start <= x || x <= end;
}

bool ShapeSpanSet::AddSpan(const ShapeSpan& span) {
  if (!SameKey(span.start, span.end)) return false;
  spans_.push_back(span);
  normalised_ = false;
  return true;
}

void ShapeSpanSet::Normalise() {
  if (normalised_) return;
  normalised_ = true;
  if (spans_.size() < 2) return;
  auto by_start = [](const ShapeSpan& a, const ShapeSpan& b) { return a.start < b.start; };
  spans_.sort(by_start);  // stable
  bool merged = true;
  while (merged) {
    merged = false;
    for (auto s = spans_.begin(); s != spans_.end(); ++s) {
      auto q = std::next(s);
      while (q != spans_.end() && SameKey(q->start, s->start)) {
        if (s->contains(q->start)) {
          MergeInto(*s, *q);
        } else if (q->contains(s->start)) {
          // A span over the shape's end that reaches round to s's start.
          ShapeSpan u = *q;
          MergeInto(u, *s);
          *s = u;
        } else {
          ++q;
          continue;
        }
        q = spans_.erase(q);
        merged = true;
      }
    }
    if (merged) spans_.sort(by_start);
  }
}

ShapeSpanSet::iterator ShapeSpanSet::First() {
  Normalise();
  return spans_.begin();
}

ShapeSpanSet::iterator ShapeSpanSet::End() {
  Normalise();
  return spans_.end();
}

std::pair<ShapeSpanSet::iterator, ShapeSpanSet::iterator> ShapeSpanSet::GroupRange(
    const CPathRgn* region, int32_t shape) {
  Normalise();
  for (auto it = spans_.begin(); it != spans_.end(); ++it) {
    if (it->start.region == region && it->start.shape == shape) return {it, NextGroup(it)};
  }
  return {spans_.end(), spans_.end()};
}

ShapeSpanSet::iterator ShapeSpanSet::NextGroup(iterator span) {
  if (span == spans_.end()) return span;
  auto it = std::next(span);
  while (it != spans_.end() && SameKey(it->start, span->start)) ++it;
  return it;
}

void ShapeSpanSet::CombineGroups(iterator first_begin, iterator first_end, iterator second_begin,
                                 iterator second_end, const bool_op& op, List& out) {
  out.clear();
  std::vector<Event> events;
  for (auto it = first_begin; it != first_end; ++it) {
    events.push_back({it->start, 1, 1});
    events.push_back({it->end, 0, 1});
  }
  for (auto it = second_begin; it != second_end; ++it) {
    events.push_back({it->start, 1, 2});
    events.push_back({it->end, 0, 2});
  }
  if (events.empty()) return;
  std::stable_sort(events.begin(), events.end(), EventLess);

  // States at the first event where both sources are known; a source without spans stays outside.
  bool state[3] = {false, false, false};
  // A source with no spans is known (outside) from the start.
  bool seen[3] = {false, first_begin == first_end, second_begin == second_end};
  size_t pivot = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    state[events[i].source] = events[i].enter != 0;
    seen[events[i].source] = true;
    pivot = i;
    if (seen[1] && seen[2]) break;
  }

  const bool initially = op.holds(state[1], state[2]);
  bool open = initially;
  ShapePos open_at = events[pivot].pos;
  bool closed_any = false;
  const size_t n = events.size();
  for (size_t k = 1; k <= n; ++k) {
    const Event& e = events[(pivot + k) % n];
    state[e.source] = e.enter != 0;
    const bool in = op.holds(state[1], state[2]);
    if (in && !open) {
      open = true;
      open_at = e.pos;
    } else if (!in && open) {
      open = false;
      closed_any = true;
      // A span of no length is not kept: start == end would mean the whole shape.
      if (!(open_at == e.pos)) out.push_back({open_at, e.pos});
    }
    // In and open: the open span carries on from where it opened.
  }
  // Inside all the way round: the whole shape.
  if (initially && !closed_any) out.push_back({events[pivot].pos, events[pivot].pos});
}

ShapeSpanSet::iterator ShapeSpanSet::ReplaceGroup(iterator begin, iterator end, List& list) {
  auto after = spans_.erase(begin, end);
  spans_.splice(after, list);
  return after;
}

void ShapeSpanSet::Combine(ShapeSpanSet& other, const bool_op& op, bool drop_unpaired) {
  Normalise();
  other.Normalise();
  auto it = spans_.begin();
  while (it != spans_.end()) {
    auto group_end = NextGroup(it);
    auto partner = other.GroupRange(it->start.region, it->start.shape);
    if (partner.first == other.spans_.end()) {
      it = drop_unpaired ? spans_.erase(it, group_end) : group_end;
      continue;
    }
    List out;
    CombineGroups(it, group_end, partner.first, partner.second, op, out);
    it = ReplaceGroup(it, group_end, out);
  }
  // A combined group lists a span over the shape's end last; sort again on the next read.
  normalised_ = false;
}

void ShapeSpanSet::IntersectWith(ShapeSpanSet& other) {
  if (spans_.empty() || other.spans_.empty()) {
    spans_.clear();
    normalised_ = true;
    return;
  }
  Combine(other, intersect_op(), true);
}

void ShapeSpanSet::SubtractSet(ShapeSpanSet& other) {
  if (spans_.empty() || other.spans_.empty()) return;
  Combine(other, diff_op(), false);
}
