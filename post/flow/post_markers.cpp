/*
 * Turns captured steps of the posting iterator into marker steps, decides which non-motion
 * elements the post reacts to, and changes element kinds the post does not take. The marker rules
 * compare the feature states of the current and the previous step; an insertion pushes the current
 * step onto the pending steps and rewrites the current one as a marker. The event tests look axis
 * moves up in a shared list of turret axis names, so that list has to be collected from the
 * machine tree before they are asked. The conversion works in place on the step it is given.
 */
#include "post/flow/post_markers.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/axis_records.h"
#include "post/flow/arc_words.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"

using Korvanex::PostEngine::PostFormPtr;

namespace {

constexpr const char* kRepeatStart = "MRK.PI.Repeat Start";
constexpr const char* kRepeatEnd = "MRK.PI.Repeat End";
constexpr const char* kDepthKey = "Korvanex.Repeat.Depth";
constexpr const char* kOriginKey = "Korvanex.Repeat.Origin";
constexpr const char* kRotaryKey = "Korvanex.Repeat.Rotary";

// A marker starts as a copy of a real step, so the copied change flags are zeroed; otherwise one
// speed or direction change would be flagged on both the marker and the step.
void ClearChangeFlags(AxisStateRecord& s) {
  s.toolSpeedChanged = s.toolDirChanged = s.partSpeedChanged = s.partDirChanged = 0;
}

// The step so far waits on the pending steps; the current step becomes the marker, built from
// the step itself or from the one before it.
void InsertMarker(PostProgItr& it, const char* name, bool fromPrevious) {
  // The push has to come first: the lines below overwrite the current step, and the captured one
  // would be lost.
  it.PushPendingStep(it.CurState());
  if (fromPrevious) it.CurState() = it.PrevState();
  AxisStateRecord& s = it.CurState();
  MakeMarkerFeature(name, s.feat.feature);
  ClearChangeFlags(s);
}

// The same with the repeat's key as the marker's data; the marker keeps the step number of the
// step it is built from and the waiting step gets 0.01 more.
void InsertRepeatMarker(PostProgItr& it, const char* name, bool fromPrevious, const char* key) {
  AxisStateRecord& cur = it.CurState();
  // For a start marker at step 5, the waiting step goes to 5.01; the marker still carries that
  // number after the push and is taken back to 5 below.
  cur.stepNumber += 0.01;
  cur.position.StepEnd += 0.01;
  it.PushPendingStep(cur);
  if (fromPrevious) it.CurState() = it.PrevState();
  AxisStateRecord& s = it.CurState();
  MakeMarkerFeature(name, s.feat.feature);
  // The length includes the terminating zero: "Korvanex.Repeat.Depth" has 21 characters and is
  // stored with 22.
  s.feat.feature.set_marker_data(int32_t(std::strlen(key) + 1), key);
  s.stepNumber -= 0.01;
  s.position.StepEnd -= 0.01;
  ClearChangeFlags(s);
}

// The repeat markers of one kind, only for an operation that repeats that way.
struct RepeatMarkers {
  PostProgItr& it;
  int16_t op;
  void Depth(bool start) const { Insert(start, OpDepthRepeatCount(op), kDepthKey); }
  void Origin(bool start) const { Insert(start, OpOriginCount(op), kOriginKey); }
  void Rotary(bool start) const { Insert(start, OpRotationCount(op), kRotaryKey); }
  void Insert(bool start, int32_t count, const char* key) const {
    // A count of 1 or less is no repeat and inserts nothing. Start markers are built from the
    // current step, end markers from the previous one, which still belongs to the pass being left.
    if (count > 1) InsertRepeatMarker(it, start ? kRepeatStart : kRepeatEnd, !start, key);
  }
};

// A lathe drilling operation with a tool and a toolpath.
bool IsLatheDrillWithPath(int16_t op) {
  // The operation info is fetched only after the number, machine type, tool and toolpath tests
  // pass; a failed fetch counts as no drilling operation.
  if (op <= 0 || GetOpMachineType(op) != 1 || GetOpTool(op) <= 0 || !OpHasToolpath(op)) return false;
  trOpInfo info;
  return GetOpInfo(&info, op) && info.kind() == 3;
}

}  // namespace

void ApplyPostMarkerRules(PostProgItr& it) {
  // The states and the operation are read before any insertion, because an insertion replaces the
  // current step. When one call inserts several markers, the last becomes the current step and the
  // earlier ones wait together with the captured step.
  const int32_t c = it.CurPos().FeatState;
  const int32_t p = it.PrevState().position.FeatState;
  const int16_t op = it.CurState().op.op;
  const RepeatMarkers r{it, op};
  if (c == 0 && p == 3) {
    r.Depth(true);
    r.Origin(true);
    r.Rotary(true);
    if (IsLatheDrillWithPath(op)) InsertMarker(it, "MRK.PI.StartMillDrillHole", true);
    // Inserted last, so this marker is the current step on return, whatever repeats the operation
    // has.
    InsertMarker(it, "MRK.PI.Toolpath Start", true);
    return;
  }
  if (c == p) return;
  // Entering state 4 ends all three repeat kinds, 7 ends origin and depth, 10 ends depth alone;
  // leaving 6, 9 or 12 starts the same sets. The entered state is tested first, so a change from 6
  // to 10 ends the depth repeat and starts nothing.
  if (c == 10) {
    r.Depth(false);
  } else if (c == 7) {
    r.Origin(false);
    r.Depth(false);
  } else if (c == 4) {
    r.Rotary(false);
    r.Origin(false);
    r.Depth(false);
  } else if (p == 6) {
    r.Depth(true);
    r.Origin(true);
    r.Rotary(true);
  } else if (p == 9) {
    r.Depth(true);
    r.Origin(true);
  } else if (p == 12) {
    r.Depth(true);
  }
  // This pair of states matches none of the branches above, so no other marker has been inserted
  // when it is reached.
  if (c == 1 && p == 0) {
    InsertMarker(it, "MRK.PI.Toolpath End", true);
    if (IsLatheDrillWithPath(op)) InsertMarker(it, "MRK.PI.EndMillDrillHole", true);
    r.Depth(false);
    r.Origin(false);
    r.Rotary(false);
  }
}

namespace {
std::vector<std::string>& TurretAxisNames() {
  static std::vector<std::string> names;
  return names;
}
class TurretAxisGetter final : public MachTree::ConstNodeVisitor {
 public:
  void visit(const std::shared_ptr<const MachTree::Node>& node) override {
    const auto* tg = dynamic_cast<const MachTree::TGNode*>(node.get());
    // Empty names are left out, so an axis entry with an empty name cannot match a turret axis.
    if (tg && !tg->tc_axis.empty()) TurretAxisNames().push_back(tg->tc_axis);
  }
};
}  // namespace

void CollectTurretAxes() {
  const PostProgItr* main = PostMainItr();
  CollectTurretAxes(main ? main->Itr().GetTree() : MachTree::NodePtr());
}
void CollectTurretAxes(const MachTree::NodePtr& tree) {
  // Clearing first makes a new collection replace the old one instead of adding to it.
  ClearTurretAxes();
  TurretAxisGetter getter;
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(tree), getter, MachTree::Down);
}
void ClearTurretAxes() { TurretAxisNames().clear(); }
bool IsTurretAxisName(const std::string& name) {
  for (const std::string& n : TurretAxisNames())
    if (n == name) return true;
  return false;
}

bool IsToolChangeMarker(const CFeature& f) {
  for (const char* m : {"MRK.PI.InterOp TC Unlock", "MRK.PI.InterOp TC Index", "MRK.PI.InterOp TC Lock",
                        "MRK.PI.InterOp TC ID Change"})
    if (f.is_marker(m)) return true;
  return false;
}

bool IsUToolOrHoleMarker(const CFeature& f) {
  const auto& def = PostFormPtr();
  const bool stepperDrills = def && def->drillingInfo.stepperStyleDrills;
  const bool stepLoops = PostUsesStepLoops();
  // Any one of the three settings lets the utility-tool markers through, but the hole markers need
  // step loops or stepper-style drills. With extended markers alone, "MRK.PI.StartMillDrillHole"
  // is rejected.
  if (!(def && def->formInfo.supportExtendedMarkers) && !stepLoops && !stepperDrills) return false;
  if (stepLoops || stepperDrills) {
    for (const char* m : {"MRK.PI.StartMillDrillHole", "MRK.PI.MillDrillHoleRLevel", "MRK.PI.EndMillDrillHole"})
      if (f.is_marker(m)) return true;
  }
  for (const char* m : {"MRK.UTool.Text", "MRK.UTool.SubPos", "MRK.UTool.ProgStop"})
    if (f.is_marker(m)) return true;
  return false;
}

// With marker steps enabled, everything but the four tool-change markers is postable. Without them
// there remain axis moves that name no turret axis, kFeatCTool elements with code 9 and a nonzero
// B, and the utility-tool or hole markers.
bool IsPostableFeature(const CFeature& f) {
  const bool custom = MarkerStepsEnabled();
  if (f.type == kFeatAxisMove) {
    AxisMoveList list;
    bool turret = false;
    // An element that cannot be unpacked leaves turret false and so counts as postable.
    if (f.unpack_custom(list)) {
      for (const AxisMoveEntry& e : list.entries) {
        std::string name;
        // The name ends at the first zero and is narrowed to one byte per character, so that it
        // can be compared with the collected names; ASCII names survive this unchanged.
        for (char16_t c : e.name) {
          if (c == 0) break;
          name.push_back(char(c));
        }
        turret = turret || IsTurretAxisName(name);
      }
    }
    // A single turret axis among the entries is enough to miss this return; the move then depends
    // on the marker-step setting at the end.
    if (!turret) return true;
  }
  if (f.type == kFeatCTool && ctool::Code(f) == 9 && (custom || ctool::B(f) != 0)) return true;
  if (f.type == kFeatCTool && custom) return true;
  if (f.type == kFeatMarker && !IsToolChangeMarker(f) && (custom || IsUToolOrHoleMarker(f))) return true;
  return custom && !IsToolChangeMarker(f);
}

bool IsOpBoundaryEvent(const AxisStateRecord& s, bool eventSinceSync) {
  if (PostUsesStepLoops() || eventSinceSync) return false;
  const CFeature& f = s.feat.feature;
  if (f.is_marker("MRK.PI.InterOp Op End")) return OpEndsOffPart(s.op.op);
  if (f.is_marker("MRK.PI.InterOp Op Start")) return OpStartsOffPart(s.op.op);
  return false;
}

bool PostCountsAsEventFeature(const AxisStateRecord& s, bool eventSinceSync) {
  return IsPostableFeature(s.feat.feature) || IsOpBoundaryEvent(s, eventSinceSync);
}

void ConvertPostFeature(AxisStateRecord& s) {
  CFeature& f = s.feat.feature;
  // The cases are the kinds PostFeatureMayConvert names: a kind added here is added there.
  switch (f.type) {
    case kFeatCircle:
      if (IsCollapsedFeature(f)) f.set_type(kFeatLine);
      break;
    case kFeatSpline:
      // Splines reach the post program only after it asked for them.
      if (IsCollapsedFeature(f) || !GetSplineOutput()) f.set_type(kFeatLine);
      break;
    case kFeatArcThread: {
      // The definition is read only here: the other kinds do not ask it.
      const auto& def = PostFormPtr();
      // Without a post definition arc threading counts as unsupported, and the element becomes a
      // plain thread.
      const bool arcThreads = def && def->formInfo.supportArcThreading;
      if (IsCollapsedFeature(f) || !arcThreads) f.set_type(kFeatThread);
      break;
    }
    default:
      break;
  }
}
