#include "post/builtins/hole_positions.h"

#include "document/op_link_queries.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_state_searches.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"

namespace {

constexpr const char* kNotFound = "Drill R level searched for and not found";
constexpr const char* kHoleStart = "MRK.PI.StartMillDrillHole";
constexpr const char* kRLevel = "MRK.PI.MillDrillHoleRLevel";

// The first element at or after the current one that the test accepts, searched no further than
// the end of the current operation's toolpath (never into the next operation's).
AxisStateRecord SearchHoleElement(const PostItrTest& test) {
  const int32_t state = GetCurStepStateID(false, true);
  const PostOpInstance& op = CurGlobalOp();
  AxisStateRecord found;
  if (!SearchFromPos(GetStepState(state).position, MakeOpPos(OpInstID{op.op, op.inst}, 1), test, found,
                     ReportState::Current))
    ThrowPostException(kNotFound);
  return found;
}

AxisVal DepthValueAt(const AxisStateRecord& rec) {
  const int32_t slot = HoleDepthSlot();
  const int32_t state = GetCurStepStateID(false, true);
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckLinear(slot, state)) return AxisVal(0.0, nullptr);
  return OutputValueAtStateAxes(set.GetLinear(slot), rec);
}

}  // namespace

int32_t HoleDepthSlot() {
  const int32_t plane = CurrentPlane();
  return plane == 2 ? 1 : (plane == 3 ? 0 : 2);
}

AxisVal HoleMarkerPosition(const char* marker) {
  const int32_t state = GetCurStepStateID(false, true);
  const CFeature& here = GetStepState(state).feat.feature;
  if (here.type == kFeatMarker && here.is_marker(marker)) return DepthValueAt(GetStepState(state));
  return DepthValueAt(SearchHoleElement(AtCustomFeat(marker)));
}

AxisVal HolePositionOfType(int32_t type, const AxisVal& passedIn) {
  switch (type) {
    case 1: return HoleMarkerPosition(kHoleStart);
    case 2: return HoleMarkerPosition(kRLevel);
    case 3: {
      if (OpPathHasIJK(CurGlobalOp().op)) return HoleMarkerPosition(kRLevel);
      // The hole must have started; the position is the R-level element's own: the weight
      // towards the hole start compares the operation's clearance with itself, so it is 0.
      HoleMarkerPosition(kHoleStart);
      return DepthValueAt(SearchHoleElement([](const PostProgItr& it) { return IsMarkedElement(it.CurFeat()); }));
    }
    default: return passedIn;
  }
}
