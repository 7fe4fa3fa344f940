#pragma once
// Rotary axis solutions: fitting angles into ranges and solving the rotary axes of an
// interpolation set for a tool direction.

// Angle tolerance of rotary solutions, degrees (2.6e-7 read as radians).
inline constexpr double kRotAngleTol = 2.6e-7 * 180.0 / 3.14159265358979323846;

// True when a lies within [min - tol, max + tol]. Otherwise, with wrap allowed, a is moved by
// whole turns into that interval when it can be (true), else it is left alone (false).
bool FitAngleToRange(double min, double max, double tol, bool wrap, double& a);
