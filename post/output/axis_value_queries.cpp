#include "post/output/axis_value_queries.h"

#include "post/output/axis_val.h"

// Until the values at stepper states are computed on the post kinematic tree, every state
// answers a value 0 without output, the current position is 0 on the value's own axis and
// nothing is queued.
AxisVal LinearValueAtIfPresent(int32_t, int32_t) { return AxisVal(0.0, nullptr); }
AxisVal CurrentAxisValueLike(const AxisVal& v) { return AxisVal(0.0, v.info); }
void FlushPendingOutputs() {}

void PlaceRecordAtPoint(AxisStateRecord&, const TPt3d&) {}

AxisVal RotaryValueAtIfPresent(int32_t, int32_t) { return AxisVal(0.0, nullptr); }

bool OutputMoves(const std::shared_ptr<CPostAxisOutputInfo>&, int32_t, bool) { return false; }

AxisValuePair RotaryOutputValue(const std::shared_ptr<CPostAxisOutputInfo>& output, int32_t, bool) {
  AxisValuePair p;
  p.first = p.second = AxisVal(0.0, output);
  return p;
}
