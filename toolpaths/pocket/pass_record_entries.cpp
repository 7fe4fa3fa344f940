/*
 * Looks up the path of a pass record and the operation holding its data slot.
 */
#include "toolpaths/pocket/pass_record_entries.h"

#include "document/operations.h"
#include "pathdata/store/stored_path.h"

CPath* PassRecordEntries::path(int32_t i) {
  CPath& p = list_[size_t(i)].path;
  return p.is_open() ? &p : nullptr;
}

int16_t PassRecordEntries::opKey(int32_t i) const {
  const uint16_t slot = list_[size_t(i)].op_slot;
  if (slot == 0xFFFF) return -1;
  // The first operation in use that holds the slot wins.
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0 && GetOpDataIndex(op) == int16_t(slot)) return op;
  return -1;
}
