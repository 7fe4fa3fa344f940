/*
 * Stores the hooks the modelling dialogs install and moves their marker bytes in and out of undo
 * snapshots through them. Without a getter a dialog counts as closed, and nothing is held for it.
 * An exchange therefore loads records only for a dialog whose state was held as open.
 */
#include "document/undo/dialog_undo_hooks.h"

#include <utility>

namespace {
BlendMarkerUndoHooks gBlend;
SweepRailUndoHooks gSweep;
}  // namespace

void SetBlendMarkerUndoHooks(const BlendMarkerUndoHooks& hooks) { gBlend = hooks; }
const BlendMarkerUndoHooks& GetBlendMarkerUndoHooks() { return gBlend; }

void BlendMarkerSnapshot::Capture() {
  records_.clear();
  open_ = gBlend.getMarks && gBlend.getMarks(&records_);
  if (!open_) records_.clear();
}

void BlendMarkerSnapshot::Exchange() {
  // The present records are read before the held ones are loaded; afterwards they would already be
  // replaced and the redo lost.
  std::vector<uint8_t> now;
  const bool nowOpen = gBlend.getMarks && gBlend.getMarks(&now);
  if (open_ && gBlend.loadMarkers) gBlend.loadMarkers(records_);
  open_ = nowOpen;
  records_ = nowOpen ? std::move(now) : std::vector<uint8_t>{};
}

void SetSweepRailUndoHooks(const SweepRailUndoHooks& hooks) { gSweep = hooks; }
const SweepRailUndoHooks& GetSweepRailUndoHooks() { return gSweep; }

void SweepRailSnapshot::Capture() {
  for (int32_t d = 0; d < 2; ++d) {
    records_[d].clear();
    open_[d] = gSweep.getRails && gSweep.getRails(d, &records_[d]);
    if (!open_[d]) records_[d].clear();
  }
}

void SweepRailSnapshot::Exchange() {
  for (int32_t d = 0; d < 2; ++d) {
    std::vector<uint8_t> now;
    const bool nowOpen = gSweep.getRails && gSweep.getRails(d, &now);
    if (open_[d] && gSweep.setRails) gSweep.setRails(d, records_[d]);
    open_[d] = nowOpen;
    records_[d] = nowOpen ? std::move(now) : std::vector<uint8_t>{};
  }
}
