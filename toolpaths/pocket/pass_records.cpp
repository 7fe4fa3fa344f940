/*
 * Merges pass records into operations and stores the regions they cut. A record is appended after
 * its unfinished predecessors, then its children follow in flat order, and regions are written
 * once the record has its operation slot. The done byte keeps passes from being appended twice,
 * and merged records share one path, so an append made through one of them shows in the others.
 */
#include "toolpaths/pocket/pass_records.h"

#include "pathdata/regions/path_region.h"

void InitContourSliceContext(trEntryHole& record) { record = trEntryHole{}; }

void FreeLoopTreeNode(trEntryHole& record) {
  // Moved out first so that a record freed from inside its own subtree is not torn down twice.
  trEntryHole old = std::move(record);
  // The move leaves plain numbers such as the slot and the batch as they were; this assignment
  // resets them.
  record = trEntryHole{};
}

#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/region_output.h"

void StorePassRecordRegions(trEntryHole& record) {
  const std::shared_ptr<CPathRgn> cut = record.regions[0];
  // Without a slot or a cut area nothing is written, even when the other two areas hold shapes.
  if (record.op_slot == 0xFFFF || !cut || cut->shape_count() == 0) return;
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, 4, int16_t(record.op_slot), 2, false);
  if (!stored) return;
  auto has_shapes = [](const std::shared_ptr<CPathRgn>& r) { return r && r->shape_count() > 0; };
  if (has_shapes(record.regions[1]) || has_shapes(record.regions[2])) {
    // The cleanup and further areas go with the cut area, as one region of the operation.
    CPathRgn all(*cut);
    for (int k = 1; k < 3; ++k)
      if (has_shapes(record.regions[k])) CopyRegionShapesWithIds(*record.regions[k], all);
    RgnContainerAdd(stored, all);
  } else {
    RgnContainerAdd(stored, *cut);
  }
  CloseRgnPath(&stored);
}

void CollectPassRecordRegions(trPockShapes& set, const std::set<int32_t>& visited, trEntryHole& record) {
  for (const int32_t i : visited) {
    const int32_t level = LevelOfShape(i, set.levels);
    if (level == 1 || level == 2) record.level_regions.insert(i);
  }
}

namespace {
bool InList(const trPassList& list, int32_t i) { return i >= 0 && i < int32_t(list.size()); }
}  // namespace

void AppendFlatChildren(CPath& path, trPassList& list, int32_t r, int32_t kind) {
  if (!InList(list, r)) return;
  trEntryHole& rec = list[size_t(r)];
  for (auto it = rec.flat.begin(); it != rec.flat.end(); ++it) {
    if (it->index < 0 || it->index >= int32_t(rec.children.size())) continue;
    trEntryHole& c = rec.children[size_t(it->index)];
    int32_t waiting = -1;
    // With a single predecessor there is nothing else to wait for, so the check is skipped.
    if (c.predecessors.size() > 1)
      for (const trEntryNode& p : c.predecessors)
        if (p.index != r && InList(list, p.index) && !list[size_t(p.index)].done) {
          waiting = p.index;
          break;
        }
    if (waiting >= 0) {
      // Those children are appended when the record they wait for is.
      trEntryHole& other = list[size_t(waiting)];
      for (auto m = it; m != rec.flat.end(); ++m) {
        if (m->index < 0 || m->index >= int32_t(rec.children.size())) continue;
        other.children.push_back(std::move(rec.children[size_t(m->index)]));
        // The child was just pushed, so its new position is size minus one: the third child gets
        // index 2. Its ordering value is kept.
        other.flat.insert({m->value, int32_t(other.children.size()) - 1});
      }
      // Only the order entries go. The moved-out children stay as empty shells, so the positions
      // held by the earlier entries remain valid.
      rec.flat.erase(it, rec.flat.end());
      return;
    }
    JumpToPath(path, c.path, kind, true);
    c.done = 1;
    c.path = path;
    c.op_slot = rec.op_slot;
    c.op_flag = 0;
    if (c.regions[0]) StorePassRecordRegions(c);
  }
}

void AppendRecordTree(trPassList& list, int32_t target, int32_t r, int32_t kind) {
  if (!InList(list, target) || !InList(list, r)) return;
  // The set is copied: a nested append may reach records that name r.
  const trEntrySet predecessors = list[size_t(r)].predecessors;
  // The done test is read afresh for each predecessor, because a nested append may have finished a
  // later one already.
  for (const trEntryNode& p : predecessors)
    if (p.index != r && InList(list, p.index) && !list[size_t(p.index)].done)
      AppendRecordTree(list, target, p.index, kind);
  trEntryHole& rec = list[size_t(r)];
  SetRetractHeights(rec.retract, 0);
  SetClearanceZ(rec.clearance);
  trEntryHole& t = list[size_t(target)];
  if (t.path.is_open() && !rec.done) {
    // The target's own passes are already in the path; jumping to them would append the path to
    // itself.
    if (r != target) {
      JumpToPath(t.path, rec.path, kind, true);
      rec.path = t.path;
      rec.op_slot = t.op_slot;
    }
    rec.done = 1;
    rec.op_flag = 0;
    AppendFlatChildren(t.path, list, r, kind != 0 ? 3 : 0);
  }
  if (rec.regions[0]) StorePassRecordRegions(rec);
}
