#pragma once
// Small answers the work-piece and turret-group tables share.
#include <cstdint>

#include "machine/def/mach_def.h"
#include "machine/workpieces/wp_table.h"
#include "platform/vecmat.h"
#include "services/res_access.h"

namespace machtables {

// The frame a table answers for a number without a record.
inline const trMatrix& NoRecordMatrix() {
  static const trMatrix id;
  return id;
}

// An axis index the tables keep (rotation or motion along X, Y or Z).
inline bool ValidAxisIndex(int i) { return i >= 0 && i <= 2; }

inline bool PartIsOpen() { return refnums.docRefNum > 0; }

// A linear axis's limits and fastest rapid in document units; false without an axis.
inline bool LinAxisLimitsInDoc(const CAxisDef* a, bool* limited, double limits[2]) {
  if (!a) return false;
  if (limited) *limited = a->get_limited();
  if (limits) {
    limits[0] = a->get_min_limit() * MetresToDoc();
    limits[1] = a->get_max_limit() * MetresToDoc();
  }
  return true;
}
inline bool LinAxisMaxRapidInDoc(const CAxisDef* a, double* rate) {
  if (!a) return false;
  if (rate) *rate = a->get_max_rapid() * MetresToDoc();
  return true;
}

}  // namespace machtables
