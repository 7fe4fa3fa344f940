/*
 * Builds the progress title of phases 0 to 6 from a string resource, with the elapsed time added
 * in phase 6.
 */
#include <cstdio>

#include "document/opcreate/debug_switches.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolpaths/solidsupport/surface_services.h"

std::string GetSurfaceProgressTitle(int32_t phase) {
  if (phase < 0 || phase > 6) return std::string();
  Str255 text{};
  // String lists count from 1, so phase 0 reads string 1.
  GetIndString(text, 145, int16_t(phase + 1));
  char c[256];
  p2cstrcpy(c, text);
  std::string title(c);
  if (phase == 6) {
    // The time since the creation run started.
    int32_t ticks = 0, hours = 0, minutes = 0, seconds = 0;
    GetOpCreationElapsed(&ticks, &hours, &minutes, &seconds);
    char elapsed[32];
    // 1 h 2 min 3 s gives 01:02:03.
    std::snprintf(elapsed, sizeof elapsed, "%02d:%02d:%02d", int(hours), int(minutes), int(seconds));
    title += elapsed;
  }
  return title;
}
