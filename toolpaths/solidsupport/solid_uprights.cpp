/*
 * Sorts the faces of solids by height and by direction to tell whether flat Z levels can describe
 * them. The list checks feed one solid after another into the face test, with the two depths of
 * the process record, and stop at the first that fails. The stock question starts with stock
 * solids and falls back to the form of the work piece. Processes that are neither contour nor
 * pocket get false before any solids are collected.
 */
#include "toolpaths/solidsupport/solid_uprights.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_roles.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/stock_paths.h"

namespace {

constexpr OpInfoField<double> kDepthA{394};
constexpr OpInfoField<double> kDepthB{386};

// The CS's Z axis in the base coordinates of its work piece.
TPt3d CSZInBase(int16_t cs) {
  const trMatrix& m = *GetCSMatrix(cs);
  TPt3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
  const double len = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
  // Scaled to unit length so that its components can be compared with a cosine limit.
  if (len > 0) z = {z.x / len, z.y / len, z.z / len};
  return z;
}

}  // namespace

bool IsContourOrPocket(int16_t process) { return IsContourPocketInfo(ProcessOpInfo(process)); }

bool SolidStandsUpright(int32_t solid, int16_t cs, double a, double b) {
  if (!IsSolidLive(solid) || IsFacetSolid(solid)) return false;
  const int16_t solidCS = GetSolidCS(solid);
  TPt3d d{0, 0, -1};
  // The boxes below are measured in cs, but classify gets its direction in the solid's own CS, so
  // the two must not be mixed.
  if (cs != 0 && solidCS != 0 && cs != solidCS) TransformVecCS(d, cs, solidCS);
  const CBiVector down(d.x, d.y, d.z);
  CBox3d body;
  GetSolidPreciseBox(solid, cs, body);
  const double tol = xAccuracy;
  for (CBiTopology t = CBiBody(GetSolidBiId(solid)).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      CBox3d fb;
      GetFacePreciseBox(f, solidCS, cs, fb);
      // A level face at height z counts only when b + tol <= z <= a - tol: with a = 0 and b = -10,
      // one at -4 is tested, one at 0 or -10 is passed over.
      if (!(fb.min.z <= a - tol && fb.max.z >= b + tol)) continue;
      const int c = f.classify(down);
      if (c <= 0 || c > 3) return false;
      if (c == 3 && std::fabs(fb.max.z - body.max.z) > tol) return false;
    }
  return true;
}

bool SolidsStandUpright(const std::vector<int32_t>& solids, int16_t process, int16_t cs) {
  const trOpInfo info = ProcessOpInfo(process);
  // An empty list passes, so a process without fixtures counts as upright.
  for (int32_t s : solids)
    if (!SolidStandsUpright(s, cs, info.get(kDepthA), info.get(kDepthB))) return false;
  return true;
}

bool FixturesStandUpright(int16_t process, int16_t cs) {
  if (!IsContourOrPocket(process)) return false;
  std::vector<int32_t> v;
  GetFixtureSolids(v);
  return SolidsStandUpright(v, process, cs);
}

bool PartsStandUpright(int16_t process, int16_t cs) {
  if (!IsContourOrPocket(process)) return false;
  std::vector<int32_t> v;
  GetPartSolids(v);
  return SolidsStandUpright(v, process, cs);
}

bool StockAllowsZLevels(int16_t process, int16_t cs) {
  if (!IsContourOrPocket(process)) return false;
  std::vector<int32_t> stock;
  GetStockSolids(stock, true);
  if (!stock.empty()) return SolidsStandUpright(stock, process, cs);
  const TPt3d z = CSZInBase(cs);
  // As a cosine this allows a tilt of about 0.00014 radians.
  constexpr double kAlong = 0.99999999;
  const int32_t w = GetCSWorkpiece(cs);
  if (WPSpinsPart(w)) return std::fabs(z.z) > kAlong;
  EnsureWPStockPath(w);
  if (const int16_t wg = FindStockWorkgroup(w, nullptr)) {
    // A revolved profile has no flat levels; an extruded one has them along its own axis.
    if (StockWorkgroupRevolved(wg)) return false;
    TPt3d axis{0, 0, 1};
    TransformVecCS(axis, StockWorkgroupExtent(wg, w, nullptr, nullptr), cs);
    return axis.x * axis.x + axis.y * axis.y < 2.5e-9;
  }
  return std::fabs(z.x) > kAlong || std::fabs(z.y) > kAlong || std::fabs(z.z) > kAlong;
}
