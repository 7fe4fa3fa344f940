// Whether a machine axis may show its values as diameters: a linear axis of an axis set that
// moves across the spinning part of every work piece its turret groups reach, without a rotary
// axis between that would turn it out of the part's radial plane.
#include "plugins/internal/qvi.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tree/build_tree.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

using MachTree::NodePtr;

constexpr double kAlongZ = 2.6e-7;         // a mapped direction with more Z than this leaves the plane
constexpr double kNearlyZ = 0.99999974;    // a rotary axis with less Z than this turns the axis

const CFlowAxisSet* FindAxisSetByName(const char* name) {
  for (int i = 0; i < the_machine_def.axis_set_count(); ++i) {
    const CFlowAxisSet* s = the_machine_def.axis_set(i);
    if (s && s->id().name.str() == name) return s;
  }
  return nullptr;
}

TPt3d MapDirection(const MachTree::Node& from, const MachTree::Node& to, const TPt3d& d) {
  trMatrix m;
  MachTree::GetNodeTransform(from, to, m);
  return TPt3d{m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z,
               m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
               m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z};
}

// Whether n is node or one of its ancestors.
bool InChain(const NodePtr& node, const MachTree::Node* n) {
  for (NodePtr p = node; p; p = p->parent())
    if (p.get() == n) return true;
  return false;
}

// The first rotary axis on the chain up from `from` whose direction, in from's frame, leaves Z.
const MachTree::Node* TurningRotary(const NodePtr& from) {
  for (NodePtr p = from; p; p = p->parent()) {
    const auto* rotary = dynamic_cast<const MachTree::RotaryAxisNode*>(p.get());
    if (rotary && std::fabs(MapDirection(*rotary, *from, rotary->direction).z) < kNearlyZ) return rotary;
  }
  return nullptr;
}

bool PairPasses(const NodePtr& axisNode, const TPt3d& direction, const NodePtr& wpNode) {
  if (std::fabs(MapDirection(*axisNode, *wpNode, direction).z) > kAlongZ) return true;
  return TurningRotary(wpNode) == TurningRotary(axisNode);
}

}  // namespace

extern "C" {

bool qvi_AxisDisplayableAsDiam(const char* axisSet, int32_t, const char* axis) {
  if (axisSet == nullptr || axis == nullptr) return false;
  const CFlowAxisSet* set = FindAxisSetByName(axisSet);
  if (set == nullptr || set->find_axis(axis) < 0) return false;
  const NodePtr root = MakeMachTree(the_machine_def, true, false, false);
  if (!root) return false;
  const NodePtr axisNode = MachTree::FindNodeByName(axis, root);
  const auto* linear = dynamic_cast<const MachTree::LinearAxisNode*>(axisNode.get());
  // The tool-change axis of a turret group (its turret flag) indexes tools: never a diameter.
  if (linear == nullptr || linear->turret) return false;
  const TPt3d direction = linear->direction;

  // The axis set names no turret group of its own: every group of its flow with every work
  // piece it reaches.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t tg = 1; tg <= GetTGCount(); ++tg) {
    if (!TGExists(tg) || GetTGFlow(tg) != set->id().flow) continue;
    std::vector<int32_t> wps;
    GetTGAccessWPs(tg, wps);
    for (int32_t wp : wps) pairs.emplace_back(tg, wp);
  }
  bool passed = false;
  for (const auto& [tg, wp] : pairs) {
    const NodePtr tgNode = MachTree::FindNodeByID(MachTree::NodeID(MachTree::NodeID::TurretGroup, tg), root);
    const NodePtr wpNode = MachTree::FindNodeByID(MachTree::NodeID(MachTree::NodeID::WorkPiece, wp), root);
    if (!wpNode) continue;
    const bool tested = InChain(wpNode, axisNode.get()) || (tgNode && InChain(tgNode, axisNode.get()));
    if (!tested) continue;
    if (!IsLatheWP(wp) || !PairPasses(axisNode, direction, wpNode)) return false;
    passed = true;
  }
  return passed;
}

}  // extern "C"
