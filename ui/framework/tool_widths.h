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
