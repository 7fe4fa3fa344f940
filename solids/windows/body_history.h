#pragma once
// Operand references of the body history: one solid put in place of another in the operations
// that use it, two solids trading places, and the two Solid Modeling palette commands that do
// it on the solid selection, each one undo step.
#include <cstdint>

#include "solids/windows/operand_refs.h"

inline constexpr int16_t kBodyHistoryWindowNumber = 127;

// b is found in a's history tree; with both, also when a is found in b's.
bool IsInHistoryOf(int32_t a, int32_t b, bool both);

// Palette item 4: of exactly two selected solids, the references to the one selected later go
// to the other (refused with entry 63 of string list 56 when that one is in the other's
// history). An undo step only when a reference changed.
void SubstituteSelectedSolid();
// Palette item 5: exactly two selected solids (else entry 62), neither in the other's history
// (else entry 63), trade places in the operations that use them; one undo step.
void SwapSelectedSolids();

