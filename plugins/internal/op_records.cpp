// The whole operation and process records and the lock record, through the internal interface.
#include "plugins/internal/qvi.h"

#include "document/op_info.h"

namespace {
constexpr int32_t kOpLockDataSize = 181;
}

extern "C" {

int32_t qvi_GetTrOpInfoSize(void) { return kOpInfoSize; }
int32_t qvi_GetOpLockDataSize(void) { return kOpLockDataSize; }

}  // extern "C"
