#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"

// The cutting plane seen from the machine tree: the same rule as for a tool on a work piece,
// but between two nodes of the tree at their current axis values and about any axis, for the
// axis sets and the moves between operations; and the tool's cutting plane kept as a temporary
// CS of the work piece while the program iterator holds it.

namespace {

constexpr double kAxisParallel = 0.99999974;

TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

TPt3d Without(const TPt3d& v, const TPt3d& a) { return v - a * Dot(v, a); }

bool Normalized(TPt3d& v) {
  const double len = v.length();
  if (!(len > 1e-15)) return false;
  v = v * (1.0 / len);
  return true;
}

bool IsLatheWPNode(const MachTree::Node& n) {
  const auto& id = n.id();
  return (id.type == MachTree::NodeID::WorkPiece || id.type == MachTree::NodeID::Part) &&
         IsLatheWP(id.val.a);
}

// The first tool-position node from n upwards.
MachTree::NodePtr ToolPosAbove(MachTree::NodePtr n) {
  for (; n; n = n->parent()) {
    if (n->id().type == MachTree::NodeID::ToolPos) return n;
  }
  return nullptr;
}

}  // namespace

trMatrix& GetToolDefToCuttingPlaneInTurningCS(const QVTools::QV_MarskTool* tool, int32_t wp,
                                              trMatrix& out) {
  GetToolDefToCuttingPlane(tool, wp, out);
  return ReexpressInTurningCS(out);
}

bool GetCuttingPlaneCS(int32_t tool, int32_t wp, TempCSRef& holder) {
  trMatrix m;
  if (!GetCuttingPlaneMatrix(tool, wp, m)) return false;
  ConcatMatrices(m, TurningCSToPart());
  MakeTempCSRef(holder, wp, m);
  return holder.cs != 0;
}

TPt3d GetNodeSideVector(const MachTree::NodePtr& toolNode, const MachTree::NodePtr& wpNode,
                        const TPt3d& a) {
  if (!toolNode || !wpNode) return {1, 0, 0};
  trMatrix m;
  MachTree::GetNodeTransform(*toolNode, *wpNode, m);
  if (!IsLatheWPNode(*wpNode)) {
    TPt3d v = Without(Column(m, 0), a);
    if (!Normalized(v)) v = Without(Column(m, 2), a);
    return v;
  }
  TPt3d v = Cross(Column(m, 1), a);
  if (!Normalized(v)) {
    v = Without(TPt3d{1, 0, 0}, a);
    if (!Normalized(v)) v = {0, 0, 1};
  }
  const MachTree::NodePtr pos = ToolPosAbove(toolNode);
  TPt3d s = pos ? GetPosSideVec(pos->id().val.a, pos->id().val.b, wpNode->id().val.a)
                : GetDefaultPosSideVec();
  TransformNorm(s, wpNode->GetInverseMatrix());
  if (Dot(s, v) < 0) v = -v;
  return v;
}

bool GetNodePairCuttingMatrix(const CuttingNodePair& pair, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!pair.first || !pair.second) return false;
  TPt3d a{0, 0, 1};
  if (pair.axis) {
    if (const auto* linear = dynamic_cast<const MachTree::LinearAxisNode*>(pair.axis.get())) {
      a = linear->direction;
    } else if (const auto* rotary =
                   dynamic_cast<const MachTree::RotaryAxisNode*>(pair.axis.get())) {
      a = rotary->direction;
    }
    trMatrix toSecond;
    MachTree::GetNodeTransform(*pair.axis, *pair.second, toSecond);
    TransformNorm(a, toSecond);
    if (pair.negateAxis) a = -a;
  }
  if (a.x < -kAxisParallel || a.y < -kAxisParallel || a.z < -kAxisParallel) a = -a;
  const TPt3d s = GetNodeSideVector(pair.first, pair.second, a);
  if (a.z >= kAxisParallel && s.x >= kAxisParallel) return false;
  MatrixFromAxes(out, a, &s, nullptr);
  return true;
}
