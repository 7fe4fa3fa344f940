#pragma once
// The twelve edges of an axis-aligned box sorted into hidden and visible ones for a view
// direction, for the wireframe of a box stock. An edge is hidden when both faces that meet at it
// face away from the viewer; a face seen edge-on shows no area and counts as facing away, so the
// edges of a box seen straight along an axis that lie behind its front outline are hidden.
#include "platform/vecmat.h"

#include <cstdint>

// Corner i of the box: bit 0 picks max x, bit 1 max y, bit 2 max z.
TPt3d BoxCorner(const CBox3d& box, int32_t i);

struct BoxEdgeList {
  int32_t count = 0;
  int32_t edges[12][2] = {};  // corner index pairs
};

// toViewer: the direction from the box toward the viewer, in the box's coordinates (any length).
void SortBoxEdges(const CBox3d& box, const TPt3d& toViewer, BoxEdgeList* hidden, BoxEdgeList* visible);
