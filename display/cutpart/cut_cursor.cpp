#include "display/cutpart/cut_cursor.h"

#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {
uint32_t gNextSpin = 0;
}

void SpinCutCursor(int16_t step) {
  const uint32_t now = TickCount();
  if (int32_t(now - gNextSpin) >= 0) {
    gNextSpin = now + 20;
    SpinCursor(step);
  }
}
