#pragma once
// Building a flow's lathe render slot: the flat shapes (prisms stamped where the tool stands) and
// the revolved shapes (32 sectors about the spindle) of a bare closed outline or of a lathe
// tool's insert and holder, with the slot's tool images, meshes, step matrices and silhouettes.
// Work pieces are given by slot (0-based).
#include <cstdint>

#include "tools/profiles/profile_cells.h"

class CLoopReader;
class ProgItr;

// Cells that cut are those with a vertex whose tag is below -1; every other cell gets the id
// kNonCuttingCell, except that a kind-15 tool marks none and a round insert (kind 3) only cells
// flagged as holder parts.
void MarkNonCuttingCells(CellList& cells, int32_t latheKind);

// The outline's shapes: flat, each cell a prism of depth -1 on the frame of the work piece's
// display CS, and revolved; both in shape mode 1 and centred in depth. Each stores its Z offset
// and makes it the slot's tool depth offset.
void MakeOutlineFlatShapes(int32_t wpSlot, int32_t slot, const CellList& cells);
void MakeOutlineRevolvedShapes(int32_t wpSlot, int32_t slot, const CellList& cells);
// The tool's shapes: the placed cells extruded, and the slot's profiles (marked for the tool's
// lathe kind) revolved; in the slot's shape mode without the rapid colouring.
void MakeSlotFlatShapes(const PlacedCellList& placed, int32_t wpSlot, int32_t slot);
void MakeSlotRevolvedShapes(int32_t tool, int32_t wpSlot, int32_t slot);

// One mesh buffer per revolved shape, sized from the flat shape of the same index (4 rings when
// there is none), in the revolved shape's colour slot; earlier meshes are freed.
void AllocSlotMeshes(int32_t slot);

// The slot of one closed outline in the lathe plane: its cell split for depth order becomes the
// slot's profiles, then the shapes, images, meshes, step matrices and silhouettes.
void BuildOutlineSlot(CLoopReader& reader, int32_t slot, int32_t wpSlot);

// The slot of a lathe tool: its insert (and its holder while holders are shown) placed through
// the tool's mount for the work piece (through the machine tree of itr; the identity without
// one). True without building while the machine simulation draws itself; false for a utility
// lathe tool or a tool without a shape, the slot left as it was.
bool BuildLatheToolSlot(int32_t tool, int32_t slot, int32_t wpSlot, ProgItr* itr = nullptr);

// Frees the flat shapes, the span regions and tool images, the slot's tool body, then the meshes.
void ReleaseSlot(int32_t slot);
// Frees the meshes and the revolved shapes, empties a valid profile list and the silhouettes.
void ReleaseSlotMeshes(int32_t slot);
