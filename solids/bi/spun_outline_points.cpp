// The spun outline as a plain point list, for callers without a view of their own: the
// outline's edges (BiMakeSpunOutline with a view and an edge list) read as the corners of
// each loop.
#include <cmath>
#include <memory>
#include <vector>

#include "solids/bi/bi_errors.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"
#include "solids/bi/neutral.h"

namespace {

// The model axis least in line with the spin axis (z, then y, then x on a tie): the outline
// then lies in the plane of the spin axis and the one model axis square to the view, so that
// an outline about X lies in the XY plane above the axis, one about Z in the XZ plane.
CBiUnitVector ViewFor(const CBiUnitVector& spin) {
  const double ax = std::fabs(spin.x), ay = std::fabs(spin.y), az = std::fabs(spin.z);
  if (az <= ay && az <= ax) return CBiUnitVector(0, 0, 1);
  if (ay <= ax) return CBiUnitVector(0, 1, 0);
  return CBiUnitVector(1, 0, 0);
}

}  // namespace

int BiMakeSpunOutline(CBiId body, const CBiPoint& origin, const CBiUnitVector& axis,
                      std::vector<CBiPoint>* outline) {
  if (!outline) return bi::Fail(kBiErrBadArgument), kBiErrBadArgument;
  outline->clear();
  std::unique_ptr<CUiEdge> edges;
  const int err = BiMakeSpunOutline(body, origin, axis, ViewFor(axis), &edges, 0);
  if (err) return err;
  std::vector<CBiPoint> points;
  int32_t chain = 0;
  size_t first = 0;
  auto close = [&] {
    if (points.size() > first) points.push_back(points[first]);
  };
  for (const CUiEdge* e = edges.get(); e; e = e->next.get()) {
    if (!e->curve || e->curve->curve_type() != kUiLine) continue;
    if (e->chain != chain) {
      close();
      first = points.size();
      chain = e->chain;
    }
    points.push_back(static_cast<const CUiLine&>(*e->curve).origin);
  }
  close();
  *outline = std::move(points);
  bi::Succeed();
  return 0;
}
