#include "solids/operations/split_ops.h"

#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "services/alerts.h"
#include "solids/table/modeller_boxes.h"
#include "geometry/georef.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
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
    // The plane's origin and Z axis seen from the solid's own CS.
    TPt3d origin{0, 0, 0}, z{0, 0, 1};
    TransformPosCS(origin, cs, d, true);
    TransformVecCS(z, cs, d);
    CBiPoint o(origin.x, origin.y, origin.z);
    BiPointToModeller(o);
    const CBiId body(record.bodyId);
    CBiEntity(body).deselect(1);
    CBiIds pieces;
    BiSlice(body, o, CBiUnitVector(z.x, z.y, z.z), true, &pieces);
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
        RecordPlaneSlice(solid, s, cs, i);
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
  list.Clear(true);
  list.Swap(firsts);
}
