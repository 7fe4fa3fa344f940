/*
 * Puts one solid number in place of another in the operand fields of the solid records.
 * Replacement and swap share one pass over the table, which passes over records that KeepsOperands
 * turns down and reports whether it changed anything. Only then do the callers have the history
 * shown again, once for the whole change.
 */
#include "solids/windows/operand_refs.h"

#include "document/undo/solid_undo_states.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_table.h"

namespace {

BodyHistoryHooks gHooks;

bool NamesSolid(int32_t ref) { return ref > 0 || ref == kSolidSwapTemp; }

void Revise(int32_t solid) {
  if (SolidRec* r = GetSolidRecPtr(solid); r && r->revision >= 0) ++r->revision;
}

}  // namespace

void SetBodyHistoryHooks(const BodyHistoryHooks& hooks) { gHooks = hooks; }
void ReopenSolidHistory() {
  if (gHooks.reopenSolidHistory) gHooks.reopenSolidHistory();
}

bool KeepsOperands(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r || r->status == 1) return false;
  if (r->multiRegion) return true;
  const int32_t k = r->opKind;
  if ((k >= 0 && k <= 5) || (k >= 20 && k <= 25) || k == 38 || (k >= 45 && k <= 47)) return false;
  // A stitch counts the operands it names; the stand-in number of a swap in progress is one,
  // so that the swap's last step finds it again.
  if (k == kOpStitch) return NamesSolid(r->source) || NamesSolid(r->secondSource);
  return true;
}

bool ReplaceOperandRefs(int32_t oldSolid, int32_t newSolid) {
  bool any = false;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (!KeepsOperands(s)) continue;
    SolidRec* r = GetSolidRecPtr(s);
    if (r->source == oldSolid) r->source = newSolid;
    else if (r->secondSource == oldSolid) r->secondSource = newSolid;
    else continue;
    any = true;
    Revise(newSolid);
    Revise(oldSolid);
  }
  if (any) MarkSolidGroupChanged(1);
  return any;
}

bool ReplaceRefsAndRefresh(int32_t newSolid, int32_t oldSolid) {
  const bool changed = ReplaceOperandRefs(oldSolid, newSolid);
  if (changed) ReopenSolidHistory();
  return changed;
}

bool SwapRefsAndRefresh(int32_t a, int32_t b) {
  bool changed = ReplaceOperandRefs(a, kSolidSwapTemp);
  // The call stands left of the `||`, so it runs even when an earlier pass has already changed
  // something.
  changed = ReplaceOperandRefs(b, a) || changed;
  changed = ReplaceOperandRefs(kSolidSwapTemp, b) || changed;
  if (changed) ReopenSolidHistory();
  return changed;
}

