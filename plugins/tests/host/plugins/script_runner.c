/* The macro module's stand-in: a plug-in whose "StartupMacro" the program calls with "-m". */
#include <string.h>
#include <stdint.h>
#include "record.h"
int32_t init_plugin(char* title) {
  strcpy(title, "Macros");
  return 0;
}
void StartupMacro(const char* argument) { record("macro %s", argument); }
