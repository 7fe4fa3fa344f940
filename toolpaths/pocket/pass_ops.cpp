/*
 * Turns finished pass records into operations, either one per shape or one for all. Records are
 * first put in nearest order, then an operation is made from the process, its toolpath opened, and
 * the records' passes joined into it. From then on the records refer to the operation's toolpath
 * instead of their own. Created operations are reported through slots, and a failed creation ends
 * the work without an error value.
 */
#include "toolpaths/pocket/pass_ops.h"

#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/rotary_positioning.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/record_ordering.h"

namespace {

constexpr int16_t kCutRegionPathKind = 4;
constexpr int16_t kFurtherPathKind = 6;

// A null geometry and an empty one are treated alike: no selection is taken from either.
bool Holds(const std::shared_ptr<CProcGeo>& g) { return g && g->GetCount() != 0; }

// A new operation's stored paths of kinds 0, 4 and 6 are cleared (a reused slot may hold old
// ones) and its toolpath opened.
bool OpenFreshToolpath(int16_t slot, CPath& out) {
  for (int16_t kind : {int16_t(kOpPathToolpath), kCutRegionPathKind, kFurtherPathKind}) DeleteStoredPath(kind, slot);
  return out.open_ex(kOpPathToolpath, slot, false, 1, 0);
}

// Record r handed to the operation of slot whose toolpath is out: its passes are copied (first) or
// appended behind a shape jump, and it shares the toolpath from then on.
void GiveRecord(trEntryHole& r, uint16_t slot, CPath& out, bool first) {
  // The slot is set first because StorePassRecordRegions receives nothing but the record.
  r.op_slot = slot;
  r.op_flag = 0;
  if (r.regions[0]) StorePassRecordRegions(r);
  if (out.is_open() && r.path.is_open()) {
    if (first) r.path.copy_to(out);
    else JumpToPath(out, r.path, 0, true);
  }
  // Must come last: it replaces the record's own path, whose features have to be in out by then.
  r.path = out;
}

}  // namespace

void CreatePocketPassOps(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process, int32_t first,
                         trPassList& passes, bool merge, std::vector<int16_t>& slots) {
  // The parameter refers to a pointer owned elsewhere; this copy keeps the geometry alive even if
  // that pointer is reset while operations are created.
  const std::shared_ptr<CProcGeo> keep = geometry;
  if (GetOneOpPerShapeSwitch()) CreateOpsPerShape(set, keep, process, first, passes, merge, slots);
  else CreateOpForAllPasses(set, keep, process, first, passes, slots);
}

void CreateOpsPerShape(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process, int32_t first,
                       trPassList& passes, bool merge, std::vector<int16_t>& slots) {
  first = std::max(first, 0);
  // Sorting comes before the flags below are set up, since they go by position in the list.
  OrderRecordsByNearest(passes, first, 0);
  const int32_t n = int32_t(passes.size());
  std::vector<bool> given(size_t(std::max(0, n - first)), false);
  // Flags are counted from first: with first = 3, record 5 uses flag 2.
  auto bit = [&](int32_t i) { return given[size_t(i - first)]; };
  int32_t i = first;
  for (; i < n; ++i) {
    trEntryHole& rec = passes[size_t(i)];
    if (bit(i) || !rec.path.is_open()) continue;
    const int32_t g = rec.group;
    CProcGeoID selection;
    if (Holds(geometry) && set.count() > 0 && set.valid_shape(g) && set.shape(g).selection_index >= 0)
      geometry->GetID(selection, g);
    const int16_t op = NewOpFromProcess(process, selection);
    // Leaves i at the record that got no operation, so the closing loop starts with it.
    if (op == 0) break;
    AddOpSlotToList(op, slots);
    RefreshOpDisplay(op);
    const int16_t slot = GetOpDataIndex(op);
    given[size_t(i - first)] = true;
    CPath out;
    OpenFreshToolpath(slot, out);
    const bool names_entity = !(selection.kind == 1 && selection.geo.type == 11);
    if (selection.kind != 0 && names_entity) {
      trOpInfo info;
      GetOpInfo(&info, op);
      TPt3d point;
      const bool has_point = geometry->GetStartPt(g, point);
      // A null point tells the call that the geometry has no start point for this group.
      SetInfoRotaryFromPoint(info, int32_t(GetOpTool(op)), has_point ? &point : nullptr);
      SetOpInfo(op, info);
    }
    GiveRecord(rec, uint16_t(slot), out, true);
    // Later records of the same group join this operation in list order and are flagged so the
    // outer loop skips them. Groups 5, 7, 5 give two operations with merge and three without.
    if (merge)
      for (int32_t j = i + 1; j < n; ++j) {
        trEntryHole& other = passes[size_t(j)];
        if (bit(j) || other.group != g || !other.path.is_open()) continue;
        given[size_t(j - first)] = true;
        GiveRecord(other, uint16_t(slot), out, false);
      }
    out.close();
  }
  // Passes left without an operation are dropped.
  for (; i < n; ++i)
    if (!bit(i)) {
      // Reached only after a failed creation; records already given away keep their shared
      // toolpath.
      given[size_t(i - first)] = true;
      passes[size_t(i)].path.close();
    }
}

namespace {

// One operation for the given records (an empty one when there are none): its selection is the
// geometry entry of the first record's group, and the records' passes are joined in order.
void OneOpForRecords(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process,
                     trPassList& passes, const std::vector<int32_t>& records, std::vector<int16_t>& slots) {
  // Stays -1 when no geometry entry applies; the selection is then left as constructed and the
  // rotary step is skipped.
  int32_t c = -1;
  CProcGeoID selection;
  if (Holds(geometry) && set.count() > 0 && !records.empty()) {
    const int32_t b = passes[size_t(records.front())].group;
    if (set.valid_shape(b)) c = set.shape(b).selection_index;
    if (c >= 0) geometry->GetID(selection, c);
  }
  const int16_t op = NewOpFromProcess(process, selection);
  // On failure the records keep their own paths and nothing is added to slots.
  if (op == 0) return;
  RefreshOpDisplay(op);
  AddOpSlotToList(op, slots);
  const int16_t slot = GetOpDataIndex(op);
  CPath out;
  OpenFreshToolpath(slot, out);
  if (c >= 0) {
    trOpInfo info;
    GetOpInfo(&info, op);
    TPt3d point;
    // The start point is looked up only for operations that use rotary positioning.
    const bool has_point = OpUsesRotaryPositioning(op) && geometry->GetStartPt(c, point);
    SetInfoRotaryFromPoint(info, int32_t(GetOpTool(op)), has_point ? &point : nullptr);
    SetOpInfo(op, info);
  }
  bool first_given = true;
  for (int32_t i : records) {
    trEntryHole& rec = passes[size_t(i)];
    if (!rec.path.is_open()) continue;
    GiveRecord(rec, uint16_t(slot), out, first_given);
    // Cleared only after a record with an open path, so if the first records are closed, the first
    // open one is still copied and not appended behind a jump.
    first_given = false;
  }
  out.close();
}

}  // namespace

void CreateOpForAllPasses(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process,
                          int32_t first, trPassList& passes, std::vector<int16_t>& slots) {
  // A negative first means the whole list. If first lies at or past the end, no records are
  // collected, but an empty operation is still requested.
  first = std::max(first, 0);
  OrderRecordsByNearest(passes, first, 0);
  std::vector<int32_t> records;
  for (int32_t i = first; i < int32_t(passes.size()); ++i) records.push_back(i);
  OneOpForRecords(set, geometry, process, passes, records, slots);
}

void CreateOpForRecord(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process,
                       trPassList& passes, int32_t r, std::vector<int16_t>& slots) {
  // A single record needs no ordering, so the list is left as it is; an index out of range or a
  // closed path creates nothing.
  if (r < 0 || r >= int32_t(passes.size()) || !passes[size_t(r)].path.is_open()) return;
  OneOpForRecords(set, geometry, process, passes, {r}, slots);
}
