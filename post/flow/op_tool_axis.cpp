#include "post/flow/op_tool_axis.h"

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"

// Until the operation queries answer, every operation counts as a vertical tool on a mill part.
bool IsToolAxisRadial(const OpInstID&) { return false; }
bool IsToolAxisPlusZ(const OpInstID&) { return true; }
int32_t GetOpToolAxisIndex(const OpInstID&) { return 2; }

// Until the machining-plane record exists, every operation machines in the positive XY plane.
bool IsMachiningPlaneKnown() { return true; }
bool IsMachiningPlanePositive() { return true; }

bool OpHasCRCForPost() {
  const int16_t op = CurGlobalOp().op;
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  trOpInfo info;
  if (GetOpInfo(&info, op)->get(OpInfoCommon::kCutterComp) == 0) return false;
  return GetOpToolSide(op) != 2 && IsMachiningPlaneKnown();
}
