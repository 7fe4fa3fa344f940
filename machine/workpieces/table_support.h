#pragma once
// Small answers the work-piece and turret-group tables share.
#include <cstdint>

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

}  // namespace machtables
