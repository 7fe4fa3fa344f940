// The solids of a process group's stored face and edge selections ('psol', 'pedg'), read into
// one face-and-edge list, and a solid of the group replaced by another (after a body was
// rebuilt under a new number). The lists here are data only: reading or rewriting a group's
// selection never touches what the geometry window shows selected.
#include "plugins/api/pgroup/pgroup_api.h"

#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/app_queries.h"
#include "services/res_access.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/selection/solid_list.h"

namespace {

const ResType kEdges = FourCC("pedg");
const ResType kFaces = FourCC("psol");

bool GroupFits(int32_t group) { return group >= -32768 && group <= 32767; }

// A missing resource, a closed part or an id no resource can have is an empty selection.
void LoadGroupSelection(int32_t group, CSolidList& list) {
  list.ClearHighlightFlag();
  if (!ApiPartOpen() || !GroupFits(group)) return;
  list.load_from(GetDocRes(kEdges, int16_t(group), true), kSolidListEdge, false);
  list.load_from(GetDocRes(kFaces, int16_t(group), true), kSolidListFace, false);
}

std::vector<int32_t> GroupSelectionSolids(int32_t group) {
  CSolidList list;
  LoadGroupSelection(group, list);
  std::vector<int32_t> solids;
  for (int i = 0; i < list.Count(kSolidListAny); ++i) solids.push_back(list.NthSolid(i));
  list.ClearQuiet();
  return solids;
}

// The list's entities of one kind, in the order they were picked, as the group's resource of
// that kind; a kind the list does not hold leaves the group without that resource, as the
// group writer does.
void WriteGroupSelection(CSolidList& list, int32_t kind, ResType type, int16_t group,
                         const char* name) {
  Handle h = nullptr;
  list.store_to(&h, kind, true);
  if (!h) return;
  if (GetHandleSize(h) <= 0) {
    DisposeHandle(h);
    return;
  }
  AddDocRes(h, type, group, name);
  if (!IsResourceHandle(h)) DisposeHandle(h);
}

}  // namespace

extern "C" {

int32_t qv_GetPGroupNumSolSel(int32_t group, int32_t* count) {
  const std::vector<int32_t> solids = GroupSelectionSolids(group);
  if (count) *count = int32_t(solids.size());
  return 0;
}

int32_t qv_GetPGroupSolSelList(int32_t group, int32_t* list) {
  const std::vector<int32_t> solids = GroupSelectionSolids(group);
  if (list)
    for (size_t i = 0; i < solids.size(); ++i) list[i] = solids[i];
  return 0;
}

int32_t qv_ReplacePGroupSol(int32_t group, int32_t oldSolid, int32_t newSolid, int32_t wholeBody) {
  if (!ApiPartOpen() || !GroupFits(group)) return 0;
  const int16_t g = int16_t(group);
  CSolidList list;
  LoadGroupSelection(group, list);
  CSolidListBody* entry = nullptr;
  if (list.FindBody(oldSolid, &entry)) {
    if (wholeBody != 0 && entry->AllFaces()) {
      // A whole-body pick follows the body: every face of the new solid.
      list.RemoveBody(oldSolid, false);
      list.AddBody(newSolid, false);
    } else {
      list.ReplaceSolid(oldSolid, newSolid);
    }
    DeleteResFromFile(refnums.docRefNum, kEdges, g, false);
    DeleteResFromFile(refnums.docRefNum, kFaces, g, false);
    WriteGroupSelection(list, kSolidListEdge, kEdges, g, "Process edges list");
    WriteGroupSelection(list, kSolidListFace, kFaces, g, "Process solids list");
  }
  if (Handle pslc = GetDocRes(FourCC("pslc"), g, true); pslc && *pslc) {
    // A record that does not hold its blocks is left as it is.
    if (ReplaceSelectionSolid(reinterpret_cast<uint8_t*>(*pslc), size_t(GetHandleSize(pslc)),
                              oldSolid, newSolid))
      ChangedResource(pslc);
  }
  list.ClearQuiet();
  return 0;
}

}  // extern "C"
