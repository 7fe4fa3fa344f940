/* A shared object that is not a plug-in: it has no "init_plugin". */
#include <stdint.h>
#include "record.h"
int32_t dispatch(int32_t command) {
  record("noinit dispatch %d", command);
  return 0;
}
