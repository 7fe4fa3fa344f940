#include "post/flow/post_op_queries.h"

#include <algorithm>

#include "document/op_queries.h"
#include "machine/interop/link_params.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_tool_list.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"

namespace {

OpInstID Id(const PostOpInstance& op) { return OpInstID{op.op, op.inst}; }
bool InFeatureLoop() { return PostLoopKind == 6 || PostLoopKind == 7; }

}  // namespace

int32_t GetPostOpTG() {
  if (!PostOpActive) return 1;
  const int32_t tg = GetPostOpRecord(Id(CurWhichOp())).turretGroup;  // a packed record: copied
  return std::max<int32_t>(1, tg);
}

int32_t GetPostOpWP(const OpInstID& op) {
  if (!PostOpActive) return 1;
  const int32_t wp = GetPostOpRecord(op).workpiece;
  return std::max<int32_t>(1, wp);
}

int32_t GetOpTGOrFlow(const OpInstID& op) {
  const int32_t tg = GetOpToolTG(op.op);
  return tg > 0 ? tg : PostCurrentFlow();
}

int32_t GetCurOpTool() {
  if (!PostOpActive) ThrowPostException("Invalid use of a tool command before the operation loop.");
  return GetPostOpTool(Id(CurWhichOp()));
}

std::string GetLiteralUpper() { return GetRequiredLiteralUpper(); }

SpindleReversal& SpindleDirectionReversal() {
  static SpindleReversal r;
  return r;
}

int32_t OpSpindleDirCode(const OpInstID& op) {
  const int32_t dir = GetPostOpRecord(op).spindleDir;
  const bool lathe = IsPostableLatheOp(op.op);
  const bool swap = lathe ? SpindleDirectionReversal().lathe : SpindleDirectionReversal().mill;
  if (swap && (dir == 0 || dir == 1)) return 1 - dir;
  return dir;
}

double ClampRPM(double x) {
  const double max = PostRun().maxSpindleSpeed;
  const double min = CodeState().MinSpindleSpeed;
  if (max > 0 && x > max) return max;
  if (x < min) return min;
  return x;
}

double GetOpRPMNow(const OpInstID& op) {
  const trPostOperation& r = GetPostOpRecord(op);
  return InFeatureLoop() ? r.rpm : r.rpm2;
}

double GetOpTurnRPM(const OpInstID& op) {
  const trLatheOperation& l = GetPostLatheOp(op);
  return InFeatureLoop() ? l.spindleSpeed : l.spindleSpeedCopy;
}

double GetOpTurnSurfaceSpeed(const OpInstID& op) {
  const trLatheOperation& l = GetPostLatheOp(op);
  return InFeatureLoop() ? l.spindleSpeedB : l.spindleSpeedBCopy;
}

int32_t GetOpSpindleSpeed(const OpInstID& op) {
  if (OpSpindleDirCode(op) == 2) return 0;
  if (IsPostableLatheOp(op.op)) {
    if (OpUsesCSS(op.op)) {
      const double k = PostRun().unitFactor;
      if (k == 1.0) return static_cast<int32_t>(GetOpTurnSurfaceSpeed(op));
      const double surface = GetPostLatheOp(op).spindleSpeedB;
      return static_cast<int32_t>(k < 1.0 ? surface / 0.3048 : surface * 0.3048);
    }
    return static_cast<int32_t>(ClampRPM(static_cast<int32_t>(GetOpTurnRPM(op))));
  }
  return static_cast<int32_t>(ClampRPM(static_cast<int32_t>(GetOpRPMNow(op))));
}
