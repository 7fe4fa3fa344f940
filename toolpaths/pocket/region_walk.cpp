#include "toolpaths/pocket/region_walk.h"

#include "geometry/arc_measures.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/pocket_geometry.h"

void AddTraverseLink(int32_t kind, CPath& path, const TPt3d& from, const TPt3d& to, bool draw) {
  ApproachMove(kind, path, from, to, draw);
}

int32_t TrimBreakLinkKind(int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to, const trHitInfo& hit) {
  if (option == 0) return kTraverseRetract;
  if (option != 1 && option != 2) return -1;
  const int32_t not_direct = option == 1 ? kTraverseRetract : fallback;
  auto* g2 = dynamic_cast<G2StockTrimmer*>(hit.trimmer.get());
  if (!g2 || !g2->inner.shapes.valid_shape(hit.a)) return not_direct;
  trPockShapes& stock = g2->inner.shapes;
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(from);
  line.set_end(to);
  {
    CPockShapeReader shape(stock, hit.a);
    if (CrossesLoop(line, shape)) return not_direct;
  }
  TPt3d mid;
  MidPoint3d(mid, from, to);
  CPockShapeReader shape(stock, hit.a);
  bool on = false;
  const bool outside = PointOutsideLoop(mid, shape, on);
  if (on) return not_direct;  // undecided: the safe move
  const bool island = stock.shape(hit.a).nesting_parity == 1;
  // The move stays on the stock's side of the break: inside an outer stock shape, outside an island.
  if (outside == island) return option == 1 ? kTraverseRapid : kTraverseFeed;
  return not_direct;
}

void AddTrimBreakLink(CPath& path, int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to,
                      const trHitInfo& hit) {
  const int32_t kind = TrimBreakLinkKind(fallback, option, from, to, hit);
  if (kind >= 0) AddTraverseLink(kind, path, from, to, false);
}
