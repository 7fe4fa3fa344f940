#pragma once
// Machine time of rapid moves: every axis that moves runs at its own rapid rate and the move
// lasts as long as the axis that needs longest. Times are minutes; rates are part units per
// minute for the linear axes and degrees per minute for the rotary axes.
#include <cstdint>

class CFeature;
struct InterpNodes;
struct InterpSet;

// X, Y, Z, then the first, second and third rotary axis. A rate of 0 or less means the axis adds
// no time: it is skipped, not taken as infinitely slow.
struct RapidRates {
  double rate[6] = {0, 0, 0, 0, 0, 0};
};

// A RAPID XYZABC (type 19) by its axes, any other element by its straight displacement.
double RapidMoveTime(const CFeature& move, int16_t cs, const RapidRates& rates, InterpNodes* machine);
// The displacement from start to end; when cs is not 0 it is first turned from cs into the base
// machine coordinate system of the work piece cs belongs to.
double RapidLinearTime(const CFeature& move, int16_t cs, const RapidRates& rates);
// The linear axes (skipping those the move's end mask excludes), with both states corrected by
// the tool point's offset at their rotary values when a rotary axis turns and machine is given,
// and each rotary axis by its plain difference (no wrapping).
double RapidAxesTime(const CFeature& move, const RapidRates& rates, InterpNodes* machine);
bool AnyLinearRate(const RapidRates& rates);
// The rates of a flow from its interpolation set: each linear axis at its axis index, each
// rotary axis at 3 + its index; everything else 0.
void FillRapidRates(const InterpSet& set, RapidRates& rates);
