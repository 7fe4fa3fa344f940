#pragma once
// The Duz3 engine's stopwatches: fifty counters, one per named stage, that add up processor time
// and starts while the developer switches are on (the "_VXQ_DEBUG" marker was found), and a
// report table with each stage's share of the total. Outside that mode a start or stop only tests
// one byte, so nothing is counted.
#include <cstdint>
#include <iosfwd>

constexpr int32_t kProfileCounterCount = 50;
constexpr int32_t kProfileTotal = 0;       // "DUZ3 TOTAL TIME", the whole engine run
constexpr int32_t kProfileSafetyNet = 36;  // "SafetyNet"

#pragma pack(push, 1)
struct NC_TimingCounter {
  int32_t count;
  double seconds;   // filled by the report
  double percent;   // filled by the report
  int32_t totalTicks;  // milliseconds of processor time
  uint32_t startTick;
  uint32_t stopTick;
};
#pragma pack(pop)
static_assert(sizeof(NC_TimingCounter) == 32);

// The fifty counters of the run, zeroed at load. A plain record: a copy holds every field of
// every counter, so a caller can keep the counters of one run beside another's.
struct NC_Timing {
  NC_TimingCounter counters[kProfileCounterCount];
};

// The program's one timing record.
NC_Timing& ProfileTiming();

// Counter i's record (null outside 0..49).
NC_TimingCounter* ProfileCounter(int32_t i);
// The label of counter i ("" for 17 and outside the table).
const char* ProfileCounterLabel(int32_t i);

// Counters 17, 21 and 46 time nothing: starting or stopping them leaves them at zero. The
// ticks are those of NC_ClockTicks.
void StartProfileCounter(int32_t i);
void StopProfileCounter(int32_t i);
void ResetProfileCounter(int32_t i);
void ResetProfileCounters();
// Accumulated seconds of counter i.
double GetProfileSeconds(int32_t i);
// The seconds of stages 1 to 49 as the last report filled them.
double ProfileStageSeconds();
// Fills every counter's seconds and (when the total reaches a millisecond) its percent, then,
// with a stream, writes the table.
void WriteProfileReport(std::ostream* out);

// Times stage i for the life of the object, also when an exception passes.
class NC_ScopedTimer {
 public:
  explicit NC_ScopedTimer(int32_t i) : i_(i) { StartProfileCounter(i); }
  ~NC_ScopedTimer() { StopProfileCounter(i_); }
  NC_ScopedTimer(const NC_ScopedTimer&) = delete;
  NC_ScopedTimer& operator=(const NC_ScopedTimer&) = delete;

 private:
  int32_t i_;
};
