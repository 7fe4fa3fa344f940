/*
 * Shows one progress bar for nested long-running work and polls for a user abort. Objects share a
 * depth count, poll deadline and hooks; Step moves the bar, polls when due, and keeps returning
 * true after an abort.
 */
#include <cstring>

#include "platform/oswin/oswin.h"
#include "platform/toolbox_util.h"
#include "plugins/attributes/uatr.hpp"
#include "services/progress.h"
#include "services/user_abort.h"

namespace UATR {

struct CProgress::Bar {
  ProgressStorage storage;
  CUtProgress* progress = nullptr;
};

namespace {

int32_t gDepth = 0;
bool gSelectingFromAttrs = false;
uint32_t gNextPoll = 0;  // shared by every object: nested work polls at one pace
ProgressPollHooks gPoll;

uint32_t Ticks() { return gPoll.ticks ? gPoll.ticks() : TickCount(); }
bool UserAbort(int16_t kind) { return gPoll.userAbort ? gPoll.userAbort(kind) : CheckUserAbort(kind); }

std::string Title(int32_t id) {
  char buf[256];
  if (id <= 0 || LoadStringA(GetModuleHandleA(nullptr), UINT(id), buf, int32_t(sizeof buf)) <= 0) return {};
  return buf;
}

}  // namespace

int32_t ProgressDepth() { return gDepth; }
void SetSelectingFromAttrs(bool on) { gSelectingFromAttrs = on; }
bool IsSelectingFromAttrs() { return gSelectingFromAttrs; }
void SetProgressPollHooks(const ProgressPollHooks& hooks) {
  gPoll = hooks;
  // The old deadline belongs to the previous clock and could hold back polling under the new one.
  gNextPoll = 0;
}

CProgress::CProgress(int32_t titleId, int32_t items) {
  // Five items give a total of 4, so the steps show 0, 0.25, 0.5, 0.75 and 1. One item keeps 1 to
  // avoid dividing by zero.
  total_ = items == 1 ? 1.0 : double(items) - 1.0;
  // Only the outermost object shows a bar, and none while a selection from attributes runs.
  if (gDepth == 0 && !gSelectingFromAttrs) {
    bar_ = new Bar;
    bar_->progress = NewProgressTitled(&bar_->storage, CUtString(Title(titleId)), 1);
  }
  ++gDepth;
}

CProgress::~CProgress() {
  if (gDepth > 0) --gDepth;
  if (bar_) {
    // The bar was given the storage inside Bar, so it is disposed of before Bar is deleted.
    DisposeProgress(bar_->progress);
    delete bar_;
  }
}

double CProgress::BarFraction() const { return bar_ ? bar_->progress->fraction() : -1.0; }

bool CProgress::Step() {
  if (stopped_) return true;
  if (bar_ && total_ > 0) bar_->progress->set(current_ / total_);
  current_ = current_ < total_ ? current_ + 1 : total_;
  if (InterruptMode() == 0) return false;
  const uint32_t now = Ticks();
  if (now < gNextPoll) return false;
  gNextPoll = now + 20;
  if (UserAbort(0)) {
    stopped_ = true;
    return true;
  }
  return false;
}

}  // namespace UATR
