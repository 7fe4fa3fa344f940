/*
 * Turns the selected points, circles and hole features, plus circular profile paths, into hole
 * records, and stores these as the pattern of a drilling operation. BuildHoleList reads the
 * settings once, resolves position, depth and levels per hole, then marks in a second pass where
 * the levels change. WriteDrillPattern stores a level marker ahead of each marked hole and a point
 * at its bottom. BuildDrillHoleRegions reads that stored pattern back, so the pattern must be
 * written and closed first. CreateDrillOp runs these steps in order and hands milled cycles to
 * CreateBoringOps.
 */
#include "toolpaths/holes/drill_op.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/holes/boring.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/holes/hole_queries.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/hole_tool_tip.h"

namespace {

bool IsMilledCycle(int32_t cycle) { return cycle == 12 || cycle == 13 || cycle == 15; }

// A difference exactly equal to the tolerance still counts as the same level.
bool Differs(double a, double b) { return std::fabs(a - b) > UnitTolerance(); }

// Everything the hole loop reads of the operation's record, read once.
struct HoleSettings {
  int32_t tool = 0;
  double clearance = 0, retract = 0, absBottom = 0, top = 0, clearOffset = 0;
  int32_t clearMode = 0, retractMode = 0, endKind = 0, depthMode = 0, topMode = 0;
  // keepFlag alone shifts the depth of hole features in depth mode 6; keepRelative, which is also
  // set when a first hole is given, does so for points, circles and profile paths.
  bool ownCS = false, keepFlag = false, keepRelative = false, radiusFromGeo = false;
  bool tipComp = false, reverse = false;
  // cycleRadius is half the bore diameter for every cycle; pointRadius is the same value for
  // milled cycles and zero otherwise.
  double cycleRadius = 0, pointRadius = 0, levelOffset = 0, depthBelow = 0, endLevel2 = 0;
  double partZeroZ = 0;
};

// firstHolePassed only widens keepRelative; every other setting comes from the record or the
// operation itself.
HoleSettings ReadSettings(int16_t op, const trOpInfo& info, bool firstHolePassed) {
  HoleSettings s;
  s.tool = GetOpTool(op);
  s.clearance = info.get(OpInfoCommon::kClearance0);
  s.retract = info.get(OpInfoCommon::kClearance1);
  s.absBottom = info.get(OpInfoMill::kBottomZ);
  s.top = info.get(OpInfoMill::kTopZ);
  s.clearOffset = info.get(OpInfoHole::kClearanceOffset);
  s.clearMode = info.get(OpInfoHole::kClearanceMode);
  s.retractMode = info.get(OpInfoHole::kRetractMode);
  s.ownCS = info.get(OpInfoHole::kHoleCSMode) == 4;
  s.endKind = info.get(OpInfoDrill::kRetractPlane);
  s.cycleRadius = info.get(OpInfoDrill::kBoreHoleDiameter) / 2.0;
  s.pointRadius = IsMilledCycle(info.get(OpInfoDrill::kCycle)) ? s.cycleRadius : 0.0;
  s.levelOffset = info.get(OpInfoHole::kLevelOffset);
  s.keepFlag = info.get(OpInfoHole::kKeepDepthRelative) != 0;
  s.keepRelative = s.keepFlag || firstHolePassed;
  s.depthMode = info.get(OpInfoHole::kDepthMode);
  s.reverse = info.get(OpInfoHole::kReverseOrder) != 0;
  s.radiusFromGeo = info.get(OpInfoHole::kRadiusFromGeometry) != 0;
  s.topMode = info.get(OpInfoHole::kTopMode);
  s.tipComp = info.get(OpInfoHole::kTipCompensation) != 0;
  s.depthBelow = info.get(OpInfoHole::kDepthBelow);
  s.endLevel2 = info.get(OpInfoCommon::kZValue);  // the stored level of end-level kind 2
  s.partZeroZ = pathops::GetOpPartZeroZ(op);
  return s;
}

// The R level of the point rule: above the top in clearance mode 2, else the clearance plane.
double PointRLevel(const HoleSettings& s) {
  // With the top at 5 and an offset of 2, mode 2 gives 7 whatever the clearance plane is.
  return s.clearMode == 2 ? s.top + s.clearOffset : s.clearance;
}

// A hole feature's clearance: mode 4 its start level plus the level offset, mode 2 its top plus
// the clearance offset; the clearance plane when the start level cannot be found.
double HoleClearanceZ(const HoleSettings& s, const GeoRef& hole, int32_t mode, double holeTop) {
  if (mode == 2) return holeTop + s.clearOffset;
  double first = 0, second = 0;
  // Only the first of the two start levels is used; the second is fetched because the call returns
  // both.
  if (!HoleStartLevels(s.ownCS, hole, &first, &second)) return s.clearance;
  return first + s.levelOffset;
}

// The end level of a hole whose R level is m.
double EndLevelFor(const HoleSettings& s, const GeoRef& ref, double m, double holeTop) {
  // Kinds 1 and 2 are measured from part zero and ignore the hole: part zero at 10 with a stored
  // level of 25 ends at 35. Kind 3 applies to hole features only, so points and circles fall
  // through to their R level, as does kind 0.
  if (s.endKind == 1) return s.partZeroZ;
  if (s.endKind == 2) return s.partZeroZ + s.endLevel2;
  if (s.endKind == 3 && ref.type == kGeoHole) return HoleClearanceZ(s, ref, 4, holeTop);
  return m;
}

// A hole feature's reference point in the current operation CS.
bool HoleFeaturePosition(const GeoRef& hole, TPt3d* pos) {
  // The point is read in the hole's own work plane and then transformed, so it can be compared
  // with points and circles, which are fetched in the same operation CS. On failure pos is left
  // untouched and the caller drops the hole.
  double p[3] = {0, 0, 0};
  if (HoleQueryInfoD(hole.slot, 17, p) != 0) return false;
  const int16_t wp = int16_t(HoleQueryWPCS(hole.slot));
  TransformPosCS(p, wp, int16_t(GetCurOpCS()));
  *pos = {p[0], p[1], p[2]};
  return true;
}

}  // namespace

// Fills holes with the selected entries first and the profile paths after them, and returns their
// number. Entries whose geometry or depth cannot be resolved are left out without an error. The
// three output pointers may be null; the levels are written even when no hole is found.
int32_t BuildHoleList(int16_t op, const GeoRef* firstHole, std::vector<HoleRecord>& holes,
                      bool* someHoleFeature, double* clearanceOut, double* retractOut) {
  holes.clear();
  trOpInfo info{};
  GetOpInfo(&info, op);
  const bool firstPassed = firstHole && firstHole->slot > 0;
  const HoleSettings s = ReadSettings(op, info, firstPassed);

  double tipRadius = 0, tipHalf = 90;
  const bool tipKnown = HoleToolTipRadiusAngle(s.tool, &tipRadius, &tipHalf);

  std::vector<GeoRef> entries;
  GetGeoSelectList().CollectAll(entries);
  if (s.reverse) std::reverse(entries.begin(), entries.end());

  // Raising end levels matters where the R level can vary from hole to hole, and is done only when
  // a first hole was passed.
  const bool raiseEnd =
      firstPassed && (s.endKind == 3 || (s.endKind == 0 && (s.clearMode == 2 || s.clearMode == 4)));

  HoleDepthRef depthRef{};
  // ref stays null unless the reference is set up successfully; it then points to the local
  // depthRef, so it must not outlive this call.
  const HoleDepthRef* ref = nullptr;
  if (firstPassed) {
    const int32_t count = std::max(1, info.get(OpInfoHole::kFirstHoleDepthCount));
    const bool useFlags = info.get(OpInfoHole::kFirstHoleFlagMode) == 1;
    if (SetHoleDepthReference(*firstHole, count, info.bytes + OpInfoHole::kFirstHoleFlags,
                              useFlags, &depthRef) == 0)
      ref = &depthRef;
  }

  double d = s.clearMode == 2 ? s.top + s.clearOffset : s.clearance;
  double e = s.retractMode == 2 ? d : s.retract;
  bool anyHoleFeature = false;
  // Set only after an entry has passed every check, so a skipped entry never supplies the
  // reference height t or the clearance d.
  bool taken = false;  // an entry has been taken: t holds its reference height
  double t = 0;
  double lastM = 0;
  const int16_t opCS = int16_t(GetCurOpCS());

  for (const GeoRef& r : entries) {
    if (r.type != kGeoPoint && r.type != kGeoCircle && r.type != kGeoHole) continue;
    // Connected points and circles are skipped; hole features are exempt from this test.
    if (r.type != kGeoHole && GeoIsConnected(r)) continue;
    HoleRecord h{};
    h.ref = r;
    double m = PointRLevel(s);
    if (r.type == kGeoPoint || r.type == kGeoCircle) {
      double p[3] = {0, 0, 0};
      if (r.type == kGeoPoint) {
        if (!GetGeoStartInCS(r, opCS, p)) continue;
        h.radius = s.pointRadius;
      } else {
        trCircle c{};
        if (!GetCircleCenterInCS(r, opCS, p) || !GetCircleInCS(r.slot, opCS, c)) continue;
        h.radius = s.radiusFromGeo ? c.radius : s.cycleRadius;
      }
      h.x = p[0];
      h.y = p[1];
      h.z = p[2];
      h.top = s.topMode != 0 ? h.z : s.top;
      if (s.depthMode == 6) {
        // The first hole gets the absolute bottom and later ones keep their height difference to
        // it. With a bottom of -10, a first point at z 0 and a second at z 5, the bottoms are -10
        // and -5.
        h.bottom = s.absBottom + (taken && s.keepRelative ? h.z - t : 0.0);
      } else {
        h.bottom = h.z + s.depthBelow;
      }
      if (!taken) t = h.z;
      m = PointRLevel(s);
    } else {
      TPt3d pos;
      if (!HoleFeaturePosition(r, &pos)) continue;
      h.x = pos.x;
      h.y = pos.y;
      h.z = pos.z;
      h.top = s.top;
      // h.top already holds the common top, which stands in top mode 0; in the other modes a hole
      // whose start depth cannot be found is dropped.
      if (s.topMode != 0 && HoleStartDepth(s.ownCS, ref, r, s.topMode, &h.top) != 0) continue;
      if (s.depthMode == 6) {
        h.radius = s.pointRadius;
        double full = s.absBottom;
        // The measured end depth is needed only to set the reference from the first entry or to
        // shift later ones. With a bottom of -20 and measured ends of -18 and -23, the second hole
        // goes to -20 + (-23 + 18) = -25. A failed measurement falls back to the absolute bottom
        // rather than dropping the hole.
        if (s.keepFlag || !taken) {
          double dia = 0, dia2 = 0;
          if (HoleEndDepth(s.tool, s.ownCS, ref, r, 3, &full, &dia, &dia2) != 0) full = s.absBottom;
        }
        h.bottom = s.absBottom + (s.keepFlag && taken ? full - t : 0.0);
        if (!taken) t = full;
      } else {
        double z = 0, dia = 0, dia2 = 0;
        if (HoleEndDepth(s.tool, s.ownCS, ref, r, s.depthMode, &z, &dia, &dia2) != 0) continue;
        h.bottom = z + s.depthBelow;
        h.radius = dia / 2.0;
        // The tip length is subtracted to push the bottom deeper. Mode 3 does so only when the
        // feature reports an end kind, and modes 3 and 5 use the second diameter where the others
        // use the first. Without known tip data the depth stays as measured.
        if (s.tipComp && tipKnown) {
          if (s.depthMode == 3) {
            if (HoleFeatureEndKind(r.slot)) h.bottom -= ToolTipLength(dia2, tipRadius, tipHalf);
          } else if (s.depthMode == 5) {
            h.bottom -= ToolTipLength(dia2, tipRadius, tipHalf);
          } else {
            h.bottom -= ToolTipLength(dia, tipRadius, tipHalf);
          }
        }
        if (!taken) t = z;
      }
      anyHoleFeature = true;
      if (s.clearMode == 2 || s.clearMode == 4) {
        m = HoleClearanceZ(s, r, s.clearMode, h.top);
        // The reported clearance follows a hole feature only when it is the first entry taken.
        if (!taken) d = m;
        if (s.retractMode == 2) e = m;
      }
    }
    // Left at zero here because the marks depend on neighbouring holes, whose levels are known
    // only once the list is complete.
    h.levelChange = 0;
    h.rLevel = m;
    h.endLevel = EndLevelFor(s, r, m, h.top);
    holes.push_back(h);
    taken = true;
    lastM = m;
  }

  // Profile paths of the active profiler, each a hole at the centre of its first element.
  const int32_t profiles = ProfilerPathCount();
  const bool selectedBefore = !holes.empty();
  double v = 0;
  for (int32_t k = 0; k < profiles; ++k) {
    // Reversal is applied to the profiles separately, so they still come after the selected
    // entries.
    const int32_t i = s.reverse ? profiles - 1 - k : k;
    CFeature f;
    if (!ProfilerPathFirstFeature(i, f) || !IsCircleKind(f.type)) continue;
    const TPt3d c = FeatureCentre(f);
    HoleRecord h{};
    h.ref = kNoGeoRef;
    h.x = c.x;
    h.y = c.y;
    h.z = s.keepRelative ? c.z : s.absBottom;
    // Without selected holes the first profile lands on the absolute bottom and the rest follow
    // its offset: with a bottom of -12 and centres at 3 and 5, v is -15 and the bottoms are -12
    // and -10. After selected holes v is zero, so with keepRelative each bottom is the centre's
    // own z.
    if (k == 0) v = selectedBefore ? 0.0 : s.absBottom - h.z;
    h.top = s.top;
    h.bottom = v + h.z;
    h.radius = s.radiusFromGeo ? f.u.std_feat.feat_type.acircle.radius : s.cycleRadius;
    // Profiles carry no level of their own, so they continue at the R level of the last selected
    // hole.
    h.rLevel = h.endLevel = selectedBefore ? lastM : PointRLevel(s);
    holes.push_back(h);
  }

  const int32_t n = int32_t(holes.size());
  for (int32_t i = 0; i < n; ++i) {
    HoleRecord& h = holes[size_t(i)];
    if (i > 0 && Differs(h.rLevel, holes[size_t(i - 1)].rLevel)) h.levelChange = 1;
    // The end level is lifted to a higher next R level, so the tool is already up there before it
    // moves across: an end level of 5 before a hole with R level 12 becomes 12.
    if (i < n - 1 && raiseEnd && holes[size_t(i + 1)].rLevel > h.endLevel) {
      h.endLevel = holes[size_t(i + 1)].rLevel;
      h.levelChange = 1;
    }
    // This must follow the raising step: the previous hole's end level is final by now, and so is
    // this one's.
    if (i > 0 && s.endKind == 3 && Differs(holes[size_t(i - 1)].endLevel, h.endLevel))
      h.levelChange = 1;
    // The first hole has no predecessor to compare with, so it is marked when its own two levels
    // differ.
    if (i == 0 && (s.endKind == 0 || s.endKind == 3) && Differs(h.rLevel, h.endLevel))
      h.levelChange = 1;
  }

  if (someHoleFeature) *someHoleFeature = anyHoleFeature;
  if (clearanceOut) *clearanceOut = d;
  if (retractOut) *retractOut = e;
  return n;
}

// Deletes the stored toolpath along with the old pattern, so the caller has to have it rebuilt
// afterwards, as CreateDrillOp does. Returns false when the operation has no data slot.
bool OpenNewPatternSource(int16_t op, CPath& pattern) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;
  DeleteStoredPath(int16_t(kOpPathToolpath), slot);
  DeleteStoredPath(int16_t(kOpPathPatternSource), slot);
  return pattern.open_ex(kOpPathPatternSource, slot, false, 1, 0);
}

bool WriteDrillPattern(int16_t op, const std::vector<HoleRecord>& holes) {
  trOpInfo opInfo{};
  GetOpInfo(&opInfo, op);
  const bool positioning = opInfo.UsesSpecialCS(GetOpCS(op));
  CPath pattern;
  if (!OpenNewPatternSource(op, pattern)) return false;
  for (const HoleRecord& h : holes) {
    CFeature f;
    // The marker goes before the point because it sets the levels for that hole; unmarked holes
    // add none and run on the levels already in force.
    if (h.levelChange) {
      MakeCToolFeature(RLevelCT, TPt3d{0, 0, 0}, f);
      f.u.ctool.level[0] = h.rLevel;
      f.u.ctool.level[1] = h.endLevel;
      pattern.append(f);
    }
    // The feature may still hold the marker's data, which must be gone before it is reused as a
    // point.
    f.clear();
    f.set_type(kFeatPoint);
    f.set_start({h.x, h.y, h.bottom});
    f.set_end({h.x, h.y, h.bottom});
    f.u.std_feat.ref = h.ref;
    pattern.append(f);
  }
  // Positioning uses the first hole's reference height, not its bottom.
  if (positioning && !holes.empty()) SetOpPositioning(op, holes[0].x, holes[0].y, holes[0].z);
  pattern.set_discard(false);
  return pattern.close();
}

// Returns 0 on the drilling route only when no operation could be made. With no holes, or a
// pattern that cannot be stored, the operation is still returned, with status 1.
int16_t CreateDrillOp(int16_t process, const GeoRef* firstHole, double* clearance,
                      double* retract) {
  trOpInfo info{};
  GetProcessOpInfo(&info, process);
  // Tested on the process record before any operation is created, so the boring route makes its
  // own.
  if (info.machineType() == 0 && info.kind() == 0 && IsMilledCycle(info.get(OpInfoDrill::kCycle)))
    return CreateBoringOps(process, firstHole, clearance, retract);

  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op == 0) return 0;

  std::vector<HoleRecord> holes;
  if (BuildHoleList(op, firstHole, holes, nullptr, clearance, retract) == 0) {
    SetOpStatus(op, 1);
    return op;
  }

  RefreshOpDisplay(op);
  if (!WriteDrillPattern(op, holes)) {
    SetOpStatus(op, 1);
    return op;
  }
  BuildDrillHoleRegions(op);
  RebuildOpPath(op);
  return op;
}

void BuildDrillHoleRegions(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return;
  CPath pattern;
  OpenStoredPathIfAny(pattern, slot, kOpPathPatternSource);
  if (pattern.has_no_moves(false)) return;

  // Only the holes: the level markers carry no position.
  std::vector<TPt3d> points;
  CFeature f;
  for (int32_t i = 0; i < pattern.count(); ++i)
    if (pattern.get(i, f) && f.type == kFeatPoint) points.push_back(f.start());
  pattern.close();
  // Sorting by height puts holes of equal depth side by side, so one pass is enough to group them.
  std::sort(points.begin(), points.end(), [](const TPt3d& a, const TPt3d& b) { return a.z < b.z; });

  CRgnContainer* regions = nullptr;
  OpenRgnPath(&regions, 4, slot, 1, false);
  if (!regions->writable) {
    CloseRgnPath(&regions);
    return;
  }
  const double r = UnitTolerance();
  CPathRgn* current = nullptr;
  for (const TPt3d& p : points) {
    // Heights are compared with the region, not with the previous point, so small steps cannot add
    // up. With a tolerance of 0.001, points at -10, -9.9995 and -9.998 give two regions, the third
    // point starting the second.
    if (!current || std::fabs(p.z - current->z()) > r) {
      // Regions are listed in the order they are walked, lowest first.
      auto region = std::make_unique<CPathRgn>();
      region->attach(&regions->path, 1, p.z);
      // The pointer is taken before the move empties region; it stays valid as the list grows,
      // because the region itself lives on the heap.
      current = region.get();
      regions->regions.push_back(std::move(region));
    }
    CFeature c;
    c.set_type(kFeatCircle);
    // Each hole becomes a tiny full circle one tolerance in radius; start and end coincide at a
    // point on it, to the +x side of the centre.
    c.set_start({p.x + r, p.y, p.z});
    c.set_end({p.x + r, p.y, p.z});
    FeatCircle& a = c.u.std_feat.feat_type.acircle;
    a.radius = r;
    a.centre[0] = p.x;
    a.centre[1] = p.y;
    a.centre[2] = p.z;
    a.direction = 1;
    c.set_nibble(0, 1, false);
    current->begin_shape(true, true);
    current->add(c);
    current->end_shape();
  }
  CloseRgnPath(&regions);
}
