/* A plug-in with only "init_plugin". */
#include <string.h>
#include <stdint.h>
int32_t init_plugin(char* title) {
  strcpy(title, "No Dispatch");
  return 0;
}
