// A tool's orientation and the vectors between it, its turret group and its tip in a work piece,
// for a state of the machine's rotary axes a plug-in gives. Each call poses a private copy of the
// machine tree (GetToolNodes), so the machine the program shows never moves.
#include <cmath>
#include <cstdint>

#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/api_machine_support.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/part/tool_table.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

int32_t ToolNumber(int32_t tool) { return int32_t(int16_t(uint32_t(tool) & 0xFFFFu)); }

// A ready tool (status 2); 0 when there is none.
int32_t ReadyTool(int32_t tool) {
  const int32_t n = ToolNumber(tool);
  return n > 0 && GetPartToolStatus(n) == 2 && QVTools::GetTool(n) ? n : 0;
}

TPt3d Origin(const trMatrix& m) { return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The tool, its turret group and its touch-off (the tip centre) in the base's frame with the
// rotary axes between tool and base at rot (by axis index).
struct PosedTool {
  NodePtr root, tool, base;
  bool ok = false;

  PosedTool(int32_t n, int32_t wp, const TPt3d& rot) {
    root = GetPosedToolNodes(n, wp, TPt3d{}, rot, tool, base);
    ok = root && tool && base;
  }
  trMatrix Frame(const NodePtr& node) const {
    trMatrix m;
    MachTree::GetNodeTransform(*node, *base, m);
    return m;
  }
  NodePtr Group() const {
    NodePtr g = tool->parent();
    while (g && g->id().type != NodeID::TurretGroup) g = g->parent();
    return g;
  }
  NodePtr TipCentre() const {
    return MachTree::FindNodeByID(NodeID{NodeID::TouchOff, tool->id().val.a, 0}, tool, MachTree::Down);
  }
};

void PutVec(const TPt3d& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The turret group's origin with the axes at home minus the tool's position with them at rot.
int32_t ToolToGroup(int32_t tool, int32_t wp, const TPt3d& rot, double* out) {
  const int32_t n = ReadyTool(tool);
  if (!n || !out) return -1;
  const PosedTool home(n, wp, TPt3d{});
  const PosedTool posed(n, wp, rot);
  if (!home.ok || !posed.ok) return -1;
  const NodePtr group = home.Group();
  if (!group) return -1;
  const TPt3d g = Origin(home.Frame(group));
  const TPt3d t = Origin(posed.Frame(posed.tool));
  PutVec(TPt3d{g.x - t.x, g.y - t.y, g.z - t.z}, out);
  return 0;
}

}  // namespace

NodePtr GetPosedToolNodes(int32_t n, int32_t w, const TPt3d& offset, const TPt3d& rot, NodePtr& toolNode,
                          NodePtr& baseNode) {
  NodePtr root = GetToolNodes(n, w, offset, toolNode, baseNode);
  if (!root || !toolNode || !baseNode) return root;
  InterpSet set;
  BuildFlowInterpSet(toolNode, baseNode, nullptr, set);
  SetInterpSetRotVals(set, 0, rot);
  return root;
}

bool GetToolOrientMatrix(int32_t n, int32_t w, const TPt3d& offset, const TPt3d& rot, trMatrix& out) {
  NodePtr tool, base;
  const NodePtr root = GetPosedToolNodes(n, w, offset, rot, tool, base);
  if (!root || !tool || !base) return false;
  MachTree::GetNodeTransform(*tool, *base, out);
  // RemoveTranslation goes by the classification; marked, the translation always comes off.
  out.cls = int16_t(out.cls | kMatTranslate);
  RemoveTranslation(out);
  return true;
}

extern "C" {

int32_t qv_GetToolOrientMatrix(int32_t tool, int32_t wp, const double* axes, double* m) {
  const int32_t n = ReadyTool(tool);
  if (!n || !axes || !m) return -1;
  trMatrix r;
  if (!GetToolOrientMatrix(n, wp, TPt3d{}, TPt3d{axes[0], axes[1], axes[2]}, r)) return -1;
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) m[row * 4 + c] = r.m[row][c];
  return 0;
}

int32_t qv_GetToolAxisVec(int32_t tool, int32_t wp, double value, double* axis) {
  const int32_t n = ReadyTool(tool);
  if (!n || !axis) return -1;
  if (!QVTools::GetMillTool(n)) return -2;
  trMatrix r;
  if (!GetToolOrientMatrix(n, wp, TPt3d{}, TPt3d{0, value, 0}, r)) return -1;
  PutVec(TPt3d{r.m[0][2], r.m[1][2], r.m[2][2]}, axis);
  return 0;
}

int32_t qv_GetToolToTGVec(int32_t tool, int32_t wp, double value, double* v) {
  return ToolToGroup(tool, wp, TPt3d{0, value, 0}, v);
}

int32_t qv_GetToolToTGVecEx(int32_t tool, int32_t wp, const double* axes, double* v) {
  if (!axes) return -1;
  return ToolToGroup(tool, wp, TPt3d{axes[0], axes[1], axes[2]}, v);
}

int32_t qv_GetToolTipCenterToPresetVecEx(int32_t tool, int32_t wp, double value, double* v) {
  const int32_t n = ReadyTool(tool);
  if (!n || !v) return -1;
  const PosedTool posed(n, wp, TPt3d{0, value, 0});
  if (!posed.ok) return -1;
  // A mill tool's tip is its node.
  if (QVTools::GetMillTool(n)) {
    PutVec(TPt3d{}, v);
    return 0;
  }
  const NodePtr tip = posed.TipCentre();
  if (!tip) return -1;
  const TPt3d a = Origin(posed.Frame(tip));
  const TPt3d b = Origin(posed.Frame(posed.tool));
  PutVec(TPt3d{a.x - b.x, a.y - b.y, a.z - b.z}, v);
  return 0;
}

}  // extern "C"
