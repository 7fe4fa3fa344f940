/* Fills every byte of the title and answers the display-name and information requests. */
#include <string.h>
#include <stdint.h>
#include "record.h"
int32_t init_plugin(char* title) {
  memset(title, 'N', 80);
  return 0;
}
int32_t GetPluginString(int32_t code, char* buffer) {
  if (code != 1) return -1;
  memset(buffer, 'd', 512);
  return 0;
}
int32_t dispatch(int32_t command) {
  record("named dispatch %d", command);
  return 0;
}
int32_t getinfo(int32_t id, int32_t code, intptr_t a, intptr_t b) {
  if (code == 1 && b) {
    strncpy((char*)b, "Fills its buffers", (size_t)a);
    return 0;
  }
  return 100 + id + code;
}
int32_t unload(int32_t id) {
  record("named unload %d", id);
  return 0;
}
