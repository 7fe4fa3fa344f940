#pragma once
// Plug-ins make the tools they need in one call: a finish or ball end mill, a drill or a lathe
// tool at a free tool number, in the part's units. Declared for plug-ins in qv_plugin.h.
#include <cstdint>

extern "C" {
// -1 when the number is in use or no mill tool results; a corner radius equal to the radius
// makes a ball end mill, any other a finish end mill. Length and flute length are both len.
int32_t qv_CreateMillTool(int32_t tool, double rad, double cornerRad, double len);
// -1 when the number is in use or no drill results.
int32_t qv_CreateDrillTool(int32_t tool, double rad, double tipAngle);
// -1 when the number is in use, the tip radius is negative, the API type is refused or no lathe
// tool results (nothing is made for the first three).
int32_t qv_CreateLatheTool(int32_t tool, int32_t apiType, double tipRad, double insertAngle,
                           double unused, int32_t orientation);
}
