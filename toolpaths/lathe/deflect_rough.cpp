// Deflection roughing with groove tools: each span is plunged from the level above, cut sideways a
// small clearance above its level between tool-offset markers (the post switches to the offset of
// the insert's other corner there), backed off diagonally and lifted. Each level's stretch is
// limited to where the stretch of the level above ended, so the insert never rubs a wall it has
// just left.
#include <algorithm>
#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/groove_finish.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/lathestock/lathe_regions.h"

// Writes into an output's own path; every cutting element is taken off the remaining stock as
// soon as it is written.
class CDeflectPathBuffer : public PathBuffer {
 public:
  CDeflectPathBuffer(RoughRun& run, CPath* path) : PathBuffer(path, RoughBufParams()), run_(run) {}
  ~CDeflectPathBuffer() override { sync(); }
  CDeflectPathBuffer(const CDeflectPathBuffer&) = delete;
  CDeflectPathBuffer& operator=(const CDeflectPathBuffer&) = delete;

  void on_write(CFeature& element) override {
    if (element.type == kFeatNothing) return;
    CFeature copy(element);
    copy.transform(run_.frame);
    if (copy.type != kFeatRapid && IsPathMotionType(copy.type)) {
      StockCutGuard guard;
      AddStockCutFeature(copy);
      EndStockCut(false, false);
    }
    DrawPathFeature(copy, 0, 0);
  }

 private:
  RoughRun& run_;
};

namespace {
constexpr double kNoLimit = 1000000.0;

const SpanNode& Node(RoughRun& run, int32_t n) { return run.nodes[size_t(n)]; }

RoughHit Hit(RoughRun& run, int32_t n, int32_t index) {
  return run.levels[size_t(Node(run, n).level)][size_t(index)];
}
RoughHit FirstHit(RoughRun& run, int32_t n) { return Hit(run, n, Node(run, n).first_hit); }
RoughHit LastHit(RoughRun& run, int32_t n) { return Hit(run, n, Node(run, n).last_hit); }

int32_t SpanDirection(RoughRun& run, int32_t n) {
  return FirstHit(run, n).point.x > LastHit(run, n).point.x ? 1 : -1;
}

int32_t MaxSpanLevel(RoughRun& run) {
  int32_t level = -1;
  for (auto& o : run.outs) {
    for (int32_t e : o->span_order) {
      if (e > 0 && e < int32_t(run.nodes.size())) level = std::max(level, Node(run, e).level);
    }
  }
  return level;
}

void AppendCTool(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

// A move from the output's current point; entry-marked when asked.
void DeflectMove(RoughOutput& o, int32_t type, const TPt3d& to, bool entry = false) {
  if (entry) AddControl(*o.deflect, StartEntryCT);
  o.deflect->add(MakeLatheMove(type, o.current, to));
  if (entry) AddControl(*o.deflect, EndEntryCT);
  o.current = to;
}

bool DeflectEndOnProfile(RoughRun& run, int32_t n, int32_t side) {
  if (side == 1 && !run.alternate) return false;
  return !SpanEndOffProfile(run, n, side);
}

}  // namespace

void SetDeflectLimit(RoughRun& run, int32_t n, int32_t side, double x) {
  if (!DeflectEndOnProfile(run, n, side)) return;
  auto& pair = run.deflect_limits[size_t(Node(run, n).level)];
  if ((side == 0) == (SpanDirection(run, n) < 0)) {
    pair.second = x;
    run.deflect_second_set = true;
  } else {
    pair.first = x;
    run.deflect_first_set = true;
  }
}

// The span end limited by where the level above stopped. The top level is never cut, so the
// spans right under it have no limit.
bool ClampSpanEnd(RoughRun& run, int32_t n, int32_t side, TPt3d& out) {
  out = side == 1 ? FirstHit(run, n).point : LastHit(run, n).point;
  if (!DeflectEndOnProfile(run, n, side)) return false;
  const int32_t above = Node(run, n).level - 1;
  if (above < 1 || above >= int32_t(run.deflect_limits.size())) return false;
  const bool flip = (side == 0) != (SpanDirection(run, n) < 0);
  const auto& pair = run.deflect_limits[size_t(above)];
  const double limit = flip ? pair.first : pair.second;
  if ((flip && run.deflect_first_set && limit > out.x) ||
      (!flip && run.deflect_second_set && limit < out.x)) {
    out.x = limit;
    return true;
  }
  return false;
}

bool SpanWideEnough(RoughRun& run, int32_t n) {
  TPt3d a, b;
  ClampSpanEnd(run, n, 1, a);
  ClampSpanEnd(run, n, 0, b);
  const double width = FirstHit(run, n).point.x > LastHit(run, n).point.x ? a.x - b.x : b.x - a.x;
  return width > FinishClearance();
}

namespace {
RoughOutput& DeflectOutput(RoughRun& run, RoughOutput& o) {
  if (!o.deflect) {
    o.own_path_flag = 1;
    if (!o.own_path.is_open()) o.own_path.open(2, -1);
    o.deflect = std::make_shared<CDeflectPathBuffer>(run, &o.own_path);
  }
  return o;
}

void CutDeflectSpan(RoughRun& run, RoughOutput& o, int32_t e, int& d) {
  const double c = FinishClearance();
  const double depth = RoughDepth(*run.info);
  const bool offProfile = SpanEndOffProfile(run, e, 0);
  TPt3d s = FirstHit(run, e).point;
  if (d == 0) {
    SetDeflectLimit(run, e, 1, s.x);
    const double top = run.levels[0][0].point.y;
    o.current = TPt3d{s.x, top, 0};
    DeflectMove(o, offProfile ? kFeatRapid : kFeatLine, s, !offProfile);
    d = 1;
  } else if (d == 2) {
    o.deflect->flush();
    JoinPathTo(o.own_path, s, run.tool, *run.info, true, false);
    o.current = s;
    d = 1;
  } else {
    const bool clamped = ClampSpanEnd(run, e, 1, s);
    if (!clamped) {
      DeflectMove(o, kFeatRapid, TPt3d{s.x, o.current.y, 0});
      o.deflect->flush();
    }
    SetDeflectLimit(run, e, 1, s.x);
    DeflectMove(o, offProfile ? kFeatRapid : kFeatLine, s, !offProfile);
    o.deflect->flush();
  }
  o.deflect->flush();
  AppendToolOffsetMarker(true, o.own_path);
  DeflectMove(o, kFeatLine, TPt3d{s.x, s.y + c, 0});
  o.deflect->flush();
  AppendCTool(o.own_path, StrokeStartCT);
  TPt3d t;
  ClampSpanEnd(run, e, 0, t);
  DeflectMove(o, kFeatLine, TPt3d{t.x, t.y + c, 0});
  o.deflect->flush();
  AppendCTool(o.own_path, StrokeEndCT);
  AppendToolOffsetMarker(false, o.own_path);
  const double dir = SpanDirection(run, e);
  const TPt3d back{t.x + dir * c, t.y + 2 * c, 0};
  DeflectMove(o, kFeatLine, back);
  SetDeflectLimit(run, e, 0, back.x);
  // The lift runs up beside the wall the span ended at, by a whole depth of cut: the back-off
  // clears the wall by the clearance only, so the insert's side still takes what the nose left
  // standing there up to the level above, and the lift is a cut.
  if (!run.alternate) DeflectMove(o, kFeatLine, TPt3d{back.x, back.y + depth, 0});
  o.deflect->flush();
}
}  // namespace

void DeflectTurnSpans(RoughRun& run) {
  const int32_t maxLevel = MaxSpanLevel(run);
  run.deflect_limits.assign(size_t(std::max(maxLevel + 1, 0)), {kNoLimit, kNoLimit});
  run.deflect_first_set = run.deflect_second_set = false;
  int d = 0;
  const size_t steps = run.outs.empty() ? 0 : run.outs[0]->span_order.size();
  for (size_t i = 0; i < steps; ++i) {
    for (auto& out : run.outs) {
      run.cur = out.get();
      RoughOutput& o = DeflectOutput(run, *out);
      const int32_t e = i < o.span_order.size() ? o.span_order[i] : -1;
      if (e <= 0) continue;
      if (!Node(run, e).has_hits()) {
        d = 2;
        continue;
      }
      if (!SpanWideEnough(run, e)) continue;
      CutDeflectSpan(run, o, e, d);
    }
  }
  run.deflect_limits.clear();
  for (auto& o : run.outs) {
    o->span_order.clear();
    o->deflect.reset();
  }
  if (!run.outs.empty()) run.cur = run.outs[0].get();
  FlushRoughOutputs(run, false, nullptr);
}
