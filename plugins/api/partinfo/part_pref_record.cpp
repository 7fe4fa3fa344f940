#include "plugins/api/partinfo/part_pref_record.h"

#include <cstring>

#include "pathdata/regions/part_mach_pref.h"

// The 28 bytes are the 32-byte exchange form without its four reserved bytes, which nothing
// reads or writes.
static_assert(kPartPrefRecordSize + 4 == size_t(kPartMachiningPrefRecSize));

void GetPartPrefRecord(uint8_t record[kPartPrefRecordSize]) {
  uint8_t full[kPartMachiningPrefRecSize] = {};
  GetPartMachiningPrefs(full);
  std::memcpy(record, full, kPartPrefRecordSize);
}

void StorePartPrefRecord(const uint8_t record[kPartPrefRecordSize]) {
  uint8_t full[kPartMachiningPrefRecSize] = {};
  std::memcpy(full, record, kPartPrefRecordSize);
  SetPartMachiningPrefs(full);
}
