#pragma once
// Paces scripted events: at most one event per interval (ticks of 1/60 s), except for a burst
// of events that may pass at once (the events of a double click, the first event of a run).
// Shared by the script player and the journal recorder.
#include <cstdint>

class EventPacer {
 public:
  // Clears the last tick; the burst's events pass at once and the next waits a full interval
  // from the last of them.
  void Init(int32_t intervalTicks, int16_t burst);
  void SetInterval(int32_t ticks) { interval_ = ticks; }
  void SetBurst(int16_t count) { burst_ = count; }
  // True while the burst count is at least 1 (spends one and stores the tick); otherwise true,
  // and the tick stored, only when more than the interval has passed since the stored tick.
  bool IsDue();

  int32_t Interval() const { return interval_; }
  int16_t Burst() const { return burst_; }

 private:
  uint32_t lastTick_ = 0;
  int32_t interval_ = 0;
  int16_t burst_ = 0;
};
