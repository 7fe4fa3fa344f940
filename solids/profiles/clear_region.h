#pragma once
// The clear region: the 2-D region, in a CS, that the user marked for clearing by selecting
// faces of the shadow body and of the solid itself. Selected faces are grouped into patches
// joined by shared edges; each patch's boundary edges become loops oriented by the selected face
// on each edge, flattened and simplified, the patch grown by the tolerance; the patches are
// united and the union shrunk by the same tolerance, which closes gaps narrower than twice it.
#include <cstdint>
#include <set>

#include "solids/bi/body_interface.h"
#include "solids/selection/edge_chains.h"

class CClearRgnMgr;
class CPathRgn;

// One edge-id set per connected patch of the body's selected faces: the edges with one face or
// whose other face is not selected. An edge that reaches the flood fill without naming one of
// its own faces as the face it came from is taken as a boundary edge.
void FacePatchBoundaries(CBiId body, std::set<EdgeIdSet>& out);
// The loops of one patch's boundary (the set is used up) as a region in targetCS at the height,
// grown by the tolerance.
void PatchRegion(EdgeIdSet& edges, CBiId body, int16_t solidCS, int16_t targetCS, double tolerance,
                 double height, CPathRgn& out);
// The union of the patch regions of the body's selected faces with region.
void PatchRegions(CBiId body, int16_t solidCS, int16_t targetCS, double tolerance, double height,
                  CPathRgn& region);
// The companion body made afresh from the first solid of the solid face list and, when region
// has no shapes, the clear region of its selected faces and of the shadow body's, shrunk back
// by the tolerance, into region.
void ClearRegionFromSolid(CClearRgnMgr& manager, CPathRgn& region, double tolerance, double height);
// Part geometry in the current CS: in face mode the clear region, otherwise the outline of the
// chosen solid between the outline depth limits.
void ClearRgnToGeometry(double tolerance);
