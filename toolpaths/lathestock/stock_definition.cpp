/*
 * Answers questions about a work piece's lathe stock: where it comes from, which operations shaped
 * it, its stored region and its box. The chain and transfer helpers find the starting work piece
 * and the matrix into the wanted one, and outlines are then read from the part. Outlines are built
 * through the hook set in lathe_stock.cpp, so without it only stored ones are found.
 */
#include "toolpaths/lathestock/stock_definition.h"

#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {

constexpr int16_t kInitialOutlineKind = 5;
constexpr int16_t kStockRegionKind = 9;

// Set while outlines are being built, so a hook that leads back into PrepareLatheStock returns at
// once.
bool gPreparing = false;

}  // namespace

bool LatheStockDefinition(int32_t w, int16_t op, bool atStart, CPathRgn& region, std::vector<LatheStockItem>& items,
                          std::vector<LatheStockOpEntry>& ops) {
  const int32_t dir = region.direction();
  region.reset(dir, 0);
  items.clear();
  ops.clear();
  int32_t start = w;
  trMatrix matrix;
  std::vector<StockCutRecord> records;
  if (!BuildStockChain(w, op, atStart, false, start, matrix, &records)) return false;
  // Done for the start of the chain, which may differ from w, and before the load that reads its
  // outline.
  if (GetLatheStockHooks().ensureWPStockOutline) GetLatheStockHooks().ensureWPStockOutline(start);
  NormaliseTransferMatrix(matrix);
  const int32_t index = WPStockOutlineIndex(start);
  if (index < 0 || !LoadRegion(region, kInitialOutlineKind, index, dir, &matrix) || region.shape_count() == 0) {
    // Empties the region but keeps the direction the caller chose.
    region.reset(dir, 0);
    return false;
  }
  region.set_z(0);
  items.push_back(LatheStockItem{start, kInitialOutlineKind, index});
  for (const StockCutRecord& r : records) {
    LatheStockOpEntry e;
    e.op = r.op;
    e.placed = true;
    e.matrix = r.matrix;
    NormaliseTransferMatrix(e.matrix);
    ops.push_back(e);
  }
  return true;
}

bool GetStockSource(int32_t w, int16_t op, bool atStart, int32_t, int32_t& sourceWP, trMatrix& matrix) {
  // The identity stays in place when the stock comes from w itself or no source is found.
  GetIdentityMatrix(matrix);
  sourceWP = GetStockSourceWP(w, op, atStart);
  if (sourceWP < 1) return false;
  if (sourceWP != w) {
    int32_t start = w;
    GetWPTransferMatrix(w, op, atStart, false, start, matrix);
  }
  return true;
}

bool LoadStockRegion(int32_t w, CPathRgn& region) {
  if (w < 1) return false;
  // Work pieces count from 1 and stored regions from 0, so work piece 3 reads index 2.
  return LoadRegion(region, kStockRegionKind, w - 1, region.direction(), nullptr) && region.shape_count() > 0;
}

bool GetLatheStockBox(int32_t w, CBox3d& box) {
  box.SetEmpty();
  if (!WPExists(w)) return false;
  if (WPHasInitialStock(w)) {
    CBox3d own;
    if (GetWPStockBox(w, WPStdCS(w, kStdXY), own) && !own.IsEmpty()) box.Extend(own);
  }
  CPathRgn region(1, 0);
  if (LoadStockRegion(w, region)) {
    // The lathe plane's x runs along the spindle (the body's z), its y is the radius.
    const CBox3d r = region.bbox();
    CBox3d revolved;
    // Turning the profile about the spindle makes its largest radius the reach in both cross
    // directions: x from 0 to 50 with y up to 20 gives -20 to 20 across and 0 to 50 along z.
    revolved.max = {r.max.y, r.max.y, r.max.x};
    revolved.min = {-r.max.y, -r.max.y, r.min.x};
    box.Extend(revolved);
  }
  return !box.IsEmpty();
}

void PrepareLatheStock() {
  if (gPreparing || !GetLatheStockHooks().ensureWPStockOutline) return;
  gPreparing = true;
  for (int32_t w = 1; w <= GetWPCount(); ++w)
    if (WPExists(w) && WPHasInitialStock(w)) GetLatheStockHooks().ensureWPStockOutline(w);
  gPreparing = false;
}

bool GetLatheExtStockRegion(int32_t op, int32_t w, int32_t atStart, CPathRgn& region, int32_t* startWP,
                            trMatrix& matrix) {
  return GetWPExtStockAtOp(int16_t(op), w, atStart != 0, region, startWP, matrix);
}
