/*
 * Keeps at most one private copy of the operation table and trades it with the document's table
 * while posting works on it. Creating the set copies the table, swaps it in, runs the expansion
 * hook and swaps it out again. Killing it swaps it in once more to find the slots to free, then
 * swaps it out before the copy is destroyed. Hooks that are not set are skipped.
 */
#include "document/op_expanded.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "platform/memory.h"

namespace {

ExpandedOpHooks& Hooks() {
  // Built on first use, so hooks may be set during static initialisation.
  static ExpandedOpHooks hooks;
  return hooks;
}

struct OptionOverride {
  bool setA = false, a = false;
  bool setB = false, b = false;
} gOptions;

// Owns whichever handles state_ holds. Those are the document's while the set is swapped in, so it
// must be swapped out before it is destroyed.
class ExpandedOpSet {
 public:
  explicit ExpandedOpSet(bool fullForm) : fullForm_(fullForm) {
    const OpListState& doc = GetOpListState();
    state_ = doc;
    // The struct copy above shares the document's handles; these two lines give the set its own.
    state_.list = Duplicate(doc.list);
    state_.data = Duplicate(doc.data);
    tiles_.resize(kMaxOps + 1);
    for (int16_t op = 0; op <= kMaxOps; ++op) tiles_[size_t(op)] = GetOpTileFlags(op);
    partChanged_ = IsPartChanged();
  }
  ~ExpandedOpSet() {
    if (state_.list) DisposeHandle(state_.list);
    if (state_.data) DisposeHandle(state_.data);
  }

  // Swaps every part of the table with the set's copy.
  void Exchange() {
    // A plain trade, so a second call undoes the first. Tile flags and the changed flag lie
    // outside the list state and are traded separately.
    std::swap(GetOpListState(), state_);
    for (int16_t op = 0; op <= kMaxOps; ++op) {
      const uint8_t mine = tiles_[size_t(op)];
      tiles_[size_t(op)] = GetOpTileFlags(op);
      SetOpTileFlags(op, mine);
    }
    const bool changed = IsPartChanged();
    SetPartChanged(partChanged_);
    partChanged_ = changed;
  }

  bool fullForm() const { return fullForm_; }
  bool in = false;
  int32_t savedUndoKind = 0;
  // The document's table while the set is swapped in, the set's own while it is out.
  const OpListState& other() const { return state_; }

 private:
  static Handle Duplicate(Handle h) {
    if (!h) return nullptr;
    // HandToHand replaces the handle in copy with a new one; on failure the result is null.
    Handle copy = h;
    return HandToHand(&copy) == noErr ? copy : nullptr;
  }

  bool fullForm_;
  OpListState state_;
  std::vector<uint8_t> tiles_;
  bool partChanged_ = false;
};

std::unique_ptr<ExpandedOpSet> gSet;

}  // namespace

void SetExpandedOpHooks(const ExpandedOpHooks& hooks) { Hooks() = hooks; }
const ExpandedOpHooks& GetExpandedOpHooks() { return Hooks(); }

bool PostExpandOptionA() { return gOptions.setA && gOptions.a; }
bool PostExpandOptionB() { return gOptions.setB && gOptions.b; }
void SetPostExpandOptionsOverride(const bool* a, const bool* b) {
  gOptions.setA = a != nullptr;
  // The test of the pointer guards the read; null leaves the option off.
  gOptions.a = a && *a;
  gOptions.setB = b != nullptr;
  gOptions.b = b && *b;
}

bool HasExpOpSet() { return gSet != nullptr; }
bool ExpOpsSwappedIn() { return gSet && gSet->in; }

void SwapExpOps(int32_t in) {
  if (!gSet) return;
  if (in != 0 && !gSet->in) {
    gSet->savedUndoKind = GetLastUndoKind();
    // No copy-on-write while posting works on the copy.
    SetLastUndoKind(0);
    gSet->Exchange();
    gSet->in = true;
  } else if (in == 0 && gSet->in) {
    SetLastUndoKind(gSet->savedUndoKind);
    gSet->Exchange();
    gSet->in = false;
  }
}

void CreateExpOps() {
  const ExpandedOpHooks& h = Hooks();
  if (!PostExpandOptionA() && !PostExpandOptionB()) {
    if (h.buildPostableList) h.buildPostableList();
    return;
  }
  KillExpOps();
  // Option A decides the form alone: with A on, fullForm is false whether B is on or not; with
  // only B on it is true.
  gSet = std::make_unique<ExpandedOpSet>(!PostExpandOptionA());
  SwapExpOps(1);
  if (h.expandForPosting) {
    PushSuppressDirtyCallbacks();
    h.expandForPosting(gSet->fullForm());
    PopSuppressDirtyCallbacks();
  } else if (h.buildPostableList) {
    h.buildPostableList();
  }
  SwapExpOps(0);
}

void KillExpOps() {
  if (const ExpandedOpHooks& h = Hooks(); h.clearPostableList) h.clearPostableList();
  if (!gSet) return;
  // From here the operation calls read the set's table, and other() is the document's.
  SwapExpOps(1);
  // Only the slots the expansion made are freed: a slot the document's table still uses keeps
  // its stored paths and resources, which both tables share.
  std::vector<int16_t> documentSlots;
  CollectUsedOpSlots(gSet->other().list, documentSlots);
  // binary_search below needs sorted slots. If the document uses 3 and 5 and the set uses 3, 5 and
  // 9, only 9 is freed.
  std::sort(documentSlots.begin(), documentSlots.end());
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) != 2) continue;
    const int16_t slot = GetOpDataIndex(op);
    if (!std::binary_search(documentSlots.begin(), documentSlots.end(), slot)) FreeOpSlot(slot);
  }
  SwapExpOps(0);
  gSet.reset();
}
