#include "solids/operations/split_ops.h"

#include <algorithm>
#include <vector>

#include "document/undo/undo_manager.h"
#include "pathdata/curves/modeller_units.h"
#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "services/alerts.h"
#include "solids/table/modeller_boxes.h"
#include "geometry/georef.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/modeller/handle_array.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The source drawn off, made dormant and deselected once its pieces exist.
void RemoveSource(int32_t solid) {
  if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, 1);
  SetSolidStatus(solid, 3);
  SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
}

// Piece i of n into the family being rebuilt, else a new solid named like the source; 0 when
// the rebuild has no member for it (its body is then destroyed).
int32_t CommitPiece(SolidRec record, int32_t source, CBiId piece, int16_t i, int16_t n) {
  record.bodyId = uint64_t(piece);
  int32_t solid = 0;
  int16_t discard = 0;
  if (CommitSolidResult(record, &solid, i, n, GetEditSource(), &discard)) {
    if (discard) {
      BiBodyDestroy(piece);
      return 0;
    }
    return solid;
  }
  return AddSolidNamedLike(source, record);
}

// The hole features follow a piece; a dormant piece is woken for the call.
void ReattachPiece(int32_t solid) {
  const bool dormant = GetSolidStatus(solid) == 3;
  if (dormant) SetSolidStatus(solid, 0);
  ReattachHoleFeatures(solid, 1);
  if (dormant) SetSolidStatus(solid, 3);
}

}  // namespace

void SeparateSolidLumps(bool replace) {
  CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListAny) == 0) return;
  PushUndoState(10);
  std::vector<int32_t> sources;
  for (int i = 0;; ++i) {
    CSolidListBody* e = list.NthBody(i);
    if (!e) break;
    sources.push_back(e->Solid());
  }
  for (int32_t s : sources) {
    SolidRec record;
    if (!GetSolidRec(record, s) || !record.multiRegion) continue;
    ProgressScope progress = ProgressScope::ByKey(12, 0);
    MarkHoleFaces(s);
    CBiIds pieces;
    const int count = BiSetFission(CBiId(record.bodyId), &pieces);
    if (BiError() != 0) {
      ReattachHoleFeatures(s, 2);
      RevertLastUndo();
      return;
    }
    if (replace && count > 0) RemoveSource(s);
    const int16_t n = int16_t(pieces.size());
    for (int16_t i = 0; i < n; ++i) {
      progress->push(1.0 / double(n - i));
      const int32_t solid = CommitPiece(record, s, pieces[size_t(i)], i, n);
      if (solid > 0) {
        RecordExplodePiece(solid, s, i);
        InvalSolidBox(solid);
        ReattachPiece(solid);
      }
      progress->pop();
    }
    NextFamilyStamp();
  }
  list.Clear(true);
}

namespace {

// The one listed sheet (a solid of one lump whose body is not a solid) among several listed
// solids, which then cuts the others; 0 when there is none or more than one (then every listed
// solid, the sheets too, is cut by the plane).
int32_t SliceTool(const std::vector<int32_t>& listed) {
  if (listed.size() < 2) return 0;
  int32_t tool = 0;
  for (int32_t s : listed) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (!r || r->multiRegion || IsSolidBody(s)) continue;
    if (tool) return 0;
    tool = s;
  }
  return tool;
}

}  // namespace

void SliceSelectedSolids(int16_t cs, bool replace) {
  CSolidList& list = GetSolidSelectList();
  CSolidList firsts;
  const int n = list.Count(kSolidListAny);
  if (n == 0) {
    OK_Alert(int16_t(56), int16_t(6));
    return;
  }
  std::vector<int32_t> sources;
  list.GetSolidsInOrder(sources);
  const int32_t tool = SliceTool(sources);
  if (tool) {
    sources.erase(std::find(sources.begin(), sources.end(), tool));
    // The sheet is placed by its own CS, whatever CS was asked for.
    cs = GetSolidRecPtr(tool)->cs;
  }
  ProgressScope progress = ProgressScope::ByKey(40, 0);
  PushUndoState(10);
  int left = int(sources.size());
  for (int32_t s : sources) {
    SolidRec record;
    if (!GetSolidRec(record, s)) continue;
    const int16_t d = record.cs;
    progress->push(1.0 / double(left));
    if (left > 1) --left;
    progress->push(0.7);
    MarkHoleFaces(s);
    const CBiId body(record.bodyId);
    CBiIds pieces;
    if (tool) {
      trMatrix place = *GetMatrixCSToCS(cs, d, true);
      BiSlice(body, GetSolidBiId(tool), CBiTransform(MatrixToModeller(place)), &pieces);
    } else {
      // The plane's origin and Z axis seen from the solid's own CS.
      TPt3d origin{0, 0, 0}, z{0, 0, 1};
      TransformPosCS(origin, cs, d, true);
      TransformVecCS(z, cs, d);
      CBiPoint o(origin.x, origin.y, origin.z);
      BiPointToModeller(o);
      CBiEntity(body).deselect(1);
      BiSlice(body, o, CBiUnitVector(z.x, z.y, z.z), true, &pieces);
    }
    progress->pop();
    if (BiError() != 0) {
      ReattachHoleFeatures(s, 2);
      progress->pop();
      continue;
    }
    if (replace) RemoveSource(s);
    const int16_t count = int16_t(pieces.size());
    for (int16_t i = 0; i < count; ++i) {
      progress->push(1.0 / double(count - i));
      const int32_t solid = CommitPiece(record, s, pieces[size_t(i)], i, count);
      if (solid > 0) {
        if (tool) RecordBodySlice(solid, s, tool, i, cs);
        else RecordPlaneSlice(solid, s, cs, i);
        if (i == 0) firsts.AddBody(solid, false);
        InvalSolidBox(solid);
        ReattachPiece(solid);
      }
      progress->pop();
    }
    NextFamilyStamp();
    progress->pop();
  }
  if (BiError() != 0) {
    RevertLastUndo();
    return;
  }
  if (tool && replace) RemoveSource(tool);
  list.Clear(true);
  list.Swap(firsts);
}

void SplitSelectedSolids(bool replace) {
  CSolidList& list = GetSolidSelectList();
  int n = list.Count(kSolidListAny);
  if (n == 0) return;
  ProgressScope progress = ProgressScope::ByKey(44, 0);
  bool allComplete = true, pushed = false;
  // The entries are read before any piece is committed: a commit may change the list.
  struct Entry {
    int32_t solid;
    CSolidListBody* entry;
  };
  std::vector<Entry> entries;
  list.ResetIterator(kSolidListAny);
  int32_t solid = 0;
  CSolidListBody* entry = nullptr;
  while (list.NextBody(&solid, &entry)) entries.push_back({solid, entry});
  for (const Entry& e : entries) {
    const int32_t s = e.solid;
    progress->push(1.0 / double(n));
    if (n > 1) --n;
    SolidRec record;
    if (!GetSolidRec(record, s) || !e.entry) {
      progress->pop();
      continue;
    }
    const int32_t attrSet = record.attrSet;
    // The selected edges say where to cut; without any, the selected faces.
    Handle idHandle = nullptr;
    int32_t count = 0;
    int32_t kind = kSolidListEdge;
    e.entry->CollectBiIds(kSolidListEdge, &count, &idHandle);
    if (count == 0) {
      kind = kSolidListFace;
      e.entry->CollectBiIds(kSolidListFace, &count, &idHandle);
    }
    HandleArrayOf<uint64_t> ids;
    ids.Attach(idHandle, count, true);
    e.entry->SelectInModeller(kind);
    MarkHoleFaces(s);
    progress->push(0.75);
    CBiIds pieces;
    int complete = 0;
    const int made = BiSplit(CBiId(record.bodyId), &pieces, &complete);
    progress->pop();
    allComplete = allComplete && complete != 0;
    if (made != 0) {
      if (!pushed) PushUndoState(10);
      pushed = true;
      ids.SetCount(-1, true);
      if (replace) {
        InvalSolidBox(s);
        RemoveSource(s);
      }
      const int16_t total = int16_t(pieces.size());
      for (int16_t i = 0; i < total; ++i) {
        progress->push(1.0 / double(total - i));
        const int32_t r = CommitPiece(record, s, pieces[size_t(i)], i, total);
        if (r > 0) {
          if (attrSet >= 0) SetSolidAttrSet(r, DupAttrSet(attrSet));
          RecordSplitPiece(r, s, i, ids.Data());
          MarkWGListChanged(1, 13);
          InvalSolidBox(r);
          ReattachPiece(r);
        }
        progress->pop();
      }
      NextFamilyStamp();
      RemapHoleFeatureFaces(s, 1, 0);
    } else {
      ReattachHoleFeatures(s, 2);
    }
    progress->pop();
  }
  qv_HFReloadBoreInfo(0);
  if (BiError() == 0 && !allComplete) OK_Alert(int16_t(56), int16_t(46));
  if (pushed) list.Clear(true);
}
