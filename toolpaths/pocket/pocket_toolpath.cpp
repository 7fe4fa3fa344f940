#include "toolpaths/pocket/pocket_toolpath.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "services/usage_stats.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_driver.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/record_merging.h"
#include "toolpaths/pocket/record_ordering.h"
#include "toolpaths/solidsupport/face_levels.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

constexpr int32_t kRegionPathKind = 4;

bool ProcUsesSolids(int16_t process, const trOpInfo& info) {
  if (info.get(OpInfoPocket::kMultiZSolids) == 0 || !HasSolidSelection()) return false;
  std::vector<int32_t> bodies;
  GetProcessSolidList(process, bodies);
  return !bodies.empty();
}

void RecalcCuts(trOpInfo& info) {
  if (GetInfoSetterHooks().calcNumCuts) GetInfoSetterHooks().calcNumCuts(info);
}

// Appends the passes of record r to the toolpath of the operation made for record target.
void AppendToOpOf(trPassList& list, int32_t target, int32_t r) {
  trEntryHole& t = list[size_t(target)];
  trEntryHole& rec = list[size_t(r)];
  rec.done = 1;
  rec.op_slot = t.op_slot;
  rec.op_flag = 0;
  if (t.op_slot == 0xFFFF) return;
  CPath out;
  if (!out.open_ex(kOpPathToolpath, int16_t(t.op_slot), false, 1, 0)) return;
  if (rec.path.is_open()) rec.path.copy_to(out);
  AppendFlatChildren(out, list, r, 0);
  out.close();
}

// The items of a holder whose paths start at one height.
class HeightItems : public CProcGeo {
 public:
  HeightItems(CProcGeo& holder, std::vector<int32_t> items) : holder_(holder), items_(std::move(items)) {}
  int32_t GetCount() const override { return int32_t(items_.size()); }
  CPath& GetPath(int32_t i, CPath& out) override { return holder_.GetPath(items_[size_t(i)], out); }

 private:
  CProcGeo& holder_;
  std::vector<int32_t> items_;
};

bool ItemHeight(CProcGeo& holder, int32_t i, double& z) {
  CPath p;
  if (!p.open(2, -1)) return false;
  TPt3d first;
  int32_t index = 0;
  const bool found = holder.GetPath(i, p).first_point(&first, &index);
  p.close();
  if (found) z = first.z;
  return found;
}

void AddHolderRegions(CProcGeo& holder, CRgnContainer* pocket) {
  std::vector<std::pair<double, std::vector<int32_t>>> heights;
  for (int32_t i = 0; i < holder.GetCount(); ++i) {
    double z = 0;
    if (!ItemHeight(holder, i, z)) continue;
    auto at = std::find_if(heights.begin(), heights.end(),
                           [z](const auto& h) { return std::fabs(h.first - z) <= 0.02 * xAccuracy; });
    if (at == heights.end()) heights.push_back({z, {i}});
    else at->second.push_back(i);
  }
  for (auto& [z, items] : heights) {
    HeightItems subset(holder, items);
    CPathRgn region(0, z);
    subset.FillRegion(region);
    RgnContainerAdd(pocket, region);
  }
}

// With level chaining, every record of a level takes the level's number and, from the sliced
// shape it was started from, a cut region of its own at the level's height.
void KeepLevelRegions(trPassList& list, int32_t first, int32_t level, trShapeList& shapes, CPath& level_path,
                      int32_t setting, double z) {
  for (size_t i = size_t(std::max(first, 0)); i < list.size(); ++i) {
    trEntryHole& r = list[i];
    r.batch = level;
    if (r.region < 0 || r.region >= int32_t(shapes.size()) || !shapes[size_t(r.region)] ||
        !shapes[size_t(r.region)]->has_features())
      continue;
    auto region = std::make_shared<CPathRgn>(setting == 0 ? 1 : 0, z);
    CPockShapeReader reader(*shapes[size_t(r.region)], level_path);
    region->add_shape(reader, true, true);
    r.regions[0] = region;
  }
}

}  // namespace

namespace {

// The operations of a run that made its records in one go: made, the records closed, join the
// caller's list; the new operations' paths are rebuilt.
std::vector<int16_t> OpsOfWholeRun(trPassList& made, int16_t process, trPassList& list, std::vector<int16_t>& slots) {
  CreateOpsFromPassRecords(made, process, slots);
  for (trEntryHole& r : made) r.path.close();
  list.insert(list.end(), made.begin(), made.end());
  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  for (int16_t op : ops) RebuildOpPath(op);
  return ops;
}

}  // namespace

std::string PocketUsageText(const trOpInfo& info) {
  std::string text = "Mill Pocketing -";
  const int32_t style = info.get(OpInfoCut::kPocketType);
  if (style == 1) {
    text += " Offset";
    if (info.get(OpInfoPocket::kWithCleanup) != 0) text += " With Cleanup";
  } else if (style == 3) {
    text += " ZigZag";
  }
  return text;
}

int32_t SetProcessCutCount(trOpInfo& saved, int16_t process, int32_t count) {
  GetProcessOpInfo(&saved, process);
  trOpInfo info = saved;
  const int32_t previous = info.get(OpInfoPocket::kNumCuts);
  info.set(OpInfoPocket::kNumCuts, uint16_t(count));
  SetProcessOpInfo(process, info);
  return previous;
}

int32_t BuildPocketBoundaries(int16_t process, CRgnContainer* pocket) {
  if (!pocket) return -1;
  std::shared_ptr<CProcGeo> primary, secondary;
  BuildProcessGeometry(process, primary, secondary);
  AddHolderRegions(*primary, pocket);
  AddHolderRegions(*secondary, pocket);
  return 0;
}

bool SliceRegionsAt(CRgnContainer* levels, double z, int32_t setting, CPath& path, trShapeList& regions) {
  regions.clear();
  if (!levels) return false;
  // Regions run from the highest down: the last one not below z reaches down to it.
  CPathRgn* found = nullptr;
  for (const auto& r : levels->regions)
    if (r && r->z() >= z - xAccuracy) found = r.get();
  if (!found) return false;
  BuildLevelRegions(levels, found->z(), path, regions);
  // The offsets run to the left of travel for setting 0: outer loops counter-clockwise and
  // islands clockwise then, the other way round otherwise.
  const std::vector<int32_t> dirs = RegionDirections(regions, path);
  CPath oriented;
  if (!oriented.open(2, -1)) return !regions.empty();
  for (size_t i = 0; i < regions.size(); ++i) {
    trShape& s = *regions[i];
    if (!s.has_features()) continue;
    const bool want_ccw = (s.nesting_parity == 0) == (setting == 0);
    const int32_t first = oriented.count();
    if (dirs[i] != 2 && (dirs[i] == 1) != want_ccw) path.copy_reversed_to(oriented, s.first, s.last);
    else path.copy_to(oriented, s.first, s.last);
    s.first = first;
    s.last = oriented.count() - 1;
  }
  path.swap(oriented);
  oriented.close();
  return !regions.empty();
}

void NewOpFromPassRecord(trPassList& list, int32_t r, int16_t process, bool /*second_mode*/,
                         std::vector<int16_t>& slots) {
  trEntryHole& rec = list[size_t(r)];
  rec.done = 1;
  trOpInfo saved;
  const int32_t levels = std::max(1, rec.depth_cuts);
  const int32_t previous = SetProcessCutCount(saved, process, levels);
  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op > 0) {
    AddOpSlotToList(op, slots);
    RefreshOpDisplay(op);
    const int16_t slot = GetOpDataIndex(op);
    rec.op_slot = uint16_t(slot);
    rec.op_flag = 0;
    for (int16_t kind : {int16_t(0), int16_t(4), int16_t(6)}) DeleteStoredPath(kind, slot);
    CPath out;
    if (out.open_ex(kOpPathToolpath, slot, false, 1, 0)) {
      if (rec.path.is_open()) rec.path.copy_to(out);
      AppendFlatChildren(out, list, r, 0);
      out.close();
    }
    if (rec.regions[0]) StorePassRecordRegions(rec);
  }
  trOpInfo restore = saved;
  restore.set(OpInfoPocket::kNumCuts, uint16_t(previous));
  SetProcessOpInfo(process, restore);
}

void CreateOpsFromPassRecords(trPassList& list, int16_t process, std::vector<int16_t>& slots) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const int32_t count = int32_t(list.size());
  if (info.get(OpInfoCut::kLevelChaining) == 0) {
    int32_t previous = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (list[size_t(i)].done) continue;
      if (previous < 0) NewOpFromPassRecord(list, i, process, false, slots);
      else AppendToOpOf(list, previous, i);
      previous = i;
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (list[size_t(i)].done) continue;
    // Breadth first along the successors: a chain breaks where a record that had several
    // successors leads to one with at most one predecessor.
    std::deque<std::pair<int32_t, int32_t>> queue{{i, -1}};  // record, record before it
    while (!queue.empty()) {
      const auto [r, before] = queue.front();
      queue.pop_front();
      if (r < 0 || r >= count || list[size_t(r)].done) continue;
      const trEntryHole& rec = list[size_t(r)];
      const bool starts = before < 0 || (list[size_t(before)].successors.size() > 1 && rec.predecessors.size() <= 1);
      if (starts) NewOpFromPassRecord(list, r, process, false, slots);
      else AppendToOpOf(list, before, r);
      for (const trEntryNode& next : list[size_t(r)].successors)
        if (next.index >= 0 && next.index < count && !list[size_t(next.index)].done) queue.push_back({next.index, r});
    }
  }
}

namespace {

// The flat levels of the solid, and the depth list: the used levels, then the final bottom.
void DepthList(const trOpInfo& working, std::vector<double>& flat, std::vector<double>& zs) {
  std::vector<FaceZLevel> levels;
  CollectFaceZLevelFlags(working, levels);
  std::vector<CutDepth> depths;
  for (const FaceZLevel& l : levels) {
    flat.push_back(l.z);
    depths.push_back({l.z, uint8_t(l.used ? 1 : 0)});
  }
  CollectCutDepths(depths, working.get(OpInfoMill::kBottomZ), zs);
}

// The flat levels of the list strictly below `above` and above `z` less the tolerance, in order.
std::vector<double> LevelsBetween(const std::vector<double>& levels, double above, double z) {
  std::vector<double> out;
  for (double v : levels)
    if (v < above && v > z - xAccuracy) out.push_back(v);
  return out;
}

// One slab level of a group: its records [first, last) of the group's list, and the region set
// their region indices name.
struct SlabLevel {
  int32_t first = 0, last = 0;
  trPockShapes set;
};

// The records of a slab group merged per region. Each level has a region set of its own, so the
// sets are laid end to end into one and every record's region index (and every piece's split
// source) moves by its level's offset: records of different levels never share a key. Indices
// that name no shape of their level get a slot of their own, empty, so that they stay apart too.
// The survivors get their own level's index back.
void MergeSlabRecordsPerRegion(std::vector<SlabLevel>& levels, const trOpInfo& info, trPassList& group) {
  trPockShapes all;
  std::vector<int32_t> local;  // index in its level's set, by index in all
  for (SlabLevel& level : levels) {
    const int32_t offset = all.count();
    const int32_t count = level.set.count();
    std::map<int32_t, int32_t> unnamed;  // an index naming no shape of the level -> its empty slot
    auto slot = [&](int32_t index) {
      if (index >= 0 && index < count) return offset + index;
      auto at = unnamed.find(index);
      if (at == unnamed.end()) {
        at = unnamed.emplace(index, int32_t(count + unnamed.size()) + offset).first;
        local.push_back(index);
      }
      return at->second;
    };
    for (int32_t k = 0; k < count; ++k) local.push_back(k);
    std::vector<trShapePtr> copies;
    for (const trShapePtr& p : level.set.shapes) copies.push_back(p ? std::make_shared<trShape>(*p) : nullptr);
    for (trShapePtr& p : copies)
      if (p && p->piece) p->split_source = slot(p->split_source);
    for (int32_t i = level.first; i < level.last && i < int32_t(group.size()); ++i) {
      int32_t& r = group[size_t(i)].region;
      r = level.set.valid_shape(r) ? offset + r : slot(r);
    }
    all.shapes.insert(all.shapes.end(), copies.begin(), copies.end());
    all.shapes.resize(local.size());  // the empty slots
  }
  MergeRecordsPerRegion(all, info, group);
  for (trEntryHole& r : group)
    if (r.region >= 0 && r.region < int32_t(local.size())) r.region = local[size_t(r.region)];
}

// The slab route: every flat level of the solid is cut in one depth cut, the levels grouped under
// the depth list's values; each group's records are made on a list of their own, merged and made
// into operations when the group is done, then join the caller's list.
void RunSlabLevels(CRgnContainer* m, int16_t process, int32_t setting, const trOpInfo& working, trOpInfo& u,
                   bool level_clearance, trPassList& list, std::vector<int16_t>& slots) {
  std::vector<double> flat, zs;
  DepthList(working, flat, zs);
  trOpInfo saved = working;
  double above = std::numeric_limits<double>::max();
  bool first_value = true;
  double previous = 0;
  CProcInterrupter poll;
  for (double z : zs) {
    trPassList group;
    std::vector<SlabLevel> levels;
    for (double v : LevelsBetween(flat, above, z)) {
      if (gPollAbort && poll.IsInterrupted()) SetOpCreationAborted(true);
      if (IsOpCreationAborted()) break;
      u.set(OpInfoMill::kBottomZ, v);
      u.set(OpInfoPocket::kNumCuts, uint16_t(1));
      const double depth = u.get(OpInfoMill::kTopZ) - v - GetProcZStock(u);
      u.set(OpInfoPocket::kActualDepthStep, depth);
      // The entry's reference height follows the level down.
      if (!first_value) {
        const int32_t mode = u.get(OpInfoPocket::kEntryMode);
        const double drop = previous - v;
        if (mode == 2 || mode == 3) u.set(OpInfoPocket::kLevelRefEntry, u.get(OpInfoPocket::kLevelRefEntry) - drop);
        else if (mode == 4) u.set(OpInfoPocket::kLevelRefMode4, u.get(OpInfoPocket::kLevelRefMode4) - drop);
      }
      first_value = false;
      previous = v;
      SetProcessOpInfo(process, u);
      CPath level_path;
      if (!level_path.open(2, -1)) break;
      trShapeList shapes;
      SliceRegionsAt(m, v, setting, level_path, shapes);
      level_path.set_coord(2, u.get(OpInfoMill::kTopZ) - depth);
      SlabLevel level;
      level.first = int32_t(group.size());
      std::vector<int16_t> level_slots;
      GeneratePocketLevel(level_path, group, shapes, nullptr, process, false, true, level_slots, &level.set);
      slots.insert(slots.end(), level_slots.begin(), level_slots.end());
      level.last = int32_t(group.size());
      level.set.path.close();  // the merge reads the shapes alone
      // The level's number: the next level's records are linked to this level's alone.
      for (int32_t i = level.first; i < level.last; ++i) group[size_t(i)].batch = int32_t(levels.size());
      levels.push_back(std::move(level));
      level_path.close();
    }
    saved.set(OpInfoMill::kBottomZ, z);
    RecalcCuts(saved);
    SetProcessOpInfo(process, saved);
    // The records made under this value are chained, merged per region and become operations.
    ChainLevelRecords(group);
    if (!level_clearance && SolidFacesFitCS(process) && SolidBodiesFitCS(process))
      MergeSlabRecordsPerRegion(levels, working, group);
    std::vector<int16_t> made_slots;
    CreateOpsFromPassRecords(group, process, made_slots);
    for (trEntryHole& r : group) r.path.close();
    std::vector<int16_t> ops;
    OpSlotsToOpList(made_slots, ops);
    for (int16_t op : ops) RebuildOpPath(op);
    slots.insert(slots.end(), made_slots.begin(), made_slots.end());
    list.insert(list.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    above = z;
    u.set(OpInfoMill::kTopZ, z);
    if (IsOpCreationAborted()) break;
  }
}

}  // namespace

void GeneratePocketToolpath(trPassList& list, int16_t process, std::vector<int16_t>& slots) {
  const int32_t items = CountCurrentProcGeoItems();
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const bool uses_solids = ProcUsesSolids(process, info);
  const bool current_selection = UsesCurrentSelection(process);
  const bool as_is = UsesSelectionAsIs(process);
  const bool solid_selection = HasSolidSelection();
  const bool shape_driven = current_selection && !as_is;

  trOpInfo working = info;
  slots.clear();
  working.set(OpInfoCut::kFaceScratch, uint8_t(0));
  if (items == 0 && !solid_selection && !current_selection) return;

  RecordData(2, "CreateOps", PocketUsageText(working).c_str());
  SetPocketStatus(0);
  SetPocketError(0, false);

  const int32_t tool = GetProcessTool(process);
  if ((items == 0 && !shape_driven) || (solid_selection && !uses_solids)) {
    // Regions from the solid model.
    const trOpInfo saved = working;
    trOpInfo one = working;
    one.set(OpInfoPocket::kNumCuts, uint16_t(1));
    SetProcessOpInfo(process, one);
    trPassList made;
    GenerateSolidPocket(process, made);
    const std::vector<int16_t> ops = OpsOfWholeRun(made, process, list, slots);
    SetProcessOpInfo(process, saved);
    if (slots.empty()) {
      SetPocketStatus(-2);
    } else {
      ApplyZStock(ops);
      ReportPocketError(GetPocketError());
    }
    return;
  }

  // Pocket from shapes.
  const int32_t setting = GetProcessInfoSetting(process);
  if (!current_selection) working.set(OpInfoCut::kOuterSquare, uint8_t(0));
  working.set(OpInfoPocket::kDirectionFlag, uint8_t(setting != 0 ? 1 : 0));
  SetProcessOpInfo(process, working);
  const bool fits_a = !shape_driven || SolidFacesFitCS(process);
  const bool fits_b = IsPlugInCalcRunning() || SolidBodiesFitCS(process);

  CRgnContainer* m = nullptr;
  OpenRgnPath(&m, 2, -1, 1, true);
  struct CloseM {
    CRgnContainer*& c;
    ~CloseM() { CloseRgnPath(&c); }
  } close_m{m};
  if (BuildPocketBoundaries(process, m) != 0) {
    SetPocketStatus(-2);
    return;
  }
  if (info.get(OpInfoPocket::kOffsetRegions) && info.get(OpInfoPocket::kRegionOffset) > xAccuracy) {
    const double d = info.get(OpInfoPocket::kRegionOffset);
    for (auto& r : m->regions)
      if (r) r->offset(setting != 0 ? d : -d, 0, nullptr);
  }
  if (RgnContainerIsEmpty(m)) {
    SetPocketStatus(-2);
    return;
  }

  const int32_t style = working.get(OpInfoCut::kPocketType);
  bool whole_depth = false;
  if (!fits_a || !fits_b) {
    if (style == 3) {
      whole_depth = true;
      // One whole-depth zig-zag run.
      trOpInfo whole = working;
      whole.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
      whole.set(OpInfoPocket::kStepOver, PercentOfToolDia(tool, whole.get(OpInfoPocket::kStepOver)));
      whole.set(OpInfoCut::kWallMode, 0);
      whole.set(OpInfoPocket::kNumCuts, uint16_t(1));
      const double radius = GetMTlRad(tool);
      whole.set(OpInfoPocket::kFirstWallStock, whole.get(OpInfoPocket::kFirstWallStock) + radius);
      whole.set(OpInfoPocket::kSecondWallStock, whole.get(OpInfoPocket::kSecondWallStock) + radius);
      SetProcessOpInfo(process, whole);
      trPassList made;
      GenerateRegionPasses(m, nullptr, process, made);
      const std::vector<int16_t> ops = OpsOfWholeRun(made, process, list, slots);
      SetProcessOpInfo(process, working);
      for (int16_t op : ops) {
        trOpInfo o;
        GetOpInfo(&o, op);
        if (o.machineType() != 0 || o.kind() != 2) continue;
        o.set(OpInfoPocket::kFirstWallStock, o.get(OpInfoPocket::kFirstWallStock) - radius);
        o.set(OpInfoPocket::kSecondWallStock, o.get(OpInfoPocket::kSecondWallStock) - radius);
        SetOpInfo(op, o);
      }
      SetPreDrillEnabled(true);
    }
  }

  trOpInfo u = working;
  const bool level_clearance = u.get(OpInfoPocket::kNumCuts) > 0 && u.get(OpInfoCut::kSeveralDepths) == 0 &&
                               !solid_selection && !uses_solids;
  if (level_clearance) SetClearanceZ(u.get(OpInfoCommon::kClearance1));
  SetRetractMode(IsOpInfoRapidIn(u) ? 0 : 1);

  const bool vertical = !PocketWallsFromProfile(working, process);
  const bool slab = style == 1 && (as_is || !fits_a || !fits_b) && vertical && !solid_selection && !uses_solids;
  if (slab) {
    RunSlabLevels(m, process, setting, working, u, level_clearance, list, slots);
  } else if (!whole_depth) {
    // Level by level over the depth list.
    std::vector<double> flat, zs;
    DepthList(working, flat, zs);
    const bool chaining = working.get(OpInfoCut::kLevelChaining) != 0 && zs.size() > 1;
    const size_t run_first = list.size();
    int32_t level_number = 0;
    CProcInterrupter poll;
    for (double z : zs) {
      if (gPollAbort && poll.IsInterrupted()) SetOpCreationAborted(true);
      if (IsOpCreationAborted()) break;
      u.set(OpInfoMill::kBottomZ, z);
      RecalcCuts(u);
      SetProcessOpInfo(process, u);
      const double top = u.get(OpInfoMill::kTopZ), step = u.get(OpInfoPocket::kActualDepthStep);
      if (!level_clearance)
        SetClearanceZ(u.get(OpInfoCommon::kClearance1) + top - z - step);
      SetRetractHeights(u.get(OpInfoCommon::kClearance0) + top - working.get(OpInfoMill::kTopZ),
                        GetRetractIncrement());
      CPath level_path;
      if (!level_path.open(2, -1)) break;
      trShapeList shapes;
      SliceRegionsAt(m, z, setting, level_path, shapes);
      level_path.set_coord(2, top - step);
      const int32_t first_record = int32_t(list.size());
      std::vector<int16_t> level_slots;
      GeneratePocketLevel(level_path, list, shapes, nullptr, process, solid_selection, false, level_slots);
      slots.insert(slots.end(), level_slots.begin(), level_slots.end());
      if (chaining) KeepLevelRegions(list, first_record, level_number, shapes, level_path, setting, top - step);
      ++level_number;
      std::vector<int16_t> made_slots;
      CreateOpsFromPassRecords(list, process, made_slots);
      for (size_t i = size_t(first_record); i < list.size(); ++i) list[i].path.close();
      std::vector<int16_t> ops;
      OpSlotsToOpList(made_slots, ops);
      for (int16_t op : ops) RebuildOpPath(op);
      if (level_clearance) ApplyDepthPasses(ops);
      slots.insert(slots.end(), made_slots.begin(), made_slots.end());
      level_path.close();
      u.set(OpInfoMill::kTopZ, z);
    }
    if (chaining) {
      // The operations of one stack of regions follow each other.
      trPassList run(list.begin() + std::ptrdiff_t(run_first), list.end());
      SequenceOpsByShapeStack(run);
    }
  }

  SetProcessOpInfo(process, working);
  if (slots.empty()) {
    SetPocketStatus(-2);
    return;
  }
  if (!vertical) {
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    ApplyZStock(ops);
  }
  ReportPocketError(GetPocketError());
}
