#pragma once
// Posing the iterator's machine tree after a step: every axis gets one driver (a moving flow,
// a component state moving on its own, a coupling, an axis-move feature), recorded in the axis
// claims; each driver is positioned once, the axes of its kinematic chain first. Also the four
// small tree visitors the reset and the saved state use, and the flow queries posing needs.
#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>

#include "machine/progitr/prog_itr.h"

// Who drives an axis in this step.
struct AxisClaim {
  uint8_t positioned = 0;
  int32_t first_flow = 0;
  int32_t second_flow = 0;
  double value = 0;
  int32_t source[5] = {0, 0, 10, -1, 0};  // kind 0 none, 1 flow, 2 component state, 3 coupling
};
// Made for every step: the step keeps its claims in a local buffer (a polymorphic map).
using AxisClaims = std::pmr::map<MachTree::NodeID, AxisClaim>;

// Fills the axis map by name (a later node of one name replaces an earlier one).
class AxisAccumulator final : public MachTree::ConstNodeVisitor {
 public:
  explicit AxisAccumulator(std::map<std::string, MachTree::AxisNodePtr>& out) : out_(&out) { out.clear(); }
  void visit(const std::shared_ptr<const MachTree::Node>& node) override;

 private:
  std::map<std::string, MachTree::AxisNodePtr>* out_;
};

// Collects the tool numbers of the tool nodes.
class ToolAdder final : public MachTree::ConstNodeVisitor {
 public:
  explicit ToolAdder(std::vector<int32_t>& out) : out_(&out) {}
  void visit(const std::shared_ptr<const MachTree::Node>& node) override;

 private:
  std::vector<int32_t>* out_;
};

// Brings every rotary axis to its equivalent nearest 0, then into its limits.
class Normalizer final : public MachTree::NodeVisitor {
 public:
  void visit(const MachTree::NodePtr& node) override;
};


// UnitTolerance for a linear axis, 2.6e-7 radian in degrees for a rotary one, 1e-7 otherwise.
double AxisTolerance(const MachTree::AxisNode& axis);
// Marks the claim positioned; records the first flow and value, or a second flow that sets a
// different value.
void TrackAxisChange(AxisClaim& claim, const MachTree::AxisNode& axis, int32_t flow);

// Flow queries: in a move (a motion step feature of an active, unblocked flow), its axis mask
// (the end mask of an XYZABC step feature, else 0) and its target point at the step end in
// part coordinates (cached per step).
bool FlowInMove(const FlowInfo& f);
int32_t FlowAxisMask(const FlowInfo& f);
TPt3d FlowTarget(FlowInfo& f);
// The coordinate system the flow's features are given in (the first of CSList; 0 none).
int16_t FlowFeatureCS(const FlowInfo& f);

// The solver context of a flow: the tool mounted in its turret group, the part datum of its
// work piece and its CurInterp.
InterpNodes MakeRotaryContext(ProgItr::impl& d, const FlowInfo& f);
// The part datum below a work-piece node; any other node itself.
MachTree::NodePtr FrameNodeFor(const MachTree::NodePtr& node);

// Rotary posing of polar and wrapped features: not built yet (the rotary axes stay).
void SetRotaryForFeatureInCS(InterpNodes& ctx, uint8_t& branch, const CFeature& feat, double t, int16_t cs, double t0);
void SetWrapRotary(int32_t wp, InterpNodes& ctx, const CFeature& feat, double t, int16_t cs, double radius, double t0);

namespace PosMachine {
CompState* FindCompState(int32_t type, int32_t number, ProgItr::impl& d);
MachTree::NodePtr FindTreeNode(const MachTree::NodeID& id, ProgItr::impl& d);
void ResolveAxisSource(const MachTree::NodePtr& node, ProgItr::impl& d, AxisClaims& claims);
void SetNonInterpAxes(const InterpSet& set, ProgItr::impl& d, AxisClaims& claims);
void PositionSource(const int32_t source[5], const MachTree::NodeID& key, ProgItr::impl& d, AxisClaims& claims);
void PositionFlow(ProgItr::impl& d, int32_t flowNum);
void PositionMachine(ProgItr::impl& d, AxisClaims& claims);
}  // namespace PosMachine

