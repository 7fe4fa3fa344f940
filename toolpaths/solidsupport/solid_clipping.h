#pragma once
// Solids cut down to the boxes of a boundary before they are sliced or tessellated, so that the
// work follows the area machined rather than the whole part. Each solid is intersected with tall
// blocks over the boxes; the faces selected on the solid stay selected on the piece.
#include <cstdint>
#include <vector>

#include "pathdata/intervals/interval_lists.h"
#include "solids/bi/body_interface.h"

class SolidBodyRef;

// A modeller block over the XY box (part units, current operation CS) from 100 feet below to
// 100 feet above, in modeller units; 0 when the modeller cannot make it.
CBiId BlockFromBox(const CBox3d& box);
// The union of the blocks of every box (0 for an empty list or when a block or union fails);
// every intermediate body is destroyed.
CBiId UniteBlocks(const BoxList& boxes);
// The part of the body inside the blocks (given in the operation CS) as a new body, with the
// body's selected faces selected again on it; 0 when there is no result. The body keeps no mark.
CBiId IntersectSolidWithBlocks(CBiId body, CBiId blocks, int16_t solidCS, int16_t opCS);
// The body cut to the boxes, or a whole copy when there are no boxes or the cut fails (slower,
// but no material goes missing); modeller errors and progress silenced for the call.
CBiId ClipSolid(CBiId body, const BoxList& boxes, int16_t solidCS, int16_t opCS);

// Every solid's lumps cut to each box in turn (SolidBodyRef::ClipToRegions) into one fresh
// list that replaces the solids: a lump inside a box goes on as itself, one outside every box
// is dropped, one across two boxes gives a piece for each. 0, or -5256 when the user stops: the
// solids are then left as they were.
int32_t ClipSolidsByBoxes(std::vector<SolidBodyRef>& solids, const BoxList& boxes);
