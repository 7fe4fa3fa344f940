/*
 * Reworks a stored contour toolpath into its final form with entries, exits and links between the
 * cuts. The path is copied to scratch and split into segments at its EndJump markers. Each segment
 * may be reversed or ramped, its marked end elements become direction references for the entry and
 * exit, and the result is joined to the new path. The stored toolpath is replaced only at the end,
 * so a user stop leaves the old one in place.
 */
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/contour_finish.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/opcreate/process_geometry.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_passes.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_links.h"

namespace OC = OpInfoContour;

namespace {

// Positive angles turn counterclockwise: (1, 0) about the origin by pi/2 becomes (0, 1). Z is
// kept.
TPt3d Rotate(const TPt3d& p, const TPt3d& about, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = p.x - about.x, y = p.y - about.y;
  return TPt3d{about.x + c * x - s * y, about.y + s * x + c * y, p.z};
}

int32_t LastMotionIndex(CPath& path) {
  CFeature f;
  for (int32_t i = path.count() - 1; i >= 0; --i)
    if (path.get(i, f) && IsReaderMotion(f)) return i;
  return -1;
}

// The user-stop poll, at most once every 20 ticks.
class StopPoll {
 public:
  bool stopped() {
    const uint32_t now = TickCount();
    // The first call polls at once. The unsigned difference stays right when the tick counter
    // wraps: from 0xFFFFFFFB to 5 it is 10. A skipped poll returns false, so a stop shows up at a
    // later call.
    if (polled_ && now - last_ < 20) return false;
    polled_ = true;
    last_ = now;
    return CheckUserAbort(0);
  }

 private:
  bool polled_ = false;
  uint32_t last_ = 0;
};

}  // namespace

// Each value is tested by itself, so values of opposite sign cannot cancel out.
bool HasStockValues(const trOpInfo& info) {
  for (double v : {info.GetStockA(), info.GetAltStockA(), info.GetStockB(), info.GetAltStockB()})
    if (std::fabs(v) > xAccuracy) return true;
  return false;
}

// ExtendSegmentEnds and StripSegmentEnds both go by this test to tell marked end elements from the
// cut itself.
bool IsLeadExtension(const CFeature& f) {
  if (!IsReaderMotion(f) && f.type != 39 && f.type != 41) return false;
  return f.nibble(1) == 1;
}

// Positive when b lies counterclockwise of a: (1, 0) to (0, 1) gives pi/2, the other way round
// -pi/2. The angle comes from the sine alone, so it stays within that range. Vectors of almost no
// length give 0, which avoids dividing by zero.
double SignedAngleBetween(const TPt3d& a, const TPt3d& b) {
  const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  if (la <= 1e-15 || lb <= 1e-15) return 0;
  const double ax = a.x / la, ay = a.y / la, bx = b.x / lb, by = b.y / lb;
  const double cross = ax * by - ay * bx;
  // Rounding can push the cross product just above 1, where asin would return NaN.
  const double s = std::asin(std::min(1.0, std::fabs(cross)));
  return cross < 0 ? -s : s;
}

// Replaces a marked first element by a line running on from its end along its end tangent, and a
// marked last one by a line arriving at its start. They give directions and are not cut; unmarked
// ends stay unchanged.
void ExtendSegmentEnds(CPath& path, const trOpInfo& info) {
  const int32_t n = path.count();
  if (n == 0) return;
  CFeature first, second;
  path.get(0, first);
  if (IsLeadExtension(first)) {
    const TPt3d e = first.end();
    TPt3d d{0, 0, 0};
    first.deriv_at(1.0, d);
    TPt3d end{e.x + d.x, e.y + d.y, e.z};
    // Style 1 turns the line by half the corner to the next element: tangents (1, 0) and (0, 1)
    // turn it by 45 degrees. The neighbour exists only when the path has more than one element.
    if (info.get(OC::kEntryStyle) == 1 && n > 1 && path.get(1, second)) {
      TPt3d d2{0, 0, 0};
      second.deriv_at(1.0, d2);
      end = Rotate(end, e, SignedAngleBetween(d, d2) / 2);
    }
    first.set_type(kFeatLine);
    first.set_start(e);
    first.set_end(end);
    path.put(0, first);
  }
  CFeature last, before;
  path.get(n - 1, last);
  if (IsLeadExtension(last)) {
    const TPt3d s = last.start();
    TPt3d d{0, 0, 0};
    last.deriv_at(0.0, d);
    TPt3d start{s.x - d.x, s.y - d.y, s.z};
    if (info.get(OC::kExitStyle) == 1 && n > 1 && path.get(n - 2, before)) {
      TPt3d d2{0, 0, 0};
      before.deriv_at(0.0, d2);
      start = Rotate(start, s, SignedAngleBetween(d, d2) / 2);
    }
    last.set_type(kFeatLine);
    last.set_start(start);
    last.set_end(s);
    path.put(n - 1, last);
  }
}

// A path of lead, two lines, lead copies indices 1 to 2. If only marked elements are there, last
// falls below first and out is left as it is.
void StripSegmentEnds(CPath& path, CPath& out) {
  const int32_t n = path.count();
  if (n == 0) return;
  CFeature f;
  int32_t first = 0, last = n - 1;
  if (path.get(0, f) && IsLeadExtension(f)) first = 1;
  if (last >= first && path.get(last, f) && IsLeadExtension(f)) --last;
  if (last >= first) path.copy_to(out, first, last);
}

int16_t FinishContourToolpath(int16_t op, bool chainFlag, ContourRegionSets& sets, int16_t process) {
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t tool = GetOpTool(op);
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return 0;
  ScratchPath src;
  {
    CPath stored;
    if (!stored.open_ex(kOpPathToolpath, slot, false, 0, 0)) return 0;
    if (stored.count() == 0) {
      stored.close();
      return 0;
    }
    stored.copy_to(src.p);
    stored.close();
  }
  ScratchPath N, S, W;
  const double f = std::max(GetOpInfoTolerance(info), xAccuracy);
  const double zTop = info.get(OC::kZTop), zBottom = info.get(OC::kZBottom);
  const double cut = info.get(OC::kCutDepth);
  const int32_t mode = info.get(OC::kMode);
  const bool oneDirection = info.get(OC::kOneDirection) != 0;
  const bool ramp = info.get(OC::kRamp) != 0;
  const bool depthLink = info.get(OC::kDepthLink) != 0;
  // The division is cut to whole levels: 10 deep with a cut of 3 gives 3. At least 2 are needed
  // before depth links are used.
  const int32_t levelCount = cut > 0 ? int32_t((zTop - zBottom) / cut) : 1;
  const bool stock = HasStockValues(info);
  int32_t baseSide = GetOpInfoSetting(info, tool) != 0 ? 1 : 0;
  if (chainFlag) {
    ProcGeoPtr geo, secondary;
    BuildProcessGeometry(process, geo, secondary);
    if (geo->GetCount() > 0) baseSide = geo->GetSide(0);
  }

  // i numbers the segments from 1. S gathers the current segment, W keeps the level copy of a
  // ramped one, and N receives the finished path. J is the latest jump code read, K the one in
  // front of the current segment.
  int32_t i = 0;
  bool waiting = false;
  std::vector<int32_t> jumps;
  int32_t J = NextShapeJmpStart, K = NextShapeJmpStart;
  StopPoll poll;
  std::vector<std::shared_ptr<trShape>> shapes;
  ScratchPath shapePath;
  const int32_t n = src.p.count();
  int32_t pos = 0;

  auto finishSegment = [&](bool finished) -> bool {
    if (poll.stopped()) return false;
    int32_t side = baseSide;
    // Profile modes swap only the side on even segments. Mode 0 turns the segment itself round
    // below, together with its side, and only if no shape jump or forced retract precedes it.
    if (mode != 0 && !oneDirection && i % 2 == 0) side = SwapSide(side);
    // A jump is recorded with the number of segments begun before it, so one read after segment 2
    // is stored as 2 and found by segment 3.
    const bool afterJump = std::find(jumps.begin(), jumps.end(), i - 1) != jumps.end();
    int linkMode = 0;
    bool jumpFlag = false, reversed = false;
    if (afterJump) {
      jumpFlag = K != ForceRetractCT;
    } else {
      linkMode = depthLink && levelCount >= 2 ? 1 : 0;
      if (mode == 0 && !oneDirection && i % 2 == 0) {
        S.p.reverse();
        side = SwapSide(side);
        reversed = true;
      }
    }
    // The ramp ends at the segment's own level, so the level copy in W is kept for a final pass.
    // With a cut of 1, a segment at -2 ramps from -1. For a segment reversed above, the copy is
    // turned back, because the final pass goes through the same reversal.
    if (ramp && !waiting && !finished) {
      W.p.clear();
      if (mode == 0 && !oneDirection && i % 2 == 0) S.p.copy_reversed_to(W.p);
      else S.p.copy_to(W.p);
      TPt3d first;
      if (S.p.first_point(&first, nullptr)) RampPathZ(S.p, first.z + cut, cut);
    }
    ExtendSegmentEnds(S.p, info);
    shapes.clear();
    shapePath.p.clear();
    TPt3d end;
    int32_t endIndex = LastMotionIndex(S.p);
    if (stock && endIndex >= 0 && S.p.last_point(&end, nullptr)) sets.CollectRegionShapes(end.z, shapes, shapePath.p);
    // The cast comes before the subtraction, so an empty list gives -1 as last index and not a
    // huge unsigned value.
    ContourLinkDesc link{&shapes, 0, int32_t(shapes.size()) - 1, &shapePath.p, -1};
    ScratchPath U, Q;
    // The entry and exit work from S with its reference ends, while the body written between them
    // is U without those ends.
    StripSegmentEnds(S.p, U.p);
    WriteContourEntry(op, info, tool, side, S.p, Q.p, &link, reversed);
    U.p.copy_to(Q.p);
    WriteContourExit(info, side, S.p, Q.p, &link);
    JumpToPath(N.p, Q.p, linkMode, jumpFlag && linkMode != 1 && linkMode != 2);
    // Only the deepest level of a shape needs the level pass, so it is requested when a new shape
    // follows; the copies of upper levels are overwritten. The pass itself flips the flag back.
    if (ramp && J == NextShapeJmpStart && !finished) waiting = !waiting;
    S.p.clear();
    // By now J names the jump behind this segment, which is the one in front of the next. K waits
    // until the level pass is done, since that pass belongs to the same segment.
    if (!waiting) K = J;
    return true;
  };

  CFeature feature;
  while (true) {
    const bool finished = pos >= n;
    // At the end of the source W can still hold the last ramped segment, which gets its level pass
    // before the loop stops. That pass fills no new copy, so the loop ends.
    if (finished && W.p.count() == 0) break;
    if (waiting || finished) {
      S.p.clear();
      W.p.copy_to(S.p);
      W.p.clear();
      if (!finishSegment(finished)) return -5256;
      continue;
    }
    src.p.get(pos++, feature);
    // Motions starting below the bottom by more than the tolerance are dropped: with a bottom of
    // -10 and 0.01, -10.005 stays and -10.02 goes.
    if (feature.type != kFeatCTool && feature.start().z < zBottom - f) continue;
    if (feature.type == kFeatLine || feature.type == kFeatCircle) {
      if (S.p.count() == 0) ++i;
      S.p.append(feature);
      continue;
    }
    if (feature.type != kFeatCTool) continue;
    const int32_t code = feature.u.ctool.code;
    if (code == EndJump) {
      // A segment is finished at the EndJump after it, when the jump code that follows it is
      // already known. Motions after the last EndJump are not written.
      if (S.p.count() > 0 && !finishSegment(false)) return -5256;
    } else if (code == NextLevJmpStart) {
      J = NextLevJmpStart;
    } else if (code == NextShapeJmpStart || code == ForceRetractCT) {
      jumps.push_back(i);
      J = code;
    }
  }
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath out;
  if (out.open_ex(kOpPathToolpath, slot, false, 1, 0)) {
    N.p.copy_to(out);
    out.close();
  }
  return 0;
}
