#include "post/output/axis_value_queries.h"

#include "post/output/axis_val.h"

// Until the values at stepper states are computed on the post kinematic tree, every state
// answers a value 0 without output, the current position is 0 on the value's own axis and
// nothing is queued.
AxisVal LinearValueAtIfPresent(int32_t, int32_t) { return AxisVal(0.0, nullptr); }
AxisVal CurrentAxisValueLike(const AxisVal& v) { return AxisVal(0.0, v.info); }
void FlushPendingOutputs() {}

void PlaceRecordAtPoint(AxisStateRecord&, const TPt3d&) {}
