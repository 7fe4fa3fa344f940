/* Leaves its title empty: it is loaded but gets no menu item. */
#include <stdint.h>
#include "record.h"
int32_t init_plugin(char* title) {
  (void)title;
  return 0;
}
int32_t dispatch(int32_t command) {
  record("untitled dispatch %d", command);
  return 7;
}
int32_t unload(int32_t id) {
  record("untitled unload %d", id);
  return 0;
}
