#pragma once
// Chains of solid edges taken into the solid selection from one picked edge: a sheet's whole
// boundary loop, or the edges continuing the picked one through the body's vertices, either
// along the same two surfaces (smooth mode) or along the flattest edges in the current
// coordinate system (flat mode).
#include <cstdint>

#include "solids/bi/body_interface.h"

// Chain mode 0 follows the edges between the same two surfaces (tangent chains); mode 1 the
// flattest edges. The part's 'edge' 1 record sets it when a part is opened.
int32_t GetEdgeChainMode();
void SetEdgeChainMode(int32_t mode);  // anything but 0 is mode 1

// Adds to the solid selection (through SelectSolidEdge, with the caller's toggle and redraw)
// the edges that continue `edge` of the solid, in both directions until the chain closes or
// ends; a boundary edge selects the rest of its boundary loop. The picked edge itself is the
// caller's. The walks go step by step, so a chain of any length keeps the stack flat.
void SelectEdgeChain(UBiEntity edge, int32_t solid, bool toggle, bool redraw);

// The unit tangent of the edge at the point (modeller units), along the edge's parameter; a
// derivative shorter than 1e-15 is handed back as it is. Zero when the modeller cannot tell.
CBiVector EdgeTangentAtPoint(const CBiEdge& edge, const CBiPoint& p);
// The normal of the edge's face `face` (0 or 1) at the point; zero when there is none.
CBiVector EdgeFaceNormalAtPoint(const CBiEdge& edge, const CBiPoint& p, int face);
// The height of the edge's box in the current coordinate system, in part units, the edge
// belonging to a solid placed in CS `cs`.
double EdgeHeightInCS(const CBiEdge& edge, int16_t cs);
