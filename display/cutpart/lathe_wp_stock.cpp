#include "display/cutpart/lathe_wp_stock.h"

#include <algorithm>
#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/lathe_moves.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/previous_ops.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/solid_stock.h"
#include "display/cutpart/stock_cutting.h"
#include "display/cutpart/swept_outline.h"
#include "display/cutpart/tool_images.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "solids/table/modeller_boxes.h"
#include "toolpaths/lathestock/stock_definition.h"

void RevolveStockOutline(int32_t wpSlot, int32_t s) {
  // The slot's colour override is on: the revolve recolours as a stock outline (mode 1).
  CutLatheFullRevolution(wpSlot, s);
}

void RevolveStockRegion(CPathRgn& region, int32_t w, const CBox3d& box) {
  const int32_t s = FirstFreeToolSlot();
  CPathRgn around(1, 0);
  PrepareStockRegion(region, box, around);
  if (around.shape_count() == 0) return;
  GetLatheSlot(s).mirrored = false;
  RenderSlot& rs = GetRenderSlot(s);
  rs.colourOverride = true;
  const auto& shapes = around.shapes();
  for (int32_t i = 0; i < int32_t(shapes.size()); ++i) {
    if (!shapes[size_t(i)].outer) continue;
    CPathShapeReader reader(around, i);
    BuildOutlineSlot(reader, s, w - 1);
    RevolveStockOutline(w - 1, s);
    ReleaseSlot(s);
  }
  rs.colourOverride = false;
}

void GrowBoxBySolids(int32_t w, const std::vector<int32_t>& solids, CBox3d& box) {
  const int16_t own = WPStdCS(w, kStdXY);
  for (int32_t id : solids) {
    CBox3d b;
    GetSolidBox(id, own, b);
    box.min.x = std::min(box.min.x, b.min.x);
    box.min.y = std::min(box.min.y, b.min.y);
    box.min.z = std::min(box.min.z, b.min.z);
    box.max.x = std::max(box.max.x, b.max.x);
    box.max.y = std::max(box.max.y, b.max.y);
    box.max.z = std::max(box.max.z, b.max.z);
  }
}

CBox3d& StockRevolveBox(CBox3d& box, int32_t src, const trMatrix& m) {
  GetWPStockBox(src, 0, box);
  const double r = 1.1 * box.max.x;
  box.min.x = box.min.y = -r;
  box.max.x = box.max.y = r;
  trMatrix t = *GetCSInvMatrix(DefaultDisplayCS(1));
  ConcatMatrices(t, m);
  TransformBBox(box, t);
  box.min.y = 0;
  return box;
}

bool BuildLatheWPStock(int32_t w, int16_t op, bool atStart, CBox3d& box) {
  const int32_t slot = w - 1;
  CPathRgn region(1, 0);
  std::vector<LatheStockItem> items;
  std::vector<LatheStockOpEntry> ops;
  if (!LatheStockDefinition(w, op, atStart, region, items, ops) || region.shape_count() == 0) {
    // What the slot held was released before the rebuild.
    SetStockImage(slot, nullptr);
    StockSlot(slot).spans = nullptr;
    ReleaseStockRing(slot);
    return false;
  }
  box = region.bbox();
  if (const trMatrix* m = GetMatrixCSToCS(DefaultDisplayCS(w), WPStdCS(w, kStdXY), true))
    TransformBBox(box, *m);
  ReleaseStockRing(slot);
  SetStockRing(slot, BoxRing(box));
  const double r = box.max.x;
  box.max.x = box.max.y = r;
  box.min.x = box.min.y = -r;
  // The work piece's fixtures, targets and further stock solids join its stock image.
  const std::vector<int32_t> solids = FindWPStockSolids(w).others;
  int32_t src = w;
  trMatrix m;
  GetIdentityMatrix(m);
  GetStockSource(w, op, atStart, 0, src, m);
  if (!StockFromRegionOrSolid(w, src, m, box, solids)) {
    RevolvedRegionStock(region, w, solids);
    items.clear();
  }
  GrowBoxBySolids(w, solids, box);
  if (solids.empty()) {
    if (!items.empty()) {
      CBox3d revolveBox;
      RevolveStockRegion(region, w, StockRevolveBox(revolveBox, src, m));
    }
    if (!ops.empty()) CutPreviousOperations(ops, w);
  }
  return true;
}

bool BuildLatheWPStockAndSection(int32_t w, int16_t op, bool atStart) {
  CBox3d box;
  if (!BuildLatheWPStock(w, op, atStart, box)) return false;
  SectionCut(w, box);
  return true;
}
