#include "services/event_pacer.h"

#include "services/ticks.h"

void EventPacer::Init(int32_t intervalTicks, int16_t burst) {
  lastTick_ = 0;
  interval_ = intervalTicks;
  burst_ = burst;
}

bool EventPacer::IsDue() {
  const uint32_t now = CurrentTicks();
  if (burst_ >= 1) {
    --burst_;
    // A burst event is delivered too: the pace holds from it, so that the event after a burst
    // (the first of a run, a double click) waits its interval.
    lastTick_ = now;
    return true;
  }
  // Unsigned difference: the tick counter may wrap during a long run.
  if (int64_t(now - lastTick_) > int64_t(interval_)) {
    lastTick_ = now;
    return true;
  }
  return false;
}
