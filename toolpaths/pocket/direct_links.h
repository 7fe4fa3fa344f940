#pragma once
// Direct links between passes of neighbouring offset levels that follow the same boundary
// feature, and the clipping of link lines at walls and at stock-edge circles.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class trPockShapes;

// What a direct link is looked for in: the offset levels being linked and the stock-edge circles
// (each carrying in its source reference the region it belongs to).
struct PocketLinkContext {
  uint8_t flag = 0;
  trPockShapes* set = nullptr;
  CPath* stock_edges = nullptr;
};

// From feature a (current) and b (boundary side) of region c on level d: a short link to the pass
// of the first ring that follows the same boundary feature; first on b's side, second on the
// pass's. context is a PocketLinkContext. See link_seams.h for the test override.
bool FindDirectLink(int32_t a, int32_t b, int32_t c, int32_t d, trPockShapes& set, const void* context, TPt3d& first,
                    TPt3d& second);
// The first feature index of region c (in boundary order) from which a direct link is found; -1
// when none, at once for plain-walled regions and, unless islands_allowed, islands.
int32_t FindShapeDirectLink(int32_t c, int32_t level, trPockShapes& set, TPt3d& first, TPt3d& second,
                            const PocketLinkContext& context, bool islands_allowed);
// Cuts feature a of the context's set back out of the stock-edge circles of region c and puts the
// link's ends nearest to what is left. False when nothing is left outside a circle.
bool ClipLinkAtStockCircles(CFeature& link, int32_t a, int32_t c, const PocketLinkContext& context, trPockShapes& set);
// Clips the link at the first (from_end: last) wall it crosses; true when a crossing was used.
bool ClipLinkAtWalls(int32_t v, bool from_end, CFeature& link, trPockShapes& set);
