#include "plugins/api/api_machine_lists.h"

#include <cstring>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "plugins/api/app_queries.h"
#include "services/alerts.h"

namespace {
constexpr int16_t kCoolantNames = 532;
}

int32_t qv_GetMTKCoolant(int32_t index, int32_t* code, char* name) {
  if (!ApiPartOpen()) return -1;
  if (index < 0 || index >= the_machine_def.coolant_count()) return -2;
  const CCoolant& c = the_machine_def.coolant_begin()[index];
  if (code) *code = c.code;
  if (!name) return 0;
  const size_t n = strnlen(c.name, 63);
  if (n > 0) {
    std::memcpy(name, c.name, n);
    name[n] = 0;
    return 0;
  }
  char fallback[256] = {};
  if (c.code >= 0 && c.code < 32767) getlocalresstr(fallback, kCoolantNames, int16_t(c.code + 1));
  const size_t m = strnlen(fallback, 63);
  std::memcpy(name, fallback, m);
  name[m] = 0;
  return 0;
}
