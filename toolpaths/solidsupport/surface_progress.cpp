#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolpaths/solidsupport/surface_services.h"

std::string GetSurfaceProgressTitle(int32_t phase) {
  if (phase < 0 || phase > 5) return std::string();
  Str255 text{};
  GetIndString(text, 145, int16_t(phase + 1));
  char c[256];
  p2cstrcpy(c, text);
  return std::string(c);
}
