#pragma once
// The shrinkage of selected geometry and solids: the shrinkage window's Do-it (window 16, its
// record kept as the defaults of id 16, "Shrinkage.Eng" or "Shrinkage.Met").
#include "solids/transforms/transform_records.h"

constexpr int16_t kShrinkageDefaultsId = 16;

// False for mode 0, for mode 1 with its percentage within 1e-8 of 0, for mode 2 with all three
// within 1e-8 of 0, and for a mode it does not know; true otherwise.
bool HasShrinkage(const ShrinkRecord& rec);
// The stored record over the defaults (mode 1, all percentages 0).
ShrinkRecord LoadShrinkRecord();
// Nothing without selected geometry or solids. Otherwise one undo step of kind 10 in which the
// selection is shrunk by the stored record (nothing when it holds no shrinkage); a stop while
// the selection is prepared ends it there.
void ApplyShrinkage(bool replace);
