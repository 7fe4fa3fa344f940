#pragma once
// A lathe work piece's stock for the render: the stock image from its stock region or stock
// solid (or its revolved outline) with its fixture solids, the stock box's ring in the lathe
// plane, and the space around the stock region inside the stock box revolved about the spindle
// and cut away.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CPathRgn;

// The stock of work piece w (1-based) at the moment (op, atStart). False when w has no lathe
// stock definition: the work piece then has no stock image, span region or stock ring. box
// becomes the stock's box in the work piece's own CS, symmetric about the spindle.
bool BuildLatheWPStock(int32_t w, int16_t op, bool atStart, CBox3d& box);

// BuildLatheWPStock and, when it succeeds, the section cut of the viewport's section state on the
// stock box it gave.
bool BuildLatheWPStockAndSection(int32_t w, int16_t op, bool atStart);

// Cuts from the stock image of work piece w what lies inside box (lathe plane, x along the
// spindle, y the radius) but outside the region, each hole-free piece revolved in turn through
// the first free flow slot, which is released afterwards.
void RevolveStockRegion(CPathRgn& region, int32_t w, const CBox3d& box);
// The full revolution of every profile of flow slot s cut out of the stock image of work piece
// slot wpSlot, chunk by chunk between the profiles' silhouette breaks, coloured as stock while
// the slot's colour override is on.
void RevolveStockOutline(int32_t wpSlot, int32_t s);

// Widens box by the box of every solid in the own CS of work piece w.
void GrowBoxBySolids(int32_t w, const std::vector<int32_t>& solids, CBox3d& box);
// The box the stock region of src is revolved within on the work piece it is moved to by m:
// src's stock box grown to a radius of 1.1 times its largest x, taken into the lathe plane of
// the first work piece's display CS, from the axis outwards.
CBox3d& StockRevolveBox(CBox3d& box, int32_t src, const trMatrix& m);
