#include "app/pick_handover.h"

namespace {
PickHandoverHooks gHooks;
}

void SetPickHandoverHooks(const PickHandoverHooks& hooks) { gHooks = hooks; }
const PickHandoverHooks& GetPickHandoverHooks() { return gHooks; }

void ToolStatePick(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point, int32_t value1,
                   int32_t value2) {
  if (gHooks.toolStatePick) gHooks.toolStatePick(option, ref, shift, usePoint, point, value1, value2);
}

void SpreadsheetTakeEntity(const GeoRef& ref, bool shift) {
  if (gHooks.spreadsheetTakeEntity) gHooks.spreadsheetTakeEntity(ref, shift);
}
