#include "post/run/post_debug_readers.h"

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/run/post_exception.h"

namespace {

constexpr int32_t kMoveStartState = 16;

int32_t RotaryIndex(int32_t index) { return index < 0 ? OpSpindleAxis(GetPostCurOp()) : index; }
bool InSlots(int32_t index) { return index >= 0 && index <= 2; }

}  // namespace

double DebugLinearAxisValue(int32_t index) {
  return InSlots(index) ? LinearValueAtIfPresent(index, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisValue(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryValueAtIfPresent(i, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisReading(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryCurrentValue(i, CurrentStepState()).value : 0.0;
}

bool CurrentPostPointInPathCS(int32_t mode, TPt3d& out) {
  if (!PostMainItr()) return false;
  try {
    const AxisStateRecord& r = GetStepState(GetCurStepStateID(false, true));
    const CFeature& f = r.feat.feature;
    TPt3d p = (mode & 0xff) == 1 ? f.start() : f.end();
    const int16_t op = r.op.op > 0 ? r.op.op : GetPostCurOp().op;
    if (op > 0) {
      const int16_t pathCS = GetOpEffectiveCS(op);
      if (pathCS > 0) TransformPosCS(p, GetOpCS(op), pathCS, true);
    }
    out = p;
    return true;
  } catch (const CPostException&) {
    // A debugger asking between the run's records never ends the run.
    return false;
  }
}

extern "C" int32_t qv_GetCurrentPostPointInPathCS(int32_t mode, double* point) {
  TPt3d p;
  if (!point || !CurrentPostPointInPathCS(mode, p)) return -1;
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return 0;
}
