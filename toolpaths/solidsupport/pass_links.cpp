/*
 * Keeps the settings of the current surface run and writes the moves that join one pass to the
 * next. LinkAcross picks the kind of link from the operation's record: either ComputedLink, which
 * runs over the faces of the current run, or a plain LinkMove inside link markers. The writers
 * read the tolerances and the show-passes switch from the shared run state, so these have to be
 * set before the first link is written.
 */
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_run.h"

#include <cmath>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/face_bridges.h"

namespace {

constexpr OpInfoField<uint8_t> kZigZagFlag{489};
constexpr OpInfoField<int32_t> kLinkType{3360};
constexpr OpInfoField<double> kLinkRatioLimit{3364};

}  // namespace

// One record, created on the first call and kept for the life of the program, so a setting from
// one run holds until the next run replaces it.
SurfaceRunState& SurfaceRun() {
  static SurfaceRunState state;
  return state;
}

SurfaceParams& CurrentSurfaceParams() { return SurfaceRun().params; }

void SetSurfaceMode(int32_t mode) { SurfaceRun().engineMode = mode; }
int32_t GetSurfaceMode() { return SurfaceRun().engineMode; }

double SetPathTolerance(double t) { return SurfaceRun().pathTolerance = t * 0.1; }
double PathTolerance() { return SurfaceRun().pathTolerance; }
double SetGapTolerance(double t) { return SurfaceRun().gapTolerance = t / 100; }
double GapTolerance(double k) { return k * SurfaceRun().gapTolerance; }
void SetShowPasses(int32_t on) { SurfaceRun().showPasses = on; }
int32_t ShowPasses() { return SurfaceRun().showPasses; }
void SetImmediateLinks(int32_t on) { SurfaceRun().immediateLinks = on; }
int32_t ImmediateLinks() { return SurfaceRun().immediateLinks; }

namespace {
// The type test comes first because the code is read from a union.
bool IsMarker(const CFeature& f, int32_t a, int32_t b) {
  if (f.type != kFeatCTool) return false;
  const int32_t code = f.u.ctool.code;
  return code == a || code == b;
}
}  // namespace

bool IsMotionKind(const CFeature& f) { return IsPathMotionType(f.type) || IsLinkStart(f); }
bool IsLinkStart(const CFeature& f) { return IsMarker(f, ConnectStartCT, RetractStartCT); }
bool IsLinkEnd(const CFeature& f) { return IsMarker(f, ConnectEndCT, RetractEndCT); }
bool IsNonVerticalMotion(const CFeature& f) {
  return IsPathMotionType(f.type) && !f.is_axis_parallel(2, xAccuracy);
}

int32_t AppendAndShow(const CFeature& f, CPath& path) {
  path.append(f);
  if (SurfaceRun().showPasses) DrawPathFeature(f);
  return 0;
}

// Does not test for coinciding points; ClipPassesBelow calls it only when the ends differ.
void StraightConnect(CPath& path, const TPt3d& from, const TPt3d& to) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(from);
  f.set_end(to);
  AppendAndShow(f, path);
}

bool LinkMove(CPath& path, const TPt3d& from, const TPt3d& to, bool draw, const trOpInfo* info) {
  const double t = GapTolerance(1);
  if (std::fabs(from.x - to.x) <= t && std::fabs(from.y - to.y) <= t) {
    // Much tighter than the gap tolerance, so a tiny but real gap still gets a line and the path
    // stays continuous. With a gap tolerance of 0.0001, an X offset of 0.00005 is fed across.
    if (std::fabs(from.x - to.x) <= 1e-10 && std::fabs(from.y - to.y) <= 1e-10 && std::fabs(from.z - to.z) <= 1e-10)
      return false;
    AppendLine(from, to, path, draw);
    return true;
  }
  MakeRetractRapid(path, from, to, 0, 0, draw, info);
  return true;
}

// For r (0,0), p (10,0) and q (13,4), q lies 4 off the line and 5 from p. A spacing of 5 gives 5 /
// 4 = 1.25, a spacing of 2 gives 5 / 2 = 2.5.
double LinkGapRatio(const TPt3d& r, const TPt3d& p, const TPt3d& q) {
  const double dx = p.x - r.x, dy = p.y - r.y;
  const double len = std::hypot(dx, dy);
  double a;
  // When r and p practically coincide they give no direction, so the plain distance from r to q is
  // used and the division by len is avoided.
  if (len <= UnitTolerance()) a = std::hypot(q.x - r.x, q.y - r.y);
  else a = std::fabs((q.x - r.x) * dy - (q.y - r.y) * dx) / len;
  // Returns before the division below, which a zero distance would break.
  if (a <= 1e-10) return 0;
  const double spacing = CurrentSurfaceParams().passSpacing;
  return std::hypot(q.x - p.x, q.y - p.y) / std::min(a, spacing);
}

int32_t LinkAcross(CPath& path, const TPt3d* dirFrom, const TPt3d* dirTo, const TPt3d& ref, const TPt3d& from,
                   const TPt3d& to, const trOpInfo& info, int32_t tool) {
  const int32_t type = info.get(kLinkType);
  if (info.get(kZigZagFlag) != 0 && type != 0) {
    // Type 1 takes the computed link only up to the ratio limit and falls through to the plain
    // move beyond it; other nonzero types always take it. A zero flag or type 0 never does.
    if (type != 1 || LinkGapRatio(ref, from, to) <= info.get(kLinkRatioLimit))
      return ComputedLink(path, dirFrom, dirTo, from, to, info, tool, CurrentTessellationSet(), CurrentSurfaceParams(),
                          CurrentSurfaceModel());
  }
  // The markers frame what is written while this object lives, so it has to be declared before the
  // move.
  MarkMoves marks(path, ConnectStartCT, ConnectEndCT);
  LinkMove(path, from, to, ShowPasses() != 0, &info);
  return 0;
}

int32_t ComputedLink(CPath& path, const TPt3d* dirFrom, const TPt3d* dirTo, const TPt3d& from, const TPt3d& to,
                     const trOpInfo& info, int32_t tool, TessellationSet* tessel, SurfaceParams& params,
                     const SurfaceModel* model) {
  // Without a run's faces there is nothing to link over.
  if (!tessel || !model) return -5261;
  // The link is built in a path of its own, so a failed computation leaves the caller's path
  // untouched.
  CPath link;
  link.open(2, -1);
  ChainPassContext ctx;
  ctx.output = &link;
  ctx.useStartPoint = 1;
  const int16_t status = BridgePasses(from, to, *tessel, params, *model, ctx, info, tool, dirFrom, dirTo);
  if (status != 0) return status;
  const bool draw = ShowPasses() != 0;
  auto differs = [](const TPt3d& a, const TPt3d& b) {
    return std::fabs(a.x - b.x) > 1e-10 || std::fabs(a.y - b.y) > 1e-10 || std::fabs(a.z - b.z) > 1e-10;
  };
  // Placed after the status check, so that a failure leaves no markers behind.
  MarkMoves marks(path, ConnectStartCT, ConnectEndCT);
  TPt3d first, last;
  // The computed link may start or end a little off the requested points; short lines at both ends
  // join it to from and to.
  if (link.first_point(&first, nullptr) && differs(first, from)) AppendLine(from, first, path, draw);
  const int32_t n = link.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    link.get(i, f);
    AppendAndShow(f, path);
  }
  if (link.last_point(&last, nullptr) && differs(last, to)) AppendLine(last, to, path, draw);
  return 0;
}
