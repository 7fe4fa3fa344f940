/*
 * Cuts the stock's top along the pass offsets and then uses that path to decide which parts of a
 * level's passes are written. LinkPasses drives the second half: it takes one connected run of the
 * stock top at a time, finds the pass on the same XY line, and hands both to TrimPassToStock,
 * which flattens them into height profiles over a shared axis and writes the covered stretches
 * with links between them. The stock-top path must therefore exist before the levels are linked.
 * The index into the passes carries over from run to run, so passes are normally met in order and
 * the search wraps only when the next one does not fit.
 */
#include "toolpaths/solidsupport/stock_top.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

namespace {

constexpr OpInfoField<uint8_t> kZigZagFlag{489};
constexpr OpInfoField<int32_t> kExtendMode{3374};

// Slack that lets a feature lying exactly on the level count as reaching it, in spite of rounding.
constexpr double kLevelTol = 1e-10;
constexpr double kVerticalXY = 5e-8;
// The angle tolerance of the path writers: 2.6e-7 radians, in degrees.
constexpr double kAngleTolDeg = 2.6e-7 * 180 / M_PI;

// Marks where one pass ends and a link begins. FindNextPass accepts either end code after either
// start code, so the two kinds are not paired.
bool IsLinkStartCode(const CFeature& f) {
  return f.type == kFeatCTool && (f.u.ctool.code == ConnectStartCT || f.u.ctool.code == RetractStartCT);
}
bool IsLinkEndCode(const CFeature& f) {
  return f.type == kFeatCTool && (f.u.ctool.code == ConnectEndCT || f.u.ctool.code == RetractEndCT);
}

bool HasMotion(CPath& p) { return !p.has_no_moves(false); }

// Falls back on the higher end point when the feature gives no maximum of its own, so an arc that
// bulges above its ends is still judged by its top where that is known.
double HighZ(const CFeature& f) {
  double z = 0;
  if (!f.max_coord(2, z)) z = std::max(f.start().z, f.end().z);
  return z;
}

// Crossings of Z = z strictly inside the feature, ascending.
std::vector<double> LevelCrossings(const CFeature& f, double z) {
  std::vector<ParamPoint> hits;
  std::vector<double> ts;
  if (f.plane_crossings(z, 2, hits))
    for (const ParamPoint& h : hits) ts.push_back(std::clamp(h.t, 0.0, 1.0));
  // Sorted because ExtractStockRun takes the last crossing for the start of a run and the first
  // for its end.
  std::sort(ts.begin(), ts.end());
  return ts;
}

}  // namespace

int32_t ComputeStockTopCuts(VSPathSet* cutSet, const std::vector<double>& offsets, CPath& stockTop,
                            const trOpInfo& info, int32_t tool) {
  SurfaceModel* model = CurrentSurfaceModel();
  // With no model or no cut set the result is 0 and stockTop is left untouched, the same code as a
  // successful run.
  if (!model || !cutSet) return 0;
  VSJob job = CurrentSurfaceParams();
  if ((!job.extendByBox && job.limitToBox) || (job.extendByBox && info.get(kExtendMode) == 0)) {
    job.toolShape = 0;
    job.toolRadius = job.cornerRadius = job.stockTolerance;
  }
  // The engine cuts the part list: the stock faces stand in it while the stock top is cut.
  std::swap(model->partList, model->stockList);
  int32_t r = 0;
  // The stock's tessellations are the current set only while they are cut: the run's own set
  // is what the links over the faces read afterwards.
  TessellationSet* saved = CurrentTessellationSet();
  {
    // Sized after the swap, so the count is that of the stock faces. Errors from here on are kept
    // in r instead of returned, because the set and the two lists must be put back first.
    TessellationSet tessel(model->partList.count);
    // The modeller works in its own units: the stock faces come out in part units only through
    // the part's scale, as the run's own faces do.
    r = TesselateSurfaceFaces(job, *model, tessel, ModellerToFactor(), ModellerFromFactor(), 0.9, false,
                              SurfaceStopRequested, PushSurfaceProgress, PopSurfaceProgress);
    if (r == 0) {
      // Done only after tessellation, which still sees the original floor. The radius is the one
      // chosen above, so where the stock tolerance replaced it, a tolerance of 0.05 lowers the
      // floor by 0.1.
      job.floorLevel -= 2 * job.toolRadius;
      job.extendByBox = 0;
      r = RunCutPlanes(job, *model, cutSet, tessel, offsets, 0, 0, SurfaceStopRequested, PushSurfaceProgress,
                       PopSurfaceProgress);
    }
    if (r == 0) {
      if (!stockTop.is_open()) stockTop.open(2, -1);
      WritePassesSimple(cutSet, stockTop, int16_t(tool), job.cornerRadius, info.get(kZigZagFlag) != 0, true);
    }
  }
  // The local set has been destroyed by now, so the shared pointer has to go back to the saved one
  // before anything reads it.
  SurfaceRun().tessellation = saved;
  std::swap(model->partList, model->stockList);
  return r;
}

// Collects a chain of motion features that join end to end, then cuts it to the part between its
// first and last contact with level z. A dip below z between those two contacts stays in the
// piece. If the chain never reaches the level, piece stays empty but s has still moved past the
// chain. Every call with s below the count advances s, which is what lets the loop in LinkPasses
// end.
void ExtractStockRun(int32_t& s, CPath& stockTop, CPath& piece, double z) {
  const int32_t n = stockTop.count();
  std::vector<std::pair<int32_t, CFeature>> walked;
  bool started = false;
  int32_t startAt = -1;
  double startT = 0;
  TPt3d prevEnd{};
  while (s < n) {
    CFeature f;
    stockTop.get(s, f);
    if (!IsPathMotionType(f.type)) {
      ++s;
      continue;
    }
    // A gap wider than xAccuracy on any axis ends the run. The break comes before s is advanced,
    // so the next call begins with this feature.
    if (!walked.empty()) {
      const TPt3d a = f.start();
      if (std::fabs(a.x - prevEnd.x) > xAccuracy || std::fabs(a.y - prevEnd.y) > xAccuracy ||
          std::fabs(a.z - prevEnd.z) > xAccuracy)
        break;
    }
    ++s;
    prevEnd = f.end();
    walked.emplace_back(s - 1, f);
    // Once the start is known, later features are only gathered; the end is searched for backwards
    // after the walk.
    if (started) continue;
    if (f.start().z > z - kLevelTol) {
      started = true;
      startAt = int32_t(walked.size()) - 1;
      startT = 0;
    } else if (HighZ(f) >= z - kLevelTol) {
      const std::vector<double> ts = LevelCrossings(f, z);
      if (!ts.empty()) {
        started = true;
        startAt = int32_t(walked.size()) - 1;
        startT = ts.back();
      }
    }
  }
  if (!started) return;
  int32_t endAt = -1;
  double endT = 1;
  // Walking back from the last feature finds the end without being misled by dips in the middle.
  // It stops at startAt, since nothing before that belongs to the piece.
  for (int32_t k = int32_t(walked.size()) - 1; k >= startAt && endAt < 0; --k) {
    const CFeature& f = walked[size_t(k)].second;
    if (f.end().z > z - kLevelTol) {
      endAt = k;
      endT = 1;
    } else {
      const std::vector<double> ts = LevelCrossings(f, z);
      if (!ts.empty()) {
        endAt = k;
        endT = ts.front();
      }
    }
  }
  if (endAt < 0) return;
  for (int32_t k = startAt; k <= endAt; ++k) {
    CFeature f = walked[size_t(k)].second;
    double a = k == startAt ? startT : 0, b = k == endAt ? endT : 1;
    // The order turns round when one feature both enters and leaves the level. An arc crossing z
    // at 0.3 and 0.7 gets startT 0.7 and endT 0.3, and the swap keeps 0.3 to 0.7, the part above.
    if (a > b) std::swap(a, b);
    if ((a > 0 || b < 1) && !f.trim_to(a, b, nullptr, nullptr)) continue;
    piece.append(f);
  }
}

int32_t FindNextPass(CPath& passes, int32_t p) {
  const int32_t n = passes.count();
  for (int32_t i = std::max(p, 0); i < n; ++i) {
    CFeature f;
    passes.get(i, f);
    if (IsLinkStartCode(f)) {
      // Motion inside a link region must not be taken for a pass, so everything up to the end code
      // is skipped. A region that is never closed runs to the end of the path and gives -1.
      for (++i; i < n; ++i) {
        passes.get(i, f);
        if (IsLinkEndCode(f)) break;
      }
      continue;
    }
    if (IsPathMotionType(f.type)) return i;
  }
  return -1;
}

int32_t CopyPassBody(CPath& passes, int32_t p, CPath& pass) {
  const int32_t n = passes.count();
  int32_t i = p;
  for (; i < n; ++i) {
    CFeature f;
    passes.get(i, f);
    // The link start itself is not copied and its index is returned, so a following FindNextPass
    // starts on the link and steps over it.
    if (IsLinkStartCode(f)) break;
    pass.append(f);
  }
  return i;
}

// Vertical features are passed over because they have no XY direction for SameLine to compare. On
// false, out holds the last feature read, if there was one.
bool FirstNonVerticalMotion(CPath& path, CFeature& out) {
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, out);
    if (IsNonVerticalMotion(out)) return true;
  }
  return false;
}

// Compares a's XY direction with the direction from a's start to one end of b, ignoring sense.
// With a from (0,0) to (10,0), an end of b at (30,0) or (-5,0) passes, while (30,1) gives a cosine
// of about 0.99945 and fails. The limit of 1e-10 on the cosine is an angle of about 1.4e-5
// radians.
bool SameLine(const CFeature& a, const CFeature& b) {
  if (!IsPathMotionType(a.type) || !IsPathMotionType(b.type)) return false;
  auto unit = [](double x, double y) {
    const double l = std::hypot(x, y);
    // A direction too short to normalise becomes the X axis instead of dividing by zero.
    return l <= 1e-15 ? std::pair<double, double>{1, 0} : std::pair<double, double>{x / l, y / l};
  };
  const TPt3d as = a.start(), ae = a.end();
  const auto u = unit(ae.x - as.x, ae.y - as.y);
  TPt3d q = b.end();
  // When b ends where a starts, that point gives no direction, so b's other end is used.
  if (std::fabs(q.x - as.x) <= xAccuracy && std::fabs(q.y - as.y) <= xAccuracy && std::fabs(q.z - as.z) <= xAccuracy)
    q = b.start();
  const auto v = unit(q.x - as.x, q.y - as.y);
  return std::fabs(std::fabs(u.first * v.first + u.second * v.second) - 1) <= 1e-10;
}

namespace {

// From p to end (exclusive), the first pass on ref's line copied into pass; the index after it,
// or -1 when none.
int32_t FindMatchingPass(CPath& passes, int32_t p, int32_t end, const CFeature& ref, CPath& pass) {
  while (p < end) {
    const int32_t at = FindNextPass(passes, p);
    if (at < 0 || at >= end) return -1;
    CFeature f;
    passes.get(at, f);
    if (SameLine(ref, f)) return CopyPassBody(passes, at, pass);
    // On to the next pass: past the link that ends this one.
    int32_t i = at + 1;
    for (; i < end; ++i) {
      passes.get(i, f);
      if (IsLinkStartCode(f)) break;
    }
    p = i;
  }
  return -1;
}

}  // namespace

bool FindPassFrom(CPath& passes, int32_t& p, const CFeature& ref, CPath& pass) {
  const int32_t n = passes.count();
  int32_t after = FindMatchingPass(passes, p, n, ref, pass);
  // The second search covers only the passes that begin before the old p, so no pass is tried
  // twice. When nothing matches, p keeps its value and pass stays empty.
  if (after < 0 && p > 0) after = FindMatchingPass(passes, 0, p, ref, pass);
  if (after < 0) return false;
  // Zero stands for having used the last pass; LinkPasses relies on it to stop looking for further
  // passes on the same line.
  p = after >= n ? 0 : after;
  return true;
}

namespace {

struct PlanePt {
  double x, y;  // along the pass from its start, height
};

// The polyline of a path's motion features, each point with its world position and, for the
// pass, the feature index and parameter it came from.
struct ProfilePt {
  PlanePt q;
  TPt3d world;
  int32_t index;
  double t;
};

// Projects the feature onto the axis that starts at ps and runs along (dx, dy). Pass and stock run
// are both given the pass's own ps and direction, which is what makes their x values comparable.
void AddFeaturePoints(const CFeature& f, int32_t index, double step, const TPt3d& ps, double dx, double dy,
                      std::vector<ProfilePt>& out) {
  auto plane = [&](const TPt3d& p) { return PlanePt{(p.x - ps.x) * dx + (p.y - ps.y) * dy, p.z}; };
  if (IsStraightKind(f) || f.type == kFeatLineIJK) {
    out.push_back({plane(f.start()), f.start(), index, 0});
    out.push_back({plane(f.end()), f.end(), index, 1});
    return;
  }
  std::vector<TPt3d> pts;
  // A curve that cannot be stepped is reduced to its chord, so at least two points always come
  // out.
  if (!f.step_points(step > 0 ? step : xAccuracy, pts) || pts.size() < 2) pts = {f.start(), f.end()};
  for (size_t k = 0; k < pts.size(); ++k) {
    // The ends get exactly 0 and 1 instead of a computed parameter, so an uncut feature is not
    // trimmed by a rounding remainder.
    const double t = k == 0 ? 0 : k + 1 == pts.size() ? 1 : std::clamp(f.param(pts[k]), 0.0, 1.0);
    out.push_back({plane(pts[k]), pts[k], index, t});
  }
}

// The stock-top height at x over a run's profile; -inf outside it.
class StockHeight {
 public:
  explicit StockHeight(std::vector<PlanePt> pts) : p_(std::move(pts)) {
    // A run cut against the pass direction is turned round, so that its x values rise and the
    // quick lookup can be used.
    if (p_.size() >= 2 && p_.front().x > p_.back().x) std::reverse(p_.begin(), p_.end());
    monotone_ = true;
    for (size_t i = 1; i < p_.size(); ++i)
      if (p_[i].x < p_[i - 1].x) monotone_ = false;
    for (const PlanePt& q : p_) xs_.push_back(q.x);
    // Sorted even for a profile that doubles back, because Breaks searches these values by
    // bisection. In that case they no longer match p_ by index, and the height is found by trying
    // every segment.
    if (!monotone_) std::sort(xs_.begin(), xs_.end());
  }
  double operator()(double x) const {
    double best = -std::numeric_limits<double>::infinity();
    if (p_.size() < 2) return best;
    if (monotone_) {
      if (x < p_.front().x || x > p_.back().x) return best;
      // Finds the segment holding x, and its neighbours are tried as well. For points (0,8),
      // (10,8), (10,5), (20,5) and x = 10 the search lands on the segment at height 5, while the
      // vertical one before it gives 8, which is the answer.
      size_t k = size_t(std::upper_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
      if (k == 0) k = 1;
      if (k >= p_.size()) k = p_.size() - 1;
      // Over a vertical step of the profile the higher side counts.
      for (size_t j : {k, k + 1 < p_.size() ? k + 1 : k, k > 1 ? k - 1 : k}) best = std::max(best, On(j, x));
      return best;
    }
    for (size_t j = 1; j < p_.size(); ++j) best = std::max(best, On(j, x));
    return best;
  }
  // The profile's x values inside (a, b), ascending.
  void Breaks(double a, double b, std::vector<double>& out) const {
    if (a > b) std::swap(a, b);
    auto it = std::upper_bound(xs_.begin(), xs_.end(), a);
    for (; it != xs_.end() && *it < b; ++it) out.push_back(*it);
  }

 private:
  // Height on the segment from point j-1 to point j, so j must be at least 1. A segment without
  // width gives its higher end, which avoids dividing by zero.
  double On(size_t j, double x) const {
    const PlanePt& a = p_[j - 1];
    const PlanePt& b = p_[j];
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (x < lo || x > hi) return -std::numeric_limits<double>::infinity();
    if (hi - lo <= 1e-15) return std::max(a.y, b.y);
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  std::vector<PlanePt> p_;
  std::vector<double> xs_;
  bool monotone_ = true;
};

// A place on the pass: the feature index and parameter for trimming curves, and the world point
// for setting straight ends exactly.
struct TrimEnd {
  int32_t index;
  double t;
  TPt3d p;
};
struct TrimRecord {
  TrimEnd start, end;
};

// The stretches of the pass profile under the stock profile, in pass order.
std::vector<TrimRecord> CoveredStretches(const std::vector<ProfilePt>& pass, const StockHeight& stock) {
  std::vector<TrimRecord> out;
  bool inside = false;
  TrimEnd open{};
  auto lerp = [](const ProfilePt& a, const ProfilePt& b, double s) {
    TrimEnd e;
    e.index = a.index;
    e.t = a.t + (b.t - a.t) * s;
    e.p = {a.world.x + (b.world.x - a.world.x) * s, a.world.y + (b.world.y - a.world.y) * s,
           a.world.z + (b.world.z - a.world.z) * s};
    return e;
  };
  // Positive where the stock is above the pass. Beyond the stock run the height is minus infinity,
  // so the pass counts as uncovered there.
  auto gap = [&](const ProfilePt& a, const ProfilePt& b, double s) {
    const double x = a.q.x + (b.q.x - a.q.x) * s, y = a.q.y + (b.q.y - a.q.y) * s;
    return stock(x) - y;
  };
  std::vector<double> cuts;
  for (size_t k = 1; k < pass.size(); ++k) {
    const ProfilePt& a = pass[k - 1];
    const ProfilePt& b = pass[k];
    if (a.index != b.index) continue;  // points of two features: the features meet there
    cuts.clear();
    cuts.push_back(0);
    const double dx = b.q.x - a.q.x;
    // A vertical pass move has no width to split, so it is treated as one piece whose gap changes
    // with height alone.
    if (std::fabs(dx) > 1e-15) {
      std::vector<double> xs;
      stock.Breaks(a.q.x, b.q.x, xs);
      for (double x : xs) cuts.push_back((x - a.q.x) / dx);
      // Breaks returns rising x values, which become falling fractions when the pass runs towards
      // smaller x.
      std::sort(cuts.begin(), cuts.end());
    }
    cuts.push_back(1);
    for (size_t c = 1; c < cuts.size(); ++c) {
      const double s0 = cuts[c - 1], s1 = cuts[c];
      if (s1 - s0 <= 0) continue;
      // Over one sub-stretch both profiles are straight, or the stock run is not there at all
      // (its height -inf): the gap is sampled a hair inside either end.
      const double e0 = s0 + (s1 - s0) * 1e-9, e1 = s1 - (s1 - s0) * 1e-9;
      const double g0 = gap(a, b, e0), g1 = gap(a, b, e1);
      const bool in0 = g0 > 0, in1 = g1 > 0;
      // Coverage ended exactly at a break, such as a step in the stock or the end of its run, so
      // the stretch closes at s0 and not at a crossing.
      if (inside && !in0) {
        out.push_back({open, lerp(a, b, s0)});
        inside = false;
      }
      if (!inside && in0) {
        open = lerp(a, b, s0);
        inside = true;
      }
      // Both gaps must be finite, as the division means nothing otherwise; a missing stock run is
      // handled at the break instead. Gaps of 2 and -1 put the crossing two thirds of the way
      // along the piece.
      if (in0 != in1 && std::isfinite(g0) && std::isfinite(g1)) {
        // The profiles cross inside: exactly at the zero of the linear gap.
        const double s = e0 + (e1 - e0) * g0 / (g0 - g1);
        if (in0) out.push_back({open, lerp(a, b, s)});
        else open = lerp(a, b, s);
        inside = in1;
      }
    }
  }
  // The pass ended while still covered, so its last point closes the open stretch.
  if (inside && !pass.empty()) {
    const ProfilePt& l = pass.back();
    out.push_back({open, {l.index, l.t, l.world}});
  }
  return out;
}

bool NearlyFlatAndTiny(const CFeature& f) {
  const TPt3d a = f.start(), b = f.end();
  return std::fabs(b.z - a.z) < 0.001 * xAccuracy && std::fabs(b.x - a.x) <= 0.01 && std::fabs(b.y - a.y) <= 0.01;
}
bool Vertical(const CFeature& f, bool rising) {
  const TPt3d a = f.start(), b = f.end();
  return IsPathMotionType(f.type) && std::fabs(b.x - a.x) <= kVerticalXY && std::fabs(b.y - a.y) <= kVerticalXY &&
         (rising ? b.z > a.z : b.z < a.z);
}

// Drops a vertical rise at the front, with or without a tiny flat move before it, and a vertical
// fall followed by a tiny flat move at the back. The size is tested again before each step because
// an earlier one may have shortened the piece, and one of two features or fewer is left alone.
void CleanPiece(std::vector<CFeature>& piece) {
  if (piece.size() <= 2) return;
  if (Vertical(piece.front(), true)) piece.erase(piece.begin());
  if (piece.size() > 2 && NearlyFlatAndTiny(piece[0]) && Vertical(piece[1], true))
    piece.erase(piece.begin(), piece.begin() + 2);
  if (piece.size() > 2 && Vertical(piece[piece.size() - 2], false) && NearlyFlatAndTiny(piece.back()))
    piece.resize(piece.size() - 2);
}

}  // namespace

int32_t TrimPassToStock(CPath& pass, CPath& stockRun, CPath& out, const trOpInfo& info, int32_t tool,
                        bool& fullLinkFirst) {
  TPt3d ps{}, pe{};
  if (!pass.first_point(&ps, nullptr) || !pass.last_point(&pe, nullptr)) return 0;
  double dx = pe.x - ps.x, dy = pe.y - ps.y;
  const double len = std::hypot(dx, dy);
  // A pass whose ends share the same XY has no direction, so X is used as the axis.
  if (len < 1e-15) dx = 1, dy = 0;
  else dx /= len, dy /= len;
  const double step = PathTolerance();

  std::vector<ProfilePt> passPts, stockPts;
  for (int32_t i = 0; i < pass.count(); ++i) {
    CFeature f;
    pass.get(i, f);
    if (IsPathMotionType(f.type)) AddFeaturePoints(f, i, step, ps, dx, dy, passPts);
  }
  for (int32_t i = 0; i < stockRun.count(); ++i) {
    CFeature f;
    stockRun.get(i, f);
    if (IsPathMotionType(f.type)) AddFeaturePoints(f, i, step, ps, dx, dy, stockPts);
  }
  std::vector<PlanePt> sp;
  for (const ProfilePt& q : stockPts) sp.push_back(q.q);
  const StockHeight stock(std::move(sp));

  for (const TrimRecord& r : CoveredStretches(passPts, stock)) {
    std::vector<CFeature> piece;
    for (int32_t i = r.start.index; i <= r.end.index; ++i) {
      CFeature f;
      pass.get(i, f);
      // Features without motion that lie inside the stretch travel with it unchanged.
      if (!IsPathMotionType(f.type)) {
        piece.push_back(f);
        continue;
      }
      const bool first = i == r.start.index, last = i == r.end.index;
      if (IsStraightKind(f) || f.type == kFeatLineIJK) {
        // Straight features take the exact end points of the stretch, while curves are trimmed by
        // parameter and given the same points as targets.
        if (first) f.set_start(r.start.p);
        if (last) f.trFeature::set_end(r.end.p);
      } else {
        const double a = first ? r.start.t : 0, b = last ? r.end.t : 1;
        if ((a > 0 || b < 1) && !f.trim_to(a, b, first ? &r.start.p : nullptr, last ? &r.end.p : nullptr)) continue;
      }
      piece.push_back(f);
    }
    CleanPiece(piece);
    const auto firstMotion = std::find_if(piece.begin(), piece.end(),
                                          [](const CFeature& f) { return IsPathMotionType(f.type); });
    // A stretch with no motion left gets no link and does not clear fullLinkFirst.
    if (firstMotion == piece.end()) continue;
    TPt3d last{};
    int32_t lastIndex = -1;
    // The link is written before the piece because it starts from the last point in out. With
    // nothing in out yet, the piece goes in without a link.
    if (out.last_point(&last, &lastIndex)) {
      const TPt3d start = firstMotion->start();
      if (fullLinkFirst) {
        CFeature prev;
        out.get(lastIndex, prev);
        TPt3d from{prev.start().x - prev.end().x, prev.start().y - prev.end().y, 0};
        const double l = std::hypot(from.x, from.y);
        // The feature before the link was vertical, so a direction square to the jump is used. A
        // jump of (3, 4) gives (-0.8, 0.6), and a jump without XY length gives the X axis.
        if (l <= 1e-15) {
          const double gx = start.x - last.x, gy = start.y - last.y, gl = std::hypot(gx, gy);
          from = gl > 0 ? TPt3d{-gy / gl, gx / gl, 0} : TPt3d{1, 0, 0};
        } else {
          from = {from.x / l, from.y / l, 0};
        }
        TPt3d to{};
        if (!firstMotion->tangent_at(0, to)) to = {dx, dy, 0};
        if (const int32_t e = LinkAcross(out, &from, &to, prev.start(), last, start, info, tool); e != 0) return e;
      } else {
        LinkMove(out, last, start, ShowPasses() != 0, &info);
      }
    }
    {
      // The buffer lives only in this block, so it is gone before the next stretch asks out for
      // its last point.
      PathBuffer buffer(&out, PathBufParams(0, 1, 1, PathTolerance(), kAngleTolDeg));
      for (const CFeature& f : piece) buffer.add(f);
    }
    fullLinkFirst = false;
  }
  return 0;
}

int32_t LinkPasses(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool, double levelZ) {
  if (!stockTop) {
    // The display setting is shared state, so it is forced on for the writing and put back
    // afterwards.
    const int32_t saved = ShowPasses();
    SetShowPasses(1);
    TPt3d last{}, first{};
    if (out.last_point(&last, nullptr) && passes.first_point(&first, nullptr)) LinkMove(out, last, first, true, &info);
    for (int32_t i = 0; i < passes.count(); ++i) {
      CFeature f;
      passes.get(i, f);
      AppendAndShow(f, out);
    }
    SetShowPasses(saved);
    return 0;
  }
  const int32_t n = stockTop->count();
  int32_t stockIndex = 0, passIndex = 0;
  bool first = true;
  while (stockIndex < n) {
    if (SurfaceStopRequested()) return -5256;
    CPath run;
    if (!run.open(2, -1)) return -5262;
    ExtractStockRun(stockIndex, *stockTop, run, levelZ);
    CFeature ref;
    if (HasMotion(run) && FirstNonVerticalMotion(run, ref)) {
      CPath pass;
      if (!pass.open(2, -1)) return -5262;
      FindPassFrom(passes, passIndex, ref, pass);
      // The first run of the level is joined by LinkMove and later ones by LinkAcross. Whether the
      // first run wrote anything makes no difference to this.
      bool fullLink = !first;
      // One line can hold several passes separated by links, and each is trimmed against the same
      // run. The loop ends at the first pass on another line, leaving passIndex just before it for
      // the next run.
      while (HasMotion(pass)) {
        const int32_t saved = ShowPasses();
        SetShowPasses(1);
        const int32_t e = TrimPassToStock(pass, run, out, info, tool, fullLink);
        // Restored before the error check, so a failed link does not leave the display setting
        // changed.
        SetShowPasses(saved);
        if (e != 0) return e;
        if (passIndex == 0) break;
        // CopyPassBody appends, so the pass already trimmed has to be removed first.
        pass.clear();
        const int32_t at = FindNextPass(passes, passIndex);
        if (at < 0) break;
        CFeature next;
        passes.get(at, next);
        if (!SameLine(ref, next)) break;
        passIndex = CopyPassBody(passes, at, pass);
        if (passIndex >= passes.count()) passIndex = 0;
      }
      pass.close();
    }
    run.close();
    first = false;
  }
  return 0;
}
