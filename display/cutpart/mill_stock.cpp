#include "display/cutpart/mill_stock.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/solid_stock.h"
#include "display/cutpart/stock_build.h"
#include "display/view/view_matrices.h"
#include "machine/workpieces/wp_table.h"

double StockDepthOffset(double depthScale, const CBox3d& box, int32_t wp) {
  (void)wp;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
            (i & 4) ? box.max.z : box.min.z};
    WorldToView3d(&p);
    lo = std::min(lo, p.z);
    hi = std::max(hi, p.z);
  }
  return (lo + hi) * depthScale * -0.5;
}

void BoxStockMesh(const TPt3d& minCorner, const CBox3d& box, bool solidsPresent,
                  const int32_t* solids, int32_t solidCount, int32_t wpSlot) {
  PlacedCellList cells(1);
  cells[0].cell = MakeBoxCell(minCorner, box, box.max.z);
  InitScaledTransformIdentity(cells[0].placement, minCorner.z - box.max.z, 1, 1);
  StockSlotState& st = StockSlot(wpSlot);
  ShapeRecord* shapes = nullptr;
  double offset = st.depthOffset;
  MakeFlatShapes(cells, wpSlot + 1, 1, st.depthScale, &shapes, !solidsPresent, &offset);
  if (!solidsPresent) st.depthOffset = offset;
  BuildStockImageFromShapes(wpSlot, shapes, solids, solidCount);
}

void BuildWPStockImage(const CBox3d& box, int32_t wp) {
  const int32_t slot = wp - 1;
  const WPStockSolids solids = FindWPStockSolids(wp);
  const bool present = solids.stock != 0 || !solids.others.empty();
  if (present) StockSlot(slot).depthOffset = StockDepthOffset(StockSlot(slot).depthScale, box, wp);
  if (solids.stock != 0) {
    BuildStockImageFromSolids(solids.stock, solids.others, slot);
    return;
  }
  CBox3d stock;
  if (!GetWPStockBox(wp, 0, stock) || stock.IsEmpty()) return;
  BoxStockMesh(stock.min, stock, present, solids.others.data(), int32_t(solids.others.size()), slot);
}
