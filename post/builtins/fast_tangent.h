#pragma once
#include <cstdint>

// Fast tangent milling checks: a control that mills tangent moves at full feed needs each line
// long enough to reach the feed at its acceleration and long enough to outlast the control's
// block processing time. The line check writes what it finds as comment lines into the NC
// output with the highest feed that would pass.

// The control's figures, set by the post program; all 0 (no check) when a run starts.
struct FastTangentSettings {
  double lineBlockTime = 0.0;      // ms per line block without compensation
  double lineBlockTimeComp = 0.0;  // ... with cutter compensation on
  double arcBlockTime = 0.0;
  double arcBlockTimeComp = 0.0;
  double acceleration = 0.0;
  double minArcAcceleration = 0.0;
};
FastTangentSettings& FastTangent();
void ResetFastTangentSettings();

// The line check of a line of length `length` cut at `feed`: true when it passes; otherwise
// writes the two comment lines that say why, naming the feature's number.
bool FastTangentLineCheck(double length, double feed, int32_t featureNumber);

// Boolean 143 and the commands that set the figures (253, 307, 309, 322, 331, 333).
void RegisterFastTangentBuiltins();
