#pragma once
// The run-time output record of one axis: the post definition's description of how an axis is
// written (labels, formats, offset, scale, the frames its position is measured between, or the
// axis node's raw value), bound to the machine axis node of the post kinematic tree for the
// stepper state it was built for. Every axis value carries a shared reference to one.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "pathdata/steppers/mach_tree.h"
#include "post/definition/post_tables.h"

class CFlowAxisSet;
struct AxisStateRecord;

// The name of the linear axis that polar or wrapped output computes in place of a machine axis.
inline constexpr const char* kVirtualLinearAxis = "Post.VirtualLinear";

struct AxisLabelSet {
  std::string feed, feedInc, rapid, rapidInc;
  Korvanex::PostEngine::FormatPtr rapidFormat, rapidIncFormat, feedFormat, feedIncFormat;
};

struct CPostAxisOutputInfo {
  std::string name;
  MachTree::NodePtr axisNode;
  AxisLabelSet labels;
  double offset = 0.0;
  double scale = 1.0;
  bool wrapped = false;
  std::string wrapPartner;
  bool rawValue = false;
  bool inCurrentSet = false;
  bool linear = true;
  bool dynamicCuttingFrame = false;
  int32_t component = 0;
  std::string origin;
  std::string reference;
  Korvanex::PostEngine::AxisOutputInfo definition;
  int32_t rotaryMode = 0;
  std::weak_ptr<MachTree::Node> originNode;
  std::weak_ptr<MachTree::Node> referenceNode;
  // The nodes the two above name, written with them: read only while they have not expired.
  MachTree::Node* originFrame = nullptr;
  MachTree::Node* referenceFrame = nullptr;

  // The frame nodes for a stepper state, resolved on first use; empty for a raw value.
  MachTree::NodePtr OriginNode(const AxisStateRecord& state);
  MachTree::NodePtr ReferenceNode(const AxisStateRecord& state);
  // The same nodes without taking a hold on them, for the measurements of every axis word: the
  // tree keeps them while it stands, and a node the tree has dropped is resolved again (out of
  // line, so that the test of a known frame is made in place by each of its many callers).
  MachTree::Node* OriginFrame(const AxisStateRecord& state) {
    if (!rawValue && originFrame && !originNode.expired()) return originFrame;
    return ResolveOriginFrame(state);
  }
  MachTree::Node* ReferenceFrame(const AxisStateRecord& state) {
    if (!rawValue && referenceFrame && !referenceNode.expired()) return referenceFrame;
    return ResolveReferenceFrame(state);
  }
  MachTree::Node* ResolveOriginFrame(const AxisStateRecord& state);
  MachTree::Node* ResolveReferenceFrame(const AxisStateRecord& state);
  // Both frames resolved and standing: what the two above give without resolving anything.
  [[gnu::always_inline]] bool FramesKnown() const {
    return !rawValue && originFrame && referenceFrame && !originNode.expired() && !referenceNode.expired();
  }
};
using PostAxisOutputPtr = std::shared_ptr<CPostAxisOutputInfo>;

// Fills a fresh record from a definition for a state; true when it applies to the state (it
// has an axis node). Raises "Invalid Rotary Axis" when a wrap or raw axis lacks its rotary axis.
bool FillPostAxisOutputInfo(const Korvanex::PostEngine::AxisOutputInfo& def, const CFlowAxisSet& axisSet,
                            const AxisStateRecord& state, const InterpSetInfo& ids, CPostAxisOutputInfo& out,
                            bool wrapFlag);
void ResolveAxisLabels(const Korvanex::PostEngine::AxisOutputInfo& def, AxisLabelSet& out);
// The frames legacy output modes choose; false (out unchanged) when they do not apply.
bool DefaultAxisOrigin(const AxisStateRecord& state, std::string& out);
bool DefaultAxisReference(const AxisStateRecord& state, std::string& out);
bool UsesRotatedFrame(const OpInstID& op);
int32_t RotaryAxisMode(const Korvanex::PostEngine::AxisOutputInfo& def);
bool SamePostAxisOutput(const CPostAxisOutputInfo& a, const CPostAxisOutputInfo& b);
// {1, component} for a linear record, {2, component} for a rotary one.
std::pair<int32_t, int32_t> AxisKindOf(const CPostAxisOutputInfo& info);
// The first rotary axis of a state's interpolation set on the post kinematic tree; raises
// "Invalid Rotary Axis" when there is none.
MachTree::AxisNodePtr StateFirstRotaryAxis(const InterpSetInfo& ids);
