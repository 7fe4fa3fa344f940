#pragma once
// The one clock the slicing kernel reads: processor time in milliseconds, the tick the timing
// counters and the allocation table add up. Tests put a clock of their own in its place so that
// the reports come out the same on every run.
#include <cstdint>

using NC_ClockSource = uint32_t (*)();

// Milliseconds of processor time (or the installed source's ticks).
uint32_t NC_ClockTicks();
// Installs a source (null: the processor clock again) and returns the one it replaces.
NC_ClockSource NC_SetClockSource(NC_ClockSource source);
