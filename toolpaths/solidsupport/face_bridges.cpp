/*
 * Links two passes with a run that follows the faces where it can. BridgePasses drives the cutter
 * straight across and keeps that run unless IsBrokenRun and DetourRatio both reject it; then it
 * tries the run shifted sideways, BridgeByMidpoint, and finally a plain LinkMove. The result is
 * built in ctx.output, which is cleared before a rejected run is replaced, while the attempts are
 * made in paths of their own.
 */
#include "toolpaths/solidsupport/face_bridges.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/pass_links.h"

namespace {

constexpr OpInfoField<double> kLiftLimit{3268};
constexpr OpInfoField<int32_t> kLinkMode{3360};
constexpr OpInfoField<double> kDetourLimit{3364};
constexpr double kTiny = 1e-10;
// cos 4 degrees: a pass direction nearer the vertical than this.
constexpr double kNearVertical = 0.997564;

double Dist3(const TPt3d& a, const TPt3d& b) { return std::sqrt(Dot(a - b, a - b)); }
bool Differs(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) > kTiny || std::fabs(a.y - b.y) > kTiny || std::fabs(a.z - b.z) > kTiny;
}

void AddLine(CPath& path, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  path.append(f);
}

// The motion elements of src appended to dst; the first made to start at `from` and the last to
// end at `to` when those are given.
void CopyMoves(CPath& src, CPath& dst, const TPt3d* from, const TPt3d* to) {
  const int32_t n = src.count();
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < n; ++i)
    if (IsPathMotionType(src.type_at(i))) {
      if (first < 0) first = i;
      last = i;
    }
  // Elements that are not motions are copied too, unchanged. With a single motion element first
  // equals last, and it gets both new ends.
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    src.get(i, f);
    if (from && i == first) f.set_start(*from);
    if (to && i == last) f.set_end(*to);
    dst.append(f);
  }
}

TPt3d ShiftXY(const TPt3d& p, const TPt3d& d, double h) { return {p.x + h * d.x, p.y + h * d.y, p.z}; }

bool FirstLast(CPath& p, TPt3d& a, TPt3d& b) { return p.first_point(&a, nullptr) && p.last_point(&b, nullptr); }

}  // namespace

// The run is broken when a motion's nibble 3 is not 1, when a motion does not start where the
// previous one ended, or when the run misses start or end by more than the gap tolerance. Only X
// and Y are compared, so a pure jump in Z is not a break. A path without motions is not broken.
bool IsBrokenRun(const CPath& pathIn, const TPt3d& start, const TPt3d& end) {
  CPath path = pathIn;
  CPathReader reader(&path);
  reader.reset();
  bool first = true;
  TPt3d prevEnd{};
  const double t = GapTolerance(1);
  for (; !reader.at_end(); reader.next()) {
    CFeature f;
    reader.current(f);
    if (!IsPathMotionType(f.type)) continue;
    const int32_t index = reader.index();
    if (first) {
      if (index < 0) return false;
      const TPt3d s = f.start();
      if (std::fabs(s.x - start.x) > t || std::fabs(s.y - start.y) > t || f.nibble(3) != 1) return true;
      first = false;
    } else {
      if (index < 0) break;
      const TPt3d s = f.start();
      if (f.nibble(3) != 1 || std::fabs(s.x - prevEnd.x) > kTiny || std::fabs(s.y - prevEnd.y) > kTiny) return true;
    }
    prevEnd = f.end();
  }
  if (first) return false;
  return !(std::fabs(prevEnd.x - end.x) <= t && std::fabs(prevEnd.y - end.y) <= t);
}

double DetourRatio(const TPt3d& start, const TPt3d& end, const CPath& pathIn) {
  CPath path = pathIn;
  double length = 0;
  TPt3d first = start, last = start;
  bool any = false;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    path.get(i, f);
    if (IsPathMotionType(f.type)) {
      if (!any) first = f.start();
      any = true;
      last = f.end();
    }
    length += f.length();
  }
  // Without a motion the path adds no approach: an empty one gives 1. A run that climbs 5, crosses
  // 10 and drops 5 between points 10 apart gives 2.
  if (!any) first = last = start;
  return (Dist3(start, first) + length + Dist3(last, end)) / Dist3(start, end);
}

bool BridgeByMidpoint(const TPt3d& start, const TPt3d& end, TessellationSet& tessel, SurfaceParams& params,
                      const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info, int32_t tool,
                      const TPt3d* side) {
  if (!side) return false;
  const double sl = std::hypot(side->x, side->y);
  // Written as a negation so that a NaN length is refused as well. Up to here the link has not
  // been cleared.
  if (!(sl > 1e-10)) return false;
  CPath& link = *ctx.output;
  link.clear();
  const TPt3d n{side->x / sl, side->y / sl, 0};
  const double d = std::hypot(end.x - start.x, end.y - start.y);
  // The point lies a quarter of the XY distance to the side, at the mean height. From (0, 0, 0) to
  // (8, 0, 4) with side (0, 1) it is (4, 2, 2).
  const TPt3d M{(start.x + end.x) / 2 + 0.25 * d * n.x, (start.y + end.y) / 2 + 0.25 * d * n.y, (start.z + end.z) / 2};
  const double limit = info.get(kDetourLimit);
  CPath Q, R;
  Q.open(2, -1);
  R.open(2, -1);
  if (SegmentCutsToPath(Q, start, M, tessel, params, model, ctx, info, tool) != 0) return false;
  if (SegmentCutsToPath(R, M, end, tessel, params, model, ctx, info, tool) != 0) return false;
  if (DetourRatio(start, M, Q) <= limit && DetourRatio(M, end, R) <= limit) {
    CopyMoves(Q, link, nullptr, nullptr);
    TPt3d q0, q1, r0, r1;
    // A LINE closes the gap between the two halves only where they do not already meet, so no
    // zero-length LINE is written.
    if (FirstLast(Q, q0, q1) && FirstLast(R, r0, r1) && Differs(r0, q1)) AddLine(link, q1, r0);
    CopyMoves(R, link, nullptr, nullptr);
    return true;
  }
  // One try raised along the side at 45 degrees.
  const double ul = std::sqrt(n.x * n.x + n.y * n.y + 1);
  const TPt3d u{n.x / ul, n.y / ul, 1 / ul};
  const double k = 10 * info.get(kLiftLimit);
  // All three points move by the same vector, so the detour ratios are taken between the raised
  // points and leave out the way up and down.
  const TPt3d s2 = start + u * k, e2 = end + u * k, m2 = M + u * k;
  Q.clear();
  R.clear();
  if (SegmentCutsToPath(Q, s2, m2, tessel, params, model, ctx, info, tool) != 0) return false;
  if (SegmentCutsToPath(R, m2, e2, tessel, params, model, ctx, info, tool) != 0) return false;
  if (!(DetourRatio(s2, m2, Q) <= limit && DetourRatio(m2, e2, R) <= limit)) return false;
  TPt3d q0, q1, r0, r1;
  const bool hq = FirstLast(Q, q0, q1), hr = FirstLast(R, r0, r1);
  // A half without points collapses to the raised midpoint, so the LINEs below still connect start
  // to end.
  if (!hq) q0 = q1 = m2;
  if (!hr) r0 = r1 = m2;
  AddLine(link, start, q0);
  CopyMoves(Q, link, nullptr, nullptr);
  if (Differs(r0, q1)) AddLine(link, q1, r0);
  CopyMoves(R, link, nullptr, nullptr);
  AddLine(link, r1, end);
  return true;
}

int16_t BridgePasses(const TPt3d& start, const TPt3d& end, TessellationSet& tessel, SurfaceParams& params,
                     const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info, int32_t tool,
                     const TPt3d* side, const TPt3d* passDirection) {
  CPath& link = *ctx.output;
  int16_t status = SegmentCutsToPath(link, start, end, tessel, params, model, ctx, info, tool);
  const bool draw = ShowPasses() != 0;
  if (link.count() == 0) {
    if (!LinkMove(link, start, end, draw, &info)) return -5261;
    return status;
  }
  // With link mode 2 the straight run is kept however far it wanders.
  if (info.get(kLinkMode) == 2 || !IsBrokenRun(link, start, end)) return status;
  const double L = info.get(kDetourLimit);
  double L2 = L;
  // The wider limit judges just the straight run; the shifted run and the midpoint route are still
  // held to L. A limit of 1.5 becomes 5, a limit of 4 becomes 8.
  if (passDirection && passDirection->z > kNearVertical) L2 = 2 * std::max(L, 2.5);
  if (DetourRatio(start, end, link) <= L2) return status;
  if (side) {
    TPt3d n{side->x, side->y, 0};
    const double nl = std::hypot(n.x, n.y);
    if (nl > 1e-15) n = TPt3d{n.x / nl, n.y / nl, 0};
    // The shift is one percent of the tool radius, capped by the lift limit: radius 3 with limit
    // 0.05 shifts by 0.03, radius 10 by 0.05.
    const double h = std::min(0.01 * params.toolRadius, info.get(kLiftLimit));
    const TPt3d s2 = ShiftXY(start, n, h), e2 = ShiftXY(end, n, h);
    CPath T;
    T.open(2, -1);
    status = SegmentCutsToPath(T, s2, e2, tessel, params, model, ctx, info, tool);
    const bool farOff = IsBrokenRun(T, s2, e2) && DetourRatio(s2, e2, T) > L;
    TPt3d t0, t1;
    const double lift = info.get(kLiftLimit);
    // The shifted run is taken only if its ends lie within the lift limit of the heights of start
    // and end, since CopyMoves then pulls them onto those points.
    if (!farOff && FirstLast(T, t0, t1) && std::fabs(t0.z - start.z) <= lift && std::fabs(t1.z - end.z) <= lift) {
      // Moving back changes X and Y alone; the heights found beside the line are kept.
      T.translate(TPt3d{-h * n.x, -h * n.y, 0});
      link.clear();
      CopyMoves(T, link, &start, &end);
      return status;
    }
  }
  if (BridgeByMidpoint(start, end, tessel, params, model, ctx, info, tool, side)) return status;
  link.clear();
  LinkMove(link, start, end, draw, &info);
  return status;
}
