/*
 * Takes the listed solids one at a time and turns the silhouette edges of their faces into part
 * geometry. The entry point walks a private copy of the solid list, because the helper empties the
 * live list and refills it with the imprinted edges before it calls the curve conversion. At the
 * end the user's own list is swapped back in.
 */
#include "solids/operations/silhouette_curves.h"

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/edge_geometry.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

// The solid's silhouette curves, its record pointing at the imprinted copy only meanwhile.
// False when the modeller reported an error.
bool SolidSilhouette(CSolidListBody& entry, CUtProgress& progress) {
  const int32_t solid = entry.Solid();
  SolidRec* rec = GetSolidRecPtr(solid);
  if (!rec) return true;
  const uint64_t own = rec->bodyId;
  const int16_t cs = rec->cs;
  entry.SelectInModeller(kSolidListFace);
  progress.push(0.85);
  TPt3d down{0, 0, -1};
  // The direction is minus Z of the current CS, turned into the solid's own CS before it goes to
  // the modeller with the body.
  TransformVecCS(down, GetCurCS(), cs);
  const CBiId made = BiDraftImprintSelected(CBiId(own), CBiUnitVector(down.x, down.y, down.z), 0.0);
  progress.pop();
  CBiBody(CBiId(own)).deselect(1);
  if (BiError() != 0 || made == CBiId{}) return BiError() == 0;
  rec->bodyId = uint64_t(made);
  CSolidList& list = GetSolidSelectList();
  list.Clear(false);
  list.AddBody(solid, false);
  const CBiBody copy(made);
  for (int i = 0; i < copy.n_edges(); ++i)
    if (copy.edge_n(i).selected()) list.AddWithValue(solid, copy.edge_n(i).entity(), kSolidListEdge, 0, false);
  ConvertEdgeListToGeometry(0, nullptr);
  // The record is looked up afresh after the conversion and gets its own body back before the copy
  // it pointed at is destroyed.
  if (SolidRec* back = GetSolidRecPtr(solid)) back->bodyId = own;
  list.ClearQuiet();
  BiBodyDestroy(made);
  return true;
}

}  // namespace

int32_t MakeSilhouetteCurves() {
  CSolidList& list = GetSolidSelectList();
  const int32_t n = list.Count(kSolidListAny);
  if (n == 0) return 0;
  PushUndoState(10);
  ProgressScope progress = ProgressScope::ByKey(kSilhouetteProgressKey, 1);
  CSolidList saved(list);
  list.ClearHighlightFlag();
  int32_t r = n;
  for (CSolidListBody* e = saved.NthBody(0); e; e = e->Next()) {
    progress->push(1.0 / r);
    if (r > 1) --r;
    // A solid with only edges listed has no faces to give a silhouette.
    const bool ok = e->Count(kSolidListFace) == 0 || SolidSilhouette(*e, *progress);
    progress->pop();
    if (!ok) break;
  }
  list.Swap(saved);
  GetGeoSelectList().Clear(true);
  saved.ClearQuiet();
  return n;
}
