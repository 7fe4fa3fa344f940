#include "toolpaths/solidsupport/pencil_bands.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/cut_run_loops.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

namespace {

constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<double> kPencilReach{3352};
constexpr int16_t kStopped = -5256;
constexpr double kEps = 1e-10;

double Len(CFeature& f) { return IsPathMotionType(f.type) ? f.length() : 0.0; }

TPt3d At(const CFeature& f, double t) {
  TPt3d p = f.start();
  f.eval(std::clamp(t, 0.0, 1.0), &p, nullptr);
  return p;
}

double ParamOn(const CFeature& f, const TPt3d& p) { return std::clamp(f.param(p), 0.0, 1.0); }

double Dist(const TPt3d& a, const TPt3d& b) { return std::sqrt(Dot(a - b, a - b)); }

bool Same(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= kEps && std::fabs(a.y - b.y) <= kEps && std::fabs(a.z - b.z) <= kEps;
}

CFeature LineFeature(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

void Draw(CPath& p) {
  if (p.count() == 0) return;
  CPathReader r(&p, 0, p.count() - 1);
  DrawPathPreview(r);
}

void AppendAll(CPath& from, CPath& to) {
  if (from.count() > 0) from.copy_to(to);
}

// Appends part to acc, joined by a LINE across a gap below `join`, else by a link move.
void JoinAndAppend(CPath& acc, CPath& part, double join, const trOpInfo& info) {
  TPt3d last, first;
  if (acc.last_point(&last, nullptr) && part.first_point(&first, nullptr) && !Same(last, first)) {
    if (Dist(last, first) < join) acc.append(LineFeature(last, first));
    else LinkMove(acc, last, first, false, &info);
  }
  AppendAll(part, acc);
}

}  // namespace

int16_t BandStepCount(double M, double S) {
  if (M < S - kEps) return 0;
  if (std::fabs(M - S) <= kEps) return 1;
  return int16_t(std::ceil(M / S));
}

TPt3d PointAlongPath(CPath& path, int32_t index, const TPt3d& p, double x, bool forward) {
  TPt3d result{};
  if (forward) path.last_point(&result, nullptr);
  else path.first_point(&result, nullptr);
  if (index < 0) return result;
  const int32_t n = path.count();
  CFeature f;
  double sum = 0;
  // Each element is measured from the point on its first element, the others whole; the cut
  // lies at the distance still wanted from where the measure of that element began.
  for (int32_t i = index; forward ? i < n : i >= 0; i += forward ? 1 : -1) {
    path.get(i, f);
    const double len = Len(f);
    if (len < kEps) continue;
    const double from = i == index ? ParamOn(f, p) : (forward ? 0.0 : 1.0);
    const double used = len * (forward ? 1 - from : from);
    if (sum + used > x - kEps) {
      const double dt = (x - sum) / len;
      return At(f, forward ? from + dt : from - dt);
    }
    sum += used;
  }
  return result;
}

double AdjustReach(int32_t index, CPath& path, const TPt3d& m, double w) {
  const double d = GapTolerance(2000);
  const TPt3d b = PointAlongPath(path, index, m, d, false);
  const TPt3d f = PointAlongPath(path, index, m, d, true);
  TPt3d u = m - b, v = f - m;
  u.normalize(1.0, 1e-15);
  v.normalize(1.0, 1e-15);
  const TPt3d c{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  double theta = std::asin(std::min(1.0, std::sqrt(Dot(c, c))));
  if (c.z < 0) theta = -theta;
  return w / std::tan((M_PI - std::fabs(theta)) / 2);
}

void TrimRungPath(const TPt3d& m, CPath& path, bool adjust, double& reach, TPt3d* chainPoint, int32_t* feature) {
  const int32_t n = path.count();
  CFeature f;
  int32_t idx = -1, below = -1, above = -1;
  double tm = 0, tBelow = 0, tAbove = 0;
  for (int32_t i = 0; i < n; ++i) {
    path.get(i, f);
    if (f.type == kFeatCTool) continue;
    const double t = f.param(m);
    if (t > -kEps && t < 1 + kEps) {
      idx = i;
      tm = std::clamp(t, 0.0, 1.0);
      break;
    }
    if (t < 0 && (below < 0 || t > tBelow)) below = i, tBelow = t;
    if (t > 1 && (above < 0 || t < tAbove)) above = i, tAbove = t;
  }
  if (idx < 0) {
    if (below >= 0 && (above < 0 || -tBelow <= tAbove - 1)) idx = below, tm = 0;
    else if (above >= 0) idx = above, tm = 1;
  }
  if (feature) *feature = idx;
  if (idx < 0) return;
  path.get(idx, f);
  const TPt3d mp = At(f, tm);
  if (chainPoint) *chainPoint = mp;
  if (adjust) reach = AdjustReach(idx, path, mp, reach);

  // Back from m' to where the reach is used up, then on from m' the same way; the parameters
  // of both cuts are on their elements as a whole, so a cut in m's own element lands at the
  // reach from m' and not from the element's end.
  int32_t i0 = 0, i1 = n - 1;
  double t0 = 0, t1 = 1, sum = 0;
  for (int32_t i = idx; i >= 0; --i) {
    path.get(i, f);
    const double len = Len(f);
    const double from = i == idx ? tm : 1.0;
    const double used = len * from;
    if (len > 0 && sum + used > reach - kEps) {
      i0 = i;
      t0 = from - (reach - sum) / len;
      break;
    }
    sum += used;
  }
  sum = 0;
  for (int32_t i = idx; i < n; ++i) {
    path.get(i, f);
    const double len = Len(f);
    const double from = i == idx ? tm : 0.0;
    const double used = len * (1 - from);
    if (len > 0 && sum + used > reach - kEps) {
      i1 = i;
      t1 = from + (reach - sum) / len;
      break;
    }
    sum += used;
  }
  CPath trimmed;
  if (!trimmed.open(2, -1)) return;
  for (int32_t i = i0; i <= i1; ++i) {
    path.get(i, f);
    const double a = i == i0 ? std::clamp(t0, 0.0, 1.0) : 0.0;
    const double b = i == i1 ? std::clamp(t1, 0.0, 1.0) : 1.0;
    if ((a > 0 || b < 1) && IsPathMotionType(f.type)) f.trim_to(a, b, nullptr, nullptr);
    trimmed.append(f);
  }
  if (feature) *feature = idx - i0;
  path.swap(trimmed);
  trimmed.close();
}

void StepPointsOnRungs(std::vector<RungPath>& paths, const SurfaceParams& params, StepPointList& points, int32_t side) {
  const int32_t steps = params.bandSteps;
  if (steps <= 0) return;
  for (RungPath& rp : paths) {
    if (rp.feature < 0) continue;
    const TPt3d m{rp.x, rp.y, rp.z};
    for (int32_t k = 0; k < steps; ++k) {
      const TPt3d p = PointAlongPath(rp.path, rp.feature, m, (k + 1) * rp.reach / steps, side > 0);
      if (points.count > 0) {
        const BandStepPoint& l = points.data[points.count - 1];
        if (Same({l.x, l.y, l.z}, p)) continue;
      }
      BandStepPoint s;
      s.side = side > 0 ? 1 : -1;
      s.step = k;
      s.x = p.x;
      s.y = p.y;
      s.z = p.z;
      points.Add(s);
    }
  }
}

bool IsMonotoneXY(CPath& path) {
  CFeature f;
  bool have = false;
  double px = 0, py = 0;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start(), e = f.end();
    const double dx = e.x - s.x, dy = e.y - s.y;
    if (have && dx * px + dy * py < -kEps) return false;
    px = dx;
    py = dy;
    have = true;
  }
  return true;
}

void AppendConnection(CPath& c, CPath& output) {
  if (!IsMonotoneXY(c)) {
    TPt3d a, b;
    if (c.first_point(&a, nullptr) && c.last_point(&b, nullptr)) {
      c.clear();
      c.append(LineFeature(a, b));
    }
  }
  Draw(c);
  AppendAll(c, output);
  c.clear();
}

int16_t LinkParallelPasses(StepPointList& points, const SurfaceParams& params, CRandomReader& chain, CPath& output,
                           double a, const trOpInfo& info) {
  const double join = std::sqrt(a);
  const int32_t steps = params.bandSteps;
  // Only the steps beside a closed chain run round to their own start; the pass of an open
  // chain's short step can also end near its start, but a line back there would cut straight
  // across the band, under the faces its points were found on.
  const bool ring = chain.is_closed();
  bool flip = false;
  // The levels: side -1 outermost first, the chain (side 0), side +1 outwards.
  std::vector<std::pair<int32_t, int32_t>> levels;
  for (int32_t k = steps - 1; k >= 0; --k) levels.push_back({-1, k});
  levels.push_back({0, 0});
  for (int32_t k = 0; k < steps; ++k) levels.push_back({1, k});
  for (const auto& [side, step] : levels) {
    CPath acc;
    if (!acc.open(2, -1)) return 0;
    if (side == 0) {
      CPath c;
      if (!c.open(2, -1)) return 0;
      CFeature f;
      for (chain.reset(); !chain.at_end(); chain.next()) c.append(chain.current(f));
      TPt3d last, first;
      if (output.last_point(&last, nullptr)) {
        if (flip) c.reverse();
        if (c.first_point(&first, nullptr) && !Same(last, first)) acc.append(LineFeature(last, first));
      }
      Draw(c);
      AppendAll(c, acc);
      c.close();
      flip = !flip;
    } else {
      if (SurfaceStopRequested()) return kStopped;
      CPath pass;
      if (!pass.open(2, -1)) return 0;
      bool started = false;
      TPt3d cur{}, head{};
      for (int32_t i = 0; i < points.count; ++i) {
        const BandStepPoint& s = points.data[i];
        if (s.side != side || s.step != step) continue;
        const TPt3d p{s.x, s.y, s.z};
        if (!started) {
          started = true;
          cur = head = p;
          continue;
        }
        if (Same(cur, p)) continue;
        if (Dist(cur, p) > join && pass.count() > 0) {
          // A gap in the band (a rung that found no faces there): what was built goes in, a
          // link leads over the gap and the pass goes on from the far side.
          CleanPathLoops(pass, false);
          JoinAndAppend(acc, pass, join, info);
          TPt3d end;
          if (acc.last_point(&end, nullptr)) LinkMove(acc, end, p, false, &info);
          pass.clear();
          cur = head = p;
          continue;
        }
        pass.append(LineFeature(cur, p));
        cur = p;
      }
      if (pass.count() > 0) {
        TPt3d first;
        if (ring && pass.first_point(&first, nullptr) && !Same(cur, first) && Dist(cur, first) < join)
          pass.append(LineFeature(cur, first));
        CleanPathLoops(pass, false);
        if (flip) pass.reverse();
        Draw(pass);
        JoinAndAppend(acc, pass, join, info);
      }
      pass.close();
      flip = !flip;
    }
    TPt3d last, first;
    if (output.last_point(&last, nullptr) && acc.first_point(&first, nullptr) && !Same(last, first)) {
      if (side < 0) LinkMove(output, last, first, false, &info);
      else output.append(LineFeature(last, first));
    }
    AppendAll(acc, output);
    acc.close();
  }
  return 0;
}

int16_t ProjectRung(const TPt3d& left, const TPt3d& centre, const TPt3d& right, TessellationSet& tessel,
                    SurfaceParams& params, const SurfaceModel& model, const trOpInfo& info, int32_t tool,
                    std::vector<RungPath>& paths, double& reach) {
  VSPathSet cuts;
  InitVSPathSet(&cuts, int16_t(tool), params.driveTolerance, 1);
  const int16_t st = ComputeDriveLineCuts(left, right, tessel, params, model, info, tool, cuts, false);
  if (st != 0) {
    FreeVSPathSet(&cuts);
    return st;
  }
  RungPath rp;
  if (!rp.path.open(2, -1)) {
    FreeVSPathSet(&cuts);
    return -5262;
  }
  if (cuts.count > 0 && cuts.passes[0]) WritePassPlain(*cuts.passes[0], rp.path, params.cornerRadius);
  FreeVSPathSet(&cuts);
  TPt3d m = centre;
  int32_t idx = -1;
  TrimRungPath(centre, rp.path, true, reach, &m, &idx);
  rp.x = m.x;
  rp.y = m.y;
  rp.z = m.z;
  rp.feature = idx;
  rp.reach = reach;
  paths.push_back(rp);
  return 0;
}

int16_t ProjectRungs(PassChainList& rungs, const SurfaceModel& model, SurfaceParams& params, const trOpInfo& info,
                     int32_t tool, TessellationSet& tessel, std::vector<RungPath>& paths) {
  paths.clear();
  const double w0 = info.get(kPencilReach) - params.cornerRadius;
  double M = -3.4e38;
  for (int32_t i = 0; i < rungs.count; ++i) {
    const TaggedPointList& r = rungs.data[i];
    if (r.count < 2) continue;
    const TPt3d l{r.data[0].x, r.data[0].y, r.data[0].z}, q{r.data[1].x, r.data[1].y, r.data[1].z};
    const TPt3d c{(l.x + q.x) / 2, (l.y + q.y) / 2, (l.z + q.z) / 2};
    double reach = w0;
    const int16_t st = ProjectRung(l, c, q, tessel, params, model, info, tool, paths, reach);
    if (st != 0) return st;
    M = std::max(M, reach);
  }
  params.bandSteps = BandStepCount(M, info.get(kStepover));
  return 0;
}

int16_t CutCrossPasses(ChainPointList& points, PassChainList& rungs, const SurfaceModel& model, SurfaceParams& params,
                       const trOpInfo& info, int32_t tool, TessellationSet& tessel, CPath& output) {
  const double w0 = info.get(kPencilReach) - params.cornerRadius;
  bool flip = false;
  CPath connection;
  if (!connection.open(2, -1)) return -5262;
  TPt3d prevEnd{};
  bool havePrev = false;
  int16_t status = 0;
  for (int32_t i = 0; i < rungs.count && i < points.count; ++i) {
    const TaggedPointList& r = rungs.data[i];
    if (r.count < 2) continue;
    const TPt3d l{r.data[0].x, r.data[0].y, r.data[0].z}, q{r.data[1].x, r.data[1].y, r.data[1].z};
    VSPathSet cuts;
    InitVSPathSet(&cuts, int16_t(tool), params.driveTolerance, 1);
    status = ComputeDriveLineCuts(flip ? q : l, flip ? l : q, tessel, params, model, info, tool, cuts, false);
    if (status != 0) {
      FreeVSPathSet(&cuts);
      break;
    }
    CPath rp;
    if (!rp.open(2, -1)) {
      FreeVSPathSet(&cuts);
      status = -5262;
      break;
    }
    if (cuts.count > 0 && cuts.passes[0]) WritePassPlain(*cuts.passes[0], rp, params.cornerRadius);
    FreeVSPathSet(&cuts);
    const TaggedChainPoint& cp = points.data[i];
    double reach = w0;
    TrimRungPath({cp.x, cp.y, cp.z}, rp, true, reach, nullptr, nullptr);
    TPt3d first;
    if (rp.first_point(&first, nullptr)) {
      if (!havePrev) {
        TPt3d last;
        if (output.last_point(&last, nullptr)) LinkMove(output, last, first, false, &info);
      } else {
        if (!Same(prevEnd, first)) connection.append(LineFeature(prevEnd, first));
        if (cp.tag == 0) {
          // A fan rung: its start only bends the connection round the chain point.
          prevEnd = first;
          rp.close();
          continue;
        }
        AppendConnection(connection, output);
      }
      Draw(rp);
      AppendAll(rp, output);
      havePrev = output.last_point(&prevEnd, nullptr);
      flip = !flip;
    }
    rp.close();
  }
  connection.close();
  return status;
}

namespace {

// The drop along a line: (share of the plan line from its start, tip height) of every point of
// the engine's cuts along it, by share.
using DropProfile = std::vector<std::pair<double, double>>;

// The piece a -> b of the line (at shares ta, tb of it) into ends: split at the profile's point
// farthest above it by more than tol (at that point's height), each side again.
void SplitUnderProfile(const DropProfile& profile, size_t lo, size_t hi, const TPt3d& a, double ta, const TPt3d& b,
                       double tb, const TPt3d& from, const TPt3d& to, double tol, std::vector<TPt3d>& ends) {
  // The deepest profile point strictly between the piece's ends.
  size_t worst = hi;
  double excess = tol;
  for (size_t k = lo; k < hi; ++k) {
    const auto& [t, z] = profile[k];
    if (t <= ta || t >= tb) continue;
    const double onLine = a.z + (b.z - a.z) * (t - ta) / (tb - ta);
    if (z - onLine > excess) excess = z - onLine, worst = k;
  }
  if (worst == hi) {
    ends.push_back(b);
    return;
  }
  const double t = profile[worst].first;
  const TPt3d m{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), profile[worst].second};
  SplitUnderProfile(profile, lo, worst, a, ta, m, t, from, to, tol, ends);
  SplitUnderProfile(profile, worst + 1, hi, m, t, b, tb, from, to, tol, ends);
}

}  // namespace

int16_t FollowSurfaceAlongLines(CPath& path, TessellationSet& tessel, SurfaceParams& params, const SurfaceModel& model,
                                const trOpInfo& info, int32_t tool) {
  CPath out;
  if (!out.open(2, -1)) return -5262;
  // The drop of the tool shrunk by d all round (its corner centre where the tool's is): where
  // it rests above the line the tool reaches more than d into the faces, and where it does not,
  // less, whichever way the faces there face. (A drop of the tool itself would also lift a
  // line that only grazes a wall within the tolerance to the top of the wall.) Asked at a
  // quarter of the tolerance, so a piece kept on or above the drop's points is within
  // d + tol / 4 of the faces between them.
  const double d = params.driveTolerance / 2;
  SurfaceParams fine = params;
  fine.driveTolerance /= 4;
  fine.checkTolerance /= 4;
  fine.stockTolerance /= 4;
  fine.fixtureTolerance /= 4;
  fine.toolRadius = std::max(0.0, params.toolRadius - d);
  double zShift = params.cornerRadius;
  if (params.cornerRadius >= d) {
    fine.cornerRadius = params.cornerRadius - d;
  } else {
    // Too small a corner to shrink: a flat end of the shrunk radius at the tool's tip.
    fine.cornerRadius = 0;
    zShift = 0;
  }
  fine.toolShape = fine.cornerRadius == 0 ? 2 : fine.cornerRadius >= fine.toolRadius ? 0 : 1;
  // Above the line by more than rounding: the shrunk tool stands on the faces there.
  constexpr double kAbove = 1e-9;
  int16_t status = 0;
  CFeature f, g;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (f.type != kFeatLine) {
      out.append(f);
      continue;
    }
    const TPt3d a = f.start(), b = f.end();
    const double dx = b.x - a.x, dy = b.y - a.y, plan2 = dx * dx + dy * dy;
    if (plan2 <= kEps * kEps) {
      out.append(f);
      continue;
    }
    VSPathSet cuts;
    InitVSPathSet(&cuts, int16_t(tool), fine.driveTolerance, 1);
    const int16_t st = ComputeDriveLineCuts(a, b, tessel, fine, model, info, tool, cuts, false);
    DropProfile profile;
    if (st == 0) {
      CPath drop;
      if (drop.open(2, -1)) {
        for (int32_t k = 0; k < cuts.count; ++k)
          if (cuts.passes[k]) WritePassPlain(*cuts.passes[k], drop, zShift);
        for (int32_t k = 0; k < drop.count(); ++k) {
          drop.get(k, g);
          if (!IsPathMotionType(g.type)) continue;
          // The ends of each piece of the drop, and points between them should it be a curve.
          const int32_t n = g.type == kFeatLine ? 1 : 8;
          for (int32_t k = 0; k <= n; ++k) {
            TPt3d p = g.start();
            g.eval(double(k) / n, &p, nullptr);
            const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / plan2;
            if (t > 0 && t < 1) profile.push_back({t, p.z});
          }
        }
        drop.close();
      }
    } else if (status == 0) {
      status = st;
    }
    FreeVSPathSet(&cuts);
    std::sort(profile.begin(), profile.end());
    std::vector<TPt3d> ends;
    SplitUnderProfile(profile, 0, profile.size(), a, 0, b, 1, a, b, kAbove, ends);
    TPt3d from = a;
    for (const TPt3d& e : ends) {
      g = f;
      g.set_start(from);
      g.set_end(e);
      out.append(g);
      from = e;
    }
  }
  path.swap(out);
  out.close();
  return status;
}
