// Turn roughing passes: for every span in cutting order the tool is brought to the span, feeds
// along the level through it, and leaves it by following the part profile up or by retracting
// along the tool's lead direction. All coordinates are in the work frame.
#include <cmath>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/path_reader.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {

// The helpers below write to whichever output run.cur points at, so it has to be set before any of
// them is called; CutTurnSpans does this for each output in turn.
RoughOutput& Cur(RoughRun& run) { return *run.cur; }
const SpanNode& Node(RoughRun& run, int32_t n) { return run.nodes[size_t(n)]; }

// Span end s of node n: its first hit (side 0) or its last hit (side 1).
RoughHit SpanEnd(RoughRun& run, int32_t n, int32_t s) {
  const SpanNode& node = Node(run, n);
  // A node without hits, or one whose level lies past the level list, yields a default RoughHit
  // instead of an out-of-range read.
  if (!node.has_hits() || node.level >= int32_t(run.levels.size())) return RoughHit{};
  const RoughHitList& hits = run.levels[size_t(node.level)];
  return hits[size_t(s == 0 ? node.first_hit : node.last_hit)];
}

bool Near(const TPt3d& a, const TPt3d& b) {
  // The tolerance applies to x and y separately, and z is left out because the moves stay at the
  // output's own z.
  const double tol = RoughTol();
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

}  // namespace

// Adds one move from the output's current point and advances that point, keeping the current z
// whatever z the caller passes. current_element is left as it was, so a caller that ends on the
// boundary has to set it afterwards.
void WriteRoughMove(RoughRun& run, int32_t type, const TPt3d& to) {
  RoughOutput& o = *run.cur;
  o.buffer.add(MakeLatheMove(type, o.current, TPt3d{to.x, to.y, o.current.z}));
  o.current = TPt3d{to.x, to.y, o.current.z};
}

namespace {
void WriteMove(RoughRun& run, int32_t type, const TPt3d& to) { WriteRoughMove(run, type, to); }

bool ElementMarked(RoughRun& run, int32_t i) {
  CFeature f;
  return BoundaryElement(run, i, f) && FeatureIsMarked(f);
}

// A profile element: a move class with neither bit 0 nor bit 3 (no class counts as such).
bool IsProfileElement(const CFeature& f) {
  const int n = f.nibble(0);
  // Mask 9 tests bits 0 and 3 together: class 2 gives 0 and is profile, class 3 gives 1 and class
  // 8 gives 8, so neither of those is.
  return n < 0 || (n & 9) == 0;
}

bool IsPlainProfileClass(const CFeature& f) {
  // Unlike IsProfileElement, an element without a class does not pass here.
  const int n = f.nibble(0);
  return n == 0 || n == 2;
}

// The crossings of the straight move from the current point to target with the boundary shape,
// in order along the move; hits where the move starts or ends are not crossings.
std::vector<RoughHit> MoveCrossings(RoughRun& run, const TPt3d& target) {
  std::vector<RoughHit> out;
  const RoughBoundary& b = run.boundary;
  const TPt3d from = Cur(run).current;
  if (!b.path || b.first < 0 || Near(from, target)) return out;
  CPathReader rd(b.path, b.first, b.last);
  FeaturePair pair;
  pair.set_line_probe(TPt3d{from.x, from.y, 0}, TPt3d{target.x, target.y, 0});
  pair.mode = (b.region && b.region->direction() == 0) ? 0 : 1;
  pair.callback_flag = 0;
  CollectLoopIntersections(rd, nullptr, pair, &ProbeTransitionsStrict);
  for (const LoopHit& h : pair.hits) {
    const TPt3d p{h.point[0], h.point[1], 0};
    if (Near(p, from) || Near(p, target)) continue;
    out.push_back(RoughHit{p, h.index, 0});
  }
  return out;
}

RoughHit CurrentPosition(RoughRun& run) {
  return RoughHit{Cur(run).current, Cur(run).current_element, 0};
}

// Two moves of the given type from p to s: across then down when s lies below p, else up or down
// then across.
void Bridge(RoughRun& run, const TPt3d& p, const TPt3d& s, int32_t type) {
  Cur(run).current = p;
  // Either way the sideways move runs at the greater y of the two points. From (2,5) to (4,3) the
  // corner is (4,5); from (2,5) to (4,8) it is (2,8).
  if (s.y < p.y) {
    WriteMove(run, type, TPt3d{s.x, p.y, 0});
  } else {
    WriteMove(run, type, TPt3d{p.x, s.y, 0});
  }
  WriteMove(run, type, s);
}

int32_t StepElement(RoughRun& run, int32_t i, bool reverse) {
  const RoughBoundary& b = run.boundary;
  // The boundary is treated as a closed ring: with elements 3 to 7, stepping on from 7 gives 3 and
  // stepping back from 3 gives 7.
  if (reverse) return i <= b.first ? b.last : i - 1;
  return i >= b.last ? b.first : i + 1;
}

// Walks the boundary from the current element to the target hit's element, writing the profile
// elements on the way; marked (stock side) elements are bridged by two moves of bridgeType.
// A marked element is not always air beside the stock: where the insert cannot reach further, the
// boundary is marked with material beyond it, and a tool that climbs along it out of a level cuts.
// Walks out of the material therefore bridge at feed; walks towards a span through air at rapid.
void FollowProfile(RoughRun& run, const RoughHit& target, bool reverse, bool finish, bool strokes,
                   bool entry, int32_t bridgeType) {
  RoughOutput& o = Cur(run);
  const RoughBoundary& b = run.boundary;
  // Without a known element inside the boundary range the walk starts on the target's own element,
  // which then becomes a single trimmed piece.
  int32_t i = o.current_element >= 0 ? o.current_element : target.element;
  if (i < b.first || i > b.last) i = target.element;
  bool inMarked = false;
  TPt3d bridgeFrom = o.current;
  bool entryOn = entry;
  std::unique_ptr<StrokeMarkerGuard> stroke;
  bool first = true;
  // One pass more than there are elements lets the walk come back round to its starting element,
  // yet ends it if the target element is never met.
  for (int32_t guard = 0; guard <= b.last - b.first + 1; ++guard) {
    CFeature f;
    if (!BoundaryElement(run, i, f)) break;
    // Reversing comes before trimming, because the current point and the target are the start and
    // end in walking direction.
    if (reverse) f.reverse();
    if (first) f.set_start(o.current);
    first = false;
    const bool isTarget = i == target.element;
    if (isTarget) f.set_end(target.point);
    if (FeatureIsMarked(f)) {
      if (!inMarked) {
        // Marked elements leave o.current alone, so this point stays the start of the bridge
        // however many of them follow. The stroke is closed here so that the bridge moves lie
        // outside its markers.
        bridgeFrom = o.current;
        inMarked = true;
        if (stroke) stroke->end();
        stroke.reset();
      }
    } else {
      if (inMarked) {
        Bridge(run, bridgeFrom, f.start(), bridgeType);
        inMarked = false;
      }
      if (strokes) {
        if (IsProfileElement(f) && !stroke) {
          stroke = std::make_unique<StrokeMarkerGuard>(o.buffer);
        } else if (!IsProfileElement(f) && stroke) {
          stroke->end();
          stroke.reset();
        }
      }
      // Entry markers stop for good at the first plain profile element; until then each written
      // element that is not a rapid gets its own start and end pair.
      if (entryOn && IsPlainProfileClass(f)) entryOn = false;
      const bool wrap = entryOn && f.type != kFeatRapid;
      if (wrap) AddControl(o.buffer, StartEntryCT);
      o.buffer.add(f);
      if (wrap) AddControl(o.buffer, EndEntryCT);
      o.current = f.end();
      o.current_element = i;
    }
    if (isTarget) break;
    i = StepElement(run, i, reverse);
  }
  if (stroke) stroke->end();
  // The target lies on a marked element, so the loop never wrote its end. With finish unset the
  // tool stays where the marked stretch began.
  if (finish && inMarked) {
    Bridge(run, bridgeFrom, target.point, bridgeType);
    o.current = target.point;
    o.current_element = target.element;
  }
}

bool AtSpanEnd(RoughRun& run, int32_t n, int32_t s) {
  const RoughHit e = SpanEnd(run, n, s);
  if (!Near(Cur(run).current, e.point)) return false;
  // A successful test also takes over the span end's element, so that a later profile walk starts
  // from the right place on the boundary.
  Cur(run).current_element = e.element;
  return true;
}

bool IsSpanAncestor(RoughRun& run, int32_t a, int32_t b) {
  // Climbs from b until its level is no deeper than a's, then compares. With a on level 1 and b on
  // level 3 this takes two parent steps when each parent is one level up; a node counts as its own
  // ancestor, and node 0 ends the climb.
  int32_t w = b;
  while (w > 0 && Node(run, w).level > Node(run, a).level) w = Node(run, w).parent;
  return w == a;
}

double TipRadius(RoughRun& run) { return GetLTlTipRad(run.tool); }

bool BelowLimit(RoughRun& run, double y) {
  // The test allows for the tip radius: at y 10 with a radius of 0.8, a limit of 9.5 already
  // counts, since 9.5 is not less than 9.2.
  return RoughLimitOn(*run.info) && RoughLimit(*run.info) >= y - TipRadius(run);
}

int32_t NextSpanInOrder(RoughOutput& o, size_t position) {
  // Negative entries are passed over, but a 0 is returned as it stands, so callers test for values
  // below 1 and not just for -1.
  for (size_t k = position; k < o.span_order.size(); ++k) {
    if (o.span_order[k] >= 0) return o.span_order[k];
  }
  return -1;
}

void FollowProfileToSpanEnd(RoughRun& run, int32_t n, int32_t s, bool flag, bool entry,
                            int32_t bridgeType) {
  // Walking backwards is possible just for side 0 in alternate mode; flag tells which orientation
  // of the node asks for it.
  const bool reverse = run.alternate && s == 0 && Node(run, n).reversed == flag;
  FollowProfile(run, SpanEnd(run, n, s), reverse, true, true, entry, bridgeType);
}

bool MoveAroundPart(RoughRun& run, const TPt3d& target, int32_t type, bool check, bool final) {
  if (check) {
    std::vector<RoughHit> hits = MoveCrossings(run, target);
    while (!hits.empty() && ElementMarked(run, hits.back().element)) hits.pop_back();
    // Crossings pair up as entering and leaving the part, so an odd count means the target lies on
    // the other side of the boundary. The refusal comes before anything is written, which lets
    // RetractAlongLead try a second route from the same point.
    if (hits.size() % 2 != 0) return false;
    for (size_t k = 0; k + 1 < hits.size(); k += 2) {
      if (ElementMarked(run, hits[k].element)) continue;
      WriteMove(run, type, hits[k].point);
      Cur(run).current_element = hits[k].element;
      // The walk between the two crossings runs forwards when the boundary reaches the second one
      // after the first, otherwise backwards.
      const bool reverse = !BoundaryBefore(run, CurrentPosition(run), hits[k + 1]);
      FollowProfile(run, hits[k + 1], reverse, true, false, false, type);
    }
  }
  if (final) {
    WriteMove(run, type, target);
    // The target is a free point, so the element is forgotten and the next profile walk must not
    // continue from an old one.
    Cur(run).current_element = -1;
  }
  return true;
}

void FeedToSpanEnd(RoughRun& run, int32_t n, int32_t s, bool check) {
  const RoughHit end = SpanEnd(run, n, s);
  bool ended = false;
  if (check) {
    const std::vector<RoughHit> hits = MoveCrossings(run, end.point);
    for (size_t k = 0; k < hits.size() && !ended; k += 2) {
      if (ElementMarked(run, hits[k].element)) continue;
      WriteMove(run, kFeatLine, hits[k].point);
      Cur(run).current_element = hits[k].element;
      // An unpaired last crossing is not refused as in MoveAroundPart: the span end itself lies on
      // the boundary, so the tool follows the profile right to it and the closing line is left
      // out.
      const RoughHit& to = k + 1 < hits.size() ? hits[k + 1] : end;
      const bool reverse = !BoundaryBefore(run, CurrentPosition(run), to);
      FollowProfile(run, to, reverse, true, false, false, kFeatLine);
      ended = k + 1 >= hits.size();
    }
  }
  if (!ended && !Near(Cur(run).current, end.point)) WriteMove(run, kFeatLine, end.point);
  Cur(run).current = end.point;
  Cur(run).current_element = end.element;
}

// A span end as SpanEnd understands it: side 0 is the first hit of the node, side 1 the last.
struct Target {
  int32_t node;
  int32_t side;
};

Target ApproachTarget(RoughRun& run, int32_t a, int32_t n, bool first) {
  const SpanNode& node = Node(run, n);
  // When the previous span does not contain this one, the first output starts from the last end of
  // the preceding sibling.
  if (a > 0 && !IsSpanAncestor(run, a, n) && first) return {node.prev, 1};
  if (node.has_hits() && SpanEndOffProfile(run, n, 0)) return {n, 0};
  const SpanNode& parent = Node(run, node.parent);
  // With no usable end of its own the span is reached from its parent, and opposite orientations
  // swap which end of the parent is meant.
  return {node.parent, parent.reversed != node.reversed ? 1 : 0};
}

Target LeaveTarget(RoughRun& run, int32_t n, int32_t next) {
  if (n <= 0) return {0, 0};
  const SpanNode& node = Node(run, n);
  if (run.alternate && node.has_hits() && SpanEndOffProfile(run, n, 1)) return {n, 1};
  const trOpInfo& info = *run.info;
  if (RoughSwitchA(info) && RoughSwitchB(info) && next < 1) return {0, 1};
  const SpanNode& parent = Node(run, node.parent);
  // The parent's side is chosen the other way round from ApproachTarget, so a span is left at the
  // opposite end from the one it was approached by.
  return {node.parent, parent.reversed == node.reversed ? 1 : 0};
}

}  // namespace

// The node must have hits and a valid level, since the lists are indexed without the checks
// SpanEnd makes. The tool is taken to stand on the starting hit already, so no move to that hit is
// written.
void CutLevelSpan(RoughRun& run, int32_t n, bool forward) {
  const SpanNode& node = Node(run, n);
  const RoughHitList& hits = run.levels[size_t(node.level)];
  StrokeMarkerGuard stroke(Cur(run).buffer);
  if (forward) {
    // Hits come in pairs that bound material. Forward over hits 4 to 7, the move to 5 feeds, the
    // one to 6 crosses the gap at rapid and the one to 7 feeds again.
    for (int32_t h = node.first_hit + 1; h <= node.last_hit; ++h) {
      WriteMove(run, h % 2 ? kFeatLine : kFeatRapid, hits[size_t(h)].point);
      Cur(run).current_element = hits[size_t(h)].element;
    }
  } else {
    for (int32_t h = node.last_hit - 1; h >= node.first_hit; --h) {
      WriteMove(run, h % 2 ? kFeatLine : kFeatRapid, hits[size_t(h)].point);
      Cur(run).current_element = hits[size_t(h)].element;
    }
  }
  stroke.end();
}

namespace {

// Up to (cx, ty) along the lead direction; straight up when that move is refused.
void RetractAlongLead(RoughRun& run, double cx, double cy, double ty) {
  const TPt3d l = run.lead;
  bool done = false;
  if (std::fabs(l.y) > 1e-12) {
    // Just the slope of the lead counts, not its sign or length. From (10,2) up to y 5 with lead
    // (1,2) the x becomes 10 + 3 * 0.5 = 11.5; a nearly level lead would divide by zero and is
    // skipped.
    done = MoveAroundPart(run, TPt3d{cx + (ty - cy) * l.x / l.y, ty, 0}, kFeatLine, true, true);
  }
  if (!done) MoveAroundPart(run, TPt3d{cx, ty, 0}, kFeatLine, true, true);
}

void CutSpanAndLeave(RoughRun& run, int32_t n, int32_t m, bool first) {
  Target t = LeaveTarget(run, n, m);
  const trOpInfo& info = *run.info;
  const bool switchA = RoughSwitchA(info), switchB = RoughSwitchB(info);
  if (!Node(run, n).has_hits()) {
    FollowProfileToSpanEnd(run, t.node, t.side, false, true, kFeatLine);
    if (switchA && !switchB && std::fabs(run.lead.y) > 1e-12) {
      const TPt3d c = Cur(run).current;
      // Moves sideways by the amount the lead drifts over one roughing depth: lead (1,2) and depth
      // 3 give 1.5 in x.
      WriteMove(run, kFeatLine,
                TPt3d{c.x + run.lead.x * RoughDepth(info) / run.lead.y, c.y, 0});
    }
    return;
  }
  FollowProfileToSpanEnd(run, n, 0, true, true, kFeatLine);
  CutLevelSpan(run, n, true);
  const double cx = Cur(run).current.x, cy = Cur(run).current.y;
  // The height is taken from the leave target before t is replaced below, so the final retract
  // still rises to this height even when t has become an approach target.
  const double ty = SpanEnd(run, t.node, t.side).point.y;
  if (m < 1) {
    FollowProfileToSpanEnd(run, t.node, t.side, false, false, kFeatLine);
    return;
  }
  const bool hasNext = Node(run, n).next != 0;
  if (!IsSpanAncestor(run, n, m)) {
    if ((switchA && first) || !hasNext) {
      FollowProfileToSpanEnd(run, t.node, t.side, false, false, kFeatLine);
      return;
    }
    t = ApproachTarget(run, n, m, first);
    // The next span is approached from this very one, so the tool stays down and does not retract.
    if (t.node == n) return;
  } else if (!switchA) {
    if (!hasNext) {
      FollowProfileToSpanEnd(run, t.node, t.side, false, false, kFeatLine);
      return;
    }
    if (!run.alternate) {
      if (!BelowLimit(run, cy)) MoveAroundPart(run, TPt3d{cx, ty, 0}, kFeatLine, true, true);
      return;
    }
    t = ApproachTarget(run, n, m, first);
    if (t.node == n) return;
  } else if (hasNext && BelowLimit(run, cy)) {
    return;
  }
  RetractAlongLead(run, cx, cy, ty);
}
}  // namespace

void ApproachSpan(RoughRun& run, int32_t a, int32_t b, int32_t c) {
  const Target t = ApproachTarget(run, a, b, b == c);
  RoughOutput& o = Cur(run);
  if (a <= 0) {
    const RoughHit e = SpanEnd(run, t.node, t.side);
    // The first approach places the tool without writing a move: above the target end, at the
    // height of the first hit of the topmost level.
    const double top = run.levels.empty() ? o.current.y : run.levels[0][0].point.y;
    o.current = TPt3d{e.point.x, top, 0};
    o.current_element = t.node == 0 ? e.element : -1;
  }
  if (AtSpanEnd(run, t.node, t.side)) return;
  if (!IsSpanAncestor(run, a, b)) {
    if (RoughSwitchA(*run.info) && b == c && !RoughLimitOn(*run.info)) {
      FollowProfileToSpanEnd(run, t.node, t.side, true, true, kFeatRapid);
      return;
    }
    // The next span lies elsewhere, so the tool first rises to the level of that span's
    // grandparent and then crosses; node 0 stands in when there is no grandparent.
    const int32_t parent = Node(run, b).parent;
    const int32_t grand = parent > 0 ? Node(run, parent).parent : 0;
    const int32_t level = Node(run, grand).level;
    const double y = run.levels.empty() ? o.current.y : run.levels[size_t(level)][0].point.y;
    MoveAroundPart(run, TPt3d{o.current.x, y, 0}, kFeatRapid, true, true);
  }
  const RoughHit e = SpanEnd(run, t.node, t.side);
  // This covers the sideways part at the current height and leaves the change of height to
  // EnterSpan.
  MoveAroundPart(run, TPt3d{e.point.x, Cur(run).current.y, 0}, kFeatRapid, true, true);
}

void EnterSpan(RoughRun& run, int32_t t, int32_t s) {
  if (AtSpanEnd(run, t, s)) return;
  const int32_t p = t > 0 ? Node(run, t).parent : 0;
  const RoughHit pf = SpanEnd(run, p, 0), pl = SpanEnd(run, p, 1);
  // Modes 0 and 1 take the smaller y of the parent's two ends, other modes the larger: ends at 4
  // and 6 give 4 in mode 0 and 6 in mode 2.
  const int32_t mode = RoughDirectionMode(*run.info);
  double y;
  if (mode != 0 && mode != 1) {
    y = pl.point.y <= pf.point.y ? pf.point.y : pl.point.y;
  } else {
    y = pl.point.y >= pf.point.y ? pf.point.y : pl.point.y;
  }
  MoveAroundPart(run, TPt3d{Cur(run).current.x, y, 0}, kFeatRapid, true, true);
  if (SpanEndOffProfile(run, t, s)) {
    // No feed is written to an end off the profile; just its element is noted, so that the profile
    // walk in CutSpanAndLeave starts there.
    Cur(run).current_element = SpanEnd(run, t, s).element;
  } else {
    FeedToSpanEnd(run, t, s, true);
  }
}

bool SpanEndOffProfile(RoughRun& run, int32_t node, int32_t side) {
  const RoughHit e = SpanEnd(run, node, side);
  CFeature f;
  if (!BoundaryElement(run, e.element, f)) return false;
  return FeatureIsMarked(f) || f.type == kFeatRapid;
}

void CutTurnSpans(RoughRun& run) {
  const size_t outs = run.outs.size();
  if (outs == 0) return;
  std::vector<bool> approached(outs, false);
  std::vector<int32_t> previous(outs, 0);
  // The outputs advance in lockstep, and the first output's order sets the number of steps. An
  // output with a shorter list is treated as having no span at the remaining steps.
  const size_t steps = run.outs[0]->span_order.size();
  for (size_t b = 0; b < steps; ++b) {
    const int32_t lead = run.outs[0]->span_order[b];
    for (size_t j = 0; j < outs; ++j) {
      run.cur = run.outs[j].get();
      RoughOutput& o = *run.outs[j];
      const int32_t node = b < o.span_order.size() ? o.span_order[b] : -1;
      if (node < 1) {
        const int32_t d = NextSpanInOrder(o, b);
        // An output that is idle at this step is already sent towards its next span. The flag
        // keeps that approach from being written again at later idle steps or when the span comes
        // up.
        if (d > 0 && !approached[j]) {
          ApproachSpan(run, previous[j], d, lead);
          approached[j] = true;
        }
        continue;
      }
      if (RoughLimitOn(*run.info) && !Node(run, node).has_hits()) continue;
      if (!approached[j]) {
        ApproachSpan(run, previous[j], node, lead);
        approached[j] = true;
      }
      const Target t = ApproachTarget(run, previous[j], node, j == 0);
      EnterSpan(run, t.node, t.side);
      approached[j] = false;
      CutSpanAndLeave(run, node, NextSpanInOrder(o, b + 1), j == 0);
      previous[j] = node;
    }
  }
  // The orders are used up once cut, and the first output becomes current again before the flush.
  for (auto& o : run.outs) o->span_order.clear();
  run.cur = run.outs[0].get();
  FlushRoughOutputs(run, false, nullptr);
}
