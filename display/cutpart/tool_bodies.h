#pragma once
// A flow's mill tool body for the render: the tool's revolved mesh in render space (72
// meridians, centred in depth), its tool images, and the envelope meshes that the sweep
// renderers fill at each move.
//
// Envelope part layout, for a tool part of P points (k = P div 72 profile points per meridian):
// two rings of N = 2k points (plus 1 with a tip), the first at the move's end and the second at
// its start; N quads and two caps.
#include <cstdint>

struct ShapeRecord;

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
