// A holder-database module with one query entry, for the registry's tests: it delivers two mill
// holders into the registry it is given, through the registry's own members.
#include <cstring>

#include "tools/holders/tool_holders.h"

extern "C" __attribute__((visibility("default"))) int32_t MillRecords(CTlHolder* registry) {
  for (int32_t i = 0; i < 2; ++i) {
    tlHolder record;
    record.id = 100 + i;
    record.D1 = 1.5 + i;
    std::strcpy(record.description, "from the module");
    registry->add_holder(record, i);
  }
  return registry->num_holders();
}
