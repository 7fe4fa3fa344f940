// The holder back-end types through the internal interface: each function forwards to the
// machine area's list (machine/workpieces/backend_types.h).
#include "machine/workpieces/backend_types.h"
#include "plugins/internal/qvi.h"

extern "C" {

int32_t qvi_GetNumBackends(void) { return GetNumBackends(); }

int32_t qvi_GetBackendIndexByDisplayIndex(int32_t position, int32_t* kind) {
  return GetBackendKindByDisplayIndex(position, kind);
}

int32_t qvi_GetBackendStringByIndex(int32_t position, int32_t* offered, char* text, uint8_t byKind) {
  return GetBackendStringByIndex(position, offered, text, byKind);
}

}  // extern "C"
