/*
 * Tests whether one solid is built from another and exchanges operand references between the two
 * selected solids. Both commands take the pair from the solid selection, search temporary history
 * trees, and stop with an alert before any reference changes.
 */
#include "solids/windows/body_history.h"

#include "document/undo/solid_undo_states.h"
#include "document/undo_registry.h"
#include "services/alerts.h"
#include "solids/build/history_tree.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kMessages = 56, kNotTwo = 62, kInHistory = 63;

// The two selected solids in selection order with their stamps; false unless exactly two.
bool SelectedPair(int32_t* a, int32_t* b, int32_t* stampA, int32_t* stampB) {
  const CSolidList& l = GetSolidSelectList();
  if (l.Count(0) != 2) return false;
  *a = l.NthSolid(0);
  *b = l.NthSolid(1);
  *stampA = l.BodySerial(0);
  *stampB = l.BodySerial(1);
  // A number of 0 or below in either place refuses the pair as well.
  return *a > 0 && *b > 0;
}

}  // namespace

bool IsInHistoryOf(int32_t a, int32_t b, bool both) {
  HistoryTree tree;
  tree.Build(a);
  bool found = tree.Contains(b);
  // Containment runs one way, so the reverse needs a second tree rooted at b, built only when the
  // first search missed.
  if (!found && both) {
    tree.Free();
    tree.Reset();
    tree.Build(b);
    found = tree.Contains(a);
  }
  tree.Free();
  return found;
}

void SubstituteSelectedSolid() {
  int32_t a = 0, b = 0, sa = 0, sb = 0;
  if (!SelectedPair(&a, &b, &sa, &sb) || IsInHistoryOf(a, b, false)) {
    OK_Alert(kMessages, kInHistory);
    return;
  }
  // Stamps 5 and 9 call (a, b), stamps 9 and 5 call (b, a).
  const bool changed = sb >= sa ? ReplaceRefsAndRefresh(a, b) : ReplaceRefsAndRefresh(b, a);
  if (changed) PushUndoState(25);
}

void SwapSelectedSolids() {
  int32_t a = 0, b = 0, sa = 0, sb = 0;
  if (!SelectedPair(&a, &b, &sa, &sb)) {
    OK_Alert(kMessages, kNotTwo);
    return;
  }
  if (IsInHistoryOf(a, b, true)) {
    OK_Alert(kMessages, kInHistory);
    return;
  }
  PushUndoState(24);
  SwapRefsAndRefresh(a, b);
}
