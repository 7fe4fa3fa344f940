#include "services/event_pacer.h"

#include "services/ticks.h"

void EventPacer::Init(int32_t intervalTicks, int16_t burst) {
  lastTick_ = 0;
  interval_ = intervalTicks;
  burst_ = burst;
}

bool EventPacer::IsDue() {
  if (burst_ >= 1) {
    --burst_;
    return true;
  }
  const uint32_t now = CurrentTicks();
  // Unsigned difference: the tick counter may wrap during a long run.
  if (int64_t(now - lastTick_) > int64_t(interval_)) {
    lastTick_ = now;
    return true;
  }
  return false;
}
