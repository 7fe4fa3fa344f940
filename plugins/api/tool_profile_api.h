#pragma once
// The internal plug-in API's tool profile entries (display/cutpart/tool_profile_points.h holds
// the record and its builder; display/playback/render_plugin_calls.h the clip length).
#include <cstdint>

#include "display/cutpart/tool_profile_points.h"

int32_t qvi_GetToolProfilePoints(int32_t tool, int32_t workPiece, int16_t op, double tolerance,
                                 int32_t profileOnly, ToolProfileRecord** out);
int32_t qvi_DestroyToolProfilePoints(ToolProfileRecord** rec);
double qvi_GetMaxClipToolLen(int32_t tool, int32_t workPiece, int16_t op);
