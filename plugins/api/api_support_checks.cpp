#include "plugins/api/api_support_checks.h"

#include "document/op_link_queries.h"
#include "document/operations.h"

int32_t IsRefusedCustomMenuNumber(int32_t number) {
  if (number == 14 || number == 15 || number == 19 || number == 20 || number == 22) return -1;
  return number >= 24 && number <= 41 ? -1 : 0;
}

bool IsLatheOpWithPath(int16_t op) {
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  if (GetOpMachineType(op) != 1 || GetOpTool(op) == 0) return false;
  // Status 2 is a generated toolpath; a lathe utility operation that leaves its tool alone has
  // none to speak of, whatever its status.
  return OpHasToolpath(op);
}
