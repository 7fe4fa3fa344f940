/*
 * Holds switches and small per-slot values that the render reads while it stamps tools, and passes
 * holder changes on to the simulation hook when one is set. The stock ring and thread-pass
 * accessors ignore a slot outside 0..31 and answer -1 or false for it, while the depth offsets
 * clamp the slot. The arc step override works as a pair: OverrideArcStepCounts fills a save record
 * that RestoreArcStepCounts needs to undo it.
 */
#include "display/cutpart/render_switches.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/poly_pool.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_stamping.h"

namespace {

constexpr int32_t kSlots = 32;
constexpr double kPi = 3.14159265358979323846;

bool gClipTools = false;
bool gShowHolders = false;
bool gHoldersDoNotCut = true;
MachSimHolderFlagsFn gSimHolderFlags = nullptr;
SlotDepthOffsets gOffsets[kSlots];
// Heads from 0 up count as rings, so an empty slot has to start at -1, not at zero.
int32_t gStockRings[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool gThreadPassStart[kSlots] = {true, true, true, true, true, true, true, true, true, true, true,
                                 true, true, true, true, true, true, true, true, true, true, true,
                                 true, true, true, true, true, true, true, true, true, true};

int32_t Clamp(int32_t s) { return std::clamp(s, 0, kSlots - 1); }
bool InRange(int32_t s) { return s >= 0 && s < kSlots; }

}  // namespace

void SetMachSimHolderFlagsHook(MachSimHolderFlagsFn fn) { gSimHolderFlags = fn; }
void MachSimSetHolderFlags(bool showHolders, bool holdersCut) {
  if (gSimHolderFlags) gSimHolderFlags(showHolders, holdersCut);
}

void SetShowHolders(bool on) {
  // The hook takes "holders cut", the opposite of the stored flag, hence the negation here and in
  // the other setter.
  MachSimSetHolderFlags(on, !gHoldersDoNotCut);
  gShowHolders = on;
}

void SetHoldersDoNotCut(bool value) {
  gHoldersDoNotCut = value;
  MachSimSetHolderFlags(gShowHolders, !value);
}

bool IsClipTools() { return gClipTools; }
void SetClipTools(bool on) { gClipTools = on; }

bool GetShowHolders() { return gShowHolders; }
bool GetHoldersDoNotCut() { return gHoldersDoNotCut; }
bool GetHoldersShown() { return gShowHolders; }

SlotDepthOffsets& SlotOffsets(int32_t slot) { return gOffsets[Clamp(slot)]; }

void UseFlatDepthOffset(int32_t slot, bool on) {
  // The tool slot gets a copy, so a later change to the offsets takes effect only after another
  // call.
  const SlotDepthOffsets& o = SlotOffsets(slot);
  ToolSlot(std::clamp(slot, 0, kSlots - 1)).depthOffset = on ? o.flatZ : o.revolvedZ;
}

int32_t GetStockRing(int32_t wpSlot) { return InRange(wpSlot) ? gStockRings[wpSlot] : -1; }
// Overwrites the head without freeing a ring already there; ReleaseStockRing does the freeing.
void SetStockRing(int32_t wpSlot, int32_t head) {
  if (InRange(wpSlot)) gStockRings[wpSlot] = head;
}

void ReleaseStockRing(int32_t wpSlot) {
  if (!InRange(wpSlot) || gStockRings[wpSlot] < 0) return;
  FreePolyRing(gStockRings[wpSlot]);
  gStockRings[wpSlot] = -1;
}

bool GetThreadPassStart(int32_t flowSlot) { return InRange(flowSlot) && gThreadPassStart[flowSlot]; }
void SetThreadPassStart(int32_t flowSlot, bool on) {
  if (InRange(flowSlot)) gThreadPassStart[flowSlot] = on;
}
void ResetThreadPasses() { std::fill(std::begin(gThreadPassStart), std::end(gThreadPassStart), true); }

int32_t ToolSlotModeFull(int32_t slot) {
  const ToolSlotState& t = ToolSlot(slot);
  // The order is the priority: a stock slot that also has the rapid mark answers 1.
  if (ToolSlotStockFlag(slot)) return 1;
  if (GetRenderSlot(slot).rapidMark) return 2;
  if (t.flags[2]) return 3;
  return 0;
}

void OverrideArcStepCounts(double r, double s, ArcStepSave& saved) {
  ArcSegRow* t = ArcStepTable();
  for (int k = 0; k < kArcStepRows; ++k) saved.counts[k] = t[k].segments;
  // Stored even when s is not positive, because RestoreArcStepCounts reads it to know that the
  // table was left alone.
  saved.factor = s;
  if (!(s > 0)) return;
  const double n = std::trunc(2 * kPi * r / (4 * s));
  // Clamping before the conversion keeps a huge quotient within int32. A radius of 10 with s 0.5
  // gives 31 segments; radius 1 with s 1 gives 1, raised to 10.
  const int32_t count = int32_t(std::clamp(n, 10.0, 500.0));
  for (int k = 0; k < kArcStepRows; ++k) t[k].segments = count;
}

void RestoreArcStepCounts(const ArcStepSave& saved) {
  if (!(saved.factor > 0)) return;
  ArcSegRow* t = ArcStepTable();
  for (int k = 0; k < kArcStepRows; ++k) t[k].segments = saved.counts[k];
}
