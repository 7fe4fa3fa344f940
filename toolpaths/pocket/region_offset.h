#pragma once
// The offset of a path region by the pocket engine: the region's loops become a pocket region set
// (enclosed in a large square when the offset goes outwards, so that the outer loops are offset
// as islands of it), one offset level is made of the set, and the level's loops are written back
// as a region. Also the loop cleaner other layers reach: the clean loops the loop graph traces
// through a path that crosses itself.
#include <cstdint>

class CAttStamper;
class CInterrupter;
class CPath;
class CPathRgn;
class trPockShapes;

// The loops of rgn as a region set in loops (a fresh set; its path is opened here). outward:
// the set also holds the enclosing square, the region's outer loops being its islands. Answers
// the number of region loops taken (the square not counted), 0 when the set cannot be opened.
int32_t PrepareOffsetLoops(CPathRgn& rgn, trPockShapes& loops, bool outward);

// One offset level of a prepared set at distance (> 0) into every region. side: the offsetter's
// side for the region's loops as they lie (0 left of travel); direction: the direction of the
// boundary loops (1 counter-clockwise). False when no level was made or the interrupter stopped.
// stamper (may be null) runs on every offset element as the level generation writes it.
bool OffsetPocketLoops(trPockShapes& loops, double distance, bool side, int32_t direction,
                       CInterrupter* interrupter, const CAttStamper* stamper = nullptr);

// target (already reset to the wanted direction and z) gets the loops of the newest level: the
// loops turning as its outer loops do become outer loops, with the others inside them as their
// islands. boundary: the enclosing square's shape, whose own offset is left out (-1: none).
void RebuildRgnFromLoops(CPathRgn& target, trPockShapes& loops, int32_t boundary);

// The three steps as CPathRgn::offset_to runs them: distance > 0, side as the region computed it.
// With a stamper the elements of target carry the reference pairs of the source elements they
// were offset from, and the stamper's other attributes.
void OffsetRegionByEngine(CPathRgn& source, CPathRgn& target, double distance, int32_t option, bool side,
                          CInterrupter* interrupter, const CAttStamper* stamper = nullptr);

// The loops the loop graph traces through source, written into target: a path that crosses
// itself loses the loops turning the wrong way. kind: 0 boundary, 1 island; direction: the
// direction boundary loops keep (1 counter-clockwise). When the graph cannot decide with
// stop_on_overlap as given it is run once more with the flag inverted. Nothing is written when
// source has no motion or both runs fail. Answers target.
CPath& CleanLoopPath(CPath& source, CPath& target, int32_t kind, int32_t direction, double tolerance,
                     bool stop_on_overlap);

// Fills the path layer's region hooks with the engine above. Idempotent.
void InstallRegionEngineHooks();
