// Plunge roughing moves: the move to each plunge line, the plunge itself (one stroke or a series
// of pecks) and the retract, in the work frame where every plunge runs down its line from the
// top hit to the bottom hit. A rapid approach that ends beside a wall is fed for its last
// clearance.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "pathdata/elements/feature.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/plunge_rough.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace OP = OpInfoPlunge;

namespace {

// Plunge bottoms closer than this count as the same height in SlabPlunges.
constexpr double kSameY = 0.00005;

RoughOutput& Cur(RoughRun& run) { return *run.cur; }
// Top and Bottom index hits 0 and 1 unchecked, which holds because the level builders add nothing
// but pairs.
const RoughHit& Top(RoughRun& run, int32_t i) { return run.levels[size_t(i)][0]; }
const RoughHit& Bottom(RoughRun& run, int32_t i) { return run.levels[size_t(i)][1]; }
bool FromMiddle(RoughRun& run) { return run.info->get(OP::kFromMiddle) != 0; }
int32_t MoveMode(RoughRun& run) { return run.info->get(OP::kMoveMode); }

void Feed(RoughRun& run, double percent) {
  CFeature f;
  MakeCToolFeature(FeedPctCT, TPt3d{0, 0, 0}, f);
  f.u.ctool.level[0] = percent;
  Cur(run).buffer.add(f);
}

// The way the tool travels at line i: +1 towards larger X.
int32_t TravelDirection(RoughRun& run, int32_t i) {
  if (run.levels.size() < 2) return 0;
  if (i == 0) return Top(run, 0).point.x <= Top(run, 1).point.x ? 1 : -1;
  return Top(run, i - 1).point.x <= Top(run, i).point.x ? 1 : -1;
}

// A rapid from the current point to target; beside a wall (move modes 1 and 2) it stops the
// clearance short of the line and the rest is fed.
void ApproachWithWallCheck(RoughRun& run, int32_t i, int32_t last, int32_t turn,
                           const TPt3d& target, int32_t dir, double y) {
  int32_t type = kFeatRapid;
  // WallBeside may turn dir round, so the clearance lies on the side where it found the wall. With
  // a target at x = 20, a clearance of 0.5 and dir +1, the rapid ends at 19.5 and the rest is fed.
  if (MoveMode(run) != 0 && WallBeside(run, i, last, turn, y, dir)) {
    const double c = FinishClearance();
    // A tool already within the clearance gets no rapid and is fed all the way.
    if (std::fabs(Cur(run).current.x - target.x) > c)
      WriteRoughMove(run, kFeatRapid, TPt3d{target.x - dir * c, target.y, 0});
    type = kFeatLine;
  }
  WriteRoughMove(run, type, target);
}

void MoveToLine(RoughRun& run, int32_t i, int32_t last, int32_t turn) {
  const RoughHit t = Top(run, i);
  RoughOutput& o = Cur(run);
  const int32_t dir = TravelDirection(run, i);
  // A tool standing lower than the next top hit rises before it crosses, so it does not travel
  // sideways through material below that height.
  if (o.current.y < t.point.y - RoughTol())
    WriteRoughMove(run, kFeatRapid, TPt3d{o.current.x, t.point.y, 0});
  ApproachWithWallCheck(run, i, last, turn, t.point, dir, t.point.y);
  o.current = t.point;
  o.current_element = t.element;
}

// The plunge of line i from its start level down to its bottom, in pecks (mode 0: full retract
// to the top between pecks, 1: chip break) inside one stroke.
void PeckLine(RoughRun& run, int32_t i, int32_t mode) {
  const trOpInfo& info = *run.info;
  const RoughHit t = Top(run, i), b = Bottom(run, i);
  RoughOutput& o = Cur(run);
  double u = t.point.y;
  if (!RoughFromRemaining(info)) {
    // The pecks start at the limit line, the nose radius off it.
    TPt3d q = t.point;
    TransformPos(q, run.frame);
    const int32_t code = RoughIdOd(info);
    const double v = IDODSign(code) * GetLTlTipRad(run.tool) + info.get(OP::kLimitLine);
    if (code == 3 || code == 4) {
      q.x = v;
    } else {
      q.y = v;
    }
    trMatrix back = run.frame;
    InvertMatrix(back);
    TransformPos(q, back);
    u = q.y;
  }
  const double tol = RoughTol();
  const double total = b.point.y - u;
  // Step and retract both carry the sign of the plunge, so u + step goes deeper and u - back comes
  // out again.
  const double sign = total < 0 ? -1.0 : 1.0;
  double step = std::fabs(info.get(OP::kPeckDepth)) * sign;
  const double back = std::fabs(info.get(OP::kRetract)) * sign;
  int32_t n = 1;
  if (std::fabs(step) > tol) {
    // For a plunge of 10 with pecks of 4 the ratio is 2.5, so n becomes 3: pecks at 4 and 8, then
    // the final stroke to 10. With pecks of 5, n stays 2.
    n = int32_t(total / step);
    if (total / step - n > tol) ++n;
  } else {
    // Without a peck depth n stays 1, the loop is skipped and the line is cut in one stroke.
    step = total;
  }
  const double x = t.point.x;
  StrokeMarkerGuard stroke(o.buffer);
  for (int32_t k = 1; k < n; ++k) {
    u += step;
    WriteRoughMove(run, kFeatLine, TPt3d{x, u, 0});
    if (mode == 1) {
      WriteRoughMove(run, kFeatRapid, TPt3d{x, u - back, 0});
    } else {
      WriteRoughMove(run, kFeatRapid, TPt3d{x, t.point.y, 0});
      o.buffer.flush();
      // After the full retract the rapid goes back down to the retract distance above the depth
      // already cut, and the next peck feeds from there.
      WriteRoughMove(run, kFeatRapid, TPt3d{x, u - back, 0});
    }
  }
  // The last stroke aims at the bottom hit itself, so rounding in the summed steps does not change
  // the final depth.
  WriteRoughMove(run, kFeatLine, TPt3d{x, b.point.y, 0});
  o.current = b.point;
  o.current_element = b.element;
  stroke.end();
}

// Straight back up to the line's top hit, where the tool then stands.
void BackToTop(RoughRun& run, int32_t i) {
  const RoughHit t = Top(run, i);
  WriteRoughMove(run, kFeatRapid, t.point);
  Cur(run).current_element = t.element;
}

}  // namespace

// Finds the line where a walk from the middle changes sides: the leftmost or rightmost one that is
// neither first nor last. For lines at 5, 7.5, 10, 2.5, 0 the leftmost is the last line, so the
// rightmost, index 2, is the turn. A walk in one direction gives -1.
int32_t TurnIndex(RoughRun& run, int32_t last) {
  if (last < 0) return -1;
  std::vector<int32_t> order(size_t(last) + 1);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return Top(run, a).point.x < Top(run, b).point.x;
  });
  int32_t r = order.front();
  if (r == 0 || r == last) r = order.back();
  if (r == 0 || r == last) return -1;
  return r;
}

bool WallBeside(RoughRun& run, int32_t i, int32_t last, int32_t turn, double y, int32_t& dir) {
  if (!FromMiddle(run)) {
    // The first line has the wall behind it, seen in the travel direction, so dir is turned round.
    if (i == 0) {
      dir = -dir;
      return true;
    }
    if (i == last) return true;
    // The line before stops above y, so the material left under it stands as a wall on the side
    // the tool comes from.
    if (Bottom(run, i - 1).point.y > y) {
      dir = -dir;
      return true;
    }
  } else if (i == turn) {
    return true;
  }
  // Otherwise there is a wall when this is the last line or the next one stops above y; i + 1 is
  // read only when such a line exists.
  if (i != last && !(Bottom(run, i + 1).point.y > y)) return false;
  return true;
}

void PeckPlunges(PlungeRun& p) {
  RoughRun& run = *p.run;
  const int32_t last = int32_t(run.levels.size()) - 1;
  const int32_t turn = TurnIndex(run, last);
  for (int32_t i = 0; i <= last; ++i) {
    // A negative element means that the output has no position yet: it starts at the first line's
    // top without a move being written.
    if (Cur(run).current_element >= 0) {
      MoveToLine(run, i, last, turn);
    } else {
      Cur(run).current = Top(run, i).point;
      Cur(run).current_element = Top(run, i).element;
    }
    PeckLine(run, i, MoveMode(run));
    BackToTop(run, i);
  }
}

void FirstPlunge(PlungeRun& p) {
  RoughRun& run = *p.run;
  const trOpInfo& info = *run.info;
  Cur(run).current = Top(run, 0).point;
  Cur(run).current_element = Top(run, 0).element;
  const int32_t peck = info.get(OP::kFirstPeckMode);
  if (peck != 1 && peck != 2) {
    Feed(run, info.get(OP::kFeedPercent));
    CutLevelSpan(run, 0, true);
    Feed(run, 1.0);
  } else {
    // The first-peck setting counts differently from PeckLine's mode: 2 becomes 1 (chip break) and
    // 1 becomes 0 (full retract).
    PeckLine(run, 0, peck == 2 ? 1 : 0);
  }
  BackToTop(run, 0);
}

void SinglePlunges(PlungeRun& p) {
  RoughRun& run = *p.run;
  const int32_t last = int32_t(run.levels.size()) - 1;
  if (last < 0) return;
  const int32_t turn = TurnIndex(run, last);
  FirstPlunge(p);
  for (int32_t i = 1; i <= last; ++i) {
    MoveToLine(run, i, last, turn);
    CutLevelSpan(run, i, true);
    BackToTop(run, i);
  }
}

// Despite its name, x is a height: PlungeRegion passes the top of the boundary box.
void SlabPlunges(PlungeRun& p, double x, int32_t last, const CBox3d& box, bool retractFromTop,
                 double top) {
  RoughRun& run = *p.run;
  const trOpInfo& info = *run.info;
  RoughOutput& o = Cur(run);
  const int32_t mode = MoveMode(run);
  // The top of the remaining stock, in the work frame (the frame now takes work to part).
  double stockTop = -1e300;
  {
    CBox3d sb = GetRemainingStock(run.tool, run.match, 0).bbox();
    trMatrix toWork = run.frame;
    InvertMatrix(toWork);
    // All four corners are taken to the work frame, since the frame can turn the box and any
    // corner may end up highest.
    for (double cx : {sb.min.x, sb.max.x})
      for (double cy : {sb.min.y, sb.max.y}) {
        TPt3d c{cx, cy, 0};
        TransformPos(c, toWork);
        stockTop = std::max(stockTop, c.y);
      }
  }
  const int32_t turn = TurnIndex(run, last);
  const double h = mode == 2 ? FinishClearance() : std::fabs(info.get(OP::kRetract));
  const double k = std::fabs(info.get(OP::kPeckDepth));
  bool repeat = true;
  double lastBottom = 0;
  double end = 0;
  for (int32_t i = 0; i <= last; ++i) {
    const RoughHit t = Top(run, i), b = Bottom(run, i);
    int32_t dir = TravelDirection(run, i);
    double g = retractFromTop ? top : t.point.y;
    if (p.first_plunge && i == 0) {
      o.current = TPt3d{t.point.x, g, 0};
    } else if (!p.first_plunge && mode != 0) {
      // In later slabs, modes 1 and 2 travel relative to the slab's top and not to each line's own
      // top hit.
      g = x;
    }
    const double m = (mode == 0 || p.first_plunge) ? 0 : h;
    const TPt3d c = o.current;
    // The sideways move is made at the higher of the two levels: a tool above the target level
    // crosses first and then descends, a lower one rises first and then crosses.
    if (g < c.y) {
      const TPt3d across{t.point.x, c.y, 0};
      // A wall matters just where the stock reaches above the crossing height; otherwise a plain
      // rapid is enough.
      if (stockTop > c.y) {
        ApproachWithWallCheck(run, i, last, turn, across, dir, t.point.y);
      } else {
        WriteRoughMove(run, kFeatRapid, across);
      }
      WriteRoughMove(run, kFeatRapid, TPt3d{t.point.x, std::min(g + m, c.y), 0});
    } else {
      WriteRoughMove(run, kFeatRapid, TPt3d{c.x, g + m, 0});
      const TPt3d across{t.point.x, g + m, 0};
      if (stockTop > g + m) {
        ApproachWithWallCheck(run, i, last, turn, across, dir, t.point.y);
      } else {
        WriteRoughMove(run, kFeatRapid, across);
      }
    }
    o.current_element = t.element;
    if (i == 0) end = (p.first_plunge ? (retractFromTop ? box.max.y : o.current.y) : x) - k;
    const bool toBottom = end < b.point.y - kSameY;
    const double plungeEnd = toBottom ? b.point.y : end;
    if (!p.first_plunge && mode == 0) WriteRoughMove(run, kFeatRapid, TPt3d{t.point.x, t.point.y + h, 0});
    if (mode == 2 && i == 0) Feed(run, info.get(OP::kFeedPercent));
    {
      StrokeMarkerGuard stroke(o.buffer);
      WriteRoughMove(run, kFeatLine, TPt3d{t.point.x, plungeEnd, 0});
      stroke.end();
    }
    if (mode == 2 && i == 0) Feed(run, 1.0);
    if (toBottom) {
      // Cleared when a plunge reaches the same bottom height as the previous one that ended on its
      // own bottom; the last line then retracts from its top hit instead of from the plunge end.
      if (i > 0 && std::fabs(b.point.y - lastBottom) <= kSameY) repeat = false;
      lastBottom = b.point.y;
    }
    double retractY = 0;
    if (retractFromTop) {
      retractY = top;
      WriteRoughMove(run, kFeatRapid, TPt3d{t.point.x, retractY, 0});
      o.buffer.flush();
    } else {
      retractY = ((i == last && repeat) ? plungeEnd : t.point.y) + h;
      WriteRoughMove(run, kFeatRapid, TPt3d{t.point.x, retractY, 0});
    }
    o.current = TPt3d{t.point.x, retractY, 0};
  }
  // Cleared after the last line, so all lines of the first slab use the first-slab heights.
  p.first_plunge = false;
}
