/*
 * Hands the internal plug-in API's tool profile and clip length calls straight to the display code
 * and returns its answers unchanged, with no argument checks of its own.
 */
#include "plugins/api/tool_profile_api.h"

#include "display/playback/render_plugin_calls.h"

int32_t qvi_GetToolProfilePoints(int32_t tool, int32_t workPiece, int16_t op, double tolerance,
                                 int32_t profileOnly, ToolProfileRecord** out) {
  return ToolProfilePointsForPlugin(tool, workPiece, op, tolerance, profileOnly, out);
}

int32_t qvi_DestroyToolProfilePoints(ToolProfileRecord** rec) { return DestroyToolProfilePoints(rec); }

double qvi_GetMaxClipToolLen(int32_t tool, int32_t workPiece, int16_t op) {
  return MaxClipToolLenForPlugin(tool, workPiece, op);
}
