/*
 * Gives the work piece's stock as a solid body, trying the stock solid, then the stored profile,
 * then a block over the stock box, and returning an empty reference when all three fail.
 */
#include "toolpaths/solidsupport/workpiece_stock.h"

#include "geometry/coord_systems.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_roles.h"
#include "toolpaths/solidsupport/stock_bodies.h"

bool HasProcessStockSolid(int16_t) { return HasStockSelection(false); }

SolidBodyRef MakeWorkpieceStockSolid(int32_t wp) {
  if (const int32_t solid = FindWPStockSolid(wp, false); solid != 0) return SolidBodyRef::OfSolid(solid);
  // A stored stock profile gives the stock its own shape; the stored path is not built here,
  // since building it discards the stock of finished operations.
  if (const StockBody profile = StockProfileBody(wp); profile.body != 0)
    return SolidBodyRef::Temporary(profile.body, profile.cs);
  const int16_t cs = int16_t(GetCurOpCS());
  CBox3d box;
  if (!GetWPStockBox(wp, cs, box)) return {};
  // A box flat in any direction has no volume to make a block from.
  if (!(box.max.x > box.min.x && box.max.y > box.min.y && box.max.z > box.min.z)) return {};
  double lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  Pt3dToModeller(lo);
  Pt3dToModeller(hi);
  const CBiId body = BiPrimitiveBlock(CBiPoint(lo[0], lo[1], lo[2]), CBiPoint(hi[0], hi[1], hi[2]));
  if (uint64_t(body) == 0) return {};
  return SolidBodyRef::Temporary(body, cs);
}

SolidBodyRef MakeLimitRunStockSolid(int32_t wp, double driveTolerance) {
  const double minZ = GetWPStockMin(wp, 2);
  // Changes the shared work piece record for the one call, so it must be put back before
  // returning. With a bottom at 0 and a tolerance of 0.1 the block starts at -0.025; a stock solid
  // found first is returned without using this value.
  SetWPStockMin(wp, 2, minZ - driveTolerance / 4);
  SolidBodyRef ref = MakeWorkpieceStockSolid(wp);
  SetWPStockMin(wp, 2, minZ);
  return ref;
}
