#include "toolpaths/facemill/face_passes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"

namespace {

double TolOf(double t) { return t > 0 ? t : UnitTolerance(); }

// The link between two points by link style, written with the writer's link planes.
void WriteLinkMove(const FaceMoveWriter& w, CPath& path, const TPt3d& from, const TPt3d& to,
                   bool draw) {
  RetractSettingsSaver saved;
  SetClearanceZ(w.clearancePlane);
  SetRetractHeights(w.rapidPlane, 0.0);
  SetRetractMode(w.plunge ? 1 : 0);
  ApproachMove(w.linkStyle, path, from, to, draw);
}

// Pass planning in the frame of the passes: s runs along the pass lines, t across them.
class PassPlanner {
 public:
  PassPlanner(const FacePassSettings& s, const CBox3d& box, CLoopReader& loop, FaceMoveWriter& w,
              CPath& path, bool draw)
      : s_(s), loop_(loop), w_(w), path_(path), draw_(draw), tol_(TolOf(s.tolerance)),
        prepared_(loop, xAccuracy) {
    alongX_ = s.passesAlongX;
    aMin_ = alongX_ ? box.min.x : box.min.y;
    aMax_ = alongX_ ? box.max.x : box.max.y;
    cMin_ = alongX_ ? box.min.y : box.min.x;
    cMax_ = alongX_ ? box.max.y : box.max.x;
    const bool cornerMaxAlong = alongX_ ? s.cornerMaxX : s.cornerMaxY;
    const bool cornerMaxAcross = alongX_ ? s.cornerMaxY : s.cornerMaxX;
    dirS_ = cornerMaxAlong ? -1.0 : 1.0;
    dirT_ = cornerMaxAcross ? -1.0 : 1.0;
    reach_ = 1.01 * s.widening;
    hasLoopBox_ = LoopPlanBox(loop, loopBox_);
  }

  int32_t run(const FaceStepPlan& plan) {
    step_ = plan.step;
    switch (s_.pattern) {
      case 0: return spiral(plan.count);
      case 2: return bothSides(plan.count);
      case 3: return oneWay(plan.count);
      default: return zigZag(plan.count);
    }
  }

 private:
  // An axis-parallel line: along s (alongS) or along t, at `fixed` on the other axis, running
  // in direction dir (+1 / -1) of its own axis.
  struct Line {
    bool alongS;
    double fixed;
    double dir;
  };

  TPt3d point(double sv, double tv) const {
    return alongX_ ? TPt3d{sv, tv, s_.z} : TPt3d{tv, sv, s_.z};
  }
  TPt3d at(const Line& l, double v) const { return l.alongS ? point(v, l.fixed) : point(l.fixed, v); }
  double coord(const Line& l, const TPt3d& p) const {
    const double sv = alongX_ ? p.x : p.y, tv = alongX_ ? p.y : p.x;
    return l.alongS ? sv : tv;
  }

  // The crossings of the full-length line with the widened loop, as coordinates along it.
  std::vector<double> crossings(const Line& l) {
    const double lo = (l.alongS ? aMin_ : cMin_) - reach_;
    const double hi = (l.alongS ? aMax_ : cMax_) + reach_;
    const double from = l.dir > 0 ? lo : hi, to = l.dir > 0 ? hi : lo;
    pair_.clear_carried();  // a pass line starts outside the loop
    pair_.set_line_probe(at(l, from), at(l, to));
    prepared_.collect(hasLoopBox_ ? &loopBox_ : nullptr, pair_);
    std::vector<double> v;
    v.reserve(pair_.hits.size() + 1);
    for (const LoopHit& h : pair_.hits) v.push_back(coord(l, h.pt()));
    if (pair_.end_hit.valid) v.push_back(coord(l, pair_.end_hit.hit.pt()));
    return v;
  }

  // Values beyond lim in the line's direction become lim (before, with `before`).
  static void clampBeyond(std::vector<double>& v, double lim, double dir) {
    for (double& x : v)
      if (x * dir > lim * dir) x = lim;
  }
  static void clampBefore(std::vector<double>& v, double lim, double dir) {
    for (double& x : v)
      if (x * dir < lim * dir) x = lim;
  }

  // The straight step from the last written point to the first crossing of the next pass:
  // cutting where it runs inside the widened loop, connecting moves where it runs outside.
  void connect(const TPt3d& target) {
    if (!w_.hasLast) return;
    const TPt3d start = w_.last;
    if (std::fabs(start.x - target.x) <= tol_ && std::fabs(start.y - target.y) <= tol_ &&
        std::fabs(start.z - target.z) <= tol_)
      return;
    bool onLoop = false;
    const bool outside = PointInLoop(start, loop_, hasLoopBox_ ? &loopBox_ : nullptr, onLoop);
    FeaturePair pair;
    if (onLoop) {
      pair.carried.valid = 1;
      LoopHit& h = pair.carried.hit;
      h = LoopHit{};
      h.point[0] = start.x;
      h.point[1] = start.y;
      h.point[2] = start.z;
      h.probe_place = 2;
    }
    pair.set_line_probe(start, target);
    prepared_.collect(hasLoopBox_ ? &loopBox_ : nullptr, pair);
    std::vector<TPt3d> list;
    const bool startHit = !pair.hits.empty() && pair.hits.front().probe_place == 2;
    if (!startHit) list.push_back(start);
    for (const LoopHit& h : pair.hits) list.push_back(h.pt());
    const TPt3d last = list.back();
    if (std::fabs(last.x - target.x) > tol_ || std::fabs(last.y - target.y) > tol_)
      list.push_back(target);
    if (list.size() < 2) return;
    // The kinds alternate from the first stretch, which cuts only when it runs inside the loop:
    // from a start inside, or from the loop inwards. A start outside (a pass pulled back beyond
    // a loop that does not fill the box) or on the loop heading out connects without cutting.
    int32_t kind = 3;
    if (!onLoop && !outside) {
      kind = 1;
    } else if (onLoop) {
      const TPt3d mid{0.5 * (list[0].x + list[1].x), 0.5 * (list[0].y + list[1].y), start.z};
      bool midOn = false;
      if (!PointInLoop(mid, loop_, hasLoopBox_ ? &loopBox_ : nullptr, midOn) && !midOn) kind = 1;
    }
    // The list opens at the last written point (the start, or the hit on the loop there).
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      WriteFaceMove(w_, FaceMove{list[i], list[i + 1], kind}, path_, draw_);
      kind = kind == 1 ? 3 : 1;
    }
  }

  // The moves of one pass over its crossings: cuts 0-1, 2-3, ..., connecting moves between.
  void cut(const Line& l, const std::vector<double>& v, bool stepIn) {
    if (v.size() < 2) return;
    // A link still pending (nothing written yet on this boundary) joins the pass instead.
    if (stepIn && !w_.linkPending) connect(at(l, v.front()));
    for (size_t i = 0; i + 1 < v.size(); ++i)
      WriteFaceMove(w_, FaceMove{at(l, v[i]), at(l, v[i + 1]), i % 2 == 0 ? 1 : 3}, path_, draw_);
  }

  // The zig-zag rules: the ends pulled back onto the box edge ahead (run out beyond it on the
  // last pass), the starts after the first pass moved onto the box edge behind.
  void zigZagLimits(const Line& l, std::vector<double>& v, bool first, bool last) const {
    const double ahead = l.dir > 0 ? aMax_ : aMin_;
    const double behind = l.dir > 0 ? aMin_ : aMax_;
    if (last) {
      for (double& x : v)
        if (x * l.dir > ahead * l.dir) x = ahead + l.dir * reach_;
    } else {
      clampBeyond(v, ahead, l.dir);
    }
    if (!first) clampBefore(v, behind, l.dir);
  }

  int32_t zigZag(int32_t u) {
    double t = dirT_ > 0 ? cMin_ - s_.r0 : cMax_ + s_.r0;
    for (int32_t k = 0; k < u; ++k) {
      t += dirT_ * step_;
      const Line l{true, t, k % 2 == 0 ? dirS_ : -dirS_};
      std::vector<double> v = crossings(l);
      zigZagLimits(l, v, k == 0, k == u - 1);
      cut(l, v, k > 0);
    }
    return u;
  }

  int32_t bothSides(int32_t u) {
    double near = dirT_ > 0 ? cMin_ - s_.r0 : cMax_ + s_.r0;
    double far = dirT_ > 0 ? cMax_ + s_.r0 : cMin_ - s_.r0;
    for (int32_t k = 0; k < u; ++k) {
      Line l{true, 0, dirS_};
      if (k % 2 == 0) {
        near += dirT_ * step_;
        l.fixed = near;
      } else {
        far -= dirT_ * step_;
        l.fixed = far;
        l.dir = -dirS_;
      }
      std::vector<double> v = crossings(l);
      zigZagLimits(l, v, k == 0, k == u - 1);
      cut(l, v, k > 0);
    }
    return u;
  }

  int32_t oneWay(int32_t u) {
    double t = dirT_ > 0 ? cMin_ - s_.r0 : cMax_ + s_.r0;
    for (int32_t k = 0; k < u; ++k) {
      t += dirT_ * step_;
      const Line l{true, t, dirS_};
      const std::vector<double> v = crossings(l);
      if (k > 0 && v.size() >= 2) {
        w_.linkPending = true;
        w_.linkStyle = 0;
      }
      cut(l, v, false);
    }
    return u;
  }

  // Four side lines r0 outside the box, each moved one step in before its pass: the spiral
  // turns from the start corner about the box, one step further in on every lap.
  int32_t spiral(int32_t u) {
    const double cornerS = dirS_ > 0 ? aMin_ : aMax_, farS = dirS_ > 0 ? aMax_ : aMin_;
    const double cornerT = dirT_ > 0 ? cMin_ : cMax_, farT = dirT_ > 0 ? cMax_ : cMin_;
    double pos[4] = {cornerT - dirT_ * s_.r0, farS + dirS_ * s_.r0, farT + dirT_ * s_.r0,
                     cornerS - dirS_ * s_.r0};
    const double inward[4] = {dirT_, -dirS_, -dirT_, dirS_};
    const double travel[4] = {dirS_, dirT_, -dirS_, -dirT_};
    const int32_t n = 2 * u + ((aMax_ - aMin_) < (cMax_ - cMin_) ? 1 : 0);
    for (int32_t k = 0; k < n; ++k) {
      const int side = k % 4;
      pos[side] += inward[side] * step_;
      const Line l{side % 2 == 0, pos[side], travel[side]};
      std::vector<double> v = crossings(l);
      if (k > 0) clampBefore(v, pos[(side + 3) % 4], l.dir);
      const double margin = k == n - 1 ? 0.5 * step_ : step_;
      clampBeyond(v, pos[(side + 1) % 4] - l.dir * margin, l.dir);
      cut(l, v, k > 0);
    }
    return n;
  }

  const FacePassSettings& s_;
  CLoopReader& loop_;
  FaceMoveWriter& w_;
  CPath& path_;
  bool draw_;
  double tol_;
  CPreparedLoop prepared_;
  FeaturePair pair_;
  bool alongX_ = true;
  double aMin_ = 0, aMax_ = 0, cMin_ = 0, cMax_ = 0;
  double dirS_ = 1, dirT_ = 1;
  double reach_ = 0;
  double step_ = 0;
  CBox3d loopBox_;
  bool hasLoopBox_ = false;
};

}  // namespace

void WriteFaceMove(FaceMoveWriter& writer, const FaceMove& move, CPath& path, bool draw) {
  const double tol = TolOf(writer.tolerance);
  if (std::fabs(move.start.x - move.end.x) <= tol && std::fabs(move.start.y - move.end.y) <= tol &&
      std::fabs(move.start.z - move.end.z) <= tol)
    return;
  if (writer.linkPending) {
    if (writer.hasLast) WriteLinkMove(writer, path, writer.last, move.start, draw);
    writer.linkPending = false;
  }
  CFeature f;
  f.set_type(move.kind == 3 ? kFeatRapid : kFeatLine);
  f.set_start(move.start);
  f.set_end(move.end);
  path.append(f);
  if (draw) DrawPathFeature(f);
  writer.last = move.end;
  writer.hasLast = true;
}

FaceStepPlan PlanFaceSteps(double along, double across, int32_t pattern, double stepover,
                           double overhang, double tolerance) {
  FaceStepPlan plan;
  const double tol = TolOf(tolerance);
  const double mag = std::fabs(stepover);
  // A stepover of (nearly) nothing would divide by zero and never end: no passes.
  if (!(mag > tol)) return plan;
  plan.margin = std::min(stepover / 2.0, overhang);
  const double size = pattern == 0 ? std::min(along, across) : across;
  plan.extent = size + plan.margin;
  if (!(plan.extent > 0) || !std::isfinite(plan.extent)) return plan;
  const double whole = std::floor(plan.extent / mag);
  if (whole > 1e9) return plan;  // beyond what a pass count can hold
  int32_t u = int32_t(whole);
  if (plan.extent - whole * mag > tol) ++u;
  plan.count = u;
  plan.step = u > 0 ? plan.extent / u : 0.0;
  return plan;
}

int32_t FaceMillPasses(const FacePassSettings& settings, const CBox3d& box, CLoopReader& widened,
                       FaceMoveWriter& writer, CPath& path, bool draw) {
  if (box.IsEmpty()) return 0;
  const bool alongX = settings.passesAlongX;
  const double along = alongX ? box.max.x - box.min.x : box.max.y - box.min.y;
  const double across = alongX ? box.max.y - box.min.y : box.max.x - box.min.x;
  const FaceStepPlan plan = PlanFaceSteps(along, across, settings.pattern, settings.stepover,
                                          settings.overhang, settings.tolerance);
  if (plan.count <= 0) return 0;
  PassPlanner planner(settings, box, widened, writer, path, draw);
  return planner.run(plan);
}
