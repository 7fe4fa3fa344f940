#include "toolpaths/nckernel/kernel_clock.h"

#include <ctime>

namespace {

// clock() runs at CLOCKS_PER_SEC (a million on Linux); the kernel keeps milliseconds, so seconds
// are ticks / 1000 wherever they are printed.
uint32_t ProcessorMilliseconds() { return uint32_t(uint64_t(std::clock()) * 1000u / CLOCKS_PER_SEC); }

NC_ClockSource gSource = nullptr;

}  // namespace

uint32_t NC_ClockTicks() { return gSource ? gSource() : ProcessorMilliseconds(); }

NC_ClockSource NC_SetClockSource(NC_ClockSource source) {
  NC_ClockSource old = gSource;
  gSource = source;
  return old;
}
