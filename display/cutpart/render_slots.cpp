/*
 * Keeps the state of the cut-part render per flow and work piece, and converts points to and from
 * render space. A tool's screen rectangle enters through SetPendingToolRect, which stores it and
 * queues it as dirty; RestoreToolRect later copies the clean picture back there, clears its depth
 * and queues it again. Slot indices are clamped, so an index out of range lands on the nearest end
 * slot.
 */
#include "display/cutpart/render_slots.h"

#include <algorithm>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/render_ports.h"
#include "display/view/view_matrices.h"

namespace {

RenderSlot gSlots[2 * kRenderFlowSlots];
RenderWPState gWPs[kRenderFlowSlots];
int32_t gToolDisplayMode = 1;
int32_t gBusySlot = -1;

bool Meets(const Rect& a, const Rect& b) {
  Rect s;
  return SectRect(&a, &b, &s);
}

}  // namespace

RenderSlot& GetRenderSlot(int32_t slot) {
  return gSlots[std::clamp(slot, 0, 2 * kRenderFlowSlots - 1)];
}

RenderWPState& RenderWP(int32_t wpSlot) { return gWPs[std::clamp(wpSlot, 0, kRenderFlowSlots - 1)]; }

void ResetRenderSlots() {
  for (RenderSlot& s : gSlots) s = RenderSlot{};
  for (RenderWPState& w : gWPs) w = RenderWPState{};
}

void SetRenderBusySlot(int32_t slot) { gBusySlot = slot; }
int32_t GetRenderBusySlot() { return gBusySlot; }

int32_t GetToolDisplayMode() { return gToolDisplayMode; }
void SetToolDisplayMode(int32_t mode) { gToolDisplayMode = mode; }
namespace {
MachSimRenderHooks gMachSim;
}  // namespace

void SetMachSimRenderHooks(const MachSimRenderHooks& hooks) { gMachSim = hooks; }
const MachSimRenderHooks& GetMachSimRenderHooks() { return gMachSim; }

bool IsMachSimRendering() { return gMachSim.drawsGeomWindow && gMachSim.drawsGeomWindow(); }

void AddDirtyRect(int32_t flowSlot, const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  std::vector<Rect>& list = GetRenderSlot(flowSlot).rectList;
  size_t grown = list.size();
  // The first entry that meets r takes it in; grown still equal to the list size afterwards means
  // that none did.
  for (size_t i = 0; i < list.size(); ++i)
    if (Meets(list[i], r)) {
      UnionRect(&list[i], &r, &list[i]);
      grown = i;
      break;
    }
  if (grown == list.size()) {
    list.push_back(r);
    return;
  }
  // Growth can reach entries passed over before, so the scan restarts after each merge. With spans
  // 0..10 and 20..30, adding 5..25 grows the first to 0..25, which then swallows the second and
  // leaves 0..30.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t j = 0; j < list.size(); ++j) {
      if (j == grown || !Meets(list[j], list[grown])) continue;
      UnionRect(&list[grown], &list[j], &list[grown]);
      list.erase(list.begin() + std::ptrdiff_t(j));
      // Erasing an earlier entry moves the grown one down a place.
      if (j < grown) --grown;
      merged = true;
      break;
    }
  }
}

void SetPendingToolRect(int32_t flowSlot, const Rect& r) {
  RenderSlot& s = GetRenderSlot(flowSlot);
  s.pendingRect = r;
  s.hasPending = true;
  AddDirtyRect(flowSlot, r);
}

void RestoreToolRect(int32_t flowSlot) {
  RenderSlot& s = GetRenderSlot(flowSlot);
  // While the render is out of date, the pending and deferred marks both stay set.
  if (!IsRenderCurrent()) return;
  s.deferredTool = false;
  if (!s.hasPending) return;
  RestoreFromCleanPort(&s.pendingRect);
  ClearScreenDepth(&s.pendingRect);
  AddDirtyRect(flowSlot, s.pendingRect);
  s.hasPending = false;
}

void RestoreToolRects() {
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) RestoreToolRect(k);
}

void ClearPendingRects() {
  for (RenderSlot& s : gSlots) s.hasPending = s.deferredTool = false;
}

void ClearRectLists() {
  for (RenderSlot& s : gSlots) s.rectList.clear();
}

double ToRenderSpace(TPt3d& p, int32_t wpSlot) {
  WorldToView3d(&p);
  const RenderWPState& w = RenderWP(wpSlot);
  p.x -= w.stockOrigin.x;
  p.y -= w.stockOrigin.y;
  // With origin depth 10 and scale 4, view depth 12.5 becomes 10, and FromRenderSpace turns it
  // back into 12.5.
  p.z = (p.z - w.stockOrigin.z) * StockSlot(wpSlot).depthScale;
  return p.z;
}

void FromRenderSpace(int32_t wpSlot, int16_t cs, TPt3d& p) {
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  // Must precede the reading of the inverse matrix below; the caller's CS and modeller flag return
  // at the end.
  SetDisplayCS(cs, false);
  const RenderWPState& w = RenderWP(wpSlot);
  const double scale = StockSlot(wpSlot).depthScale;
  // A scale of 0 has flattened every depth, so the origin's depth is used instead of dividing by
  // zero.
  p.z = w.stockOrigin.z + (scale != 0 ? p.z / scale : 0);
  p.x += w.stockOrigin.x;
  p.y += w.stockOrigin.y;
  // Screen back to the drawing CS: the depth is unscaled, like WorldToView3d's.
  TransformPos(p, *CurrentInverseViewMatrix());
  SetDisplayCS(saved, modeller);
}
