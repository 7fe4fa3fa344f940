#include "services/scoped_timing.h"

#include <cstdio>

#include "services/ticks.h"

namespace {
StatusMessageHook gStatusHook = nullptr;
constexpr size_t kMessageBuffer = 256;
}  // namespace

StatusMessageHook SetStatusMessageHook(StatusMessageHook hook) {
  const StatusMessageHook old = gStatusHook;
  gStatusHook = hook;
  return old;
}

void ShowStatusMessage(const char* text) {
  if (gStatusHook) gStatusHook(text ? text : "");
}

std::string FormatElapsedTime(const char* label, int32_t ticks) {
  // snprintf into the status line's buffer: a long label is cut there, never written past it.
  char buffer[kMessageBuffer];
  std::snprintf(buffer, sizeof buffer, "%s: %.1f secs", label ? label : "", double(ticks) / 60.0);
  return buffer;
}

ScopedTiming::ScopedTiming(const char* label) : start_(0), label_(label ? label : "") {
  ShowStatusMessage("");
  start_ = int32_t(CurrentTicks());
}

ScopedTiming::~ScopedTiming() {
  const int32_t now = int32_t(CurrentTicks());
  ShowStatusMessage(FormatElapsedTime(label_.c_str(), now - start_).c_str());
}

void ClearBusyFlag(BusyHolder holder) {
  if (holder && *holder && **holder != 0) **holder = 0;
}
