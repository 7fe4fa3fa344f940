#pragma once
// The operand references of the solid records: one solid put in place of another in the
// operations that use it, and two solids trading places. The undo steps of these changes use
// them as well, so they need nothing but the solid table.
#include <cstdint>

// Whether a record's operand fields hold operands: a multi-region record, or a kind with input
// solids (a stitch only while it names one).
bool KeepsOperands(int32_t solid);

// In every record of the part's solid group that keeps operands: a first operand that is old
// becomes new, else a second operand that is old becomes new; each change raises the revision
// of new and of old (those that are 0 or more). True when any reference changed.
bool ReplaceOperandRefs(int32_t oldSolid, int32_t newSolid);
// The references to old go to new; the history window is shown again when it is open.
bool ReplaceRefsAndRefresh(int32_t newSolid, int32_t oldSolid);
// The references to a and to b change places (through a number no solid has).
bool SwapRefsAndRefresh(int32_t a, int32_t b);

// What the history window (not here) gives: showing it again for its solid when it is open.
struct BodyHistoryHooks {
  void (*reopenSolidHistory)() = nullptr;
};
void SetBodyHistoryHooks(const BodyHistoryHooks& hooks);
void ReopenSolidHistory();
