/*
 * Creates the face milling operations of a process and writes their toolpaths. CreateFaceMillOp
 * works out the cut levels and takes the boundaries either from the process geometry, with one
 * operation per shape, or from regions built for the solid, with one operation for all levels.
 * FaceMillBoundary widens a boundary and covers it with passes, while one FaceMoveWriter per
 * operation carries the clearance plane and the pending link from shape to shape and level to
 * level. FinishFaceMillOp then closes the path before links, entry move and stock shift are added
 * by operation number.
 */
#include "toolpaths/facemill/face_mill.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "services/usage_stats.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/op_links.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/offset_loops.h"
#include "toolpaths/solidsupport/face_levels.h"
#include "tools/keys/tool_info.h"

namespace {

// The stamped copy of a boundary carries the source indices; the offset engine's tolerances.
constexpr double kStampTolerance = 0.0002;
constexpr double kOffsetTolerance = 0.0001;

bool OpenTemp(CPath& p) { return p.open(2, -1); }

}  // namespace

// Works in two steps because the offset engine takes a stamped copy: first a copy at distance 0,
// then the offset by w. The caller opens out beforehand. A result without moves counts as failure,
// and FaceMillBoundary then cuts nothing.
bool WidenFaceBoundary(CPath& boundary, double w, CPath& out) {
  CPath stamped;
  if (!OpenTemp(stamped)) return false;
  OffsetSettings settings;
  settings.distance = 0;  // a copy: the distance is the offset engine's
  settings.sharpCorners = 1;
  settings.closed = 1;
  settings.smallFactor = kStampTolerance;
  CPathReader reader(&boundary);
  StampPathCopy(reader, stamped, settings, true);
  const bool ok = OffsetStampedLoops(stamped, out, w, kOffsetTolerance);
  stamped.close();
  return ok && !out.has_no_moves(false);
}

// Takes the stepover as a distance, so a percentage must have been converted before, as
// CreateFaceMillOp does. The widening adds the overhang to the tool radius: radius 25 and overhang
// 5 give 30.
FacePassSettings FacePassSettingsOf(const trOpInfo& info, double toolRadius, double radiusAtZero,
                                    double z) {
  FacePassSettings s;
  s.pattern = info.get(OpInfoCut::kFacePattern);
  s.passesAlongX = info.get(OpInfoCut::kFacePassAlongX) != 0;
  s.cornerMaxX = info.get(OpInfoCut::kFaceCornerMaxX) != 0;
  s.cornerMaxY = info.get(OpInfoCut::kFaceCornerMaxY) != 0;
  s.stepover = info.get(OpInfoCut::kFaceStepOver);
  s.overhang = info.get(OpInfoCut::kFaceOverhang);
  s.r0 = radiusAtZero;
  s.widening = toolRadius + s.overhang;
  s.z = z;
  s.tolerance = UnitTolerance();
  return s;
}

void FaceMillBoundary(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info, double z,
                      CPath& boundary, CPath& opPath, bool draw) {
  const FacePassSettings s = FacePassSettingsOf(info, GetMTlRad(tool), GetMTlRadAtVal(tool, 0.0), z);
  CBox3d box;
  if (!boundary.bbox_2d(box)) return;
  const bool alongX = s.passesAlongX;
  // The extents are those of the boundary before widening, swapped by pass direction: a box of 100
  // by 40 in X and Y is given as 100, 40 for passes along X and as 40, 100 otherwise.
  const FaceStepPlan plan =
      PlanFaceSteps(alongX ? box.max.x - box.min.x : box.max.y - box.min.y,
                    alongX ? box.max.y - box.min.y : box.max.x - box.min.x, s.pattern, s.stepover,
                    s.overhang, s.tolerance);
  if (plan.count <= 0) return;
  CPath widened;
  if (!OpenTemp(widened)) return;
  if (WidenFaceBoundary(boundary, s.widening, widened)) {
    CPathReader loop(&widened);
    FaceMillPasses(s, box, loop, writer, opPath, draw);
  }
  widened.close();
}

// Fills out with indices into the region's shapes, closed outer ones only, nearest first. Nearness
// is the squared distance between the chosen corner of a shape's box and the same corner of the
// region's box: with the region corner at 0, 0, shape corners at 30, 40 and 10, 0 give 2500 and
// 100, so the second is cut first. Equal distances keep their original order.
void OrderFaceShapes(CPathRgn& region, const trOpInfo& info, std::vector<int32_t>& out) {
  out.clear();
  std::vector<CPathShape>& shapes = region.shapes();
  for (int32_t i = 0; i < int32_t(shapes.size()); ++i)
    if (shapes[i].closed && shapes[i].outer) out.push_back(i);
  if (out.size() < 2) return;
  const bool maxX = info.get(OpInfoCut::kFaceCornerMaxX) != 0;
  const bool maxY = info.get(OpInfoCut::kFaceCornerMaxY) != 0;
  auto corner = [&](const CBox3d& b) {
    return TPt3d{maxX ? b.max.x : b.min.x, maxY ? b.max.y : b.min.y, 0.0};
  };
  const TPt3d start = corner(region.bbox());
  std::vector<std::pair<double, int32_t>> keyed;
  for (int32_t i : out) {
    const TPt3d c = corner(shapes[i].bbox(region.path()));
    const double dx = c.x - start.x, dy = c.y - start.y;
    keyed.emplace_back(dx * dx + dy * dy, i);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < keyed.size(); ++k) out[k] = keyed[k].second;
}

void FaceMillLevels(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info,
                    const std::vector<FaceLevel>& levels, CRgnContainer* regions, CPath& opPath,
                    bool draw, FaceBoundaryProc proc) {
  if (!regions || !proc) return;
  const double depth = info.get(OpInfoCut::kCutDepth);
  for (const FaceLevel& level : levels) {
    const double z = level.z;
    // The region is looked up by regionZ, not by the cutting height, because CreateFaceMillOp may
    // have moved z away from the height the region belongs to.
    CPathRgn* region = regions->find_level(level.regionZ);
    if (region) {
      std::vector<int32_t> order;
      OrderFaceShapes(*region, info, order);
      // The first shape of an empty path needs no link. Between levels the link may take style 1,
      // while further shapes of the same level use style 0, set after each shape.
      if (!opPath.has_no_moves(false)) {
        writer.linkPending = true;
        writer.linkStyle = IsOpInfoDrillSpecial(info) ? 1 : 0;
      }
      for (int32_t shape : order) {
        CPath boundary;
        if (!OpenTemp(boundary)) return;
        region->shapes()[shape].copy_to(*region->path(), boundary);
        proc(writer, tool, info, z, boundary, opPath, draw);
        boundary.close();
        writer.linkPending = true;
        writer.linkStyle = 0;
      }
    }
    // Drops after each level, even one without a region, so that the plane stays in step with the
    // levels: a start of 10 with depth 2 gives 10, 8, 6.
    writer.clearancePlane -= depth;
  }
}

namespace {

// The boundaries of one operation of the process geometry holder: shape g at the one level.
void FaceMillHolderShape(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info, double z,
                         CProcGeo& holder, int32_t g, CPath& opPath, bool draw) {
  CPath boundary;
  if (!OpenTemp(boundary)) return;
  if (holder.GetPath(g, boundary).count() > 0) {
    if (holder.GetSide(g) != 0) boundary.reverse();
    FaceMillBoundary(writer, tool, info, z, boundary, opPath, draw);
  }
  boundary.close();
  writer.linkPending = true;
  writer.linkStyle = 0;
}

// An operation that stays without a toolpath: status 1 and no stored path.
void MarkFailed(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot >= 0) DeleteStoredPath(kOpPathToolpath, slot);
  SetOpStatus(op, 1);
}

}  // namespace

namespace {

// The entry move of the first level: down from the record's rapid-in distance above the first
// cut, before it. Nothing for a record that does not rapid in.
void AddEntryAtFirstCut(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  CPath path, out;
  if (!path.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
  TPt3d start;
  int32_t first = -1;
  if (path.first_point(&start, &first) && OpenTemp(out)) {
    // The entry goes between what precedes the first move and the move itself: with first at 3,
    // features 0 to 2 are copied, then the entry, then 3 to the end. With first at 0 there is
    // nothing to copy ahead.
    if (first > 0) path.copy_to(out, 0, first - 1);
    if (AddEntryFromAbove(info, start, out, false)) {
      path.copy_to(out, first, path.count() - 1);
      path.swap(out);
    }
    out.close();
  }
  path.close();
}

}  // namespace

void FinishFaceMillOp(int16_t op, CPath& path, bool firstLevelEntry, bool shiftByStock) {
  // Tests for moves rather than features, as CreateFaceMillOp has already appended an end-of-entry
  // feature. The path is closed before MarkFailed deletes the stored one.
  if (path.has_no_moves(false)) {
    path.close();
    MarkFailed(op);
    return;
  }
  // AddEntryAtFirstCut opens the same stored path again, so this handle is closed first.
  path.close();
  RebuildOpPath(op);
  AddOpLinks(op);
  if (firstLevelEntry) AddEntryAtFirstCut(op);
  if (shiftByStock) ApplyZStock(op);
}

void CreateFaceMillOp(int16_t p, std::vector<int16_t>& slots) {
  const bool draw = !HasSolidSelection();
  ProgressScope progress(CUtString(""), 1);
  slots.clear();

  trOpInfo info, unchanged;
  GetProcessOpInfo(&info, p);
  unchanged = info;
  const int32_t tool = GetProcessTool(p);
  info.set(OpInfoCut::kFaceStepOver, PercentOfToolDia(tool, info.get(OpInfoCut::kFaceStepOver)));
  info.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
  info.set(OpInfoCut::kFaceScratch, uint8_t(0));

  CRgnContainer* regions = nullptr;
  OpenRgnPath(&regions, 2, -1, 1, true);
  RecordData(2, "CreateOps", "Mill Face Mill");

  const double bottomZ = info.get(OpInfoMill::kBottomZ);
  const bool fromHolder = info.get(OpInfoCut::kFaceFromProcGeo) != 0;
  std::vector<double> levels;
  std::shared_ptr<CProcGeo> holder;
  int32_t opCount = 1;
  bool stopped = false;
  if (fromHolder) {
    info.set(OpInfoCut::kOuterSquare, uint8_t(0));
    // The process record is changed only for the call to MakeProcessGeometry and is put back
    // before NewOpFromProcess runs, so new operations are not made from the edited record.
    SetProcessOpInfo(p, info);
    levels.push_back(bottomZ);
    holder = MakeProcessGeometry(p);
    opCount = holder ? holder->GetCount() : 0;
    SetProcessOpInfo(p, unchanged);
  } else {
    std::vector<int32_t> bodies;
    GetProcessSolidList(p, bodies);
    const int32_t firstBody = bodies.empty() ? -1 : bodies.front();
    if (IsSingleFaceLevel(p, firstBody)) levels.push_back(bottomZ);
    else CollectFaceZLevels(info, levels);
    progress->push(0.75);
    const int32_t status = BuildFaceRegions(firstBody, tool, info, 0, levels, regions);
    progress->pop();
    stopped = int16_t(status) == kFaceRegionsStopped;
    if (stopped) opCount = 0;
  }

  // One level: the face depth below the top, less the bottom stock (so no stock shift follows);
  // the first level's entry move when the record counts several depth cuts on one level.
  const bool oneLevel = levels.size() == 1;
  const bool firstLevelEntry = oneLevel && info.get(OpInfoCut::kSeveralDepths) == 0 &&
                                info.get(OpInfoCut::kDepthCuts) > 1;
  const double topZ = info.get(OpInfoMill::kTopZ);
  const double depth = info.get(OpInfoCut::kCutDepth);
  std::vector<FaceLevel> cut;
  for (double z : levels) cut.push_back(FaceLevel{z, z});
  // Top 0, depth 2 and stock 0.5 give -2.5. Only z changes; regionZ keeps the height used to look
  // up the region.
  if (oneLevel) cut.front().z = topZ - depth - GetProcZStock(info);

  bool made = false, refused = false;
  for (int32_t g = 0; g < opCount; ++g) {
    CProcGeoID ref;
    if (holder) holder->GetID(ref, g);
    const int16_t op = NewOpFromProcess(p, ref);
    if (op == 0) {
      refused = true;  // already alerted: not asked again below
      break;
    }
    made = true;
    // With several levels the path itself holds the depths, so the operation's record is set to a
    // single depth cut.
    if (levels.size() > 1) {
      trOpInfo opInfo;
      GetOpInfo(&opInfo, op);
      opInfo.set(OpInfoCut::kDepthCuts, uint16_t(1));
      SetOpInfo(op, opInfo);
    }
    AddOpSlotToList(op, slots);
    RefreshOpDisplay(op);

    FaceMoveWriter writer;
    const double retract = info.get(OpInfoCommon::kClearance1);
    // With one level and no entry move the plane is raised by the height of the first cut above
    // the bottom: retract 5, top 0, bottom -10 and depth 2 give 13.
    writer.rapidPlane = oneLevel && !firstLevelEntry ? retract + topZ - bottomZ - depth : retract;
    writer.clearancePlane = info.get(OpInfoCommon::kClearance0);
    writer.plunge = !IsOpInfoRapidIn(info);
    writer.linkPending = false;

    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0) {
      SetOpStatus(op, 1);
      continue;
    }
    DeleteStoredPath(kOpPathToolpath, slot);
    CPath path;
    if (!path.open_ex(kOpPathToolpath, slot, false, 1, 0)) {
      SetOpStatus(op, 1);
      continue;
    }
    CFeature entry;
    path.append(MakeCToolFeature(EndEntryCT, TPt3d{}, entry));

    if (holder) {
      for (const FaceLevel& level : cut) {
        const double z = level.z;
        if (!path.has_no_moves(false)) {
          writer.linkPending = true;
          writer.linkStyle = IsOpInfoDrillSpecial(info) ? 1 : 0;
        }
        FaceMillHolderShape(writer, tool, info, z, *holder, g, path, draw);
        writer.clearancePlane -= depth;
      }
    } else {
      FaceMillLevels(writer, tool, info, cut, regions, path, draw);
    }

    FinishFaceMillOp(op, path, firstLevelEntry, !oneLevel);
  }

  // Applies when the process geometry is missing or empty: one operation is still created and
  // marked failed. After a stopped region build or a refused operation none is added.
  if (!made && !stopped && !refused) {
    const int16_t op = NewOpFromProcess(p, CProcGeoID{});
    if (op != 0) {
      AddOpSlotToList(op, slots);
      MarkFailed(op);
      RefreshOpDisplay(op);
    }
  }
  CloseRgnPath(&regions);
}
