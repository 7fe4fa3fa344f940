/*
 * Builds the machining phases' progress titles and measures the time since the run's start tick.
 * SetOpCreationStartTick has to come first, or the time counts from tick 0.
 */
#include "services/surface_progress.h"

#include <cstdio>

#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {
uint32_t gStartTick = 0;
}  // namespace

void SetOpCreationStartTick(uint32_t ticks) { gStartTick = ticks; }

void GetOpCreationElapsed(int32_t* ticks, int32_t* hours, int32_t* minutes, int32_t* seconds) {
  // Unsigned subtraction survives one wrap of the tick count. 219665 ticks split into 1 hour, 1
  // minute, 1 second and 5 ticks.
  const uint32_t t = TickCount() - gStartTick;
  *hours = int32_t(t / 216000);
  *minutes = int32_t((t % 216000) / 3600);
  *seconds = int32_t((t % 3600) / 60);
  *ticks = int32_t(t % 60);
}

std::string GetSurfaceProgressTitle(int32_t phase) {
  if (phase < 0 || phase > 6) return std::string();
  Str255 text{};
  GetIndString(text, 145, int16_t(phase + 1));
  char c[256];
  p2cstrcpy(c, text);
  std::string title(c);
  if (phase == 6) {
    // The time since the creation run started.
    int32_t ticks = 0, hours = 0, minutes = 0, seconds = 0;
    GetOpCreationElapsed(&ticks, &hours, &minutes, &seconds);
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%02d:%02d:%02d", int(hours), int(minutes), int(seconds));
    title += elapsed;
  }
  return title;
}
