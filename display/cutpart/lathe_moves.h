#pragma once
// The revolved cut of a lathe tool's moves: the area each profile of a flow's lathe slot sweeps
// along a move in the lathe plane (x axial, y radial), narrowed to where it meets the stock
// outline, turned about the spindle in sectors of 11.25 degrees through the slot's step matrices
// and cut out of the work piece's stock image chunk by chunk (each chunk a run of sectors between
// two silhouette breaks, so that no chunk folds over itself on screen). Work pieces and flows are
// given by slot (0-based).
#include <cstdint>

class CFeature;
struct ShapeRecord;

// A feed line (or one step of the arc `arc`, whose centre gives the side shades) of flow slot s.
void CutLatheFeedMove(const CFeature& move, const CFeature* arc, int32_t wpSlot, int32_t s);
// A rapid: one sector only (from sector 31 to 0), clipped at the spindle axis. Its positions go
// through the depth transform turned back one sector without the slot's axis offset.
void CutLatheRapidMove(const CFeature& move, int32_t wpSlot, int32_t s);
// An arc in steps of the lathe arc division table, each cut as a feed line.
void CutLatheArcMove(const CFeature& arc, int32_t wpSlot, int32_t s);

// One chunk of a revolved body out of the stock: the mesh's one record rasterised (its top
// colours kept when the chunk reaches the axis, whose layers are then normalised, else its spans
// trimmed), recoloured for the flow, cut from the stock; a changed rectangle goes to the flow's
// dirty list.
void RenderLatheChunk(ShapeRecord* mesh, bool reachesAxis, bool trimThreshold, int32_t wpSlot,
                      int32_t s);
