#include "toolpaths/nckernel/nc_stop_poll.h"

#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"

namespace {
uint32_t gNextPoll = 0;
bool gPending = false;  // a poll is due at once
int64_t gPolls = 0;
constexpr uint32_t kPollTicks = 20;

// Compared unsigned: once the tick count wraps, the next poll simply comes early.
bool Due(uint32_t now) { return gPending || now >= gNextPoll; }
}  // namespace

bool NC_PollUserStop() {
  if (!InterruptMode()) return false;
  const uint32_t now = TickCount();
  if (!Due(now)) return false;
  gPending = false;
  gNextPoll = now + kPollTicks;
  SpinCursor(32);
  ++gPolls;
  return CheckUserAbort(0);
}

void NC_ResetStopPoll() { gPending = true; }

int64_t NC_StopPollCount() { return gPolls; }
