// The earlier operations whose cuts a plug-in's operation can take as already machined, and the
// regions they cut, moved into the operation's coordinate system.
#include <vector>

#include "document/op_setters.h"
#include "document/operations.h"
#include "document/op_link_queries.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "toolpaths/adv3d/remaining_stock.h"

namespace {

// The operation a vector is asked for: visible to the plug-in and milled.
bool MillOpOfApi(int32_t op) { return ApiVisibleOp(op) && GetOpMachineType(int16_t(op)) == 0; }

}  // namespace

extern "C" {

int32_t qv_PopulateMatRemovedOpVec(int32_t op, QV_OpNumberVec* list) {
  if (!list) return -1;
  if (!MillOpOfApi(op)) return -3;
  const int16_t n = int16_t(op);
  const int16_t cs = GetOpCS(n);
  for (int16_t c = 1; c < n; ++c) {
    // Any status counts here, unlike the regions below: the list says which operations lie in
    // the same planes, whether or not they were regenerated.
    if (GetOpStatus(c) == 0 || GetOpMachineType(c) != 0) continue;
    if (OpUsesCylInterp(c) || OpPathHasIJK(c)) continue;
    bool sameStart = false;
    const int16_t first = FirstInstanceCS(c, &sameStart);
    if (!sameStart) continue;
    if (first != cs && !CSZAxesCoincide(first, cs)) continue;
    list->ops.push_back(c);
  }
  return 0;
}

int32_t qv_PopulateMatRemovedVec(int32_t op, QV_MatRemovedVec* list) {
  if (!list) return -1;
  if (!MillOpOfApi(op)) return -3;
  const int16_t n = int16_t(op);
  const int16_t cs = GetOpCS(n);
  std::vector<int16_t> ops;
  CollectMatRemovedOps(cs, n, ops);
  // Nothing earlier: the caller's regions stay, so a plug-in may fill one vector in steps.
  if (ops.empty()) return 0;
  for (QV_MatRemovedRecord& r : list->records) delete r.region;
  list->records.clear();
  for (const int16_t c : ops) {
    const int16_t slot = GetOpDataIndex(c);
    if (slot < 0) continue;
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 4, slot, 0, false);
    if (!set) continue;
    const int16_t from = GetOpCS(c);
    const trMatrix* toN = from != cs ? GetMatrixCSToCS(from, cs, true) : nullptr;
    const int32_t tool = int32_t(GetOpTool(c));
    for (auto& held : set->regions) {
      if (!held) continue;
      auto* copy = new CPathRgn(*held);
      if (toN) copy->transform(*toN);
      list->records.push_back(QV_MatRemovedRecord{copy, tool});
    }
    CloseRgnPath(&set);
  }
  return 0;
}

}  // extern "C"
