#pragma once
// The chamfer fields of the process tabs: the width a mill tool cuts at a depth and the depth
// at which it cuts a width, from the tool's corner radius and radius.
#include <cstdint>

// Statuses: 0 done; -1 wider than the tool; -3 below one unit of the display precision (or no
// width); -4 no depth. A tool number that names no mill tool answers 0 with 0.
int16_t ChamferDepthToWidth(double depth, int16_t tool, double* width);
int16_t ChamferWidthToDepth(double width, int16_t tool, double* depth);
// Status -4 or -3: string 2 of 'STR#' 138 into the item; -1: string 1; any other: nothing.
void ShowToolWidthError(int16_t status, int16_t window, int16_t item);

// The option palettes' width-height pair: the same chamfer cut as above, a tool of corner radius
// r cutting a wall, generalised from 45 degrees to the angle B (degrees, measured from the floor):
//   height from width w:  r = 0:        h = w * sin(B)
//                         w <= 2r:      h = r - sqrt(r^2 - w^2 / 4)   (the corner alone)
//                         otherwise:    h = r + (w / 2 - r) * sin(B)
//   width from height h:  r = 0:        w = h / sin(B)
//                         h < r:        w = 2 * sqrt((2r - h) * h)    (the corner alone)
//                         otherwise:    w = 2 * (r + (h - r) / sin(B))
// At B = 45 these are ChamferWidthToDepth and ChamferDepthToWidth. The answer is 0 when the input
// or B is 1e-4 or less and the corner formula does not apply; r is 0 for a tool number that names
// no mill tool.
double OptionHeightFromWidth(double width, int16_t tool, double angle);
double OptionWidthFromHeight(double height, int16_t tool, double angle);

// The cusp height of the solid passes is the same cut: the step between passes is the width, the
// cusp the depth. The names the contour and pocket solids tabs call them by.
inline constexpr auto& CuspFromStep = ChamferWidthToDepth;
inline constexpr auto& StepFromCusp = ChamferDepthToWidth;
inline constexpr auto& ShowCuspError = ShowToolWidthError;
