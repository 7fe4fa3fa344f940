#pragma once
// A flow's mill tool body for the render: the tool's revolved mesh in render space (72
// meridians, centred in depth), its tool images, and the envelope meshes that the sweep
// renderers fill at each move.
//
// Envelope part layout, for a tool part of P points (k = P div 72 profile points per meridian):
// two rings of N = 2k points (plus 1 with a tip), the first at the move's end and the second at
// its start; N quads and two caps.
#include <cstdint>

#include "tools/profiles/profile_cells.h"

class CPath;
struct ShapeRecord;

// Cell flag of a holder's profile cell.
constexpr int32_t kHolderProfileCell = 1;

// The closed holder outline made of a profile path (x the radius): the profile's elements, with
// a line from the axis to its start when the start lies off the axis, and one from its end to
// the axis when the end does. False when the profile holds no motion.
bool HolderProfileLoop(CPath& profile, CPath& loop);
// The holder of a mill tool with a stored holder profile (custom holder type 3), as one profile
// cell placed above the tool: flagged kHolderProfileCell, taken from the work piece's XZ-plane
// machine CS to its base CS and raised by the larger of the stick-out length and the clip
// length. The list is emptied first and stays empty when the tool has no such profile.
void HolderProfileFromPath(int32_t tool, double clipLen, int32_t wpSlot, CellList& cells);
// The same from the tool's holder solid (custom holder type 4).
void HolderProfileFromSolid(int32_t tool, double clipLen, int32_t wpSlot, CellList& cells);

void BuildSlotTool(int32_t tool, double clipLen, int16_t cs, int32_t flowSlot, int32_t wpSlot);
// The slot's tool images and spans from its mesh; when the images run out of memory the slot
// goes on without them and the stamps build clipped ones per position.
void BuildSlotImages(int32_t slot, int32_t wpSlot);
void BuildBackBoreSpare(int32_t tool, int16_t cs, int32_t flowSlot, int32_t wpSlot);
// Allocate the envelopes from the slot's tool mesh (an earlier pointer is replaced, not freed).
void AllocArcEnvelope(int32_t flowSlot);
void AllocLineEnvelope(int32_t flowSlot);
// Frees the profile list, the three envelopes and the spare slot's mesh and images.
void ReleaseSlotTool(int32_t flowSlot);
// Frees the slot's tool mesh, images and span regions, then ReleaseSlotTool.
void ReleaseFlowTool(int32_t flowSlot);

// The slot's shape mode with rapid moves coloured apart: 1 stock outline, else 2 while the rapid
// mark is set, else 3 flagged operation, else 0 (display/cutpart/render_switches.cpp).
int32_t ToolSlotModeFull(int32_t slot);
