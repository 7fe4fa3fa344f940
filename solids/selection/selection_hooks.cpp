// The solid selection as the layers below see it: whether faces or edges are selected, the
// bodies of the selection, its counts, its entries for undo and its copy in the selection
// snapshot; and the part-close step that empties it.
#include <memory>

#include "document/opcreate/creation_ready.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/solid_bodies.h"
#include "document/partio/part_document.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/solid_undo_states.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_filters.h"
#include "solids/selection/solid_list.h"
#include "solids/selection/solid_pick.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

void SelectionBodies(std::vector<SolidSelectionBody>& out) {
  out.clear();
  const CSolidList& l = GetSolidSelectList();
  for (int n = 0; n < l.Count(0); ++n) {
    const CSolidListBody* e = l.NthBody(n);
    // The process tests' kind 0 is the face entries, kind 2 the edges.
    out.push_back(SolidSelectionBody{e->Solid(), e->Count(kSolidListFace) > 0,
                                     e->Count(kSolidListEdge) > 0});
  }
}

bool NthSelected(int32_t n, int32_t* solid, int32_t* key) {
  const CSolidList& l = GetSolidSelectList();
  if (n < 0 || n >= l.Count(0)) return false;
  if (solid) *solid = l.NthSolid(n);
  if (key) *key = l.BodySerial(n);
  return true;
}

void RedrawSolids() {
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (IsSolidLive(s)) InvalSolidBox(s);
}

void* CaptureSelection() { return new CSolidList(GetSolidSelectList()); }

void SwapSelection(void* held) {
  auto* saved = static_cast<CSolidList*>(held);
  CSolidList& now = GetSolidSelectList();
  // The flags of the solids follow the list that becomes current.
  now.DeselectSolids();
  now.Swap(*saved);
  now.DropDeletedSolids();
  now.SelectSolids();
}

int32_t SelectionSize(const void* held) { return static_cast<const CSolidList*>(held)->MemorySize(); }

void ReleaseSelection(void* held) {
  auto* l = static_cast<CSolidList*>(held);
  l->ClearQuiet();
  delete l;
}

}  // namespace

void InstallSolidSelection() {
  // The solid-selection test and the marked-solid test by the role marks.
  InstallSolidRoles();

  SolidBodyHooks b = GetSolidBodyHooks();
  b.selectionBodies = SelectionBodies;
  b.isFacetBody = IsFacetSolid;
  SetSolidBodyHooks(b);

  CreationReadyHooks c = GetCreationReadyHooks();
  c.solidEntityCount = [](int32_t kind) { return int32_t(GetSolidSelectList().Count(kind)); };
  SetCreationReadyHooks(c);

  SolidUndoHooks u = GetSolidUndoHooks();
  u.nthSelectedSolid = NthSelected;
  u.redrawSolids = RedrawSolids;
  SetSolidUndoHooks(u);

  // The CS commands read the selected edges and faces.
  InstallSolidPickHooks();
  // The depth filter takes solids as well as geometry.
  InstallSolidFilters();

  SetSolidSelectionSnapshotHooks(
      SolidSelectionSnapshotHooks{CaptureSelection, SwapSelection, SelectionSize, ReleaseSelection});

  // Closing a part: the selection empties without repainting (the part's window goes anyway).
  RegisterPartFlowStep("EmptySolidList", [] {
    GetSolidSelectList().Clear(false);
    return true;
  });
}
