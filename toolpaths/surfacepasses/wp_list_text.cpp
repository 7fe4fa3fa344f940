/*
 * Builds a work piece's list line; number 3 without a name gives seven blanks and "3: ".
 */
#include "toolpaths/surfacepasses/wp_list_text.h"

#include "geometry/machine_def_seam.h"

#include <cstdio>

void FormatWPListText(int32_t wp, std::string* out) {
  if (!out) return;
  std::string name;
  if (!GetWPName(wp, &name)) name.clear();
  char head[32];
  // The longest int needs 20 characters here, so 32 bytes hold it.
  std::snprintf(head, sizeof head, "       %d: ", int(wp));
  *out = head + name;
}
