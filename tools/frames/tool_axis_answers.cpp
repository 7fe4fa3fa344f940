/*
 * Answers two questions about a tool given by number, its orientation code and its rotation into a
 * work piece, and hangs both answers on the machine-definition hooks for callers that reach tools
 * through them.
 */
#include "tools/frames/tool_axis_answers.h"

#include "geometry/machine_def_seam.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_checks.h"

int32_t ToolOrientationKindOf(int32_t tool) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return 0;
  // A tool whose position fixes its orientation has none of its own to report.
  if (HasITPos(t) || TGToolPosSingleOrient(t->GetTG(), t->GetTGPos())) return 0;
  if (const QVTools::QV_MillTool* mill = QVTools::GetMillTool(t)) return int32_t(mill->GetOrientation());
  if (const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(t)) return int32_t(lathe->GetOrientation());
  return 0;
}

bool ToolToWPRotationOf(int32_t tool, int32_t wp, trMatrix& out) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) {
    GetIdentityMatrix(out);
    return false;
  }
  GetToolDefToWPRotation(t, wp, out);
  return true;
}

void InstallToolAxisAnswers() {
  // Starts from the hooks already in place and replaces two of them, so the others keep whatever
  // was installed before.
  MachineDefHooks m = GetMachineDefHooks();
  m.toolOrientationKind = ToolOrientationKindOf;
  m.toolToWPMatrix = [](int32_t tool, int32_t wp, trMatrix* out) { return ToolToWPRotationOf(tool, wp, *out); };
  SetMachineDefHooks(m);
}
