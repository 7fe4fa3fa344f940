// The region set an operation keeps with its toolpath, handed to plug-ins as a copy in a region
// container of theirs.
#include "document/operations.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "plugins/api/qv_plugin.h"

namespace {
// The stored kind of an operation's region set.
constexpr int16_t kOpRegionKind = 4;
}  // namespace

extern "C" {

int32_t qv_GetOpRegionContainer(int32_t op, void* container) {
  if (op <= 0) return -1;
  if (op > 16000 || GetOpStatus(int16_t(op)) != 2) return -2;
  if (!container) return -3;
  const int32_t index = OpSlotPathIndex(kOpRegionKind, GetOpDataIndex(int16_t(op)));
  if (index < 0) return -4;
  CRgnContainer* stored = nullptr;
  OpenRgnPath(&stored, kOpRegionKind, int16_t(index), 0, false);
  if (!stored) return -4;
  bool any = false;
  for (const auto& r : stored->regions) any = any || r->shape_count() > 0;
  if (any) {
    auto* target = static_cast<CRgnContainer*>(container);
    for (const auto& r : stored->regions) RgnContainerAddKeyed(target, *r);
  }
  CloseRgnPath(&stored);
  return any ? 0 : -4;
}

}  // extern "C"
