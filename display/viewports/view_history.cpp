/*
 * Keeps one ring of recent views for each pair of view set and viewport. Each call first looks up,
 * or makes, the entry of the current set's current viewport, so callers never name a viewport and
 * must make the right one current beforehand.
 */
#include "display/viewports/view_history.h"

#include <cstring>
#include <vector>

#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"

namespace {

struct Histories {
  std::vector<ViewHistoryEntry> entries;
  int32_t found = -1;
};

Histories& H() {
  static Histories h;
  return h;
}

}  // namespace

int32_t FindViewHistory() {
  Histories& h = H();
  const ViewportSetRec* set = gViewportManager.GetSet(-1);
  const int32_t index = set->currentViewport;
  for (size_t i = 0; i < h.entries.size(); ++i) {
    const ViewHistoryEntry& e = h.entries[i];
    if (e.viewportIndex == index && std::strncmp(e.setIdentifier, set->identifier, sizeof e.setIdentifier) == 0) {
      h.found = int32_t(i);
      return h.found;
    }
  }
  ViewHistoryEntry e;
  std::memcpy(e.setIdentifier, set->identifier, sizeof e.setIdentifier);
  e.setIdentifier[sizeof e.setIdentifier - 1] = 0;
  e.viewportIndex = index;
  h.entries.push_back(e);
  h.found = int32_t(h.entries.size() - 1);
  // The entry must already be in the list here: PushViewHistoryEntry calls FindViewHistory again,
  // finds it by its key and fills its ring instead of making another.
  PushViewHistoryEntry(CurrentView(), true);
  return h.found;
}

void PushViewHistoryEntry(const ViewRecord& view, bool fill) {
  const int32_t i = FindViewHistory();
  if (i < 0) return;
  // Taken only after FindViewHistory, which may add an entry and so move the vector's storage.
  ViewHistory& ring = H().entries[size_t(i)].ring;
  // A copy first: view may be a slot of this ring.
  const ViewRecord v = view;
  if (fill) {
    ring.Fill(v);
  } else {
    ring.Push(v);
  }
}

void StepBackViewHistory(ViewRecord* out) {
  const int32_t i = FindViewHistory();
  if (i < 0) return;
  const ViewRecord v = H().entries[size_t(i)].ring.StepBack();
  if (out) *out = v;
}

int32_t PeekViewHistory(ViewRecord* out) {
  const int32_t i = FindViewHistory();
  if (i >= 0 && out) *out = H().entries[size_t(i)].ring.Peek();
  return i;
}

void ResetViewHistory() {
  // Cleared together with the list, as the index would point at nothing.
  H().found = -1;
  H().entries.clear();
  FindViewHistory();
}

int32_t GetViewHistoryCount() { return int32_t(H().entries.size()); }

const ViewHistoryEntry* GetViewHistoryEntry(int32_t index) {
  if (index < 0 || index >= GetViewHistoryCount()) return nullptr;
  return &H().entries[size_t(index)];
}
