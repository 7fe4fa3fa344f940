// The stock of a work piece as plug-ins ask for it: its kind (a box from the machine, a profile of
// a stock workgroup, a solid or a facet body) and the solid that holds it.
#include <cstdint>

#include "machine/workpieces/wp_table.h"
#include "plugins/api/qv_plugin.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/stock_paths.h"

namespace {

bool WPValid(int32_t wp) { return GetWPRecord(wp) != nullptr; }

// The stock solid: found as the stock is (a type-1 solid first, then a type-3 one) or only among
// the type-1 solids; a facet body counts only where facets are allowed.
int32_t StockSolidOf(int32_t wp, bool useFind, bool allowFacet) {
  if (!useFind) return FindWpStockBody(wp, allowFacet);
  const int32_t solid = FindStockSolid(wp);
  return solid > 0 && (allowFacet || !IsFacetSolid(solid)) ? solid : 0;
}

}  // namespace

extern "C" {

int32_t qv_GetWPStockBodyEx2(int32_t wp, int32_t* solid, int32_t useFind, int32_t allowFacet) {
  if (!solid) return -1;
  *solid = 0;
  if (!WPValid(wp)) return -2;
  *solid = StockSolidOf(wp, useFind != 0, allowFacet != 0);
  return 0;
}

int32_t qv_GetWPStockBody(int32_t wp, int32_t* solid) { return qv_GetWPStockBodyEx2(wp, solid, 0, 0); }

int32_t qv_GetWPStockBodyEx(int32_t wp, int32_t* solid) { return qv_GetWPStockBodyEx2(wp, solid, 1, 1); }

int32_t qv_GetWPStockType(int32_t wp, int32_t* type) {
  if (!type) return -1;
  *type = 0;
  if (!WPValid(wp)) return -2;
  // Each later kind of stock overrides the earlier: a solid wins over a profile, a profile over
  // the machine's own stock type.
  if (WPIsStockType1(wp)) *type = 1;
  EnsureWPStockPath(wp);
  if (FindStockWorkgroup(wp, nullptr) > 0) *type = 2;
  if (const int32_t solid = FindStockSolid(wp); solid > 0) *type = IsFacetSolid(solid) ? 4 : 3;
  return 0;
}

}  // extern "C"
