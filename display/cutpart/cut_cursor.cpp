#include "display/cutpart/cut_cursor.h"

#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {
uint32_t gNextSpin = 0;
// The cut builders call this for every row they touch, far more often than a tick: the clock is
// read on every 32nd call only.
constexpr uint32_t kCallsPerClockRead = 32;
uint32_t gCalls = 0;
}  // namespace

void SpinCutCursor(int16_t step) {
  if (gCalls++ % kCallsPerClockRead != 0) return;
  const uint32_t now = TickCount();
  if (int32_t(now - gNextSpin) >= 0) {
    gNextSpin = now + 20;
    SpinCursor(step);
  }
}
