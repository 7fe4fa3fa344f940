#pragma once
// The cusp a stepover leaves between two passes of a tool and the stepover that leaves a given
// cusp, so that a process dialog can keep the two in step. The tool contributes its corner
// radius; the wall angle (degrees) matters only once the corner radius is small against the
// stepover. Neither conversion ever answers a NaN or an infinity.
#include <cstdint>

// By the tool's corner radius in the part's tool table.
double CuspHeightFromStepover(double stepover, int32_t tool, double wallAngle);
double StepoverFromCuspHeight(double cuspHeight, int32_t tool, double wallAngle);

// The same for a corner radius given directly.
double CuspHeightForCornerRadius(double stepover, double cornerRadius, double wallAngle);
double StepoverForCornerRadius(double cuspHeight, double cornerRadius, double wallAngle);

// Whether the part has a mill process (status 2, in process order) that the utility markers
// follow: a contour, or a pocket whose 32-bit field at 3213 is not 2, with the 32-bit flag at
// 3238 set to 1.
bool HasFlaggedMillProcess();
