#include "toolpaths/adv3d/engine/adv3d_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "toolpaths/surfacepasses/engine/drop_cuts.h"

namespace Adv3DEngine {

namespace {

using Interval = std::pair<double, double>;

constexpr double kEdgeInset = 1e-10;  // mm
using Intervals = std::vector<Interval>;

// A loop's crossings with the line, half-open at the vertices (a vertex counts on the side
// above the line only), so a line through a vertex is crossed once or not at all.
void LoopCrossings(const Loop& loop, const XY& p, const XY& d, std::vector<double>& out) {
  const size_t n = loop.size();
  if (n < 3) return;
  for (size_t i = 0; i < n; ++i) {
    const XY& a = loop[i];
    const XY& b = loop[(i + 1) % n];
    const double sa = (a.x - p.x) * -d.y + (a.y - p.y) * d.x;
    const double sb = (b.x - p.x) * -d.y + (b.y - p.y) * d.x;
    if ((sa > 0) == (sb > 0)) continue;
    const double t = sa / (sa - sb);
    const double ua = (a.x - p.x) * d.x + (a.y - p.y) * d.y;
    const double ub = (b.x - p.x) * d.x + (b.y - p.y) * d.y;
    out.push_back(ua + t * (ub - ua));
  }
}

Intervals LoopIntervals(const Loop& loop, const XY& p, const XY& d) {
  std::vector<double> u;
  LoopCrossings(loop, p, d, u);
  std::sort(u.begin(), u.end());
  Intervals out;
  for (size_t i = 0; i + 1 < u.size(); i += 2)
    if (u[i + 1] > u[i]) out.push_back({u[i], u[i + 1]});
  return out;
}

Intervals Union(Intervals v) {
  std::sort(v.begin(), v.end());
  Intervals out;
  for (const Interval& i : v) {
    if (!out.empty() && i.first <= out.back().second)
      out.back().second = std::max(out.back().second, i.second);
    else
      out.push_back(i);
  }
  return out;
}

Intervals Subtract(const Intervals& from, const Intervals& holes) {
  Intervals out;
  for (Interval i : from) {
    for (const Interval& h : holes) {
      if (h.second <= i.first || h.first >= i.second) continue;
      if (h.first > i.first) out.push_back({i.first, h.first});
      i.first = std::max(i.first, h.second);
      if (i.first >= i.second) break;
    }
    if (i.second > i.first) out.push_back(i);
  }
  return out;
}

struct Along {
  double u;
  double height;
};

// The chords of a cut checked at their quarter points as well as their middles: where the
// surface's heights kink (a flat cutter's rim sliding over facets) the drop at a quarter may lie
// farther above the chord than the middle's, so such a move would gouge. A chord is split at its
// worst sample, down to a hundredth of the tolerance in plan.
void Refine(const SurfEngine::DropIndex& index, const SurfEngine::DropTool& tool, double tol,
            const TPt3d& a, const TPt3d& b, int depth, std::vector<TPt3d>& out) {
  double worst = tol;
  TPt3d split;
  if (depth < 16 && std::hypot(b.x - a.x, b.y - a.y) > tol / 100) {
    for (const double t : {0.25, 0.5, 0.75}) {
      const TPt3d q{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
      const SurfEngine::DropContact c = index.Drop(tool, q.x, q.y);
      if (!c.HasContact()) continue;
      const double tip = c.height - tool.cornerRadius;
      if (tip - q.z > worst) {
        worst = tip - q.z;
        split = {q.x, q.y, tip};
      }
    }
  }
  if (worst > tol) {
    Refine(index, tool, tol, a, split, depth + 1, out);
    Refine(index, tool, tol, split, b, depth + 1, out);
    return;
  }
  out.push_back(b);
}

}  // namespace

Intervals InsideIntervals(const Containment& c, const XY& p, const XY& d) {
  Intervals outer, islands;
  for (const Loop& l : c.outer)
    for (const Interval& i : LoopIntervals(l, p, d)) outer.push_back(i);
  for (const Loop& l : c.islands)
    for (const Interval& i : LoopIntervals(l, p, d)) islands.push_back(i);
  return Subtract(Union(std::move(outer)), Union(std::move(islands)));
}

bool RasterCuts(const SurfEngine::DropIndex& index, const SurfEngine::DropTool& tool,
                const Containment& region, const RasterParams& params,
                std::vector<RasterCut>& cuts, const RasterProgress& progress, bool* stopped) {
  if (stopped) *stopped = false;
  if (!(params.stepover > 0) || !std::isfinite(params.stepover) || !(params.tolerance > 0) ||
      !std::isfinite(params.tolerance) || !std::isfinite(params.angleDeg) || !tool.IsValid() ||
      !index.IsValid() || region.outer.empty())
    return false;
  const double a = params.angleDeg * M_PI / 180.0;
  const XY d{std::cos(a), std::sin(a)};
  const XY m{-d.y, d.x};  // across the passes
  double vmin = INFINITY, vmax = -INFINITY;
  for (const Loop& l : region.outer)
    for (const XY& q : l) {
      vmin = std::min(vmin, q.x * m.x + q.y * m.y);
      vmax = std::max(vmax, q.x * m.x + q.y * m.y);
    }
  if (!(vmax >= vmin)) return false;
  const int64_t last = int64_t(std::floor((vmax - vmin) / params.stepover + 1e-9));
  if (last > 1000000) return false;  // a stepover far too small for the region
  const int32_t total = int32_t(last + 1);
  const CBox3d box = index.Box();
  const double r = tool.cornerRadius;

  // One pass's cuts, in cutting order; false when the cuts along its line cannot be made.
  const auto cutPass = [&](int32_t k, std::vector<RasterCut>& passCuts) {
    // The first pass lies just inside the region's extreme point rather than on it: a line
    // through that point along a boundary edge, tilted by the last bits of the angle's sine,
    // would cross the edge half way and lose half the pass.
    const double v = vmin + kEdgeInset + k * params.stepover;
    const XY p{m.x * v, m.y * v};  // u is measured from the projection of the origin
    const Intervals inside = InsideIntervals(region, p, d);
    if (!inside.empty()) {
      SurfEngine::CutLine line;
      line.point = TPt3d{p.x, p.y, 0};
      line.normal = TPt3d{d.y, -d.x, 0};
      line.chordTol = params.tolerance;
      line.lo = inside.front().first;
      line.hi = inside.back().second;
      std::vector<SurfEngine::CutChord> chords;
      if (!SurfEngine::CutsAlongLine(index, tool, line, box, chords)) return false;
      // Runs of chords that share their ends.
      std::vector<std::vector<Along>> runs;
      for (const SurfEngine::CutChord& c : chords) {
        if (runs.empty() || runs.back().back().u != c.start.u)
          runs.push_back({{c.start.u, c.start.height}});
        runs.back().push_back({c.end.u, c.end.height});
      }
      const auto exact = [&](double u, double fallback) {
        const SurfEngine::DropContact c = index.Drop(tool, p.x + u * d.x, p.y + u * d.y);
        return c.HasContact() ? c.height : fallback;
      };
      for (const Interval& in : inside) {
        for (const std::vector<Along>& run : runs) {
          const double lo = std::max(in.first, run.front().u);
          const double hi = std::min(in.second, run.back().u);
          if (!(hi > lo)) continue;
          RasterCut cut;
          cut.pass = k;
          const auto add = [&](double u, double h) {
            cut.points.push_back({p.x + u * d.x, p.y + u * d.y, h - r});
          };
          for (size_t i = 0; i + 1 < run.size(); ++i) {
            const Along& s = run[i];
            const Along& e = run[i + 1];
            if (e.u <= lo || s.u >= hi) continue;
            const auto lerp = [&](double u) {
              return s.height + (e.height - s.height) * (u - s.u) / (e.u - s.u);
            };
            if (cut.points.empty()) add(lo, s.u >= lo ? s.height : exact(lo, lerp(lo)));
            if (e.u < hi) add(e.u, e.height);
            else add(hi, e.u == hi ? e.height : exact(hi, lerp(hi)));
          }
          if (cut.points.size() < 2) continue;
          std::vector<TPt3d> refined{cut.points.front()};
          for (size_t i = 1; i < cut.points.size(); ++i)
            Refine(index, tool, params.tolerance, cut.points[i - 1], cut.points[i], 0, refined);
          cut.points.swap(refined);
          passCuts.push_back(std::move(cut));
        }
      }
    }
    if (k % 2 == 1) {
      std::reverse(passCuts.begin(), passCuts.end());
      for (RasterCut& c : passCuts) std::reverse(c.points.begin(), c.points.end());
    }
    return true;
  };

  // The passes are independent: they are cut a batch at a time over the machine's cores, and
  // handed on, with their progress, in pass order, so the cuts are those of one pass after the
  // other on one thread.
  const unsigned cores = std::min(64u, params.threads > 0 ? params.threads
                                                          : std::max(1u, std::thread::hardware_concurrency()));
  const int32_t batch = int32_t(cores) * 4;
  std::vector<std::vector<RasterCut>> done(static_cast<size_t>(batch));
  std::vector<char> ok(static_cast<size_t>(batch));
  for (int32_t first = 0; first < total; first += batch) {
    const int32_t count = std::min(batch, total - first);
    std::atomic<int32_t> next{0};
    const auto work = [&] {
      for (int32_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        done[size_t(i)].clear();
        ok[size_t(i)] = cutPass(first + i, done[size_t(i)]);
      }
    };
    std::vector<std::thread> pool;
    const unsigned helpers = unsigned(std::min<int32_t>(int32_t(cores), count)) - 1;
    for (unsigned h = 0; h < helpers; ++h) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (int32_t i = 0; i < count; ++i) {
      if (!ok[size_t(i)]) return false;
      for (RasterCut& c : done[size_t(i)]) cuts.push_back(std::move(c));
      if (progress && !progress(first + i + 1, total)) {
        if (stopped) *stopped = true;
        return false;
      }
    }
  }
  return true;
}

}  // namespace Adv3DEngine
