#pragma once
// Numbers of feeds, spindle speeds, dwells and times: the feed of the current move in the
// post's output feed-rate type or a forced one, per revolution and per minute, the rapid rate,
// the operation's feed, the spindle speed with its limits and its surface-speed form, the dwell
// in seconds and in revolutions, and operation and run times of the program iterator.
#include <cstdint>

// The dwell an operation asks for outside dwell moves, seconds: its custom real "Dwell" when its
// custom data describes one as a real, else its drilling data's dwell.
double OpDwellForPost(int16_t op);
// The speed a dwell in revolutions turns at, at stepper state `state`: the spindle speed of a
// postable lathe operation, the surface-speed value of the state otherwise.
double DwellRpmAtState(int32_t state);

// Threads per part unit of the tap that the operation's record names: 1 over its pitch (millimetres
// per turn) in part units; 0 for another tool, an operation without toolpath, or a pitch of 0.
double GetTapThreadsPerUnit(int16_t op);

// A run's start: no dwell noted yet.
void ResetFeedNumberState();

void RegisterFeedNumberBuiltins();
