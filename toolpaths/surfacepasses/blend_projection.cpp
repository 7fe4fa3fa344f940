/*
 * Drops the straight segments of a pass path onto the tessellated part and joins what survives
 * into one new path. ProjectBlendPasses sets up the engine record, model, tessellation and cut
 * buffers in that order, then reads the path group by group and feeds its LINE XYZIJK elements to
 * BlendProjection. Segment projects one element and filters the moves; LinkAndAppend ties each
 * kept move to the last line already in the output. The output path is the shared state: joining
 * may shorten its last line before adding to it. The caller's path is overwritten after the last
 * stop check.
 */
#include "toolpaths/surfacepasses/blend_projection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/effective/utool_path.h"
#include "toolpaths/links/retract_links.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/path_writer.h"
#include "platform/util.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<int32_t> kCheckFaceMode{458};
constexpr OpInfoField<double> kSharedAllowance{3444};
constexpr OpInfoField<uint8_t> kLimitToBox{3522};
constexpr int32_t kBlendEngineMode = 13;
constexpr int16_t kStopped = -5256;
// The angle is given in radians and converted: 2.6e-7 rad comes to about 1.5e-5 degrees.
constexpr double kAngleTolDeg = 2.6e-7 * 180 / M_PI;
// Each try can take half a tolerance off both moves at a gap, so six tries shorten either one by
// at most three tolerances.
constexpr int kBridgeTries = 6;

// Tests X and Y separately, so the reach is a square and not a circle, and Z is ignored. Callers
// that care about height compare Z themselves.
bool XYClose(const TPt3d& a, const TPt3d& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d;
}

void AppendCTool(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

void AppendMove(CPath& path, int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
}

}  // namespace

int32_t CPassGroupReader::MarkerFrom(int32_t from) {
  const int32_t n = path_.count();
  CFeature f;
  for (int32_t i = from; i < n; ++i) {
    if (path_.type_at(i) != kFeatCTool) continue;
    if (path_.get_raw(i, f) && f.u.ctool.code == OneSurfsStartCT) return i;
  }
  return -1;
}

// With markers at 0 and 4 in a path of 9 features, the first call copies 0 to 3 and sets the
// position to 4; the second copies 4 to 8 and sets it to 8, where the next call returns false.
// Features ahead of the first marker form a group of their own.
bool CPassGroupReader::Next(CPath& out) {
  const int32_t n = path_.count();
  const int32_t p = pos_;
  if (p >= n - 1) return false;
  const int32_t marker = MarkerFrom(p);
  int32_t last = n - 1;
  int32_t next = n - 1;
  if (marker == p) {
    const int32_t after = MarkerFrom(p + 1);
    if (after > p + 1) last = after - 1, next = after;
  } else if (marker > p) {
    last = marker - 1, next = marker;
  }
  path_.copy_to(out, p, last);
  pos_ = next;
  return true;
}

void AppendRetractLink(const TPt3d& from, const TPt3d& to, const trOpInfo& info, CPath& path) {
  AppendRetractLinkAt(from, to, info, info.get(kClearance), path);
}

// With approach 3, top 1, h 20 and a target at Z -5, the rapid goes down to -3 and the last 2 are
// fed. When neither branch sets a lower point, the whole descent from h is fed.
void AppendRetractLinkAt(const TPt3d& from, const TPt3d& to, const trOpInfo& info, double h, CPath& path) {
  AppendCTool(path, RetractStartCT);
  const TPt3d up{from.x, from.y, h}, over{to.x, to.y, h};
  AppendMove(path, kFeatRapid, from, up);
  AppendMove(path, kFeatRapid, up, over);
  TPt3d last = over;
  double d = 0;
  if (!IsOpInfoRapidIn(info)) {
    const double a = info.get(kApproach) - info.get(kTopZ);
    if (a > 0 && h - to.z > a) {
      const TPt3d down{to.x, to.y, to.z + a};
      AppendMove(path, kFeatRapid, last, down);
      last = down;
    }
  } else if (GetOpInfoRapidInDist(info, &d)) {
    const TPt3d down{to.x, to.y, to.z + d};
    AppendMove(path, kFeatRapid, last, down);
    last = down;
  }
  AppendCTool(path, StartEntryCT);
  AppendMove(path, kFeatLine, last, to);
  AppendCTool(path, EndEntryCT);
  AppendCTool(path, RetractEndCT);
}

// Heights are not compared, so a bridge with a vertical step between two moves still passes;
// LinkAndAppend closes such steps with a line. Features that are no motion are skipped and do not
// break the run.
bool IsBridgeBroken(CPath& bridge, const TPt3d& from, const TPt3d& to, double tol) {
  const int32_t n = bridge.count();
  CFeature f;
  bool any = false;
  TPt3d end;
  for (int32_t i = 0; i < n; ++i) {
    if (!bridge.get_raw(i, f) || !IsUToolMotionFeature(f)) continue;
    if (!any) {
      if (!XYClose(f.start(), from, tol / 100)) return true;
    } else if (!XYClose(f.start(), end, 1e-10)) {
      return true;
    }
    if (f.nibble(3) != 1) return true;
    end = f.end();
    any = true;
  }
  return !any || !XYClose(end, to, tol / 100);
}

int32_t SetupBlendEngineParams(int32_t toolNumber, const trOpInfo& info, SurfaceParams& params) {
  if (const int16_t e = ToolShapeFromTool(toolNumber, params); e != 0) return e;
  const double tol = GetOpInfoTolerance(info);
  params.spacingByRule = 0;
  params.passSpacing = 3.4e38;
  params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = tol;
  params.driveAllowance = info.get(kDriveAllowance);
  // In mode 2 one allowance serves both fixture and check faces; otherwise each has its own
  // source.
  const bool shared = info.get(kCheckFaceMode) == 2;
  params.fixtureAllowance = shared ? info.get(kSharedAllowance) : info.GetKindParamA();
  params.checkAllowance = shared ? info.get(kSharedAllowance) : GetOpInfoCheckStock(info);
  // This is only the starting level: Segment lowers it whenever a segment reaches deeper.
  params.floorLevel = info.get(kFloorZ);
  CBox3d box;
  // Without a stock box the limits collapse to a single point at the origin, so the four box
  // fields are still defined.
  if (!GetWPStockBox(GetCurOpCSWP(), int16_t(GetCurOpCS()), box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  params.boxMaxX = box.max.x, params.boxMaxY = box.max.y;
  params.boxMinX = box.min.x, params.boxMinY = box.min.y;
  params.mode = kBlendEngineMode;
  params.limitToBox = info.get(kLimitToBox);
  params.extendByBox = 0;
  params.patternAngle = 0;
  params.patternFlag = 0;
  SetPathTolerance(tol);
  SetGapTolerance(tol);
  SetSurfaceMode(kBlendEngineMode);
  return 0;
}

int16_t ProjectDriveSegment(CPath& out, const TPt3d& from, const TPt3d& to, TessellationSet& tessel,
                            SurfaceParams& params, const SurfaceModel& model, const trOpInfo& info,
                            int32_t toolNumber) {
  ChainPassContext ctx{nullptr, &out, 0, 0};
  return SegmentCutsToPath(out, from, to, tessel, params, model, ctx, info, toolNumber);
}

namespace {

// Looks at the XY extent alone, so a move that is tiny in all directions also counts as vertical.
bool IsVertical(const CFeature& f, double d) { return XYClose(f.start(), f.end(), d); }

// One run of the projection: what it owns and the flags the elements pass on.
class BlendProjection {
 public:
  BlendProjection(const trOpInfo& info, int32_t tool, SurfaceParams& params, SurfaceModel& model,
                  TessellationSet& tessel, CPath& out)
      : info_(info), tool_(tool), params_(params), model_(model), tessel_(tessel), out_(out),
        tol_(GetOpInfoTolerance(info)), g_(UnitTolerance()) {}

  // Set by a failed projection; the driver loop reads it between elements and the bridge loop
  // between tries.
  bool stop = false;
  // Set when the driver meets a rapid. The first later move that leaves an XY gap uses it up;
  // moves that join directly leave it set.
  bool afterRapid = false;
  int16_t status = 0;

  void Segment(const CFeature& raw);

 private:
  // Clears the work path first, so one path can serve several projections. On failure it records
  // the code and raises stop, and the caller must not read the work path.
  bool Project(CPath& work, const TPt3d& a, const TPt3d& b) {
    work.clear();
    const int16_t st = ProjectDriveSegment(work, a, b, tessel_, params_, model_, info_, tool_);
    if (st != 0) {
      status = st;
      stop = true;
      return false;
    }
    return true;
  }
  // Looks back past markers and rapids to the last feed line. The index is returned so that a
  // shortened copy can be put back in its place.
  int32_t LastLine(CFeature& v) {
    for (int32_t i = out_.count() - 1; i >= 0; --i) {
      if (out_.type_at(i) == kFeatLine && out_.get_raw(i, v)) return i;
    }
    return -1;
  }
  void LinkAndAppend(CFeature f, double c);

  const trOpInfo& info_;
  int32_t tool_;
  SurfaceParams& params_;
  SurfaceModel& model_;
  TessellationSet& tessel_;
  CPath& out_;
  double tol_, g_;
};

// Joins f to the last line in the output by the mildest means that fits: a snap or short connector
// when the ends meet in XY within c, a retract link after a rapid, otherwise a projected bridge,
// with a retract link as the fallback. The first move of the output has nothing to join and goes
// in as it is.
void BlendProjection::LinkAndAppend(CFeature f, double c) {
  CFeature v;
  const int32_t at = LastLine(v);
  if (at < 0) {
    out_.append(f);
    return;
  }
  if (XYClose(v.end(), f.start(), c)) {
    if (std::fabs(v.end().z - f.start().z) > c) {
      CFeature link = f;
      link.set_start(v.end());
      link.set_end(f.start());
      out_.append(link);
      v = link;
    }
    // Without a connector this closes the remaining gap of up to c; after one, v already ends at
    // f's start and nothing changes.
    f.set_start(v.end());
    out_.append(f);
    return;
  }
  if (afterRapid) {
    afterRapid = false;
    AppendRetractLink(v.end(), f.start(), info_, out_);
    out_.append(f);
    return;
  }
  CPath bridge;
  bridge.open(2, -1);
  bool joined = false;
  const double h = tol_ / 2;
  for (int t = 0; t < kBridgeTries && !joined && !stop; ++t) {
    const double lv = v.length(), lf = f.length();
    // Both moves give way by h before each try, so a new bridge starts and ends elsewhere: at
    // tolerance 0.02, 0.01 further back each time. The cuts add up, and once either move is no
    // longer than h both keep their ends.
    if (lv > h && lf > h) {
      v.set_end(v.point_at(1 - h / lv));
      f.set_start(f.point_at(h / lf));
    }
    if (!Project(bridge, v.end(), f.start())) break;
    if (bridge.count() == 0 || IsBridgeBroken(bridge, v.end(), f.start(), tol_)) continue;
    joined = true;
    // The shortened line must replace its stored copy before the bridge is appended, or the path
    // would run past the bridge's start.
    out_.put(at, v);
    const int32_t n = bridge.count();
    int32_t first = -1, last = -1;
    for (int32_t j = 0; j < n; ++j) {
      CFeature b;
      if (bridge.get_raw(j, b) && IsUToolMotionFeature(b)) {
        if (first < 0) first = j;
        last = j;
      }
    }
    TPt3d vEnd = v.end();
    for (int32_t j = first; j >= 0 && j <= last; ++j) {
      CFeature b;
      if (!bridge.get_raw(j, b) || !IsUToolMotionFeature(b)) continue;
      // The outer ends take the exact neighbouring points, Z included, so the tiny offsets that
      // the bridge test lets through do not stay as gaps.
      if (j == first) b.set_start(vEnd);
      if (j == last) b.set_end(f.start());
      if (XYClose(vEnd, b.start(), tol_ / 2)) {
        if (std::fabs(vEnd.z - b.start().z) > tol_ / 2) {
          CFeature link = b;
          link.set_start(vEnd);
          link.set_end(b.start());
          out_.append(link);
        }
      } else {
        AppendRetractLink(vEnd, b.start(), info_, out_);
      }
      out_.append(b);
      vEnd = b.end();
    }
  }
  if (!joined) {
    // Earlier tries may have shortened v, so it is written back here too; the lift then starts
    // where the stored line ends.
    out_.put(at, v);
    AppendRetractLink(v.end(), f.start(), info_, out_);
  }
  out_.append(f);
}

// A segment with a downward vector at either end is dropped. When both vectors are horizontal the
// segment lies on a wall: it is projected a little way out from it and the results are moved back.
void BlendProjection::Segment(const CFeature& raw) {
  const TPt3d nS = raw.start_ijk(), nE = raw.end_ijk();
  CFeature seg;
  CFeature::strip_ijk(raw, seg);
  if (nS.z < 0 || nE.z < 0) return;
  const TPt3d S = seg.start(), E = seg.end();
  const bool wall = nS.z < 1e-5 && nE.z < 1e-5;
  double offset = 0, allowed = params_.driveTolerance;
  CFeature m = seg;
  if (wall) {
    const double theta = AngleBetween(&nS.x, &nE.x);
    // Each end moves along its own vector, which brings the middle of the segment out by offset
    // times cos(theta / 2), for unit vectors exactly two tolerances. At tolerance 0.01 and vectors
    // 90 degrees apart the offset is about 0.028.
    offset = 2 * params_.driveTolerance / std::cos(theta / 2);
    m.set_start(S + nS * offset);
    m.set_end(E + nE * offset);
    // Deviation is measured from the unshifted segment while the moves still lie offset away from
    // it, so the band must be wider than the offset itself.
    allowed = 2 * offset;
  } else {
    TPt3d side{(S - E).y, -(S - E).x, 0};  // (S - E) x Z
    const double len = std::sqrt(Dot(side, side));
    side = len < 1e-15 ? TPt3d{1, 0, 0} : side * (1 / len);
    const double phi = std::min(AngleBetween(&side.x, &nS.x), AngleBetween(&side.x, &nE.x));
    // The band widens as the vector leans toward the sideways direction: at 30 degrees the sine is
    // 0.5 and a tolerance of 0.01 becomes 0.02. Near zero it is left alone to avoid dividing by
    // almost nothing.
    if (std::sin(phi) > g_) allowed /= std::sin(phi);
  }
  // Must come before the projections below, which receive this record. The level only ever falls,
  // and it carries over to later segments.
  params_.floorLevel = std::min(params_.floorLevel, std::min(S.z, E.z));

  CPath work;
  work.open(2, -1);
  // A vertical segment has no plan length to project, so a short horizontal probe from its lower
  // end into the wall finds the height there, and the segment is cut to it.
  if (wall && IsVertical(m, tol_ / 2)) {
    if (m.length() <= tol_ / 100) return;
    const TPt3d ms = m.start(), me = m.end();
    bool trimmed = false;
    TPt3d p;
    if (ms.z > me.z) {
      if (!Project(work, me, me - nE * (params_.toolRadius / 2))) return;
      if (work.first_point(&p, nullptr) && ms.z > p.z) {
        // Interpolates along the segment so that the lower end lands at the height found: from Z
        // 10 down to 0 with a height of 2, the factor is 0.2 and the end moves to Z 2.
        m.set_end(me - (me - ms) * ((p.z - me.z) / (ms.z - me.z)));
        trimmed = true;
      }
    } else {
      if (!Project(work, ms, ms - nE * (params_.toolRadius / 2))) return;
      if (work.first_point(&p, nullptr) && me.z > p.z) {
        m.set_start(ms + (me - ms) * ((p.z - ms.z) / (me.z - ms.z)));
        trimmed = true;
      }
    }
    // No height was found, or the upper end does not rise above it, so nothing of the segment
    // remains to be cut.
    if (!trimmed) return;
    CFeature t = m;
    t.set_start(m.start() - nS * offset);
    t.set_end(m.end() - nE * offset);
    LinkAndAppend(t, tol_ / 2);
    return;
  }
  if (!Project(work, wall ? m.start() : S, wall ? m.end() : E)) return;
  std::vector<CFeature> moves;
  for (int32_t i = 0; i < work.count(); ++i) {
    CFeature f;
    // The feed moves of the cuts; the engine's own markers and lifts are not the part's surface.
    if (work.get_raw(i, f) && f.type == kFeatLine) moves.push_back(f);
  }
  const size_t n = moves.size();
  for (size_t i = 0; i < n; ++i) {
    CFeature f = moves[i];
    // A short move is a stub of the projection where it stands alone or leans on a vertical one.
    if (f.length() < params_.driveTolerance &&
        (n == 1 || (i == 0 && IsVertical(moves[1], g_)) || (i == n - 1 && IsVertical(moves[n - 2], g_))))
      continue;
    double fs[3] = {f.start().x, f.start().y, f.start().z}, fe[3] = {f.end().x, f.end().y, f.end().z};
    double foot[3];
    const double dev = std::max(DistanceToLine(1, fs, &S.x, &E.x, foot), DistanceToLine(1, fe, &S.x, &E.x, foot));
    // Written as a negated comparison, so a deviation that is not a number also drops the move.
    if (!(allowed > dev)) continue;
    if (wall) {
      f.set_start(f.start() - nS * offset);
      f.set_end(f.end() - nE * offset);
    }
    LinkAndAppend(f, tol_);
  }
}

// The run's engine state that every return path releases.
struct BlendRunScope {
  // Raised only after the buffers were set up successfully, so a failed setup is not followed by a
  // release.
  bool buffers = false;
  ~BlendRunScope() {
    if (buffers) FreeCutBuffers();
    SetSurfaceProgress(nullptr);
  }
};

}  // namespace

int16_t ProjectBlendPasses(CPath& passes, const trOpInfo& info, int16_t opNumber,
                           const std::set<uint32_t>& neighbourFaces, bool (*stopPoll)(),
                           void (*progressPush)(double), void (*progressPop)()) {
  CPath out;
  out.open(2, -1);
  SurfaceParams params;
  ResetSurfaceParams(params);
  const int32_t tool = GetOpTool(opNumber);
  if (const int32_t e = SetupBlendEngineParams(tool, info, params); e != 0) return int16_t(e);

  SurfaceModel model;
  BuildSurfaceModel(model, false, params, nullptr);
  for (int32_t i = 0; i < model.partList.count; ++i) {
    FaceEntry& e = model.partList[i];
    // Must be done before tessellation, which takes the model with these classes.
    if (e.faceClass == kFaceClassCheck && neighbourFaces.count(e.face)) e.faceClass = kFaceClassDrive;
  }
  CBox3d box;
  if (passes.bbox_2d(box)) {
    const double r = params.toolRadius;
    // Grown by one tool radius so that the box covers the tool's whole circle at the outermost
    // pass points.
    box.min.x -= r, box.min.y -= r, box.max.x += r, box.max.y += r;
    model.boxList.MergeBox(box);
  }

  BlendRunScope scope;
  TessellationSet tessel(model.partList.count);
  {
    CUtProgress progress(1);
    SetSurfaceProgress(&progress);
    if (progressPush) progressPush(0.2);
    const int16_t st = TesselateSurfaceFaces(params, model, tessel, ModellerToFactor(), ModellerFromFactor(), 0.9, false, stopPoll,
                                             progressPush, progressPop);
    if (progressPop) progressPop();
    // The progress object dies with this block, so the shared pointer to it is dropped first,
    // ahead of the error return.
    SetSurfaceProgress(nullptr);
    if (st != 0) return st;
  }
  if (const int32_t e = InitCutBuffers(); e != 0) return int16_t(e);
  scope.buffers = true;

  BlendProjection run(info, tool, params, model, tessel, out);
  CPassGroupReader reader(passes);
  CPath group;
  group.open(2, -1);
  auto stopped = [&] { return (stopPoll && stopPoll()) || run.stop; };
  // A projection that fails on the very last element ends the run with its own status.
  while (reader.Next(group)) {
    if (stopped()) return kStopped;
    const int32_t n = group.count();
    for (int32_t i = 0; i < n; ++i) {
      // A projection that failed on an earlier element also ends here, so the caller gets -5256
      // and not the projection's own code.
      if (stopped()) return kStopped;
      CFeature f;
      if (!group.get_raw(i, f)) continue;
      if (f.type == kFeatLineIJK) {
        run.Segment(f);
      } else if (f.type == kFeatLine) {
        // Plain lines, rapids and the entry and retract markers are not copied, since
        // LinkAndAppend builds the links anew from the projected moves.
        continue;
      } else if (f.type == kFeatRapid) {
        run.afterRapid = true;
      } else if (f.type == kFeatCTool && (f.u.ctool.code == StartEntryCT || f.u.ctool.code == EndEntryCT ||
                                          f.u.ctool.code == RetractStartCT || f.u.ctool.code == RetractEndCT)) {
        continue;
      } else if (group.get(i, f)) {
        // Written as it stands, with its custom data.
        out.append(f);
      }
    }
    // Next appends to the group, so without this the elements already handled would be projected
    // again.
    group.clear();
  }

  passes.clear();
  double d = 0;
  TPt3d p0;
  if (IsOpInfoRapidIn(info) && GetOpInfoRapidInDist(info, &d) && d != 0 && out.first_point(&p0, nullptr)) {
    AppendCTool(passes, StartEntryCT);
    // The path opens with a fed plunge: with a distance of 2 and a first point at Z -3, it runs
    // from -1 down to -3.
    AppendMove(passes, kFeatLine, p0 + TPt3d{0, 0, d}, p0);
    AppendCTool(passes, EndEntryCT);
  }
  {
    PathBuffer buffer(&passes, PathBufParams(0, 1, 1, UnitTolerance(), kAngleTolDeg));
    const int32_t n = out.count();
    for (int32_t i = 0; i < n; ++i) {
      CFeature f;
      if (out.get(i, f)) buffer.add(f);
    }
  }
  return run.status;
}
