#pragma once
// The view history of every viewport of every view set: 30 views each, keyed by the set's
// identifier and the viewport index, so that the previous view in one viewport never returns a
// view of another. The viewport whose view is current (the current set's current viewport,
// which while other viewports draw is not always the user's) owns the history in use.
#include <cstdint>

#include "display/view/view_control.h"

struct ViewHistoryEntry {
  bool inUse = true;
  char setIdentifier[64] = {};
  int32_t viewportIndex = 0;
  ViewHistory ring;  // the 30 views and the ring position
};

// The entry of the viewport whose view is current; made (full of the current view, position
// 0) on first use. Returns its index.
int32_t FindViewHistory();
// Nothing when there is no entry; with fill 30 pushes, otherwise one.
void PushViewHistoryEntry(const ViewRecord& view, bool fill);
void StepBackViewHistory(ViewRecord* out);
// The entry's index (negative when none) and, with out, the view at its position.
int32_t PeekViewHistory(ViewRecord* out);
// Forgets every entry, then makes the entry of the current viewport.
void ResetViewHistory();

int32_t GetViewHistoryCount();
const ViewHistoryEntry* GetViewHistoryEntry(int32_t index);
