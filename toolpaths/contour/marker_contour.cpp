/*
 * Builds the toolpath of a contour operation that runs along a solid profile between a start and
 * an end marker. CreateProfileContour, reached through the contour engine hooks, has the region
 * sets computed, cuts their loops at the markers, clips and trims them, and then turns the result
 * into runs with extensions and entry and exit moves. The steps pass region sets by raw pointer:
 * each returns a new set that the caller must replace or close. Sequence numbers stamped while
 * cutting let a later step find the start of the stretch again.
 */
#include "toolpaths/contour/marker_contour.h"

#include <climits>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/profiles/profile_contour.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_state.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_passes.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/links/retract_links.h"
#include "tools/keys/tool_info.h"

namespace OC = OpInfoContour;

namespace {

// The caller owns the set and has to close it with CloseRgnPath or hand it to RgnSetReplace.
CRgnContainer* NewSet() {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 2, -1, 1, true);
  return c;
}

std::vector<CFeature> ShapeFeatures(CPathRgn& region, const CPathShape& s) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i)
    if (region.path()->get(i, f)) out.push_back(f);
  return out;
}

// The features appended to the set's path as one shape of region; nothing for none.
void AddShape(CPathRgn& region, const std::vector<CFeature>& fs, bool closed) {
  if (fs.empty()) return;
  CPath* p = region.path();
  // The range is inclusive and refers to the region's own path, so the count is read before
  // appending: three features added to a path of four give the range 4 to 6.
  const int32_t first = p->count();
  for (const CFeature& f : fs) p->append(f);
  region.add_range(closed, false, first, p->count() - 1);
}

// The sequence number rides in the first int of the feature's reference pair.
void SetSequence(CFeature& f, int32_t n) { f.u.std_feat.ref.slot = n; }
int32_t Sequence(const CFeature& f) { return f.u.std_feat.ref.slot; }

}  // namespace

// Needs a solid selection and at least one marker. Even then the answer is no for machine type 0
// with kind 1 or 2 when checking against solids is on.
bool UsesProfileMarkers(int16_t process) {
  if (!HasSolidSelection() || IsMarkerListEmpty()) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const bool checksSolids = info.machineType() == 0 && (info.kind() == 1 || info.kind() == 2) &&
                            info.get(OC::kCheckSolids) != 0;
  return !checksSolids;
}

bool UsesSolidContour(int16_t process) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return UsesDuz3Engine(info) && HasSolidSelection();
}

void SetProcessMarkerDirection(int16_t process) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  // The code is 1 when both conditions agree and 0 otherwise: marker side 1 with spindle direction
  // 0 gives 1, side 1 with another direction gives 0.
  const bool sideOne = GetMarkerSetSide(0) == 1;
  const bool spindleZero = GetMTlSpindleDir(GetProcessTool(process)) == 0;
  info.set(OC::kSideCode, int32_t(sideOne == spindleZero ? 1 : 0));
  SetProcessOpInfo(process, info);
}

int16_t ComputeMarkerContourRegions(int16_t process, ContourRegionSets& sets, int32_t engineMode, bool passFlag) {
  RenewPathBuffers(sets, true, UsesCurrentSelection(process), true, true, false);
  // Writes the side code into the process record, so it has to come before the engines below,
  // which are given only the process number.
  SetProcessMarkerDirection(process);
  int16_t status = 0;
  // On this route the levels, flags and groups are dropped afterwards; only the region sets and
  // the status are used.
  if (UsesSolidContour(process)) {
    std::vector<double> levels;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    status = RunDuz3ContourEngine(process, sets, levels, flags, groups, false);
  } else {
    LevelRecordList records;
    status = ComputeFaceSectionLevels(process, records, engineMode, sets, passFlag, false);
  }
  if (status != 0) return status;
  // Finding no regions at all is not an error; the caller sees status 0 and empty sets.
  if (RgnSetEmpty(sets[0]) && RgnSetEmpty(sets[2]) && RgnSetEmpty(sets[1])) return 0;
  RgnSetMarkNibble0(sets[2], 4);
  return 0;
}

// On false the stretch may be partly filled and side is untouched, so the caller must not use
// them. side may be null.
bool ReadMarkerStretch(MarkerStretch& m, int32_t* side) {
  SliceToolSet* set = GetMarkerSet(0);
  if (!set) return false;
  if (!GetMarkerSetFeatureGeometry(0, 0, m.startFeature) || !GetMarkerSetFeatureGeometry(0, 1, m.endFeature))
    return false;
  // The markers live in the profile plane; the contour loops in the current path CS.
  const int16_t plane = ProfilerPlaneCS() != 0 ? ProfilerPlaneCS() : GetCurCS();
  const int16_t target = int16_t(GetCurPathCS());
  // Both markers have to be moved together, or the cut would compare points from different
  // coordinate systems. With target 0 they stay as they are.
  if (target != 0 && plane != target) {
    m.startFeature.transform_cs(plane, target);
    m.endFeature.transform_cs(plane, target);
  }
  m.f = GetMarkerOffset(*set, 2);
  m.g = GetMarkerOffset(*set, 3);
  m.single = set->single != 0;
  const STool* a = set->Marker(0);
  const STool* b = set->Marker(1);
  // A missing marker makes this false rather than failing.
  m.sameFeature = a && b && a->feature == b->feature;
  if (side) *side = set->side;
  return true;
}

CRgnContainer* CutRegionsBetweenMarkers(CRgnContainer* q, const MarkerStretch& m) {
  CRgnContainer* s = NewSet();
  if (!q) return s;
  for (auto& region : q->regions) {
    CPathRgn* r = nullptr;
    for (const CPathShape& shape : region->shapes()) {
      CPath in, out;
      if (!in.open(2, -1) || !out.open(2, -1)) continue;
      for (const CFeature& f : ShapeFeatures(*region, shape)) in.append(f);
      // Kind 0 is skipped, kind 1 is cut as a closed loop and every other kind as a mixed shape. A
      // shape that the cut rejects or leaves empty disappears from the result.
      const int32_t kind = ClassifyShape(in);
      if (kind == 0) continue;
      const bool cut = kind == 1 ? CutClosedShape(in, m, out) : CutMixedShape(in, m, out);
      if (!cut || out.count() == 0) continue;
      // A piece cut at a feature's very end is empty: it is no move of the toolpath.
      std::vector<CFeature> fs;
      CFeature f;
      for (int32_t i = 0; i < out.count(); ++i)
        if (out.get(i, f) && !(IsContourMotionType(f.type) && f.length() <= xAccuracy * 1e-3)) {
          // Numbered after the empty pieces are dropped, so the numbers run from 0 without gaps
          // and start again for each shape: five features with one empty give 0 to 3.
          SetSequence(f, int32_t(fs.size()));
          fs.push_back(f);
        }
      if (fs.empty()) continue;
      // The region is inserted only once a shape survives, so levels without a cut stretch leave
      // no empty region behind.
      if (!r) r = s->insert(region->direction(), region->z(), nullptr);
      // Entered as closed although it is only a stretch of the loop; RotateShapesToFirstSequence
      // writes it back as open.
      AddShape(*r, fs, true);
    }
  }
  return s;
}

// Clipping and joining can leave a shape starting at another feature. Each shape is turned to
// begin at its cutting feature with the lowest number, so 3, 4, 0, 1 becomes 0, 1, 3, 4; on a tie
// the earlier feature wins.
CRgnContainer* RotateShapesToFirstSequence(CRgnContainer* s) {
  CRgnContainer* out = NewSet();
  if (!s) return out;
  for (auto& region : s->regions) {
    std::vector<CFeature> all;
    for (const CPathShape& shape : region->shapes()) {
      const std::vector<CFeature> fs = ShapeFeatures(*region, shape);
      size_t start = fs.size();
      int32_t best = INT_MAX;
      for (size_t i = 0; i < fs.size(); ++i)
        if (IsCuttingFeature(fs[i]) && Sequence(fs[i]) < best) {
          best = Sequence(fs[i]);
          start = i;
        }
      // A shape without any cutting feature is dropped.
      if (start == fs.size()) continue;
      for (size_t k = 0; k < fs.size(); ++k) all.push_back(fs[(start + k) % fs.size()]);
    }
    if (all.empty()) continue;
    // All shapes of a level end up in one open shape, which SplitRegionRuns then divides into
    // cutting runs.
    AddShape(*out->insert(region->direction(), region->z(), nullptr), all, false);
  }
  return out;
}

CRgnContainer* SplitRegionRuns(CRgnContainer* s, double f, double g) {
  CRgnContainer* out = NewSet();
  if (!s) return out;
  for (auto& region : s->regions) {
    std::vector<std::vector<CFeature>> runs;
    for (const CPathShape& shape : region->shapes()) {
      CPath in;
      if (!in.open(2, -1)) continue;
      for (const CFeature& x : ShapeFeatures(*region, shape)) in.append(x);
      for (auto& run : SplitCuttingRuns(in)) runs.push_back(std::move(run));
    }
    if (runs.empty()) continue;
    // The extensions belong to the two ends of the whole stretch, not to each run: f lengthens the
    // start of the level's first run and g the end of its last. A single run gets both, and values
    // of zero or less add nothing.
    if (f > 0) AddMarkerExtensions(runs.front(), f, 0);
    if (g > 0) AddMarkerExtensions(runs.back(), 0, g);
    CPathRgn* r = out->insert(region->direction(), region->z(), nullptr);
    for (const auto& run : runs) AddShape(*r, run, false);
  }
  return out;
}

CRgnContainer* AddEntryExitMoves(CRgnContainer* s, const trOpInfo& info, int32_t side) {
  CRgnContainer* out = NewSet();
  if (!s) return out;
  const bool ascending = info.IsLimitPairAscending();
  for (auto& region : s->regions) {
    CPathRgn* r = nullptr;
    for (const CPathShape& shape : region->shapes()) {
      const std::vector<CFeature> fs = ShapeFeatures(*region, shape);
      if (fs.empty()) continue;
      CPath loop;
      if (!loop.open(2, -1)) continue;
      for (const CFeature& x : fs) loop.append(x);
      CFeature e[3], x[3], unused[3];
      const int32_t variant = side == 1 ? 1 : 0;
      // Each call fills both an entry and an exit, but only one fits the point given. The first
      // call keeps the entry at the start, the second the exit at the end, and unused takes the
      // rest.
      BuildContourEntryExit(info, 0, fs.front().start(), loop, variant, e, unused);
      BuildContourEntryExit(info, int32_t(fs.size()) - 1, fs.back().end(), loop, variant, unused, x);
      if (!r) r = out->insert(region->direction(), region->z(), nullptr);
      AddShape(*r, FrameEntryExit(fs, e, x, ascending), false);
    }
  }
  return out;
}

void WriteOpPathFromRegions(int16_t op, const trOpInfo& info, CRgnContainer* s) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return;
  // The old toolpath goes first, so a null or empty set leaves the operation with an empty path
  // instead of the previous one.
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
  if (s) {
    bool first = true;
    bool laterRegion = false;
    for (auto& region : s->regions) {
      bool regionFirst = true;
      for (const CPathShape& shape : region->shapes()) {
        if (first) {
          shape.copy_to(*region->path(), path);
          first = false;
        } else {
          CPath next;
          if (!next.open(2, -1)) continue;
          shape.copy_to(*region->path(), next);
          // The first shape is copied directly and every later one is joined by a jump. The last
          // argument can be true only for the first shape of a later region: with two levels of
          // two shapes each, that is the third shape.
          JumpToPath(path, next, 0, regionFirst && laterRegion ? IsOpInfoDrillSpecial(info) : false);
        }
        regionFirst = false;
      }
      if (!region->shapes().empty()) laterRegion = true;
    }
  }
  path.close();
}

int16_t CreateProfileContour(int16_t op, int16_t process, int32_t engineMode, bool passFlag, const trOpInfo& info) {
  CRgnContainer* q = NewSet();
  CallDuz3TestInit();
  ContourRegionSets sets;
  const int16_t status = ComputeMarkerContourRegions(process, sets, engineMode, passFlag);
  const double xyOffset = info.get(OC::kXYOffset);
  // Only a negative offset beyond the tolerance is applied here; otherwise, or after a failed
  // status, the loops are copied unchanged.
  if (status == 0 && xyOffset < -xAccuracy) OffsetRegionSet(sets[0], xyOffset, q);
  else RgnSetReplace(&q, RgnSetCopy(sets[0]));
  if (!q) q = NewSet();

  MarkerStretch m;
  int32_t side = 1;
  if (!ReadMarkerStretch(m, &side)) {
    CloseRgnPath(&q);
    // Without a usable marker pair the operation still gets a path, an empty one.
    WriteOpPathFromRegions(op, info, nullptr);
    return status;
  }
  CRgnContainer* s = CutRegionsBetweenMarkers(q, m);
  // The cut pieces are copies of the features, so the source loops can be released now.
  CloseRgnPath(&q);

  if (!RgnSetEmpty(sets[4])) ClipToRegions(s, sets[4]);
  if (!RgnSetEmpty(sets[1])) TrimByLevelRegions(s, sets[1], process);
  // Joined after clipping and trimming, so the shapes of this set go through neither.
  if (!RgnSetEmpty(sets[2])) RgnSetReplace(&s, RgnSetUnion(s, sets[2]));

  // The order matters: rotation needs the sequence numbers and merges a level's shapes, splitting
  // divides them and lengthens the ends, and entry and exit moves must start from those lengthened
  // ends. Each call reads the old set before RgnSetReplace puts the new one in its place.
  RgnSetReplace(&s, RotateShapesToFirstSequence(s));
  RgnSetReplace(&s, SplitRegionRuns(s, m.f, m.g));
  RgnSetReplace(&s, AddEntryExitMoves(s, info, side));
  WriteOpPathFromRegions(op, info, s);
  CloseRgnPath(&s);
  return status;
}

// Both hooks are set together, since the first decides whether the second applies. Calling it
// again stores the same two functions.
void InstallProfileMarkerContour() {
  ContourEngineHooks& h = GetContourEngineHooks();
  h.usesProfilerContour = &UsesProfileMarkers;
  h.createProfilerContourOp = &CreateProfileContour;
}
