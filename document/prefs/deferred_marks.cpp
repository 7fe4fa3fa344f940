/*
 * Parks changed handles in a static table of 52 slots, one per letter, and passes a waiting handle
 * to ChangedResource when another takes its slot or at the flush. The table holds bare handles and
 * owns none, so a handle must be forgotten here before it is freed.
 */
#include "document/prefs/deferred_marks.h"

#include <array>
#include <cstddef>

#include "platform/resources.h"

namespace {

std::array<Handle, 52> gPending{};

// Letters only, upper and lower case apart; anything else has no slot.
int SlotIndex(char slot) {
  if (slot >= 'a' && slot <= 'z') return slot - 'a';
  if (slot >= 'A' && slot <= 'Z') return 26 + (slot - 'A');
  return -1;
}

}  // namespace

void DeferChangedResource(char slot, Handle h) {
  const int i = SlotIndex(slot);
  if (i < 0) {
    if (h) ChangedResource(h);
    return;
  }
  Handle& held = gPending[size_t(i)];
  // The same handle deferred again just goes on waiting, without a mark.
  if (held && held != h) ChangedResource(held);
  held = h;
}

void FlushDeferredResources() {
  for (Handle& h : gPending) {
    if (h) ChangedResource(h);
    h = nullptr;
  }
}

void ForgetDeferredResource(Handle h) {
  if (!h) return;
  for (Handle& held : gPending)
    if (held == h) held = nullptr;
}

Handle PendingDeferredResource(char slot) {
  const int i = SlotIndex(slot);
  return i < 0 ? nullptr : gPending[size_t(i)];
}
