// The pass records a chain or a Trim region walk becomes, and the cut regions they keep.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/reader_positions.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/region_output.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/pocket/stock_edges.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

bool IsOpen(trPockShapes& set, int32_t r) { return set.shape(r).piece != 0; }

// The entry feed pair around what is written while it lives, when the record's limit pair ascends.
std::unique_ptr<MarkMoves> EntryMarks(const trOpInfo& info, CPath& path) {
  if (!info.IsLimitPairAscending()) return nullptr;
  return std::make_unique<MarkMoves>(path, StartEntryCT, EndEntryCT);
}

// path holds first..last of itself afterwards (an empty range leaves it empty).
void KeepRange(CPath& path, int32_t first, int32_t last) {
  if (first == 0 && last == path.count() - 1) return;
  CPath kept;
  if (!kept.open(2, -1)) return;
  if (first <= last) path.copy_to(kept, first, last);
  path.clear();
  kept.copy_to(path);
  kept.close();
}

// Puts lead in front of everything path holds; path keeps its handle.
void Prepend(CPath& lead, CPath& path) {
  path.copy_to(lead);
  path.clear();
  lead.copy_to(path);
}

void FillNewRecord(trEntryHole& rec, int32_t s, int32_t pass, trPockShapes& set, CPath& path) {
  rec.done = 0;
  rec.index = pass;
  rec.region = s;
  rec.group = GetRegionGroup(s, set.shapes);
  TPt3d first;
  if (path.first_point(&first, nullptr)) {
    rec.start = first;
    rec.top = first.z;
  }
  rec.path = path;
}

// Joins the start of the record made from region s to the offset ring of s's trim partner.
void ClipStartToTrimPartner(trEntryHole& rec, int32_t s, trPockShapes& set, int32_t tool, const trOpInfo& info,
                            int32_t direction, bool entry_offset_only) {
  int32_t partner = -1;
  if (!FindTrimPartner(set, s, partner) || !set.valid_shape(partner) || !set.shape(partner).has_features()) return;
  const bool island = set.shape(partner).nesting_parity == 1;

  // a. The partner alone, as a plain-walled outer region of a set of its own.
  trPockShapes copy;
  if (!copy.open_path()) return;
  {
    CPockShapeReader r(set, partner);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) copy.path.append(r.current(f));
  }
  if (island) copy.path.reverse();
  trShape& c = AppendRegionCopy(copy.shapes, set.shape(partner));
  c.wall_class = 2;
  c.parents.clear();
  c.children.clear();
  c.runs.clear();
  c.stock_hits.clear();
  c.piece = 0;
  c.origins = {0};
  c.first = 0;
  c.last = copy.path.count() - 1;
  c.box_valid = 0;
  c.centroid_valid = 0;
  // A plain region of its own, offset as such (a Trim region gives no ring), not walked or set
  // aside.
  c.region_method = 0;
  c.fewest_offsets = 0;
  c.done = 0;
  c.walk_state = 0;
  c.chosen_parent = c.chosen_child = -1;
  c.pass_record = -1;
  if (island) c.nesting_parity = 0;
  copy.close_level();

  // b. The distance: the wall offset, plus the tool's radius at the pocket depth unless only the
  // entry offset is asked for.
  const double wall = GetInfoWallOffset(tool, info);
  const double d = entry_offset_only ? wall : RadiusAtFullDepth(info, tool) + wall;

  // c. The ring where the tool's centre follows the partner's wall, d from it on the pocket side:
  // inside an outer partner, outside an island one (whose copy now runs as an outer loop, so its
  // offset turns outward). The level's distance table adds the wall allowance, which d holds
  // already, so it is taken off here.
  const double ring_distance = island ? -d : d;
  GenerateOffsetLevels(copy, ring_distance - info.get(OpInfoPocket::kFirstWallStock), 0, false, 1, info, tool,
                       direction, 0, CIndexStamper());
  if (copy.levels.size() < 2 || set.shape(s).wall_class != 2) return;
  const int32_t ring = copy.levels[1].first;
  if (!copy.valid_shape(ring) || ring > copy.levels[1].last || !copy.shape(ring).has_features()) return;
  CPockShapeReader ring_loop(copy, ring);
  bool on = false;
  const bool outside = PointOutsideLoop(rec.start, ring_loop, on);
  const bool inside = !outside && !on;
  if (set.shape(s).nesting_parity == 1 ? (!outside || on) : !inside) return;

  // d. The lead from the nearest point of the ring, unless it crosses s.
  int32_t k = -1;
  double t = 0;
  if (!NearestReaderPos(ring_loop, rec.start, k, t)) return;
  CFeature near;
  if (!copy.path.get(k, near)) return;
  const TPt3d j = near.point_at(t);
  CPockShapeReader own(set, s);
  if (CrossesLoop(LineFeature(rec.start, j), own)) return;
  CPath lead;
  if (!lead.open(2, -1)) return;
  {
    auto marks = EntryMarks(info, lead);
    if (info.get(OpInfoPocket::kEntryMode) == 1) {
      const EntrySettings es = EntrySettingsOf(info, tool);
      lead.append(LineFeature({es.fixed_x, es.fixed_y, j.z}, j));
    }
    lead.append(LineFeature(j, rec.start));
  }
  Prepend(lead, rec.path);
  lead.close();
  rec.start_clip = 0;
}

// The open targets of r's parent transitions (that are not done when not_done).
void AddOpenParentTargets(trPockShapes& set, int32_t r, bool not_done, std::vector<int32_t>& out) {
  for (const trTransition& t : set.shape(r).parents) {
    if (!set.valid_shape(t.shape) || !IsOpen(set, t.shape)) continue;
    if (not_done && set.shape(t.shape).done) continue;
    if (std::find(out.begin(), out.end(), t.shape) == out.end()) out.push_back(t.shape);
  }
}

}  // namespace

void DropTrailingLinkLines(CPath& path) {
  int32_t last = path.count() - 1;
  CFeature f;
  while (last >= 2 && path.get(last, f) && IsLinkFeature(f)) --last;
  KeepRange(path, 0, last);
}

void AttachPassRecordRegions(trEntryHole& record, const trOpInfo& info, int32_t tool, int32_t pass, trPockShapes& set,
                             CPathRgn* cleanup_material) {
  if (!KeepsCutRegions(info, set)) return;
  auto cut = std::make_shared<CPathRgn>();
  ResetRegionForPocket(info, tool, set.path, *cut);
  OutputSelectedShapes(set, pass, *cut);
  record.regions[0] = cut;
  if (cut->shape_count() > 0 && cleanup_material && cleanup_material->shape_count() > 0) {
    auto moved = std::make_shared<CPathRgn>();
    moved->swap(*cleanup_material);
    record.regions[1] = moved;
  }
}

void BuildRegionPassRecord(int32_t s, int32_t level, trPockShapes& set, int32_t tool, const trOpInfo& info,
                           trPassList& passes, CleanupRegionSet* cleanup, int32_t direction, bool force_late_entry,
                           bool entry_offset_only) {
  if (!set.valid_shape(s)) return;
  CPath path;
  if (!path.open(2, -1)) return;
  CPathRgn cleared;
  std::set<int32_t> visited;
  const int32_t pass = int32_t(passes.size());
  uint8_t pending = 0;
  BuildRegionChain(s, level, set, info, tool, cleanup, &cleared, path, pending, visited, direction, force_late_entry,
                   pass);
  DropTrailingLinkLines(path);

  // The chain went on below a region another record already cut: its passes join that record.
  int32_t m = -1;
  if (FindForeignPassRecord(set, visited, m) && m >= 0 && m < int32_t(passes.size())) {
    trEntryHole temp;
    FillNewRecord(temp, s, pass, set, path);
    CollectPassRecordRegions(set, visited, temp);
    AttachPassRecordRegions(temp, info, tool, pass, set, &cleared);
    trEntryHole& owner = passes[size_t(m)];
    JumpToPath(owner.path, path, IsOpInfoDrillSpecial(info) ? 1 : 0, true);
    SetShapesPassRecord(set, std::vector<int32_t>(visited.begin(), visited.end()), m);
    if (temp.regions[0] && temp.regions[0]->shape_count() > 0) {
      if (!owner.regions[0])
        owner.regions[0] = std::make_shared<CPathRgn>(temp.regions[0]->direction(), temp.regions[0]->z());
      for (int32_t k = 0; k < temp.regions[0]->shape_count(); ++k)
        owner.regions[0]->append_shape(*temp.regions[0], k, false);
    }
    temp.path = CPath();
    path.close();
    return;
  }

  trEntryHole rec;
  FillNewRecord(rec, s, pass, set, path);
  rec.start_clip = IsReversedStockRegion(set.shape(s)) || IsOpen(set, s) ? 0 : 1;
  CollectPassRecordRegions(set, visited, rec);
  passes.push_back(std::move(rec));
  trEntryHole& made = passes.back();
  if (made.start_clip) ClipStartToTrimPartner(made, s, set, tool, info, direction, entry_offset_only);
  AttachPassRecordRegions(made, info, tool, pass, set, &cleared);
}

void BuildTrimmedRegionPassRecord(int32_t s, trPockShapes& set, int32_t tool, const TPt3d& start, const trOpInfo& info,
                                  trPassList& passes, CleanupRegionSet* cleanup, int32_t direction) {
  if (!set.valid_shape(s)) return;
  CPath path;
  if (!path.open(2, -1)) return;
  CPathRgn cleared;
  std::set<int32_t> visited;
  const int32_t pass = int32_t(passes.size());
  uint8_t pending = 0;
  {
    CPocketBuffer buffer(&path);
    WalkFrameStack frames = MakeRecordArray<WalkFrame>(0, 16);
    WalkRegionLoop(s, set, info, cleanup, &cleared, buffer, pending, visited, pass, direction, false, frames);
  }

  // The open regions below, nearest start first.
  std::vector<int32_t> candidates;
  for (const int32_t d : visited) {
    if (LevelOfShape(d, set.levels) != 2) continue;
    AddOpenParentTargets(set, d, false, candidates);
    for (const trTransition& t : set.shape(d).parents) {
      if (!set.valid_shape(t.shape) || set.shape(t.shape).nesting_parity != 1) continue;
      if (LevelOfShape(t.shape, set.levels) != 2 || set.shape(t.shape).parents.empty()) continue;
      AddOpenParentTargets(set, t.shape, true, candidates);
    }
  }
  std::set<int32_t> walked;
  while (!candidates.empty() && !IsOpCreationAborted()) {
    TPt3d last;
    if (!path.last_point(&last, nullptr)) last = start;
    const int32_t c = NearestRegionStart(set, last, candidates);
    if (c < 0) break;
    candidates.erase(std::find(candidates.begin(), candidates.end(), c));
    if (!walked.insert(c).second) continue;  // each region is walked once
    std::set<int32_t> now;
    {
      CPocketBuffer buffer(&path);
      WalkFrameStack frames = MakeRecordArray<WalkFrame>(0, 16);
      WalkRegionLoop(c, set, info, cleanup, &cleared, buffer, pending, now, pass, direction, false, frames);
    }
    for (const int32_t v : now) {
      visited.insert(v);
      if (LevelOfShape(v, set.levels) == 2) AddOpenParentTargets(set, v, true, candidates);
    }
    for (const int32_t w : walked) {
      const auto it = std::find(candidates.begin(), candidates.end(), w);
      if (it != candidates.end()) candidates.erase(it);
    }
  }

  // What the walks wrote between the first and the last feature that is no link line.
  int32_t first = -1, last = -1;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && !IsLinkFeature(f)) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) {
    path.close();
    return;
  }
  KeepRange(path, first, last);

  CPath lead;
  if (!lead.open(2, -1)) {
    path.close();
    return;
  }
  int32_t skip = -1;  // the feature of path the lead line stands in for
  {
    auto marks = EntryMarks(info, lead);
    if (info.get(OpInfoPocket::kEntryMode) == 1) BuildFixedPointEntry(EntrySettingsOf(info, tool), start, lead);
    int32_t motion = -1;
    for (int32_t i = 0; i < path.count() && motion < 0; ++i)
      if (path.get(i, f) && IsScanMotion(f)) motion = i;
    if (motion >= 0) {
      CFeature m;
      path.get(motion, m);
      bool crc_first = false;
      if (path.get(0, f) && f.type == kFeatCTool && f.u.ctool.code == CRCOnCT) crc_first = first == 0;
      if (crc_first) {
        CFeature code;
        lead.append(MakeControlCodeFeature(CRCOnCT, code));
        skip = 0;
      }
      lead.append(LineFeature(start, m.start()));
    }
  }
  if (skip == 0) {
    if (path.count() > 1) path.copy_to(lead, 1, path.count() - 1);
  } else {
    path.copy_to(lead);
  }
  path.close();

  trEntryHole rec;
  FillNewRecord(rec, s, pass, set, lead);
  rec.start = start;
  rec.top = start.z;
  rec.start_clip = 0;
  passes.push_back(std::move(rec));
  AttachPassRecordRegions(passes.back(), info, tool, pass, set, &cleared);
}
