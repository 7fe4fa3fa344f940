#pragma once
// The revolved cut of a lathe tool's moves: the area each profile of a flow's lathe slot sweeps
// along a move in the lathe plane (x axial, y radial), narrowed to where it meets the stock
// outline, turned about the spindle in sectors of 11.25 degrees through the slot's step matrices
// and cut out of the work piece's stock image chunk by chunk (each chunk a run of sectors between
// two silhouette breaks, so that no chunk folds over itself on screen). Work pieces and flows are
// given by slot (0-based).
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
struct ShapeRecord;

// A feed line (or one step of the arc `arc`, whose centre gives the side shades) of flow slot s.
void CutLatheFeedMove(const CFeature& move, const CFeature* arc, int32_t wpSlot, int32_t s);
// A rapid: one sector only (from sector 31 to 0), clipped at the spindle axis. Its positions go
// through the depth transform turned back one sector, with the slot's axis offset as a feed's.
void CutLatheRapidMove(const CFeature& move, int32_t wpSlot, int32_t s);
// An arc in steps of the lathe arc division table, each cut as a feed line.
void CutLatheArcMove(const CFeature& arc, int32_t wpSlot, int32_t s);

// A thread move: the slot's profiles turned along the helix of pitch p, turn by turn on the pitch
// grid the slot's passes share; the last partial turn is drawn with its share of the 32 sectors.
// sense 1 draws each turn forwards from its grid x, 0 backwards from one pitch on. With
// cuttingOnly a cutting tool draws only its profiles with a cutting vertex. A move shorter than
// the tolerance along the axis is cut as a feed.
void CutLatheThreadMove(const CFeature& move, bool cuttingOnly, int16_t tool, double p, int32_t sense,
                        int32_t wpSlot, int32_t s);
// One sector of a thread's per-sector step: the depth-space vector taken to view space, turned
// by the slot's forward sector step for normals, and taken back.
TPt3d& AdvanceThreadStep(TPt3d& step, int32_t wpSlot, int32_t s);

// One chunk of a revolved body out of the stock: the mesh's one record rasterised (its top
// colours kept when the chunk reaches the axis, whose layers are then normalised, else its spans
// trimmed), recoloured for the flow, cut from the stock; a changed rectangle goes to the flow's
// dirty list.
void RenderLatheChunk(ShapeRecord* mesh, bool reachesAxis, bool trimThreshold, int32_t wpSlot,
                      int32_t s);
// The full revolution of every profile of flow slot s where the slot stands, cut out of the stock
// image of work piece slot wpSlot chunk by chunk between the profile's silhouette breaks, each
// quad with the facing and colours of its revolved cell (the stock outline's revolve).
void CutLatheFullRevolution(int32_t wpSlot, int32_t s);
