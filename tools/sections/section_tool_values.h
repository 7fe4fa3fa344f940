#pragma once
// Values and setters of a mill tool by tool number that the section and outline code needs.
// Each does nothing (or answers 0) for a number without a mill tool of the right kind. Lengths
// are in part units.
#include <cstdint>

// Pilot radius and round-over radius of a round-over tool (kind 18); 0 for other tools.
double GetRoundOverPilotRad(int32_t tool);
double GetRoundOverCornerRad(int32_t tool);
// Switches the mill tool's options on or off.
void SetOptions(int32_t tool, bool on);
// The mill tool's corner radius (part units); negative values are ignored.
void SetCornerRad(int32_t tool, double r);
// Stores half of x as the value of the tool's non-cutting options, when its options are
// non-cutting options (part units).
void SetNonCuttingValue(int32_t tool, double x);
// 1 for a tool measured in inches, 0 for millimetres (and without a tool).
int32_t GetToolUnits(int32_t tool);
