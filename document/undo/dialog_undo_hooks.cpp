#include "document/undo/dialog_undo_hooks.h"

#include <utility>

namespace {
BlendMarkerUndoHooks gBlend;
}  // namespace

void SetBlendMarkerUndoHooks(const BlendMarkerUndoHooks& hooks) { gBlend = hooks; }
const BlendMarkerUndoHooks& GetBlendMarkerUndoHooks() { return gBlend; }

void BlendMarkerSnapshot::Capture() {
  records_.clear();
  open_ = gBlend.getMarks && gBlend.getMarks(&records_);
  if (!open_) records_.clear();
}

void BlendMarkerSnapshot::Exchange() {
  std::vector<uint8_t> now;
  const bool nowOpen = gBlend.getMarks && gBlend.getMarks(&now);
  if (open_ && gBlend.loadMarkers) gBlend.loadMarkers(records_);
  open_ = nowOpen;
  records_ = nowOpen ? std::move(now) : std::vector<uint8_t>{};
}
