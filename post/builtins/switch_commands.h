#pragma once
// Commands that set posting switches and texts from the post program: the sequence prefix,
// switches the booleans report, the rotary range limit, ASCII-only output, the axis label texts
// and arc-centre codes, the comment delimiters, the repeat walk switches, the offset number
// word, global counters, plug-in post commands, a repost on the local CP1 option, timers and a
// post error in the post's own words. Most take the literal that follows them.
#include <cstdint>
#include <map>
#include <string>

// Label texts that commands 756 to 758 give the output axes, by key (0, 1, 2).
std::map<int32_t, std::string>& AxisLabelTexts();
// The run's start: no label texts.
void ResetSwitchCommandState();

// Milliseconds of the steady clock: what the timers of commands 949 and 950 read.
double PerformanceNow();

void RegisterSwitchCommandBuiltins();
