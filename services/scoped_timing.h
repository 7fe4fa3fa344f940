#pragma once
// How long a computation took, shown in the status line of the display toolbar: the message is
// cleared when the timed scope starts and "label: n.n secs" is shown when it ends, also when it
// is left by an exception. The status line is reached through one hook that the toolbar fills;
// without it nothing is shown. Times are ticks of CurrentTicks (60 a second).
#include <cstdint>
#include <string>

using StatusMessageHook = void (*)(const char* text);
// Returns the hook replaced.
StatusMessageHook SetStatusMessageHook(StatusMessageHook hook);
void ShowStatusMessage(const char* text);

// "label: n.n secs" for a time in ticks, cut to 255 characters (the status line's length).
std::string FormatElapsedTime(const char* label, int32_t ticks);

class ScopedTiming {
 public:
  explicit ScopedTiming(const char* label);
  ~ScopedTiming();
  ScopedTiming(const ScopedTiming&) = delete;
  ScopedTiming& operator=(const ScopedTiming&) = delete;

 private:
  int32_t start_;
  std::string label_;  // copied whole; the shown text is cut, not the label
};

// The holder of an object with a busy byte: a pointer to the object's pointer (null, or
// pointing at null, when there is no object).
using BusyHolder = uint8_t* const*;
// Clears the busy byte of the object the holder refers to, when it is set.
void ClearBusyFlag(BusyHolder holder);
