#pragma once
// Posing the iterator's machine tree after a step: every axis gets one driver (a moving flow,
// a component state moving on its own, a coupling, an axis-move feature), recorded in the axis
// claims; each driver is positioned once, the axes of its kinematic chain first. Also the four
// small tree visitors the reset and the saved state use, and the flow queries posing needs.
#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "machine/progitr/prog_itr.h"

// Who drives an axis in this step.
struct AxisClaim {
  uint8_t positioned = 0;
  int32_t first_flow = 0;
  int32_t second_flow = 0;
  double value = 0;
  int32_t source[5] = {0, 0, 10, -1, 0};  // kind 0 none, 1 flow, 2 component state, 3 coupling
};
// The claims of one step, in the order of the axes' ids. A step claims a handful of axes, so they
// sit in one vector (in the step's local buffer) searched from the front. The walk over them goes
// on as a walk over an ordered map does: a claim made meanwhile is visited when its id comes after
// the one the walk stands at, and passed over when it comes before.
class AxisClaims {
 public:
  using Entry = std::pair<MachTree::NodeID, AxisClaim>;

  AxisClaims() = default;
  explicit AxisClaims(std::pmr::memory_resource* mr) : list_(mr) {}

  // The claim of id, made fresh in its place when there is none. The reference lasts until the
  // next claim is made.
  AxisClaim& operator[](const MachTree::NodeID& id) {
    Entry* e = list_.data();
    Entry* const end = e + list_.size();
    while (e != end && e->first < id) ++e;
    if (e != end && e->first == id) return e->second;
    return Insert(size_t(e - list_.data()), id);
  }
  // The claim of id, or null.
  AxisClaim* find(const MachTree::NodeID& id) {
    for (Entry& e : list_) {
      if (e.first == id) return &e.second;
      if (id < e.first) break;
    }
    return nullptr;
  }
  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  void clear() { list_.clear(); }
  const Entry* begin() const { return list_.data(); }
  const Entry* end() const { return list_.data() + list_.size(); }

  // Calls fn(id, claim) for each claim in id order; fn may make claims (the claim it was given
  // may move then: it is not read after a call that can make one).
  template <class Fn>
  void WalkInOrder(Fn&& fn) {
    for (size_t i = 0; i < list_.size();) {
      const MachTree::NodeID id = list_[i].first;
      fn(id, list_[i].second);
      // Claims are only added: the one just visited is at i or, pushed on by claims made before
      // it, further on.
      while (!(list_[i].first == id)) ++i;
      ++i;
    }
  }

 private:
  // A fresh claim of id made at i, where the ids from there on are above it.
  AxisClaim& Insert(size_t i, const MachTree::NodeID& id);

  std::pmr::vector<Entry> list_;
};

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
// Poses the tree for the step. With fresh claims and a single driver (one flow whose set claims
// axes; no coupling, no component state claiming, no axis-move step) it positions that flow
// alone and leaves the claims empty; otherwise it walks the claims.
void PositionMachine(ProgItr::impl& d, AxisClaims& claims);
// The general posing: every axis claimed, each driver positioned once through the claims.
void PositionByClaims(ProgItr::impl& d, AxisClaims& claims);
// The flow number of the single driver of the step, or 0 when the claims must be walked.
int32_t SoleDriver(const ProgItr::impl& d);
// Positions the step's single driver as PositionMachine does with fresh claims; false (nothing
// done) when the step has none.
bool PositionSoleDriver(ProgItr::impl& d);
// Under LazyPose: keeps the step's target in place of positioning its single driver, when that
// posing would move nothing but the driver's linear axes (one flow, no XYZABC, polar or wrapped
// element, a work piece that does not turn, the operation's tool mounted, the group at the
// flow's work piece, no incidental rules to read the tools). False, nothing kept, otherwise.
bool DeferSoleDriverPose(ProgItr::impl& d);
// Poses the step put off, if any, and reads the axis list there.
inline void SettlePose(ProgItr::impl& d) {
  if (d.PendingPoseFlow >= 0) ProgItr::SettlePendingPose(d);
}
}  // namespace PosMachine

