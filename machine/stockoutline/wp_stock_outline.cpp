#include "machine/stockoutline/wp_stock_outline.h"

#include <algorithm>
#include <cmath>

#include "document/operations.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_tables.h"

bool EnsureWPStockOutline(int32_t w) {
  const int32_t index = WPStockOutlineIndex(w);
  if (index < 0 || !machtables::PartIsOpen() || !PathTablesLoaded()) return false;
  CBox3d box;
  if (!GetWPStockBox(w, 0, box)) return false;
  // The bar turns about Z; its X and Y limits are plus and minus its radius.
  const double radius = std::max(std::fabs(box.max.x), std::fabs(box.min.x));
  if (!(box.max.z > box.min.z) || !(radius > 0)) return false;
  if (StoredPathExists(5, int16_t(index))) return true;

  // The stock after each operation on this work piece was made from another start.
  for (int16_t op = 0; op < kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || StepSvc::GetOpWorkpiece(op) != w) continue;
    const int32_t after = OpSlotPathIndex(5, GetOpDataIndex(op));
    if (after >= 0 && StoredPathExists(5, int16_t(after))) DeleteStoredPath(5, int16_t(after));
  }

  CPathRgn bar(1, 0);
  CBox3d outline;
  outline.min = {box.min.z, 0, 0};
  outline.max = {box.max.z, radius, 0};
  bar.add_box_shape(outline, 0, true);
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, int16_t(index), 1, false);
  const bool added = RgnContainerAdd(c, bar) != nullptr;
  CloseRgnPath(&c);
  return added && StoredPathExists(5, int16_t(index));
}
