/*
 * Shrinks the selected geometry and solids by the stored shrinkage record: ApplyShrinkage prepares
 * the selection, loads the record over the defaults and calls ShrinkSelection when HasShrinkage
 * finds an effect.
 */
#include "solids/transforms/shrinkage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/defaults/dlog_records.h"
#include "document/partio/dlog_defaults.h"
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "solids/selection/solid_list.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_step.h"

namespace {
constexpr double kNoShrink = 1e-8;
}

bool HasShrinkage(const ShrinkRecord& rec) {
  const ShrinkParams p = ReadShrink(rec);
  switch (p.mode) {
    // The magnitude is tested, so a negative percentage counts as shrinkage too.
    case 1: return std::fabs(p.all) > kNoShrink;
    case 2: return std::fabs(p.x) > kNoShrink || std::fabs(p.y) > kNoShrink || std::fabs(p.z) > kNoShrink;
    default: return false;
  }
}

ShrinkRecord LoadShrinkRecord() {
  ShrinkRecord rec = WriteShrink(ShrinkParams{});
  // Through the record's getter: made under its own name, mended to its size when it must be.
  const std::vector<uint8_t> stored = GetDlogRecord(kShrinkageDefaultsId);
  // Only the bytes both sizes share are copied: a shorter stored record keeps the defaults in its
  // tail, and a longer one cannot overrun rec.
  if (!stored.empty())
    std::copy_n(stored.begin(), std::min(stored.size(), rec.size()), rec.begin());
  else
    DlogDefaults(kShrinkageDefaultsId).Load(rec.data(), rec.size());
  return rec;
}

void ApplyShrinkage(bool replace) {
  if (GetGeoSelectList().Empty() && GetSolidSelectList().Count(kSolidListAny) == 0) return;
  PushUndoState(10);
  StartStopPolls();
  if (!PrepareSelectionForTransform(false)) return;
  const ShrinkRecord rec = LoadShrinkRecord();
  bool stopped = false;
  if (HasShrinkage(rec)) stopped = ShrinkSelection(rec, replace);
  // Runs even when the record holds no shrinkage, because the preparation above has already
  // succeeded and must be finished.
  FinishTransform(&stopped);
}
