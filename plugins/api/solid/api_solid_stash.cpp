// The plug-in API's pass-through to the solid stash plug-in, over the bag's own message mapping.
#include <cstdint>

#include "plugins/api/qv_plugin.h"
#include "solids/windows/bag_plugin.h"

int32_t qv_ZizaRovSendMessage(int32_t code, intptr_t a, void* data) {
  return ZizaRovSendMessage(code, a, reinterpret_cast<intptr_t>(data));
}
