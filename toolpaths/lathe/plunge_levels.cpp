// Plunge roughing levels: where the plunges go (stepped along the profile or at a fixed step),
// the plunge lines at those positions, the slabs of a deep groove and the order they are cut in,
// and the run over one region or slab.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "services/alerts.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/plunge_rough.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace OP = OpInfoPlunge;

namespace {

// The probe in VerticalHits runs from y = 100000 down to y = -100000, so geometry beyond that
// height is not met.
constexpr double kReach = 100000.0;
// Height tolerance for slab edges and rows; the tests made along X use RoughTol() instead.
constexpr double kSameY = 0.00005;
// The cut edges of a split carry this move class: they are stock, not profile.
constexpr int kSplitEdgeClass = 1;

// The hits of the vertical line at x with elements first..last of path, top first.
RoughHitList VerticalHits(CPath* path, int32_t first, int32_t last, const CPathRgn* region,
                          double x, bool filtered) {
  RoughHitList out;
  // A missing path or an empty element range gives an empty list, which the level builders treat
  // as no plunge at this X.
  if (!path || first < 0 || last < first) return out;
  CPathReader rd(path, first, last);
  FeaturePair pair;
  pair.set_line_probe(TPt3d{x, kReach, 0}, TPt3d{x, -kReach, 0});
  pair.mode = (region && region->direction() == 0) ? 0 : 1;
  pair.callback_flag = 0;
  CollectLoopIntersections(rd, nullptr, pair, filtered ? &ProbeTransitionsStrict : nullptr);
  for (const LoopHit& h : pair.hits) out.push_back(RoughHit{TPt3d{h.point[0], h.point[1], 0}, h.index, 0});
  // The level code relies on this order: after the sort, hit 0 is where a plunge enters and hit 1
  // is where it must stop. Hits at equal height keep the order they were collected in.
  std::stable_sort(out.begin(), out.end(),
                   [](const RoughHit& a, const RoughHit& b) { return a.point.y > b.point.y; });
  return out;
}

RoughHitList BoundaryHits(RoughRun& run, double x) {
  const RoughBoundary& b = run.boundary;
  return VerticalHits(b.path, b.first, b.last, b.region, x, true);
}

// Whether a straight element of the current boundary shape runs down the vertical line at x.
bool RunsAlongWall(RoughRun& run, double x) {
  const RoughBoundary& b = run.boundary;
  const double tol = RoughTol();
  CFeature f;
  for (int32_t k = b.first; b.path && k >= 0 && k <= b.last; ++k) {
    // Arcs are passed over because both ends of an arc can lie on x while the arc itself bulges
    // away from it.
    if (!b.path->get(k, f) || !IsPathMotionType(f.type) || IsCircleKind(f.type)) continue;
    // Both ends must lie on x and differ in height by more than the tolerance, so a tiny leftover
    // element does not count as a wall.
    if (std::fabs(f.start().x - x) <= tol && std::fabs(f.end().x - x) <= tol &&
        std::fabs(f.start().y - f.end().y) > tol)
      return true;
  }
  return false;
}

// An element counts as profile when it has no move class or when bits 1 and 8 of the class are
// clear. Class 0, set by MarkSlabFloor, passes; kSplitEdgeClass does not, which keeps the plunge
// positions off split edges.
bool IsProfile(const CFeature& f) {
  const int n = f.nibble(0);
  return n < 0 || (n & 9) == 0;
}

// Steps along one piece of the profile (its X extent split into equal steps no longer than the
// plunge step); the piece's start is given only when the walk begins there.
void StepPiece(const TPt3d& s, const TPt3d& e, double step, bool& restart,
               std::vector<double>& out) {
  const double tol = RoughTol();
  const double d = e.x - s.x;
  // A vertical piece gives no position and leaves restart untouched, so the next piece that has
  // some width still gives its start.
  if (std::fabs(d) <= tol) return;
  // With a width of 10 and a step of 3, n starts at 3; 10 / 3 is not the step, so n becomes 4 and
  // the positions are 2.5 apart. With a width of 9, n stays 3. The test for n == 0 comes first
  // because a piece shorter than the step would otherwise divide by zero.
  int32_t n = step > tol ? int32_t(std::floor(std::fabs(d) / step)) : 1;
  if (n == 0 || std::fabs(step - std::fabs(d) / n) > tol) ++n;
  const double h = d / n;
  // Later pieces leave out their start, since it is the end that the piece before has already
  // pushed.
  if (restart) out.push_back(s.x);
  restart = false;
  for (int32_t j = 1; j <= n; ++j) out.push_back(s.x + h * j);
}

// Keeps the first two hits of an even list; an odd list is tried again a little aside.
RoughHitList PairedHits(const std::function<RoughHitList(double)>& hits, double& x, double shift,
                        int attempts) {
  // The caller's x moves with each retry and stays at the last place tried. The list can still be
  // odd after the last attempt, and an even one comes back at its full length, so the caller
  // checks and trims it.
  RoughHitList h = hits(x);
  for (int a = 1; a < attempts && h.size() % 2 != 0; ++a) {
    x += shift;
    h = hits(x);
  }
  return h;
}

void Extend(double& lo, double& hi, double a, double b) {
  lo = std::min({lo, a, b});
  hi = std::max({hi, a, b});
}

// The highest (top) or lowest point of the slab's boundary, and the X range of the horizontal
// elements there.
void SlabEdge(CPathRgn& region, bool top, double& y, double& xmin, double& xmax) {
  // any tells that a height has been found, ranged that the X range comes from horizontal
  // elements. With no usable element the three outputs stay as the caller set them.
  bool any = false;
  bool ranged = false;
  CPath* path = region.path();
  CFeature f;
  for (int32_t k = 0; path && k < path->count(); ++k) {
    if (!path->get(k, f) || !IsPathMotionType(f.type)) continue;
    CBox3d box;
    if (!f.bbox(box)) continue;
    const double fy = top ? box.max.y : box.min.y;
    const bool horizontal = std::fabs(f.start().y - f.end().y) <= kSameY &&
                            std::fabs(f.start().y - fy) <= kSameY;
    const bool better = !any || (top ? fy > y + kSameY : fy < y - kSameY);
    if (better) {
      any = true;
      y = fy;
      // A new best height drops the old range. Until a horizontal element turns up at this height,
      // the range is the single start X of the element that reached it.
      xmin = xmax = f.start().x;
      ranged = horizontal;
      if (horizontal) Extend(xmin, xmax, f.start().x, f.end().x);
    } else if (std::fabs(fy - y) <= kSameY && horizontal) {
      // The first horizontal element replaces a range left by a sloping one. If a slope starting
      // at x = 2 reaches the height first and a horizontal element from 4 to 9 follows, the range
      // becomes 4 to 9, not 2 to 9.
      if (!ranged) {
        xmin = xmax = f.start().x;
        ranged = true;
      }
      Extend(xmin, xmax, f.start().x, f.end().x);
    }
  }
}

bool Inside(double v, double lo, double hi) { return v > lo && v < hi; }

void CutCopyAt(CPathRgn& region, int axis, double p, bool keepHigh) {
  CPathRgn high(region.direction(), region.z()), low(region.direction(), region.z());
  // The region is replaced after the split has filled both halves, as it is also the split's
  // input.
  SplitRgnByPlane(region, axis, p, kSplitEdgeClass, high, low);
  region = keepHigh ? high : low;
}

// The floor a split left on a slab is plunged along as its profile: the slab is stepped across
// its whole width, while the same edge stays stock on the top of the slab below.
void MarkSlabFloor(CPathRgn& slab, double y) {
  CPath* path = slab.path();
  const double tol = RoughTol();
  CFeature f;
  for (int32_t k = 0; path && k < path->count(); ++k) {
    if (!path->get(k, f) || !IsPathMotionType(f.type)) continue;
    // Both ends must lie at the split height, so walls that merely end on the floor keep their
    // class.
    if (std::fabs(f.start().y - y) > tol || std::fabs(f.end().y - y) > tol) continue;
    // Class 0 makes IsProfile accept the floor, so PlungePositions can step along it.
    f.set_nibble(0, 0, true);
    path->put(k, f);
  }
}

void ExactLevelsOfPair(RoughRun& run, RoughContext& ctx) {
  if (ctx.cut_copy.shape_count() == 0) return;
  // The lines are found once on the whole region, while cut_copy is still undivided;
  // FilterExactLevels later cuts them again for each slab.
  const CBox3d box = LevelBox(ctx.material_copy, ctx.cut_copy, 0);
  ExactPlungeLevels(run, ctx.cut_copy, 0, box, ctx.exact_levels);
}

CBox3d BoundaryBox(RoughRun& run) {
  CBox3d box;
  const RoughBoundary& b = run.boundary;
  if (b.path) b.path->bbox_2d(box, b.first, b.last);
  return box;
}

// Each plunge line is a cut of its own: recorded as one path, the lines would be joined end to
// start, and the tool swept along those joins, across the part between a plunge's bottom and the
// next one's top.
void StorePlungeCuts(RoughRun& run) {
  for (const RoughHitList& line : run.levels) {
    if (line.size() < 2) continue;
    StockCutGuard guard;
    CFeature f = MakeLatheMove(kFeatLine, line[0].point, line[1].point);
    // The hits are in the work frame, and by now run.frame takes work to part, the frame in which
    // the cut is recorded.
    f.transform(run.frame);
    AddStockCutFeature(f);
    EndStockCut(false, false);
  }
}

void RunSlabPlunges(PlungeRun& p, bool join) {
  RoughRun& run = *p.run;
  RoughContext& ctx = *p.ctx;
  const trOpInfo& info = *run.info;
  p.first_plunge = true;
  p.mode2 = info.get(OP::kMoveMode) == 2;
  p.d1 = -std::fabs(info.get(OP::kPeckDepth));
  p.r1 = -std::fabs(info.get(OP::kRetract));
  const bool exact = info.get(OP::kExactLevels) != 0;
  for (size_t j = 0; j < p.slabs.size(); ++j) {
    const PlungeSlab& slab = p.slabs[j];
    // The frame is set anew for each slab: CutAtLimitLine uses it from part to work, but the
    // plunge moves use it from work to part, so the frame left by one slab cannot serve the next.
    if (!SetRoughFrame(run, info)) return;
    // slab.index points into the context's lists, which keep the order in which the slabs were
    // made; j is the place in cutting order. The work regions are copies, so the lists stay as
    // they were.
    ctx.material_work = ctx.material_slabs[size_t(slab.index)];
    ctx.cut_work = ctx.cut_slabs[size_t(slab.index)];
    if (ctx.cut_work.shape_count() == 0) continue;
    p.ranges = PrepareRoughPaths(run, ctx);
    // Move mode 0 retracts to the common top in every slab. The other modes do so just in the
    // first slab, and not when roughing from the remaining stock.
    const bool fromTop =
        info.get(OP::kMoveMode) == 0 || (!RoughFromRemaining(info) && j == 0);
    // The first slab takes the caller's choice. A later one joins when it lies directly below the
    // slab cut just before it, and starts apart when the order jumps to another branch.
    bool joined = join;
    if (j > 0) {
      const std::vector<int32_t>& kids = p.slabs[j - 1].children;
      joined = std::find(kids.begin(), kids.end(), slab.index) != kids.end();
    }
    PlungeRegion(p, ctx.material_work, ctx.cut_work, exact ? &ctx.exact_levels : nullptr,
                 fromTop, joined, ctx.top, j + 1 == p.slabs.size());
  }
}

}  // namespace

double IDODSign(int32_t code) { return code == 0 || code == 3 ? 1.0 : -1.0; }

std::vector<double> PlungePositions(RoughRun& run) {
  std::vector<double> out;
  const RoughBoundary& b = run.boundary;
  if (!b.path || b.first < 0 || b.last < b.first) return out;
  const int32_t n = b.last - b.first + 1;
  // Wraps k around the element range, negative values too: with first = 10 and n = 5, k = 7 gives
  // 12 and k = -1 gives 14.
  const auto at = [&](int32_t k) { return b.first + ((k % n) + n) % n; };
  CFeature f;
  int32_t off = -1;
  // The search starts from a non-profile element so that a profile run crossing the end of the
  // range stays whole. With elements 0 to 4 where only 2 is stock, the run is 3, 4, 0, 1. If every
  // element is profile there is no such start and no position is given.
  for (int32_t k = 0; k < n && off < 0; ++k)
    if (b.path->get(at(k), f) && !IsProfile(f)) off = k;
  if (off < 0) return out;
  std::vector<int32_t> run_;  // the profile run after the first non-profile element
  for (int32_t k = off + 1; k < off + n; ++k) {
    if (!b.path->get(at(k), f)) break;
    if (IsProfile(f)) {
      run_.push_back(at(k));
    } else if (!run_.empty()) {
      // The walk ends at the first non-profile element after the run, so a second profile run in
      // the same shape is not stepped.
      break;
    }
  }
  if (run_.empty()) return out;
  const double step = std::fabs(run.info->get(OP::kStep));
  // One flag serves the whole walk, so the start of the run is given once and not again at each
  // element.
  bool restart = true;
  if (run.info->get(OP::kFromMiddle) == 0) {
    for (int32_t e : run_)
      if (b.path->get(e, f)) StepPiece(f.start(), f.end(), step, restart, out);
    return out;
  }
  // From the middle: forward to the end of the run, then back from the middle to its start.
  CFeature first, last;
  b.path->get(run_.front(), first);
  b.path->get(run_.back(), last);
  const double midX = (first.start().x + last.end().x) / 2;
  const RoughHitList hits = BoundaryHits(run, midX);
  // Fallback when the line at midX does not end on the run: the middle element by count, started
  // from its own midpoint.
  size_t mid = (run_.size() - 1) / 2;
  TPt3d midPoint{0, 0, 0};
  bool found = false;
  if (hits.size() >= 2) {
    // hits[1] is the bottom hit, the place where a plunge at midX would land, so its element is
    // where both halves of the walk begin.
    const auto it = std::find(run_.begin(), run_.end(), hits[1].element);
    if (it != run_.end()) {
      mid = size_t(it - run_.begin());
      midPoint = hits[1].point;
      found = true;
    }
  } else {
    OK_Alert("bad number of hits in PlungeH", "", "");
  }
  b.path->get(run_[mid], f);
  if (!found) midPoint = f.point_at(0.5);
  // The middle is given on the way forward, which clears restart, so the way back does not repeat
  // it. For a flat run from 0 to 10 with a step of 2.5 the positions are 5, 7.5, 10, 2.5, 0.
  // TurnIndex depends on this order to find where the walk changes sides.
  StepPiece(midPoint, f.end(), step, restart, out);
  for (size_t k = mid + 1; k < run_.size(); ++k)
    if (b.path->get(run_[k], f)) StepPiece(f.start(), f.end(), step, restart, out);
  b.path->get(run_[mid], f);
  StepPiece(midPoint, f.start(), step, restart, out);
  // Counts down from mid - 1 to 0 without the unsigned index wrapping; with mid == 0 the loop does
  // not run.
  for (size_t k = mid; k-- > 0;)
    if (b.path->get(run_[k], f)) StepPiece(f.end(), f.start(), step, restart, out);
  return out;
}

void CalculatePlungeLevels(RoughRun& run, double x) {
  const double tol = RoughTol();
  // PairedHits may shift x, but the wall test and the lines beside the wall need the position that
  // was asked for.
  const double at = x;
  RoughHitList hits =
      PairedHits([&](double where) { return BoundaryHits(run, where); }, x, 2 * tol, 2);
  if (hits.size() % 2 != 0) {
    OK_Alert("odd number of hits in 'CalculatePlungeLevels'", "", "");
    hits.clear();
  }
  // Keeps the top pair. With hits at 10, 6, 4 and 1 the plunge runs from 10 to 6 and stops before
  // the material that must stay between 6 and 4.
  if (hits.size() > 2) hits.resize(2);
  if (RunsAlongWall(run, at)) {
    // A line down a wall meets the wall's whole length, and where it stops is a matter of which
    // end the crossing test keeps: the plunge beside the wall goes as deep as the line just off
    // the wall on either side, on the wall itself.
    for (double side : {-1.0, 1.0}) {
      RoughHitList h = BoundaryHits(run, at + side * 2 * tol);
      if (h.size() < 2 || h.size() % 2 != 0) continue;
      h.resize(2);
      // A line beside the wall is taken when it reaches deeper than the one held by more than the
      // tolerance, so of the two sides the deeper one wins.
      if (!hits.empty() && h[1].point.y >= hits[1].point.y - tol) continue;
      // The hits were taken 2 * tol aside; their X goes back so that the plunge runs on the wall
      // position itself.
      h[0].point.x = h[1].point.x = at;
      hits = h;
    }
  }
  // An X without a usable pair adds no level, so there can be fewer levels than positions, and
  // every entry holds exactly two hits.
  if (!hits.empty()) run.levels.push_back(hits);
}

void ExactPlungeLevels(RoughRun& run, CPathRgn& cut, int32_t shape, const CBox3d& box,
                       std::vector<RoughHitList>& list) {
  list.clear();
  // The list is already cleared here, so a bad shape index leaves it empty, and PlungeRegion then
  // goes back to stepping along the profile.
  if (shape < 0 || shape >= cut.shape_count()) return;
  const CPathShape& sh = cut.shapes()[size_t(shape)];
  const auto hitsAt = [&](double x) {
    RoughHitList h = VerticalHits(cut.path(), sh.first, sh.last, &cut, x, true);
    if (h.size() % 2 != 0) {
      OK_Alert("odd number of hits in 'ExactPlungeLevels'", "", "");
      h.clear();
    }
    if (h.size() > 2) h.resize(2);
    return h;
  };
  const trOpInfo& info = *run.info;
  double s = std::fabs(info.get(OP::kStep));
  // Side 0 walks towards larger X from the left of the box, any other side towards smaller X from
  // the right.
  if (run.side != 0) s = -s;
  if (std::fabs(s) <= RoughTol()) return;  // no step: no fixed positions
  const bool middle = info.get(OP::kFromMiddle) != 0;
  const double mid = (box.min.x + box.max.x) / 2;
  double x = middle ? mid : (run.side == 0 ? box.min.x : box.max.x);
  RoughHitList hits = hitsAt(x);
  // A line on the very edge of the box may find no pair, so the walk gets one more chance a full
  // step inside.
  if (hits.empty() && !middle) {
    x += s;
    hits = hitsAt(x);
  }
  const auto walk = [&](double dx) {
    // The walk ends at the first X without a pair, which is also what stops it once it leaves the
    // shape. From the middle of a box from 0 to 10 with a step of 3 on side 0, it tries 5, 8, 11
    // and then 2, -1.
    while (!hits.empty()) {
      list.push_back(hits);
      x += dx;
      hits = hitsAt(x);
    }
  };
  walk(s);
  if (middle) {
    // The middle line is already in the list, so the second walk starts one step to the other
    // side.
    x = mid - s;
    hits = hitsAt(x);
    walk(-s);
  }
}

void FilterExactLevels(RoughRun& run, const std::vector<RoughHitList>& list) {
  if (list.empty() || !run.boundary.path) return;
  const double tol = RoughTol();
  const double firstX = list.front().front().point.x, lastX = list.back().front().point.x;
  // The direction in which the list runs in X, or 0 for a single line, which has none.
  const double a = list.size() == 1 ? 0.0 : (firstX > lastX ? -1.0 : 1.0);
  CPath* path = run.boundary.path;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].empty()) continue;
    const double x = list[i].front().point.x;
    const auto hitsAt = [&](double at) {
      return VerticalHits(path, 0, path->count() - 1, run.boundary.region, at, true);
    };
    RoughHitList h = hitsAt(x);
    if (h.empty() || h.size() % 2 != 0) {
      // The retry leans into the list: for lines at 0, 3, 6 and 9 the line at 0 is tried just
      // above 0 and the line at 9 just below 9, so that a line on an outer edge moves inside the
      // region.
      const double dir = a == 0 ? -1.0 : (i + 1 == list.size() ? -a : a);
      h = hitsAt(x + 2 * tol * dir);
      // A line that does not cross this slab is dropped here; the list covers the whole region,
      // not one slab.
      if (h.empty() || h.size() % 2 != 0) continue;
    }
    h.resize(2);
    h[0].point.x = h[1].point.x = x;
    run.levels.push_back(h);
  }
}

void CutAtLimitLine(RoughRun& run, RoughContext& ctx) {
  const trOpInfo& info = *run.info;
  // The limit line is given in part coordinates while the copies are in the work frame, so both go
  // back to the part, are split there and return.
  trMatrix back = run.frame;
  InvertMatrix(back);
  ctx.material_copy.transform(back);
  ctx.cut_copy.transform(back);
  const int32_t code = RoughIdOd(info);
  // The split lies the nose radius to the tool's side of the line. With a radius of 0.4 and a line
  // at 20, codes 0 and 3 split at 20.4 and keep the lower side; codes 1, 2 and 4 split at 19.6 and
  // keep the upper side.
  const double p = IDODSign(code) * GetLTlTipRad(run.tool) + info.get(OP::kLimitLine);
  // Facing codes cut across X. Code 4 keeps the side at or above the line, mirroring code 3, and
  // so agrees with its pecks, which start at the limit line across X.
  const int axis = code == 3 || code == 4 ? 0 : 1;
  const bool keepHigh = code == 1 || code == 2 || code == 4;
  CutCopyAt(ctx.material_copy, axis, p, keepHigh);
  CutCopyAt(ctx.cut_copy, axis, p, keepHigh);
  ctx.material_copy.transform(run.frame);
  ctx.cut_copy.transform(run.frame);
}

void MakePlungeSlabs(RoughContext& ctx, const trOpInfo& info) {
  ctx.material_slabs.clear();
  ctx.cut_slabs.clear();
  if (ctx.cut_copy.shape_count() == 0) return;
  const double t = std::fabs(info.get(OP::kPeckDepth));
  // This case must leave early: with a depth near zero the loop below would hardly move down from
  // one pass to the next.
  if (t <= RoughTol()) {
    // No slab depth: the whole region is one slab.
    PairRoughShapes(ctx.material_copy, ctx.cut_copy, ctx.material_slabs, ctx.cut_slabs);
    return;
  }
  double y = ctx.cut_copy.bbox().max.y - t;
  const double floor = ctx.cut_copy.bbox().min.y;
  // The bound lies one depth below the floor so that the last, thinner row is collected too. For a
  // region from 10 down to 0 and a depth of 4, the splits are at 6, 2 and -2, and the last takes
  // what is left.
  while (ctx.cut_copy.shape_count() > 0 && y > floor - t) {
    CPathRgn mHigh(ctx.material_copy.direction(), 0), cHigh(ctx.cut_copy.direction(), 0);
    ctx.material_below = CPathRgn(ctx.material_copy.direction(), 0);
    ctx.cut_below = CPathRgn(ctx.cut_copy.direction(), 0);
    SplitRgnByPlane(ctx.material_copy, 1, y, kSplitEdgeClass, mHigh, ctx.material_below);
    SplitRgnByPlane(ctx.cut_copy, 1, y, kSplitEdgeClass, cHigh, ctx.cut_below);
    // The floor is marked on the upper part before it is paired into slabs; the lower part keeps
    // the split class on its top edge.
    MarkSlabFloor(cHigh, y);
    std::vector<CPathRgn> mats, cuts;
    PairRoughShapes(mHigh, cHigh, mats, cuts);
    // Material and cut regions are pushed together, since one slab index is used for both lists.
    for (size_t k = 0; k < cuts.size(); ++k) {
      ctx.material_slabs.push_back(std::move(mats[k]));
      ctx.cut_slabs.push_back(std::move(cuts[k]));
    }
    // What lies below becomes the input of the next row, so both copies are used up by the end.
    // Anything that needs the whole region must read it before this function runs.
    ctx.material_copy = ctx.material_below;
    ctx.cut_copy = ctx.cut_below;
    y -= t;
  }
}

void SlabTop(CPathRgn& region, PlungeSlab& slab) {
  SlabEdge(region, true, slab.top_y, slab.top_min, slab.top_max);
}

void SlabBottom(CPathRgn& region, PlungeSlab& slab) {
  SlabEdge(region, false, slab.bottom_y, slab.bottom_min, slab.bottom_max);
}

bool SlabBelow(const PlungeSlab& a, const PlungeSlab& b) {
  if (b.level != a.level + 1) return false;
  // The slabs touch when the left or right ends agree, or when an end of the upper floor lies
  // strictly within the lower top. An upper floor from 2 to 8 over a top from 0 to 5 matches
  // through its end at 2.
  return std::fabs(a.bottom_min - b.top_min) <= kSameY ||
         std::fabs(a.bottom_max - b.top_max) <= kSameY || Inside(a.bottom_min, b.top_min, b.top_max) ||
         Inside(a.bottom_max, b.top_min, b.top_max);
}

void OrderPlungeSlabs(PlungeRun& p) {
  RoughContext& ctx = *p.ctx;
  std::vector<PlungeSlab> records;
  double refTop = 0, refBottom = 0;
  int32_t level = 0;
  for (size_t j = 0; j < ctx.cut_slabs.size(); ++j) {
    PlungeSlab s;
    s.index = int32_t(j);
    SlabTop(ctx.cut_slabs[j], s);
    SlabBottom(ctx.cut_slabs[j], s);
    if (j == 0) {
      refTop = s.top_y;
      // A new row needs both heights to differ from the row's first slab. A slab that shares the
      // top but ends on a higher floor stays in the row. This relies on the slabs arriving row by
      // row from the top, as MakePlungeSlabs pushes them.
      refBottom = s.bottom_y;
    } else if (std::fabs(s.top_y - refTop) > kSameY && std::fabs(s.bottom_y - refBottom) > kSameY) {
      ++level;
      refTop = s.top_y;
      refBottom = s.bottom_y;
    }
    s.level = level;
    records.push_back(s);
  }
  const bool ascending = p.run->side == 0;
  std::stable_sort(records.begin(), records.end(), [&](const PlungeSlab& a, const PlungeSlab& b) {
    if (a.level != b.level) return a.level < b.level;
    // Within a row the slabs follow the feed side: by rising X for side 0, by falling X otherwise.
    return ascending ? a.top_max < b.top_max : a.top_max > b.top_max;
  });
  for (PlungeSlab& a : records)
    for (PlungeSlab& b : records)
      if (&a != &b && SlabBelow(a, b)) {
        a.children.push_back(b.index);
        b.parents.push_back(a.index);
      }
  // Parents and children are held as slab indices, but the sort has moved the records, so this map
  // finds the record for an index.
  std::map<int32_t, size_t> byIndex;
  for (size_t k = 0; k < records.size(); ++k) byIndex[records[k].index] = k;
  std::vector<PlungeSlab> order;
  std::function<void(size_t)> visit = [&](size_t k) {
    if (records[k].processed) return;
    for (int32_t parent : records[k].parents)
      if (!records[byIndex[parent]].processed) visit(byIndex[parent]);
    // Visiting a parent can already have cut this slab through the parent's own children. With A
    // above B and C, and D also above C, the order is A, B, D, C: C asks for D first, D then cuts
    // C, and this second test keeps C from being added twice.
    if (records[k].processed) return;
    records[k].processed = true;
    order.push_back(records[k]);
    for (int32_t child : records[k].children)
      if (!records[byIndex[child]].processed) visit(byIndex[child]);
  };
  // Starting from every record also reaches slabs that have no parent or child.
  for (size_t k = 0; k < records.size(); ++k) visit(k);
  p.slabs = std::move(order);
}

void PlungeRegion(PlungeRun& p, CPathRgn& /*material*/, CPathRgn& cut,
                  const std::vector<RoughHitList>* exact, bool retractFromTop, bool join,
                  double top, bool lastSlab) {
  RoughRun& run = *p.run;
  RoughContext& ctx = *p.ctx;
  if (run.outs.empty() || p.ranges.empty()) return;
  run.cur = run.outs.front().get();
  // The boundary is the first prepared range, and the hits, the positions and the box below are
  // all taken from it.
  run.boundary = RoughBoundary{&ctx.boundary_path, p.ranges[0].first, p.ranges[0].second, &cut, 0};
  run.levels.clear();
  if (!exact || exact->empty()) {
    for (double x : PlungePositions(run)) CalculatePlungeLevels(run, x);
  } else {
    FilterExactLevels(run, *exact);
  }
  run.nodes.clear();
  const int32_t count = int32_t(run.levels.size());
  // The nodes form a plain chain in which node i stands for line i with hits 0 and 1, so the moves
  // can pass a line number wherever CutLevelSpan wants a node. A 0 in the child fields marks the
  // end of the chain.
  for (int32_t i = 0; i < count; ++i) {
    SpanNode n;
    n.level = i;
    n.first_hit = 0;
    n.last_hit = 1;
    n.parent = i > 0 ? i - 1 : 0;
    n.first_child = n.last_child = i + 1 < count ? i + 1 : 0;
    run.nodes.push_back(n);
  }
  const trOpInfo& info = *run.info;
  const int32_t mode = info.get(OP::kMoveMode);
  if (count > 0) {
    if (RoughMultiDepth(info)) {
      const CBox3d box = BoundaryBox(run);
      SlabPlunges(p, box.max.y, count - 1, box, retractFromTop, top);
      // In move mode 1 the slabs after the first retract just far enough for the next plunge, so
      // the tool is brought up to the common top once, after the last slab.
      if (mode == 1 && lastSlab) {
        WriteRoughMove(run, kFeatRapid, TPt3d{run.cur->current.x, top, 0});
        run.cur->current_element = run.levels[0][0].element;
      }
    } else if (mode == 2) {
      SinglePlunges(p);
    } else {
      PeckPlunges(p);
    }
  }
  // The setting is shared with other code, so its old value is put back after the flush.
  const bool was = LatheFinish().rapid_feed_out;
  SetRapidFeedOut(true);
  CPathRgn& stock = GetRemainingStock(run.tool, run.match, 0);
  FlushRoughOutputs(run, join, stock.path());
  SetRapidFeedOut(was);
  // Reads run.levels, so it has to come before the lists are cleared.
  StorePlungeCuts(run);
  run.nodes.clear();
  run.levels.clear();
}

void PlungeRoughSingle(RoughRun& run, RoughContext& ctx) {
  PlungeRun p;
  p.run = &run;
  p.ctx = &ctx;
  const bool exact = run.info->get(OP::kExactLevels) != 0;
  if (exact) ExactLevelsOfPair(run, ctx);
  ctx.material_work = ctx.material_copy;
  ctx.cut_work = ctx.cut_copy;
  p.ranges = PrepareRoughPaths(run, ctx);
  PlungeRegion(p, ctx.material_work, ctx.cut_work, exact ? &ctx.exact_levels : nullptr, false,
               false, 0, false);
}

void PlungeRoughMulti(RoughRun& run, RoughContext& ctx, int32_t pair) {
  PlungeRun p;
  p.run = &run;
  p.ctx = &ctx;
  // The order matters: the limit line trims the copies first, the exact lines then need them
  // whole, and MakePlungeSlabs uses them up before the slabs can be ordered and run.
  if (!RoughFromRemaining(*run.info)) CutAtLimitLine(run, ctx);
  if (run.info->get(OP::kExactLevels) != 0) ExactLevelsOfPair(run, ctx);
  MakePlungeSlabs(ctx, *run.info);
  OrderPlungeSlabs(p);
  // Only the first region pair lets its first slab join.
  RunSlabPlunges(p, pair == 0);
}
