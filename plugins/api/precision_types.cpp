#include "plugins/api/precision_types.h"

#include "document/part_io.h"

namespace {
// Decimals of kinds 0 to 19; 0 marks the kinds that follow the part's units.
constexpr int32_t kDecimals[20] = {0, 5, 3, 3, 4, 5, 14, 4, 5, 6, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
}  // namespace

int32_t GetPrecisionForType(int32_t kind) {
  if (kind >= 0 && kind < 20 && kDecimals[kind] != 0) return kDecimals[kind];
  return rPart.info.units != 0 ? 5 : 3;
}
