/*
 * Measures the selected geometry in a given coordinate system and writes its highest and lowest Z
 * into a process whose height modes ask for them. GrowBoxBySelection joins the boxes of solid
 * faces, lines, circles and curves. ApplySelectionZLevels works on a copy of the process record
 * and stores it once at the end. The heights block is a separate copy taken from that record, so
 * it must be read again after the record changes and put back after the block changes.
 */
#include "document/processes/selection_z_levels.h"

#include "document/op_info_setters.h"

#include "document/feat_heights.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/extents/geo_extents.h"

#include <cstring>
#include <vector>

namespace {

SelectionZLevelHooks gHooks;

void AddLine(CBox3d& box, int32_t slot, int16_t cs) {
  trLine l;
  // Two end points are enough to bound a straight line; a line that cannot be read adds nothing.
  if (!GetLineInCS(slot, cs, true, l)) return;
  box.AddPoint({l.start[0], l.start[1], l.start[2]});
  box.AddPoint({l.end[0], l.end[1], l.end[2]});
}

void AddCircle(CBox3d& box, int32_t slot, int16_t cs) {
  trCircle rec;
  if (GetCircleRecord(slot, false, rec)) box.Extend(CircleBoxInCS(slot, rec, cs));
}

// The integers that tell a curve apart from the copies of it in other workgroups.
bool SameCurve(const trCurve& a, const trCurve& b) {
  // No coordinates are compared, so a copy that has been moved still matches.
  return a.degree == b.degree && a.flags == b.flags && a.knotCount == b.knotCount &&
         a.ctrlCount == b.ctrlCount;
}

// Every workgroup contributes its first live curve that matches the selected one.
void AddCurve(CBox3d& box, int32_t slot, int16_t cs) {
  // Read before any switch, while the slot still refers to the caller's workgroup.
  trCurve selected;
  if (!GetCurveRecord(slot, selected)) return;
  for (int16_t i = 1, n = GetWGListCount(); i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 0) continue;
    // Remembers the current workgroup. The inner loop is left only by its end or by break, so the
    // restore below is reached each time.
    TempWGRec temp{GetCurWG(), 1};
    SwitchTempWG(temp, wg);
    for (int32_t s = 1, count = GetCurveCount(false); s <= count; ++s) {
      trCurve rec;
      if (!GetCurveRecord(s, rec) || IsDeletedStatus(rec.status) || !SameCurve(rec, selected))
        continue;
      CBox3d cb;
      CurveStepBox(wg, s, cb);
      // Falls back on the box stored in the record, which holds the maximum in its first three
      // values and the minimum in the last three.
      if (cb.IsEmpty()) {
        cb.max = {rec.box[0], rec.box[1], rec.box[2]};
        cb.min = {rec.box[3], rec.box[4], rec.box[5]};
      }
      if (!cb.IsEmpty()) {
        // The box is in the curve's own system and must be converted before it joins the others.
        TransformBoxCS(cb, rec.cs, cs);
        box.Extend(cb);
      }
      break;
    }
    RestoreTempWG(temp);
  }
}

}  // namespace

void SetSelectionZLevelHooks(const SelectionZLevelHooks& hooks) { gHooks = hooks; }

void GrowBoxBySelection(CBox3d& box, int16_t cs) {
  if (gHooks.growBySolidFaces) {
    CBox3d faces;
    gHooks.growBySolidFaces(faces, cs);
    box.Extend(faces);
  }
  CSelectList& list = GetGeoSelectList();
  if (list.Empty()) return;
  // The loop walks this collected vector rather than the list itself, as AddCurve switches
  // workgroups on the way.
  std::vector<SelectEntry> entries;
  list.CollectEntries(entries);
  for (const SelectEntry& e : entries) {
    CBox3d part;
    switch (e.ref.type) {
      case kGeoLine: AddLine(part, e.ref.slot, cs); break;
      case kGeoCircle: AddCircle(part, e.ref.slot, cs); break;
      case kGeoCurve: AddCurve(part, e.ref.slot, cs); break;
      default: break;
    }
    box.Extend(part);
  }
}

namespace {
void Recount(trOpInfo& r, int16_t tool) {
  if (gHooks.calcNumCuts) gHooks.calcNumCuts(r, tool);
  else RecountDepthCuts(r, tool);
}
}  // namespace

void ApplySelectionZLevels(int16_t n, bool keep) {
  using namespace ZLevelBlock;
  trOpInfo r;
  GetProcessOpInfo(&r, n);
  trFeatHeights h;
  GetFeatHeights(&h, r);
  const int32_t topMode = h.topMode;
  const int32_t bottomMode = h.bottomMode;
  CBox3d box;
  if (topMode == kFromSelection || bottomMode == kFromSelection)
    GrowBoxBySelection(box, int16_t(GetCurOpCS()));
  // An empty box would write the empty extremes as levels: the levels stay as they were.
  const bool measured = !box.IsEmpty();
  // The base shifts only the stored bottom level, and only for linked heights.
  const double off = h.linked ? h.base : 0.0;
  const int16_t tool = GetProcessTool(n);
  const bool recount = r.kind() != 4;
  // The recount works on the whole record: the block is read again after it.
  if (topMode == kFromSelection && !keep && measured) {
    r.set(OpInfoMill::kTopZ, box.max.z);
    if (recount) Recount(r, tool);
    if (bottomMode != kFromSelection) {
      GetFeatHeights(&h, r);
      // The bottom stays and the depth follows the new top: linkedBottom -5 under a top of 10
      // gives -15.
      h.depth = h.linkedBottom - box.max.z;
      PutFeatHeights(r, h);
    }
  }
  if (bottomMode == kFromSelection && !keep && measured) {
    GetFeatHeights(&h, r);
    h.linkedBottom = box.min.z;
    // Uses the top as it now stands, so the top branch must run first. Top 10 and lowest point -2
    // give depth -12; with a linked base of 0.5 the bottom level becomes -1.5.
    h.depth = box.min.z - r.get(OpInfoMill::kTopZ);
    PutFeatHeights(r, h);
    r.set(OpInfoMill::kBottomZ, box.min.z + off);
    if (recount) Recount(r, tool);
  }
  // Relative clearances come last because they follow the final top, and they are renewed even
  // when keep is set or nothing was measured. Top 10 with cp1Incr 2 gives 12, which a relative
  // second clearance then takes over.
  GetFeatHeights(&h, r);
  if (h.cp1Mode == kRelativeMode) r.set(OpInfoCommon::kClearance0, h.cp1Incr + r.get(OpInfoMill::kTopZ));
  if (h.cp2Mode == kRelativeMode) r.set(OpInfoCommon::kClearance1, r.get(OpInfoCommon::kClearance0));
  SetProcessOpInfo(n, r);
}
