#include "toolpaths/pocket/wall_material_loops.h"

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/pocketgraph/wall_runs.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr OpInfoField<double> kPlainAllowance{3119};
constexpr OpInfoField<double> kSideOneAllowance{3334};
constexpr OpInfoField<int32_t> kDirectionChoice{3342};

// What one call has added, so that a give-up can take it back whole.
struct CallMark {
  int32_t out_count;
  size_t record_count;
};

void Rollback(const CallMark& mark, CPath& out, std::vector<std::shared_ptr<trShape>>& records) {
  if (out.count() > mark.out_count) {
    CPath kept;
    kept.open(2, -1);
    if (mark.out_count > 0) out.copy_to(kept, 0, mark.out_count - 1);
    out.clear();
    if (kept.count() > 0) kept.copy_to(out);
    kept.close();
  }
  records.resize(mark.record_count);
}

// The side flag of a loop record: the group's when dir equals the loop's orientation, else the
// inverse; 2 when the orientation cannot be measured.
int32_t RecordSide(CPath& path, int32_t first, int32_t last, int32_t group_side, int32_t dir) {
  if (last < first) return 2;
  CPathRangeReader reader(path, {first, last});
  int orientation = 0;
  if (!reader.is_clockwise(orientation)) return 2;
  if ((orientation != 0) == (dir != 0)) return group_side;
  return group_side == 1 ? 0 : 1;
}

void AddKind3LoopRecord(std::vector<std::shared_ptr<trShape>>& records, CPath& out, int32_t first, int32_t last,
                        int32_t group, const trLoopGroup& g, int32_t group_side, int32_t dir) {
  trShape& r = AppendLoopRecord(records);
  FillLoopRecord(r, 3, RecordSide(out, first, last, group_side, dir), first, last, group, g);
  r.update_centroid(out);
}

// The loops of the walls and material runs: bands around the wall runs, strips along the material
// runs, merged and walked into closed loops. Not built yet: answers a give-up (false, nothing
// written), so the group gets no first loop.
bool BuildBandsAndWalk(const std::vector<RangePair>& /*material*/, const std::vector<RangePair>& /*walls*/) {
  return false;
}

}  // namespace

trShape& AppendLoopRecord(std::vector<std::shared_ptr<trShape>>& records) { return AppendDefaultRegion(records); }

void FillLoopRecord(trShape& record, int32_t kind, int32_t side, int32_t first, int32_t last, int32_t group,
                    const trLoopGroup& g) {
  record.wall_class = kind;
  record.nesting_parity = side;
  record.flag = last < first ? 1 : 0;
  record.first = first;
  record.last = last;
  record.walk_group = group;
  record.selection_index = g.number;
  record.pass_record = g.tag;
}

bool BuildWallMaterialLoops(int32_t group, const std::vector<trLoopGroup>& groups,
                            std::vector<std::shared_ptr<trShape>>& records, CPath& source, CPath& out,
                            const trOpInfo& info, int32_t tool, double distance, bool first_try) {
  if (group < 0 || group >= int32_t(groups.size()) || groups[size_t(group)].loops.empty()) return false;
  const trLoopGroup& g = groups[size_t(group)];
  const int32_t first_record = g.loops.front();
  if (first_record < 0 || first_record >= int32_t(records.size()) || !records[size_t(first_record)]) return false;
  // The boundary record is copied: appending records may move the vector's storage.
  const trShape boundary = *records[size_t(first_record)];
  const int32_t side = boundary.nesting_parity;
  int32_t dir = ((info.get(kDirectionChoice) == 0) != (GetMTlSpindleDir(tool) == 1)) ? 1 : 0;
  const int32_t s = dir ? 0 : 1;
  (void)s;
  double c;
  if (side == 1) {
    dir = dir ? 0 : 1;
    c = distance + info.get(kSideOneAllowance);
  } else {
    c = distance + info.get(kPlainAllowance);
  }
  const CallMark mark{out.count(), records.size()};

  if (c < xAccuracy) {
    trShape range = boundary;
    CPockShapeReader reader(range, source);
    OffsetSettings copy;
    copy.defaultCornerClass = 0;
    copy.smallFactor = 0.0002;
    copy.dropNonMotion = 1;
    const int32_t first = out.count();
    StampPathCopy(reader, out, copy, true);
    AddKind3LoopRecord(records, out, first, out.count() - 1, group, g, side, dir);
    return true;
  }

  std::vector<RangePair> material, walls;
  if (!SplitMarkedRuns(source, {boundary.first, boundary.last}, material, walls)) return false;
  if (BuildBandsAndWalk(material, walls)) return true;

  // A give-up: nothing this call made stays, so that the engine's retry with the larger distance
  // starts clean; after the retry the group is left without a first loop.
  Rollback(mark, out, records);
  if (!first_try)
    KvLogInfo("pocket: no loop along the walls and material edges of group %d (distance %g)", int(g.number),
              distance);
  return false;
}
