// The rotary values that turn a tool to a direction in a work piece, for plug-ins: solved on a
// private copy of the machine tree with the work piece's part datum and the tool mounted.
#include <cmath>

#include "geometry/machine_def_seam.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/tree/rot_solutions.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/qv_plugin.h"
#include "tools/part/tool_table.h"

extern "C" {

int32_t qv_GetNormRotAngles(const double* dir3, double* angles3, int32_t wp, int32_t /*unused*/, int32_t tool) {
  if (!dir3 || !angles3) return -2;
  if (!WPExists(wp) || CheckToolOnMachine(tool) != 0) return -2;
  TPt3d d{dir3[0], dir3[1], dir3[2]};
  const double len = std::sqrt(Dot(d, d));
  // No direction to turn to: nothing is solved and the angles stay as they were.
  if (!std::isfinite(len) || len < 1e-12) return -2;
  d = d * (1.0 / len);
  InterpNodes ctx;
  // The tree copy goes at the end of the call; the shared tree is never posed.
  const MachTree::NodePtr root = MakeRotTree(tool, wp, false, ctx.tool, ctx.workpiece);
  if (!root || !ctx.tool || !ctx.workpiece) return -2;
  BuildFlowInterpSet(ctx.tool, ctx.workpiece, nullptr, ctx.set);
  SetInterpSetRotVals(ctx.set, 0, TPt3d{angles3[0], angles3[1], angles3[2]});
  trRotHint hint;
  hint.preference = 4;
  hint.direction = 3;
  hint.r1 = trRotLimits{};
  hint.r2 = trRotLimits{};
  ApplyRotarySolution(ctx, kSolvePositioning, hint, d, 0);
  const TPt3d a = GetInterpSetRotVals(ctx.set);
  angles3[0] = a.x;
  angles3[1] = a.y;
  angles3[2] = a.z;
  return 0;
}

}  // extern "C"
