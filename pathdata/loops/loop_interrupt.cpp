/*
 * Orders shape names for maps and polls for a user stop, with one deadline shared by all pollers
 * but the stop remembered per object.
 */
#include "pathdata/loops/loop_interrupt.h"

#include <functional>

#include "services/ticks.h"
#include "services/user_abort.h"

int gPollAbort = 1;
uint32_t gNextAbortPollTick = 0;

bool operator<(const ShapeID& a, const ShapeID& b) {
  // std::less gives a total order even for unrelated pointers, which built-in < does not promise.
  if (a.region != b.region) return std::less<CPathRgn*>()(a.region, b.region);
  return a.shape < b.shape;
}

bool CProcInterrupter::IsInterrupted() {
  if (stop_) return true;
  if (gPollAbort == 0) return false;  // the clock is not read while polling is off
  const uint32_t now = CurrentTicks();
  if (now < gNextAbortPollTick) return false;
  // Asked at tick 100, every poller then answers from its own stop_ until 120.
  gNextAbortPollTick = now + 20;
  stop_ = CheckUserAbort(0) ? 1 : 0;
  return stop_ != 0;
}
