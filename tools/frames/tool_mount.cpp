#include "pathdata/steppers/mach_tree.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"

// How a tool hangs in the machine tree: below its holder attachment (the standard-orientation
// frame) the tool node sits where the programmed point lies less the tool's stick-out and
// preset; a lathe tool's node is its definition frame, moved back by its tip's preset vector so
// that the touch-off datum below it lands on the programmed point again.

TPt3d GetToolFramePoint(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                        int32_t state) {
  const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  return l ? GetToolPresetVec(l, kind == 4 ? kFrameToolDef : kind, space, state) : TPt3d{};
}

TPt3d GetToolMountOffset(const QVTools::QV_MarskTool* tool) {
  return tool ? GetToolTipOffset(tool) : TPt3d{};
}

bool GetToolNodeMountMatrix(int16_t tool, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!IsPlacedToolNumber(tool)) return false;
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  TPt3d o = GetToolMountOffset(t);
  if (!QVTools::GetLatheTool(t)) {
    TranslationMatrix(out, o);
    return true;
  }
  o = o - GetToolFramePoint(t, kFrameStdOrient, 0, 0);
  GetToolFrameTransform(t, kFrameToolDef, kFrameStdOrient, 0, out);
  out.m[0][3] = o.x;
  out.m[1][3] = o.y;
  out.m[2][3] = o.z;
  out.cls = int16_t(out.cls | kMatTranslate);
  return true;
}

void InstallToolNodeMountMatrix() { MachTree::SetToolMountMatrixHook(&GetToolNodeMountMatrix); }
