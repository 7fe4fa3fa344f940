#pragma once
// Small pieces of cut-part render state that the lathe and mill renderers share: the two holder
// settings with their hand-over to the machine-simulation module, the switch of a slot's tool
// depth offset between its flat and revolved shapes, each work piece's stock outline ring, the
// thread-pass flags, the shape mode of a slot, and the arc step override of a round shank.
#include <cstdint>

#include "tools/profiles/cell_outlines.h"

// The holder settings. Until the render preferences apply them, holders are not shown and tool
// images made from holder shapes do not cut (they are drawn over the stock).
void SetShowHolders(bool on);
void SetHoldersDoNotCut(bool value);
bool GetShowHolders();
bool GetHoldersDoNotCut();  // also declared with the stamping that reads it
// The machine-simulation module takes the pair (show holders, holders cut) each time either
// setter runs; without the module nobody is told.
using MachSimHolderFlagsFn = void (*)(bool showHolders, bool holdersCut);
void SetMachSimHolderFlagsHook(MachSimHolderFlagsFn fn);
void MachSimSetHolderFlags(bool showHolders, bool holdersCut);

// The clip-tools setting of the graphics preferences (off until they apply it): cutting tools
// are drawn clipped, and a convex lathe cell may then stay whole.
bool IsClipTools();
void SetClipTools(bool on);

// Per flow slot (0..31): the Z centring offsets a lathe tool's flat and revolved shapes were
// built with.
struct SlotDepthOffsets {
  double flatZ = 0;
  double revolvedZ = 0;
};
SlotDepthOffsets& SlotOffsets(int32_t slot);  // clamped to 0..31
// The tool depth offset the rasteriser uses (the tool slot's depth offset) becomes the flat Z
// offset (on) or the revolved one: the playback switches it on around stamping a lathe tool.
void UseFlatDepthOffset(int32_t slot, bool on);

// Head of a work piece slot's stock outline ring in the vertex pool, -1 none.
int32_t GetStockRing(int32_t wpSlot);
void SetStockRing(int32_t wpSlot, int32_t head);
// Frees the ring, when there is one, and forgets it.
void ReleaseStockRing(int32_t wpSlot);

// Per flow: the next thread move starts a new pass.
bool GetThreadPassStart(int32_t flowSlot);
void SetThreadPassStart(int32_t flowSlot, bool on);
void ResetThreadPasses();

// The shape mode of a slot: 1 while it holds a stock outline (tool slot flag 0), else 2 while a
// rapid move is cut (the render slot's rapid mark), else 3 when the flow's operation is flagged
// (tool slot flag 2), else 0. Declared with the tool bodies.
int32_t ToolSlotModeFull(int32_t slot);

// A saved copy of the arc step counts and the step length the override was made for.
struct ArcStepSave {
  int32_t counts[kArcStepRows] = {};
  double factor = 0;
};
// Saves the counts into saved and, for a step length s above 0, sets every count to
// trunc(2 pi r / (4 s)) within 10..500 (a round shank of radius r); saved.factor = s.
void OverrideArcStepCounts(double r, double s, ArcStepSave& saved);
// Writes the saved counts back when the saved factor is above 0.
void RestoreArcStepCounts(const ArcStepSave& saved);
