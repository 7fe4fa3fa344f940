/*
 * Reads the shared face-and-edge selection for plug-ins by copying one solid's items of one kind
 * and reducing each to a single number. The id, order and mode functions go through one walk and
 * differ only in the value taken from an item, so the same index in their arrays means the same
 * entity while the selection stays unchanged. The walks are given no capacity, so a caller asks
 * SolSelCount first and sizes its arrays by the answer.
 */
#include "plugins/api/api_solid_selection.h"

#include <vector>

#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

// The selected items of the solid of one kind, in the list's order; false when the walk is
// refused (bad kind, a facet body not handled, nothing of the kind selected).
bool SelectedItems(int32_t solid, int32_t kind, std::vector<SolidListItem>* out) {
  // Cleared before the first refusal, so that SolSelCount reads a size of 0 after a false result.
  out->clear();
  if (kind != 0 && kind != 1) return false;
  if (IsFacetSolid(solid) && !ApiHandleFacetBodies()) return false;
  CSolidListBody* body = nullptr;
  if (!GetSolidSelectList().FindBody(solid, &body) || !body) return false;
  const int32_t wanted = kind == 0 ? kSolidListFace : kSolidListEdge;
  for (int i = 0; i < body->Size(); ++i)
    if (body->At(i).kind == wanted) out->push_back(body->At(i));
  return !out->empty();
}

CBiId IdOf(const SolidListItem& item) { return CBiGeometry(UBiEntity(item.tag)).id(); }

template <typename T, typename F>
int32_t Walk(int32_t solid, int32_t kind, T* out, F value) {
  std::vector<SolidListItem> items;
  if (!SelectedItems(solid, kind, &items)) return -1;
  // A null array still gets the result code, so a walk can serve as a test for a selection.
  if (out)
    for (size_t i = 0; i < items.size(); ++i) out[i] = value(items[i]);
  return 0;
}

}  // namespace

int32_t SolSelCount(int32_t solid, int32_t kind, int32_t* count) {
  std::vector<SolidListItem> items;
  const bool ok = SelectedItems(solid, kind, &items);
  if (count) *count = int32_t(items.size());
  return ok ? 0 : -1;
}

int32_t SolSelIds(int32_t solid, int32_t kind, int32_t* ids) {
  return Walk(solid, kind, ids, [](const SolidListItem& it) { return PackBodyId(IdOf(it)); });
}

int32_t SolSelIds64(int32_t solid, int32_t kind, int64_t* ids) {
  // The bits are kept as they are: an id with its top bit set comes out negative.
  return Walk(solid, kind, ids, [](const SolidListItem& it) { return int64_t(uint64_t(IdOf(it))); });
}

int32_t SolSelOrder(int32_t solid, int32_t kind, int32_t* order) {
  return Walk(solid, kind, order, [](const SolidListItem& it) { return it.stamp; });
}

int32_t SolSelModes(int32_t solid, int32_t kind, int32_t* modes) {
  return Walk(solid, kind, modes, [](const SolidListItem& it) { return it.value; });
}
